#include "utils/parallel_parts.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace kelvora;

class TestParallelParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPartRunsOnce_data();
    void everyPartRunsOnce();
    void lowestPartsErrorIsRaised();
    void busyPoolStillFinishes();
    void partsForCount();
};

void TestParallelParts::everyPartRunsOnce_data() {
    QTest::addColumn<int>("parts");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("more than the pool's threads")
        << QThreadPool::globalInstance()->maxThreadCount() * 3 + 1;
}

void TestParallelParts::everyPartRunsOnce() {
    QFETCH(int, parts);
    std::vector<std::atomic<int>> runs(size_t(std::max(parts, 1)));
    ParallelParts::run(parts, [&](int part) { ++runs[size_t(part)]; });
    for (int part = 0; part < parts; ++part)
        QCOMPARE(runs[size_t(part)].load(), 1);
}

void TestParallelParts::lowestPartsErrorIsRaised() {
    // Parts 3 and 7 fail: every part still runs, and the error is part 3's, as reading the
    // parts one after the other would have stopped there.
    std::atomic<int> ran{0};
    try {
        ParallelParts::run(10, [&](int part) {
            ++ran;
            if (part == 3 || part == 7)
                throw std::runtime_error("part " + std::to_string(part));
        });
        QFAIL("no error raised");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("part 3"));
    }
    QCOMPARE(ran.load(), 10);
}

void TestParallelParts::busyPoolStillFinishes() {
    // Called from every thread of the pool at once: no thread is idle to help, so each caller
    // runs its parts itself instead of waiting for one.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int callers = pool->maxThreadCount();
    std::atomic<int> done{0};
    std::atomic<int> partsRun{0};
    for (int i = 0; i < callers; ++i)
        pool->start([&] {
            ParallelParts::run(8, [&](int) { ++partsRun; });
            ++done;
        });
    QVERIFY(pool->waitForDone(10000));
    QCOMPARE(done.load(), callers);
    QCOMPARE(partsRun.load(), callers * 8);
}

void TestParallelParts::partsForCount() {
    QCOMPARE(ParallelParts::partsFor(0, 250), 1);
    QCOMPARE(ParallelParts::partsFor(499, 250), 1);
    QCOMPARE(ParallelParts::partsFor(500, 250), std::min(2, QThread::idealThreadCount()));
    QCOMPARE(ParallelParts::partsFor(1'000'000, 250), QThread::idealThreadCount());
}

QTEST_GUILESS_MAIN(TestParallelParts)
#include "tst_parallel_parts.moc"
