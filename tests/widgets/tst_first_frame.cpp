#include "widgets/general/first_frame.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace kelvora;

namespace {

// A window that notes whether it has painted, for ordering checks.
class PaintingWindow : public QWidget {
public:
    bool painted = false;
    bool workRanBeforePaint = false;
    const bool *workRan = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {
        if (!painted && workRan && *workRan)
            workRanBeforePaint = true;
        painted = true;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

} // namespace

// The order matters: the first-frame state is the process's, so the cases before a window
// paints come first.
class TestFirstFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // No window on screen: nothing will be painted, the work runs as the event loop turns,
    // not inside the call; a destroyed context cancels it.
    void withoutAWindowRunsOnTheFirstTurn() {
        bool ran = false;
        FirstFrame::afterFirstPaint(qApp, [&ran] { ran = true; });
        QVERIFY(!ran);
        auto context = std::make_unique<QObject>();
        bool cancelledRan = false;
        FirstFrame::afterFirstPaint(context.get(), [&cancelledRan] { cancelledRan = true; });
        context.reset();
        QTRY_VERIFY(ran);
        QTest::qWait(400); // past the fallback too
        QVERIFY(!cancelledRan);
        QVERIFY(!FirstFrame::painted());
    }

    // A shown window: the work waits for its first paint and runs after it.
    void withAWindowWaitsForItsFirstPaint() {
        bool ran = false;
        PaintingWindow window;
        window.workRan = &ran;
        window.resize(200, 100);
        FirstFrame::afterFirstPaint(
            &window, [&ran] { ran = true; }, 5000);
        window.show();
        QTRY_VERIFY(window.painted);
        QTRY_VERIFY(ran);
        QVERIFY(!window.workRanBeforePaint);
        QVERIFY(FirstFrame::painted());

        // Once painted, later work runs on the next turn.
        bool later = false;
        FirstFrame::afterFirstPaint(qApp, [&later] { later = true; });
        QVERIFY(!later);
        QTRY_VERIFY(later);
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
