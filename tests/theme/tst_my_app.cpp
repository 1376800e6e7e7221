#include "app_entry.h"
#include "configs/theme_configs.h"
#include "my_app.h"
#include "services/StorageServices/preference_store.h"
#include "services/app_theme_service.h"
#include "widgets/general/app_style.h"
#include "widgets/general/placeholder_focus.h"

#include <QComboBox>
#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelvora;

// One window started the way the host starts it, shared by the tests in order: the first test
// sees the very first frame of a process whose stored choice is dark.
class TestMyApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void storedDarkThemeIsTheFirstFrame();
    void localeAndDirection();
    void themeSwitchKeepsOpenDialog();
    void secondChangeBeforeTheRestyleEndsWins();
    void focusedFieldHidesHint();
    void screensOwnHintStyle();
    void errorOutline();
    void comboBoxArrowAtStartSide();
    void systemModeReadsThePlatform();
    void systemModeFollowsTheAppMode();
    void homeIsReplaceable();

private:
    MyApp *app() const { return _window->findChild<MyApp *>(); }
    QTemporaryDir _dir;
    std::unique_ptr<QWidget> _window;
};

void TestMyApp::initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::instance().useFile(_dir.filePath(QStringLiteral("prefs.ini")));
    PreferenceStore::instance().setString(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    QApplication::setCursorFlashTime(0); // a steady caret, so grabs are comparable
}

void TestMyApp::storedDarkThemeIsTheFirstFrame() {
    _window = std::make_unique<QWidget>();
    _window->setWindowTitle(QStringLiteral("Kelvora"));
    // Tall enough that the start-up card never scrolls (a scroll bar would cover the corner
    // the colour checks below read).
    _window->resize(900, 700);
    AppEntry::main(_window.get(), {});
    QVERIFY(app());
    QVERIFY(app()->isDarkApplied());
    QCOMPARE(AppThemeService::instance().themeMode(), ThemeMode::dark);

    // Painted before it was ever shown or any event ran: already the dark page colour.
    const QImage first = _window->grab().toImage();
    const QColor dark = ThemeConfigs::getDarkThemeData().colors.scaffoldBackground;
    QCOMPARE(first.pixelColor(5, 5), dark); // a corner: the start-up screen's card is centred
    QVERIFY(dark.lightness() < 60);

    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QCOMPARE(_window->windowTitle(), QStringLiteral("Kelvora"));
    QCOMPARE(app()->property("title").toString(), QStringLiteral("کلورا"));
    QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("kelvora"));
    QCOMPARE(app()->geometry(), _window->rect()); // fills the window
}

void TestMyApp::localeAndDirection() {
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QCOMPARE(_window->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(QLocale().name(), QStringLiteral("fa_IR"));
    // The interface face is registered once the first frame is out.
    QTRY_COMPARE(QApplication::font().family(), QStringLiteral("Vazir"));
    // Qt's standard buttons speak Persian.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QVERIFY2(cancel != QLatin1String("Cancel"), qPrintable(cancel));
}

void TestMyApp::themeSwitchKeepsOpenDialog() {
    QDialog dialog(_window.get());
    dialog.resize(240, 120);
    auto *field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("dialog-field"));
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("note 12"));

    QCoro::waitFor(AppThemeService::instance().setThemeMode(ThemeMode::light));
    const QColor light = ThemeConfigs::getLightThemeData().colors.scaffoldBackground;
    QVERIFY(!app()->isDarkApplied());
    // Both windows fade from a snapshot of their old look...
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("theme-fade")));
    QVERIFY(_window->findChild<QWidget *>(QStringLiteral("theme-fade")));
    QCOMPARE(dialog.palette().color(QPalette::Window), light);
    // ...and the fade is over shortly after 200 ms, the dialog still open with its text.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.findChild<QWidget *>(QStringLiteral("theme-fade")), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!_window->findChild<QWidget *>(QStringLiteral("theme-fade")), 2000);
    QVERIFY(dialog.isVisible());
    QCOMPARE(field->text(), QStringLiteral("note 12"));
    QCOMPARE(dialog.grab().toImage().pixelColor(2, 2), light);
    QCOMPARE(_window->grab().toImage().pixelColor(5, 5), light);
    dialog.close();
}

void TestMyApp::secondChangeBeforeTheRestyleEndsWins() {
    // The new style sheet is set a turn after the change, under the snapshot, which starts to
    // fade only then. A second change within that turn wins: the window ends in its colours,
    // every snapshot fades out, and back to dark the same way.
    const struct {
        ThemeMode first;
        ThemeMode second;
    } rounds[] = {{ThemeMode::dark, ThemeMode::light}, {ThemeMode::light, ThemeMode::dark}};
    for (const auto &round : rounds) {
        QCoro::waitFor(AppThemeService::instance().setThemeMode(round.first));
        QCoro::waitFor(AppThemeService::instance().setThemeMode(round.second));
        const Theme theme = round.second == ThemeMode::dark ? ThemeConfigs::getDarkThemeData()
                                                            : ThemeConfigs::getLightThemeData();
        QVERIFY(_window->findChild<QWidget *>(QStringLiteral("theme-fade")));
        QTRY_COMPARE(qApp->styleSheet(), AppStyle::styleSheet(theme));
        QTRY_VERIFY_WITH_TIMEOUT(!_window->findChild<QWidget *>(QStringLiteral("theme-fade")),
                                 2000);
        QCOMPARE(app()->isDarkApplied(), round.second == ThemeMode::dark);
        QCOMPARE(_window->grab().toImage().pixelColor(5, 5), theme.colors.scaffoldBackground);
    }
}

void TestMyApp::focusedFieldHidesHint() {
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *field = new QLineEdit(&form);
    field->setPlaceholderText(QStringLiteral("شماره موبایل"));
    auto *other = new QLineEdit(&form);
    layout->addWidget(field);
    layout->addWidget(other);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    const QColor hint = CurrentTheme::get().hintStyle.resolve(false).color;
    QCOMPARE(field->palette().color(QPalette::PlaceholderText), hint);
    QVERIFY(hint.alpha() > 0);

    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(field->palette().color(QPalette::PlaceholderText).alpha(), 0);
    // What is drawn matches the same field with no hint at all.
    const QImage withHint = field->grab().toImage();
    field->setPlaceholderText(QString());
    const QImage without = field->grab().toImage();
    QCOMPARE(withHint, without);
    field->setPlaceholderText(QStringLiteral("شماره موبایل"));

    // A theme change while focused keeps it hidden, in the new theme.
    QCoro::waitFor(AppThemeService::instance().setThemeMode(ThemeMode::dark));
    QCOMPARE(field->palette().color(QPalette::PlaceholderText).alpha(), 0);

    other->setFocus();
    QTRY_VERIFY(!field->hasFocus());
    QCOMPARE(field->palette().color(QPalette::PlaceholderText),
             ThemeConfigs::getDarkThemeData().hintStyle.resolve(false).color);
    QVERIFY(field->grab().toImage() != without);
}

void TestMyApp::screensOwnHintStyle() {
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *field = new QLineEdit(&form);
    auto *other = new QLineEdit(&form);
    layout->addWidget(field);
    layout->addWidget(other);
    TextStyle red;
    red.color = QColor(200, 0, 0);
    PlaceholderFocus::attach(field, ThemeConfigs::hideHintOnFocus(red));
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(field->palette().color(QPalette::PlaceholderText), red.color);

    // The theme's style does not take it back after a theme change.
    QCoro::waitFor(AppThemeService::instance().setThemeMode(ThemeMode::light));
    QCOMPARE(field->palette().color(QPalette::PlaceholderText), red.color);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(field->palette().color(QPalette::PlaceholderText).alpha(), 0);
}

void TestMyApp::errorOutline() {
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *field = new QLineEdit(&form);
    auto *other = new QLineEdit(&form);
    layout->addWidget(field);
    layout->addWidget(other);
    form.resize(200, 100);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const ColorScheme &colors = CurrentTheme::get().colors;
    // The outline at the middle of the top edge, and one pixel further in.
    auto edge = [field](int depth) {
        const QImage image = field->grab().toImage();
        return image.pixelColor(image.width() / 2, depth);
    };
    QCOMPARE(edge(0), colors.outline);
    QVERIFY(edge(1) != colors.outline);
    AppStyle::setFieldError(field, true);
    QCOMPARE(edge(0), colors.error);
    QVERIFY(edge(1) != colors.error);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(edge(0), colors.error);
    QCOMPARE(edge(1), colors.error); // 2 wide while focused
    AppStyle::setFieldError(field, false);
    QCOMPARE(edge(0), colors.primary);
    QCOMPARE(edge(1), colors.primary);
    other->setFocus();
    QTRY_VERIFY(!field->hasFocus());
    QCOMPARE(edge(0), colors.outline);
}

void TestMyApp::comboBoxArrowAtStartSide() {
    QWidget form;
    auto *combo = new QComboBox(&form);
    // No items: nothing but the frame and the arrow is drawn.
    (new QVBoxLayout(&form))->addWidget(combo);
    form.resize(240, 80);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Right to left: the drop-down arrow sits at the left end, drawn in the variant text colour.
    const QImage image = combo->grab().toImage();
    const QColor ink = CurrentTheme::get().colors.onSurfaceVariant;
    auto inked = [&](int fromX, int toX) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                count += qAbs(pixel.red() - ink.red()) + qAbs(pixel.green() - ink.green()) +
                             qAbs(pixel.blue() - ink.blue()) <
                         60;
            }
        return count;
    };
    QVERIFY2(inked(4, 32) >= 6, qPrintable(QString::number(inked(4, 32))));
    QCOMPARE(inked(image.width() - 32, image.width() - 4), 0);
}

void TestMyApp::systemModeReadsThePlatform() {
    // The offscreen platform is light; with the dark palette installed the system must still
    // read as light, and the dark palette must stay in force afterwards.
    QCoro::waitFor(AppThemeService::instance().setThemeMode(ThemeMode::dark));
    const QColor dark = ThemeConfigs::getDarkThemeData().colors.scaffoldBackground;
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window), dark);
    AppThemeService::instance().refreshSystemAppearance();
    QVERIFY(!AppThemeService::instance().systemPrefersDark());
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window), dark);

    QCoro::waitFor(AppThemeService::instance().setThemeMode(ThemeMode::system));
    QVERIFY(!app()->isDarkApplied());
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window),
             ThemeConfigs::getLightThemeData().colors.scaffoldBackground);
}

void TestMyApp::systemModeFollowsTheAppMode() {
    // The Windows app mode, where it can be read, decides over the (light) platform palette;
    // each switch the host reports is followed while the mode is system, and only then.
    AppThemeService &themes = AppThemeService::instance();
    std::optional<bool> appMode = true;
    themes.setAppModeSource([&appMode] { return appMode; });
    const auto cleanup = qScopeGuard([&themes] {
        themes.setAppModeSource({});
        themes.refreshSystemAppearance();
    });
    QCoro::waitFor(themes.setThemeMode(ThemeMode::system));
    QVERIFY(!app()->isDarkApplied());

    QSignalSpy changes(&themes, &AppThemeService::systemPrefersDarkChanged);
    themes.refreshSystemAppearance();
    QCOMPARE(changes.count(), 1);
    QVERIFY(app()->isDarkApplied());
    QCOMPARE(CurrentTheme::get().colors.scaffoldBackground,
             ThemeConfigs::getDarkThemeData().colors.scaffoldBackground);

    themes.refreshSystemAppearance(); // no change, no news
    QCOMPARE(changes.count(), 1);

    // The platform's theme change on the window has the system read again.
    appMode = false;
    QEvent themeChange(QEvent::ThemeChange);
    QCoreApplication::sendEvent(_window.get(), &themeChange);
    QCOMPARE(changes.count(), 2);
    QVERIFY(!app()->isDarkApplied());

    // A chosen light mode stays light whatever the system says.
    QCoro::waitFor(themes.setThemeMode(ThemeMode::light));
    appMode = true;
    themes.refreshSystemAppearance();
    QVERIFY(themes.systemPrefersDark());
    QVERIFY(!app()->isDarkApplied());

    // Unreadable: back to the platform palette (light here), even under the dark palette.
    QCoro::waitFor(themes.setThemeMode(ThemeMode::dark));
    QCoro::waitFor(themes.setThemeMode(ThemeMode::system));
    QVERIFY(app()->isDarkApplied());
    appMode.reset();
    themes.refreshSystemAppearance();
    QVERIFY(!themes.systemPrefersDark());
    QVERIFY(!app()->isDarkApplied());
}

void TestMyApp::homeIsReplaceable() {
    // The program's home is the start-up gate.
    QWidget *gate = app()->home();
    QVERIFY(gate);
    QCOMPARE(gate->objectName(), QStringLiteral("startup-gate"));
    QVERIFY2(
        gate->isVisible(),
        qPrintable(
            QStringLiteral("window %1, app %2").arg(_window->isVisible()).arg(app()->isVisible())));

    auto *page = new QLineEdit;
    page->setObjectName(QStringLiteral("some-page"));
    app()->setHome(page);
    QCOMPARE(app()->home(), page);
    QCOMPARE(page->parentWidget(), app());
    QVERIFY(page->isVisible());

    // A missing page still renders: as an empty box in place of the old one.
    QPointer<QWidget> old = page;
    app()->setHome(nullptr);
    QTRY_VERIFY(!old);
    QVERIFY(app()->home());
    QCOMPARE(app()->home()->objectName(), QStringLiteral("empty-page"));
}

QTEST_MAIN(TestMyApp)
#include "tst_my_app.moc"
