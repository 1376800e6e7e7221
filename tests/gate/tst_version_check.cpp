/*
 * Checks how versions are ordered, when an update is required and how an unreadable installed
 * version is reported. Most checks give the service a source function in place of the real package
 * information, then wait for its task and compare the result or the exception. The source is asked
 * only when the minimum version is readable, which a call counter confirms. The last test uses the
 * default source and so depends on the version this build was configured with.
 */
#include "features/remote/version_check_service.h"
#include "support/await_task.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace kelvora;

namespace {

// A source that records whether it was asked and answers with fixed texts.
struct CountingSource {
    // Shared, because the lambda made by source() holds a copy: both copies of the pointer lead to
    // one counter, which the test reads after the check.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    InstalledPackageInfo info;

    VersionCheckService::InstalledVersionSource source() const {
        // Captured values live in the lambda object and not in the coroutine's frame, so the
        // function must outlive any task that still reads them.
        return [calls = calls, info = info]() -> QCoro::Task<InstalledPackageInfo> {
            ++*calls;
            co_return info;
        };
    }
};

} // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compareVersions_data();
    void compareVersions();
    void check_data();
    void check();
    void unreadableInstalledVersion_data();
    void unreadableInstalledVersion();
    void slowSourceIsBounded();
    void defaultSourceIsTheRunningProgram();
};

void TestVersionCheck::compareVersions_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing segment counts 0") << "1.4"
                                              << "1.4.0" << 0;
    // As text "1.10" would sort before "1.9"; as numbers 10 is greater than 9.
    QTest::newRow("numeric, not textual") << "1.10"
                                          << "1.9" << 1;
    QTest::newRow("older minor") << "1.9"
                                 << "1.10" << -1;
    // The build is numeric too: 24 is above 7, though "24" sorts before "7" as text.
    QTest::newRow("build decides") << "1.4.3+24"
                                   << "1.4.3+7" << 1;
    QTest::newRow("absent build is 0") << "1.4.3"
                                       << "1.4.3+0" << 0;
    QTest::newRow("absent build older than 1") << "1.4.3"
                                               << "1.4.3+1" << -1;
    // The minor segments 5 and 4 settle the order, so builds 1 and 99 are not decisive.
    QTest::newRow("segment before build") << "1.5.0+1"
                                          << "1.4.9+99" << 1;
    // "4b" becomes 4, so both sides read 1.4.3.
    QTest::newRow("non-digits stripped") << "1.4b.3"
                                         << "1.4.3" << 0;
    QTest::newRow("empty segment is 0") << "1..3"
                                        << "1.0.3" << 0;
    QTest::newRow("garbage segment is 0") << "1.x.3"
                                          << "1.0.3" << 0;
    QTest::newRow("unreadable build is 0") << "1.4.3+abc"
                                           << "1.4.3" << 0;
    // Their difference does not fit in 64 bits: the order must still hold.
    QTest::newRow("lowest build") << "1.0+-9223372036854775808"
                                  << "1.0+1" << -1;
    // Subtracting -1 from the largest 64-bit value would overflow, so a result taken from the
    // difference could have the wrong sign.
    QTest::newRow("highest build") << "1.0+9223372036854775807"
                                   << "1.0+-1" << 1;
    QTest::newRow("longer list newer") << "1.4.3.1"
                                       << "1.4.3" << 1;
}

void TestVersionCheck::compareVersions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const int result = VersionCheckService::compareVersions(a, b);
    // Reduces the result to -1, 0 or 1, since only its sign matters here and not its size.
    QCOMPARE((result > 0) - (result < 0), expected);
    const int reverse = VersionCheckService::compareVersions(b, a);
    // Swapping the arguments must flip the sign, which also covers each row in the other
    // direction.
    QCOMPARE((reverse > 0) - (reverse < 0), -expected);
}

void TestVersionCheck::check_data() {
    QTest::addColumn<QString>("minVersion"); // "<none>" for no value
    QTest::addColumn<bool>("updateRequired");
    QTest::addColumn<QString>("installedText");
    QTest::addColumn<QString>("requiredText");
    QTest::addColumn<bool>("sourceAsked");
    // With no minimum there is nothing to compare: both texts stay empty and the source is not
    // asked. Empty and unreadable minimums behave the same.
    QTest::newRow("none") << "<none>" << false << ""
                          << "" << false;
    QTest::newRow("empty") << "" << false << ""
                           << "" << false;
    QTest::newRow("word") << "latest" << false << ""
                          << "" << false;
    // Spaces and one leading v are removed, leaving 1.5.0, which is above 1.4.3. The minimum has
    // no build, so the installed text shows none either.
    QTest::newRow("leading v") << " v1.5.0 " << true << "1.4.3"
                               << "1.5.0" << true;
    QTest::newRow("leading V, older required") << "V1.2" << false << "1.4.3"
                                               << "1.2" << true;
    // One v remains after the first is removed, so the minimum is unreadable and no update is
    // required.
    QTest::newRow("only one v removed") << "vv1.5.0" << false << ""
                                        << "" << false;
    // Because the minimum names a build, the installed build joins both the text and the
    // comparison: 24 is below 25.
    QTest::newRow("newer build required") << "1.4.3+25" << true << "1.4.3+24"
                                          << "1.4.3+25" << true;
    QTest::newRow("older build required") << "1.4.3+23" << false << "1.4.3+24"
                                          << "1.4.3+23" << true;
    // Build 24 is left out here; counting it against an absent build would compare 24 with 0.
    QTest::newRow("same version, any build") << "1.4.3" << false << "1.4.3"
                                             << "1.4.3" << true;
}

void TestVersionCheck::check() {
    QFETCH(QString, minVersion);
    QFETCH(bool, updateRequired);
    QFETCH(QString, installedText);
    QFETCH(QString, requiredText);
    QFETCH(bool, sourceAsked);

    // The spaces around the version and after the build must be trimmed, as the expected texts
    // contain none.
    CountingSource counting{std::make_shared<int>(0),
                            {QStringLiteral(" 1.4.3 "), QStringLiteral("24 ")}};
    VersionCheckService service(counting.source());
    // A plain text column cannot tell a missing value from an empty one, so the marker is turned
    // into nullopt here.
    const std::optional<QString> min =
        minVersion == "<none>" ? std::nullopt : std::optional<QString>(minVersion);
    const VersionCheckResult result = awaitTask(service.check(min, QStringLiteral("پیام")));
    QCOMPARE(result.updateRequired, updateRequired);
    QCOMPARE(result.installedVersion, installedText);
    QCOMPARE(result.requiredVersion, requiredText);
    // The message is passed through in every row, even where no update is required.
    QCOMPARE(result.message, std::optional<QString>(QStringLiteral("پیام")));
    // Tests only whether the source was asked, so the number of calls is left open.
    QCOMPARE(*counting.calls > 0, sourceAsked);
}

void TestVersionCheck::unreadableInstalledVersion_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("minVersion");
    // The installed text is read more strictly than compareVersions reads its arguments: "-beta"
    // is not stripped to give 1.4.3 but makes the version unreadable.
    QTest::newRow("pre-release text") << "1.4.3-beta"
                                      << "24"
                                      << "1.4.3";
    QTest::newRow("empty version") << ""
                                   << "24"
                                   << "1.0";
    // The build is needed only because the minimum ends in +2; the version part alone is readable.
    QTest::newRow("build wanted but empty") << "1.4.3"
                                            << ""
                                            << "1.4.3+2";
    // "b24" is not reduced to 24, although compareVersions drops stray letters from a version
    // segment.
    QTest::newRow("build not a number") << "1.4.3"
                                        << "b24"
                                        << "1.4.3+2";
}

void TestVersionCheck::unreadableInstalledVersion() {
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(QString, minVersion);
    CountingSource counting{std::make_shared<int>(0), {version, build}};
    VersionCheckService service(counting.source());
    QVERIFY_THROWS_EXCEPTION(InstalledVersionUnavailable,
                             awaitTask(service.check(minVersion, std::nullopt)));

    // A source that fails outright is the same to the caller.
    VersionCheckService failing([]() -> QCoro::Task<InstalledPackageInfo> {
        // The unreachable co_return below makes this lambda a coroutine, so the exception is kept
        // in the task and surfaces when the task is awaited, not when the source is called.
        throw std::runtime_error("no package information");
        co_return InstalledPackageInfo{};
    });
    QVERIFY_THROWS_EXCEPTION(InstalledVersionUnavailable,
                             awaitTask(failing.check(minVersion, std::nullopt)));
}

void TestVersionCheck::slowSourceIsBounded() {
    // The source answers only after 2 s; the check gives up at its bound of 200 ms.
    VersionCheckService slow(
        []() -> QCoro::Task<InstalledPackageInfo> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(2000);
            // Suspends without blocking the thread, so the event loop can still run the timer that
            // enforces the bound.
            co_await timer;
            co_return InstalledPackageInfo{QStringLiteral("1.4.3"), QStringLiteral("24")};
        },
        std::chrono::milliseconds(200));
    QElapsedTimer clock;
    clock.start();
    QVERIFY_THROWS_EXCEPTION(InstalledVersionUnavailable,
                             awaitTask(slow.check(QStringLiteral("1.0"), std::nullopt)));
    // 1500 ms lies between the bound of 200 ms and the source's 2000 ms: it leaves room for a slow
    // machine but fails if the check waited for the source.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
}

void TestVersionCheck::defaultSourceIsTheRunningProgram() {
    // This build is 1.4.3 with build number 24.
    VersionCheckService service;
    // The minimum is one build above the running program's, so an update is required and the
    // installed text has to include its build.
    const VersionCheckResult result =
        awaitTask(service.check(QStringLiteral("1.4.3+25"), std::nullopt));
    QCOMPARE(result.installedVersion, QStringLiteral("1.4.3+24"));
    QVERIFY(result.updateRequired);
}

// No window is needed, but awaiting timers needs an event loop, which the core application created
// here provides.
QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_version_check.moc"
