/*
 * Checks a list that reloads when it is pulled down at its top, with the wheel, by dragging, with
 * F5 or through trigger(), and in a last test the key that a popup menu returns. The refresh
 * behind most tests is a coroutine that counts its starts and then waits for a flag, so a test can
 * look at the running state for as long as it needs and decide when it ends. init() attaches it to
 * a list of 100 rows, long enough to scroll.
 */
#include "support/program_look.h"
#include "widgets/general/dialog.h"
#include "widgets/general/popup_menu.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/pull_to_refresh.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// A refresh that stays running until the test lets it finish.
struct ControlledRefresh {
    int started = 0;
    // Stays true once set, so a later refresh skips the wait loop and ends without suspending.
    bool release = false;

    PullToRefresh::Refresh callback() {
        // The coroutine reads this object through the lambda's capture, so both the object and the
        // stored lambda have to live until the refresh ends.
        return [this]() -> QCoro::Task<> {
            ++started;
            while (!release) {
                // Awaiting a 5 ms timer hands control back to the event loop between looks at the
                // flag. A plain loop would block the test that has to set it.
                QTimer timer;
                timer.start(5);
                co_await timer;
            }
        };
    }
};

void wheelUp(QWidget *viewport, int delta) {
    // A wheel step as a mouse sends it: no pixel delta, and an angle delta of 120 for one notch. A
    // positive value scrolls up, which at the top of the list means pulling.
    QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

class TestPullToRefresh : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void wheelPastTheTopRefreshesOnce();
    void wheelAwayFromTheTopDoesNothing();
    void f5RefreshesOnlyTheBodyOnScreen();
    void dragDownFromTheTopRefreshes();
    void failingRefreshEnds();
    void popupMenuGivesTheChosenKey();

private:
    std::unique_ptr<QWidget> _window;
    QListWidget *_list = nullptr;
    ControlledRefresh _control;
    PullToRefresh *_pull = nullptr;
};

void TestPullToRefresh::init() {
    _window = std::make_unique<QWidget>();
    _window->resize(400, 300);
    _list = new QListWidget(_window.get());
    for (int i = 0; i < 100; ++i)
        _list->addItem(QStringLiteral("ردیف %1").arg(i));
    (new QVBoxLayout(_window.get()))->addWidget(_list);
    // Assigns new values to the same object, so the pointer captured by the callback stays valid
    // while the counts start from zero.
    _control = ControlledRefresh();
    _pull = PullToRefresh::attach(_list, _control.callback());
    _window->show();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
}

void TestPullToRefresh::cleanup() {
    _window.reset();
    _control.release = true; // a refresh still running ends on its own
}

void TestPullToRefresh::wheelPastTheTopRefreshesOnce() {
    QSignalSpy finished(_pull, &PullToRefresh::refreshFinished);
    wheelUp(_list->viewport(), 120);
    QCOMPARE(_control.started, 0); // one notch is not yet a pull
    // One notch of 120 is too little, but two in a row, 240 together, start the refresh.
    wheelUp(_list->viewport(), 120);
    QCOMPARE(_control.started, 1);
    QVERIFY(_pull->isRefreshing());
    QVERIFY(_pull->spinner()->isVisible());
    QVERIFY(_pull->spinner()->isSpinning());

    // Further pulls while it runs start nothing.
    wheelUp(_list->viewport(), 480);
    QTest::keyClick(_list, Qt::Key_F5);
    QVERIFY(!_pull->trigger());
    QCOMPARE(_control.started, 1);

    _control.release = true;
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!_pull->spinner()->isVisible());
    // With the refresh over, trigger() accepts again.
    QVERIFY(_pull->trigger());
    QCOMPARE(_control.started, 2);
}

void TestPullToRefresh::wheelAwayFromTheTopDoesNothing() {
    // Away from the top the same strong wheel movement is ordinary scrolling.
    _list->verticalScrollBar()->setValue(10);
    wheelUp(_list->viewport(), 480);
    QCOMPARE(_control.started, 0);
}

void TestPullToRefresh::f5RefreshesOnlyTheBodyOnScreen() {
    _list->setFocus();
    QTest::keyClick(_list, Qt::Key_F5);
    QCOMPARE(_control.started, 1);
    // The flag remains set, so a refresh started by mistake further down would end quickly. The
    // start count, and not isRefreshing(), is therefore what gets checked.
    _control.release = true;
    QTRY_VERIFY(!_pull->isRefreshing());

    // Hidden behind a dialog, the body takes no F5.
    auto *dialog = new Dialog;
    dialog->setBodyText(QStringLiteral("متن"));
    QCoro::connect(Dialog::show(_list, dialog), this, [](const QVariant &) {});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QCOMPARE(_control.started, 1);
    dialog->close();

    // A hidden body takes no F5 either.
    _list->hide();
    QTest::keyClick(_window.get(), Qt::Key_F5);
    QCOMPARE(_control.started, 1);
}

void TestPullToRefresh::dragDownFromTheTopRefreshes() {
    QWidget *viewport = _list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 20));
    // The distance counts from the press at y 20. This move is 10 pixels short of the threshold
    // and the next one is 5 beyond it.
    QTest::mouseMove(viewport, QPoint(50, 20 + PullToRefresh::dragThreshold - 10));
    QCOMPARE(_control.started, 0);
    QTest::mouseMove(viewport, QPoint(50, 20 + PullToRefresh::dragThreshold + 5));
    QTest::mouseRelease(viewport, Qt::LeftButton, {},
                        QPoint(50, 20 + PullToRefresh::dragThreshold + 5));
    QCOMPARE(_control.started, 1);
}

void TestPullToRefresh::failingRefreshEnds() {
    auto *failing = PullToRefresh::attach(_list, []() -> QCoro::Task<> {
        throw std::runtime_error("server down");
        // Makes the lambda a coroutine. The exception is then kept in the task and appears when
        // the task is awaited, not at the call itself.
        co_return;
    });
    QSignalSpy finished(failing, &PullToRefresh::refreshFinished);
    QVERIFY(failing->trigger());
    // A failed refresh still has to report its end. If it stayed marked as running, trigger()
    // would refuse every later one.
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!failing->isRefreshing());
}

void TestPullToRefresh::popupMenuGivesTheChosenKey() {
    auto *menu = new PopupMenu(_window.get());
    menu->addItem(
        {QStringLiteral("case-action-edit"), QStringLiteral("ویرایش"), QStringLiteral("edit")});
    menu->addItem({QStringLiteral("case-action-delete"), QStringLiteral("حذف"),
                   QStringLiteral("delete"), true});
    // A marker that differs from both a menu key and the result of a cancelled menu, so the test
    // can tell that the callback has run.
    QString chosen = QStringLiteral("unset");
    QCoro::connect(menu->chooseBelow(_list), this, [&chosen](const QString &key) { chosen = key; });
    QTRY_VERIFY(menu->isVisible());
    // Menu entries are not widgets, so the click goes to the menu at the centre of the entry's
    // rectangle. The action is found by the key given to addItem().
    QTest::mouseClick(
        menu, Qt::LeftButton, {},
        menu->actionGeometry(menu->findChild<QAction *>("case-action-delete")).center());
    QTRY_COMPARE(chosen, QStringLiteral("case-action-delete"));

    // Set back to the marker, since the key from the first round would otherwise still be there.
    chosen = QStringLiteral("unset");
    QCoro::connect(menu->chooseBelow(_list), this, [&chosen](const QString &key) { chosen = key; });
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_COMPARE(chosen, QString());
}

KELVORA_WIDGET_TEST_MAIN(TestPullToRefresh)
#include "tst_pull_to_refresh.moc"
