/*
 * Checks dialogs and bottom sheets that open above a window, including what they do to the clicks,
 * keys and focus of the widgets beneath. Each test gets a new 800 by 600 window with one button
 * near the top left corner, and most panels are opened from that button. Showing a panel returns a
 * task, which track() turns into an Outcome that is filled when the panel closes; an invalid
 * QVariant in it means the panel was dismissed without an answer. Sheets slide in, so their tests
 * wait until progress() is 1.0 before they measure or drag. The theme is shared by the whole run
 * and has to be put back by a test that changes it.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "support/program_look.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/navigator.h"
#include "widgets/general/overlay_host.h"
#include "widgets/general/overlay_layer.h"

#include <QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

using namespace kelvora;

namespace {

using Outcome = std::shared_ptr<std::optional<QVariant>>;

// The lambda keeps its own reference to the outcome, so ignoring the return value is fine. qApp as
// receiver outlives each test window, so a result that comes late is still delivered.
Outcome track(QCoro::Task<QVariant> task) {
    auto outcome = std::make_shared<std::optional<QVariant>>();
    QCoro::connect(std::move(task), qApp, [outcome](const QVariant &value) { *outcome = value; });
    return outcome;
}

Dialog *twoActionDialog() {
    auto *dialog = new Dialog;
    dialog->setTitle(QStringLiteral("عنوان"));
    dialog->setBodyText(QStringLiteral("متن"));
    auto *no = new DialogActionButton(QStringLiteral("خیر"), DialogActionButton::Kind::text);
    no->setObjectName(QStringLiteral("no"));
    auto *yes = new DialogActionButton(QStringLiteral("بله"), DialogActionButton::Kind::filled);
    yes->setObjectName(QStringLiteral("yes"));
    // The second argument is what the dialog resolves with when the button is pressed: false for
    // "no" and true for "yes". dialogResults() finds the buttons by these object names.
    dialog->addActionButton(no, false);
    dialog->addActionButton(yes, true);
    return dialog;
}

// A sheet whose content asks for `height` pixels.
BottomSheet *sheetOfHeight(int height) {
    auto *sheet = new BottomSheet;
    auto *content = new QWidget;
    content->setMinimumHeight(height);
    sheet->setContent(content);
    return sheet;
}

// A click that goes through the window system, so it lands on whatever widget is on top there.
void clickWindowAt(QWidget *window, QPoint position) {
    // The position is in window coordinates. windowHandle() is null until the window has been
    // created natively, so this works only after show().
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, position);
}

} // namespace

class TestOverlays : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dialogResults_data();
    void dialogResults();
    void barrierBlocksThePageBelow();
    void undismissibleDialogIgnoresOutsideTap();
    void destroyedLayerIsNotListed();
    void dialogTakesEscapeBeforeTheNavigator();
    void tabStaysInsideTheDialog();
    void sheetDragDownPastHalfDismisses();
    void sheetShortDragSettlesBack();
    void sheetFlungDownDismisses();
    void sheetHeightIsCapped();
    void sheetRepaintsOnThemeChange();

private:
    std::unique_ptr<QWidget> _window;
    QPushButton *_below = nullptr;
};

void TestOverlays::initTestCase() {
    // Set before the first window is built. Later tests rely on the light theme still being in
    // place.
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestOverlays::init() {
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    _below = new QPushButton(QStringLiteral("below"), _window.get());
    // The button covers x 10 to 129 and y 10 to 49, clear of the centre where dialogs open and of
    // the point (780, 580) used for taps outside.
    _below->setGeometry(10, 10, 120, 40);
    _window->show();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
}

void TestOverlays::cleanup() {
    _window.reset();
}

void TestOverlays::dialogResults_data() {
    // Either "outside" or "escape", or else the object name of the action button to click.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("outside tap") << "outside" << QVariant();
    QTest::newRow("Escape") << "escape" << QVariant();
    QTest::newRow("filled action") << "yes" << QVariant(true);
    QTest::newRow("text action") << "no" << QVariant(false);
}

void TestOverlays::dialogResults() {
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    QPointer<Dialog> dialog = twoActionDialog();
    Outcome outcome = track(Dialog::show(_below, dialog));
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->geometry().width() >= Dialog::minimumWidth);
    // The dialog is centred in the window.
    QCOMPARE(dialog->mapTo(_window.get(), dialog->rect().center()).x(), 399);

    if (how == QLatin1String("outside"))
        clickWindowAt(_window.get(), QPoint(780, 580));
    else if (how == QLatin1String("escape"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(requireChild<QAbstractButton>(dialog, how), Qt::LeftButton);

    QTRY_VERIFY(outcome->has_value());
    QCOMPARE(**outcome, expected);
    QTRY_VERIFY(dialog.isNull());
    // The layer that carried the dialog must go as well as the dialog itself.
    QTRY_VERIFY(_window->findChildren<OverlayLayer *>().isEmpty());
}

void TestOverlays::barrierBlocksThePageBelow() {
    QSignalSpy clicks(_below, &QPushButton::clicked);
    auto *dialog = twoActionDialog();
    // With a dismissible barrier the click below would close the dialog and fill the outcome, and
    // the test could not check that the dialog stays open.
    dialog->setBarrierDismissible(false);
    Outcome outcome = track(Dialog::show(_below, dialog));
    // Makes sure the button is not under the dialog itself. Only then does a missing click show
    // that the barrier stopped it.
    QVERIFY(!dialog->geometry().contains(_below->geometry().center()));
    clickWindowAt(_window.get(), _below->geometry().center());
    QCOMPARE(clicks.size(), 0);
    QVERIFY(!outcome->has_value());

    // Once the dialog is closed the page below takes clicks again.
    dialog->close(7);
    QTRY_VERIFY(outcome->has_value());
    clickWindowAt(_window.get(), _below->geometry().center());
    QCOMPARE(clicks.size(), 1);
}

void TestOverlays::undismissibleDialogIgnoresOutsideTap() {
    QPointer<Dialog> dialog = twoActionDialog();
    dialog->setBarrierDismissible(false);
    Outcome outcome = track(Dialog::show(_below, dialog));
    clickWindowAt(_window.get(), QPoint(780, 580));
    // Lets a wrongly started dismissal run its course before the dialog is checked.
    QCoreApplication::processEvents();
    QVERIFY(dialog);
    QVERIFY(!outcome->has_value());
    QCOMPARE(OverlayHost::of(_below)->topPanel(), dialog.data());
}

// Listeners of layersChanged read the layers: the one being destroyed must already be gone.
void TestOverlays::destroyedLayerIsNotListed() {
    QPointer<Dialog> dialog = twoActionDialog();
    Outcome outcome = track(Dialog::show(_below, dialog));
    OverlayHost *host = OverlayHost::of(_below);
    QCOMPARE(host->layers().size(), 1);
    QPointer<OverlayLayer> layer = host->layers().first();
    QList<qsizetype> seen;
    // Connected after the dialog is shown, so the list holds only the sizes seen while it closes.
    connect(host, &OverlayHost::layersChanged, this, [&] { seen.append(host->layers().size()); });
    dialog->close(1);
    QTRY_VERIFY(layer.isNull());
    QVERIFY(!seen.isEmpty());
    // Only the last size matters; an earlier signal may still have counted the layer.
    QCOMPARE(seen.last(), 0);
    QCOMPARE(host->topPanel(), nullptr);
}

void TestOverlays::dialogTakesEscapeBeforeTheNavigator() {
    auto *navigator = new Navigator(_window.get());
    navigator->setGeometry(0, 60, 800, 540);
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    navigator->show();
    navigator->push(new Page());
    auto *top = new Page(new QPushButton(QStringLiteral("open")));
    navigator->push(top);
    auto *dialog = twoActionDialog();
    // Opened from the content of the top page and not from the button, because that page decides
    // which navigator the dialog's widgets find.
    Outcome outcome = track(Dialog::show(top->content(), dialog));
    // Widgets inside the dialog find the navigator of the page it was opened from.
    QCOMPARE(Navigator::of(dialog->findChild<QAbstractButton *>(QStringLiteral("yes"))), navigator);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(outcome->has_value());
    QCOMPARE(navigator->depth(), 2); // the page under the dialog stays
    // The focus has to be back in the page before the next key is sent to the focused widget. The
    // second Escape then takes the depth from 2 to 1.
    QTRY_VERIFY(top->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == top);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(navigator->depth(), 1);
}

void TestOverlays::tabStaysInsideTheDialog() {
    auto *dialog = twoActionDialog();
    track(Dialog::show(_below, dialog));
    // No field in it: the dialog itself holds the focus, not one of its actions.
    QTRY_COMPARE(QApplication::focusWidget(), dialog);
    // Four presses go round the two actions twice, so the set ends with 2 entries. A further stop
    // inside the dialog would make it 3, and a Tab that stuck on one action would leave it at 1.
    QSet<QWidget *> visited;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(dialog->isAncestorOf(focused), "Tab left the dialog");
        visited.insert(focused);
    }
    QCOMPARE(visited.size(), 2); // both actions, over and over
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
}

void TestOverlays::sheetDragDownPastHalfDismisses() {
    QPointer<BottomSheet> sheet = sheetOfHeight(200);
    Outcome outcome = track(BottomSheet::show(_below, sheet));
    // The geometry changes while the sheet slides in, so the resting position is read only after
    // the slide has ended.
    QTRY_COMPARE(sheet->progress(), 1.0);
    const QRect resting = sheet->geometry();
    // QRect::bottom() is inclusive: a sheet that touches the lower edge of a 600 pixel window has
    // its bottom at 599.
    QCOMPARE(resting.bottom(), _window->height() - 1);
    QCOMPARE(resting.height(), 200 + BottomSheet::handleAreaHeight);

    // The middle of the handle area, given relative to the sheet.
    const QPoint handle(sheet->width() / 2, BottomSheet::handleAreaHeight / 2);
    QTest::mousePress(sheet, Qt::LeftButton, {}, handle);
    QTest::mouseMove(sheet, handle + QPoint(0, 60));
    QCOMPARE(sheet->geometry().top(), resting.top() + 60); // follows the finger
    // Positions are relative to the sheet, which has already moved down by 60, so this point lies
    // lower on the screen than 150 pixels below the press.
    QTest::mouseMove(sheet, handle + QPoint(0, 150));
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, handle + QPoint(0, 150));
    QTRY_VERIFY(outcome->has_value());
    QVERIFY(!(*outcome)->isValid());
    QTRY_VERIFY(sheet.isNull());
}

void TestOverlays::sheetShortDragSettlesBack() {
    QPointer<BottomSheet> sheet = sheetOfHeight(200);
    Outcome outcome = track(BottomSheet::show(_below, sheet));
    QTRY_COMPARE(sheet->progress(), 1.0);
    const QRect resting = sheet->geometry();
    const QPoint handle(sheet->width() / 2, BottomSheet::handleAreaHeight / 2);
    QTest::mousePress(sheet, Qt::LeftButton, {}, handle);
    // A move of 50 pixels is less than half of a sheet whose content alone is 200 high.
    QTest::mouseMove(sheet, handle + QPoint(0, 50));
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, handle + QPoint(0, 50));
    QTRY_COMPARE(sheet->geometry(), resting);
    // The sheet is back at rest, but a dismissal could still follow. The short wait gives it time
    // to show up before the checks.
    QTest::qWait(50);
    QVERIFY(sheet);
    QVERIFY(!outcome->has_value());

    // Escape still dismisses it, and it slides away before going.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(outcome->has_value());
    QTRY_VERIFY(sheet.isNull());
}

void TestOverlays::sheetFlungDownDismisses() {
    QPointer<BottomSheet> sheet = sheetOfHeight(200);
    Outcome outcome = track(BottomSheet::show(_below, sheet));
    QTRY_COMPARE(sheet->progress(), 1.0);
    // 30 pixels in 20 ms: far short of half the sheet, but fast.
    const QPoint handle(sheet->width() / 2, BottomSheet::handleAreaHeight / 2);
    QTest::mousePress(sheet, Qt::LeftButton, {}, handle);
    // The last argument is a delay in milliseconds before the move is sent. It sets the speed of
    // the drag: 30 pixels in 20 ms is 1.5 pixels per millisecond.
    QTest::mouseMove(sheet, handle + QPoint(0, 30), 20);
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, handle + QPoint(0, 30));
    QTRY_VERIFY(outcome->has_value());
    QTRY_VERIFY(sheet.isNull());
}

void TestOverlays::sheetHeightIsCapped() {
    auto *sheet = sheetOfHeight(2000);
    sheet->setMaxHeightFraction(0.8);
    track(BottomSheet::show(_below, sheet));
    QTRY_COMPARE(sheet->progress(), 1.0);
    // The content asks for 2000 pixels, but 0.8 of the window height of 600 is 480. The width
    // stops at maximumWidth because the window is wider than that.
    QCOMPARE(sheet->height(), 480);
    QCOMPARE(sheet->width(), BottomSheet::maximumWidth);
    // The limits have to be worked out again for an open sheet: 0.8 of 1000 is 800, and a window
    // of 500 is narrow enough for the sheet to take its full width.
    _window->resize(500, 1000);
    QTRY_COMPARE(sheet->height(), 800);
    QCOMPARE(sheet->width(), 500);
}

void TestOverlays::sheetRepaintsOnThemeChange() {
    auto *sheet = sheetOfHeight(100);
    track(BottomSheet::show(_below, sheet));
    QTRY_COMPARE(sheet->progress(), 1.0);
    // A point halfway down the 100 pixel content. The content is a plain widget that paints
    // nothing, so the sheet's own background shows there.
    const QPoint probe(sheet->width() / 2, BottomSheet::handleAreaHeight + 50);
    const QColor light = sheet->grab().toImage().pixelColor(probe);
    CurrentTheme::instance().set(ThemeConfigs::getDarkThemeData());
    const QColor dark = sheet->grab().toImage().pixelColor(probe);
    // Put back before the checks, because a failing QVERIFY returns at once and would leave the
    // dark theme to the tests that follow.
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    // Lightness runs from 0 to 255, so 128 is the middle.
    QVERIFY(light.lightness() > 128);
    QVERIFY(dark.lightness() < 128);
}

KELVORA_WIDGET_TEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
