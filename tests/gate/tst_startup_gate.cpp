/*
 * Drives the startup gate in a real window and checks which screen it settles on and how that
 * screen behaves. A test scripts the server through GateFixture, stores a user if the case needs
 * one, and then calls _startGate(), which returns once the outcome is on screen. From there it
 * clicks buttons, reads labels and looks at what the fake URL launcher received. Plain widgets
 * stand in for the real target screens and are told apart by object name, so they have to be
 * installed before the gate runs.
 */
#include "features/remote/startup_card_page.h"
#include "features/remote/startup_gate.h"
#include "features/remote/startup_message_host.h"
#include "features/remote/startup_targets.h"
#include "gate_fixture.h"
#include "screens/register_screens.h"
#include "support/fake_url_launcher.h"
#include "support/program_look.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/dialog.h"
#include "widgets/general/toast_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelvora;

namespace {

// Both names are filled in, which is what takes a signed-in user to the home target instead of
// profile completion.
const QByteArray fullProfile =
    R"({"isSuccess":true,"data":{"id":1,"firstName":"سارا","lastName":"احمدی"}})";

// Searches all levels below root and includes hidden labels, so finding a text here shows that it
// exists, not that it is visible.
QStringList labelTexts(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Plain pages in place of the sign-in, profile-completion and shell screens, which would send
// requests of their own: the gate is tested on its own.
void installStandInTargets() {
    // Returns a factory, not a widget. The name is captured by value because the factory is called
    // later, and the new widget has no parent, so the caller takes it over.
    const auto standIn = [](const QString &name) {
        return [name] {
            auto *screen = new QWidget;
            screen->setObjectName(QStringLiteral("target-") + name);
            return screen;
        };
    };
    // These factories are shared by the whole process. init() sets them again for each test, so a
    // test may replace or clear one without affecting the next.
    StartupTargets::signIn = standIn(QStringLiteral("sign-in"));
    StartupTargets::completeProfile = standIn(QStringLiteral("complete-profile"));
    StartupTargets::home = standIn(QStringLiteral("home"));
}

} // namespace

class TestStartupGate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsTheScreenOfEachOutcome_data();
    void showsTheScreenOfEachOutcome();
    void errorDetailsDialog_data();
    void errorDetailsDialog();
    void retryRunsTheWholeSequenceAgain();
    void supportCall();
    void updateScreenOpensTheStorePage();
    void missingTargetShowsNothingAndIsLogged();
    void startAnnouncementIsShownOnce();
    void cardIsCentredCappedAndScrolls();

private:
    // Builds the gate in a shown window and waits for its outcome.
    StartupGate *_startGate(const QString &installed = "1.4.3");
    // Returns the unfinished dialog with this object name, or null if there is none.
    Dialog *_openDialog(const QString &name) const;

    std::unique_ptr<GateFixture> _fixture;
    std::unique_ptr<QWidget> _window;
    // Shared with the installed launcher, so a test can read the launched URLs and set the result
    // the next launch reports.
    std::shared_ptr<FakeUrlLauncher> _launcher;
};

void TestStartupGate::init() {
    _fixture = std::make_unique<GateFixture>();
    QVERIFY(_fixture->started);
    _launcher = FakeUrlLauncher::install();
    installStandInTargets();
    _window = std::make_unique<QWidget>();
    _window->resize(900, 700);
    // The layout is owned by the window. With its margins at zero the gate fills the whole window,
    // so resizing the window in a test resizes the gate by the same amount.
    new QVBoxLayout(_window.get());
    _window->layout()->setContentsMargins(0, 0, 0, 0);
}

void TestStartupGate::cleanup() {
    _window.reset();
    UrlLauncher::setInstance(nullptr);
    _launcher.reset();
    registerScreens();
    _fixture.reset();
}

// Returns null when the window is not exposed or no outcome arrives within ten seconds. QVERIFY
// cannot be used here because it returns without a value, so callers check the pointer themselves.
// The window owns the gate.
StartupGate *TestStartupGate::_startGate(const QString &installed) {
    auto *gate = new StartupGate(GateFixture::versionCheck(installed));
    _window->layout()->addWidget(gate);
    _window->show();
    if (!QTest::qWaitForWindowExposed(_window.get()))
        return nullptr;
    // The outcome may already have been shown while the window was being exposed. Waiting for the
    // signal then would run into the timeout, so the spy is set up only if the gate is still
    // running.
    if (gate->isRunning()) {
        QSignalSpy shown(gate, &StartupGate::outcomeShown);
        if (!shown.wait(10000))
            return nullptr;
    }
    return gate;
}

// A closed dialog can remain a child of the window for a while, so finished ones are passed over;
// otherwise a test waiting for a dialog to close would still find it.
Dialog *TestStartupGate::_openDialog(const QString &name) const {
    for (Dialog *dialog : _window->findChildren<Dialog *>(name))
        if (!dialog->isFinished())
            return dialog;
    return nullptr;
}

// The rows also fix the order of precedence: configuration failure, maintenance, required update,
// and then the session with its profile. Rows for the earlier outcomes carry a valid session where
// that shows it being overruled.
void TestStartupGate::showsTheScreenOfEachOutcome_data() {
    QTest::addColumn<QByteArray>("config"); // "fail" for unreachable sources
    QTest::addColumn<QString>("token");     // "" for nobody stored
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("screen");
    const QString live = GateFixture::token(3600);
    QTest::newRow("configuration failure")
        << QByteArray("fail") << "" << QByteArray() << "remote-config-error-screen";
    // The installed 1.4.3 is below the minimum 9.0, so both conditions hold and maintenance has to
    // win.
    QTest::newRow("maintenance over update")
        << QByteArray(R"({"minVersion":"9.0","isUnderConstruction":true})") << live << fullProfile
        << "under-construction-screen";
    // The leading "v" is accepted: "v1.5.0" is compared with 1.4.3 as a version and later shown as
    // "1.5.0".
    QTest::newRow("update required over the session")
        << QByteArray(R"({"minVersion":"v1.5.0"})") << live << fullProfile
        << "update-required-screen";
    QTest::newRow("signed out") << QByteArray("{}") << "" << QByteArray() << "target-sign-in";
    QTest::newRow("signed in") << QByteArray("{}") << live << fullProfile << "target-home";
    // The first name is empty and the last name is absent, so the valid session leads to profile
    // completion rather than home.
    QTest::newRow("names missing")
        << QByteArray("{}") << live << QByteArray(R"({"isSuccess":true,"data":{"firstName":""}})")
        << "target-complete-profile";
    // "500" is a marker that the test turns into a status code, like "fail" in the config column;
    // it is not sent as a body.
    QTest::newRow("profile fetch fails")
        << QByteArray("{}") << live << QByteArray("500") << "remote-config-error-screen";
}

void TestStartupGate::showsTheScreenOfEachOutcome() {
    QFETCH(QByteArray, config);
    QFETCH(QString, token);
    QFETCH(QByteArray, profile);
    QFETCH(QString, screen);
    if (config == "fail")
        _fixture->failConfig();
    else
        _fixture->serveConfig(Json::parse(config.toStdString()));
    if (!token.isEmpty())
        GateFixture::storeUser(token);
    if (profile == "500")
        _fixture->serveProfile(500, {});
    else
        _fixture->serveProfile(200, profile);

    StartupGate *gate = _startGate();
    QVERIFY(gate);
    QVERIFY(gate->currentScreen());
    QCOMPARE(gate->currentScreen()->objectName(), screen);
    QVERIFY(gate->currentScreen()->isVisible());
    // The gate may either delete the loading screen or keep it hidden; both are accepted, as long
    // as it is not visible.
    QVERIFY(!gate->findChild<QWidget *>("startup-loading-screen") ||
            !requireChild<QWidget>(gate, "startup-loading-screen")->isVisible());

    if (screen == "update-required-screen") {
        const QWidget *current = gate->currentScreen();
        // Shown without a build number here. In updateScreenOpensTheStorePage, where the minimum
        // has a build part, the same label reads 1.4.3+24.
        QCOMPARE(requireChild<QLabel>(current, "update-required-installed")->text(), "1.4.3");
        QCOMPARE(requireChild<QLabel>(current, "update-required-required")->text(), "1.5.0");
        // The document had no message, so the label is not created at all rather than left empty.
        QVERIFY(!current->findChild<QLabel *>("update-required-message"));
    }
    if (screen == "under-construction-screen") {
        QVERIFY(
            labelTexts(gate->currentScreen())
                .contains("کلورا موقتاً در حال به‌روزرسانی است"));
        auto *header =
            gate->currentScreen()->findChild<CustomAppBar *>("under-construction-header");
        QCOMPARE(header->title(), "کلورا");
        QVERIFY(!header->showAccount());
        QVERIFY(!header->showNotifications());
        // Nothing to press: the user can only come back later.
        QVERIFY(!header->isBackShown());
        QVERIFY(gate->currentScreen()->findChildren<QPushButton *>().isEmpty());
    }
}

// The same error screen is reached in two ways: by a configuration that cannot be loaded, and by
// an installed version that cannot be read although the configuration loads.
void TestStartupGate::errorDetailsDialog_data() {
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detailsPart");
    QTest::newRow("both sources failed")
        << "1.4.3"
        << "در حال حاضر امکان برقراری ارتباط با سرویس‌ها "
           "وجود "
           "ندارد"
        << "Remote config HTTP status: 503";
    QTest::newRow("installed version unreadable")
        << "1.4.3-beta"
        << "نسخهٔ نصب‌شده خوانده نشد. دوباره تلاش کنید."
        << "جزئیات بیشتری از خطا در دسترس نیست.";
}

void TestStartupGate::errorDetailsDialog() {
    QFETCH(QString, installed);
    QFETCH(QString, message);
    QFETCH(QString, detailsPart);
    // The installed text also picks the scenario. With "1.4.3" the sources have to fail; with the
    // malformed version they answer normally, so the version is the sole cause of the error.
    if (installed == "1.4.3")
        _fixture->failConfig();
    else
        _fixture->serveConfig({{"minVersion", "1.0"}});
    StartupGate *gate = _startGate(installed);
    QVERIFY(gate);
    QWidget *screen = gate->currentScreen();
    QCOMPARE(screen->objectName(), "remote-config-error-screen");
    QCOMPARE(requireChild<QLabel>(screen, "remote-config-error-message")->text(), message);
    const QStringList texts = labelTexts(screen);
    // Each text has to match a whole label. QVERIFY2 prints the missing line, which a plain check
    // in a loop would not reveal.
    for (const char *line :
         {"ارتباط برقرار نشد", "این خطا ممکن است به دلایل زیر رخ داده باشد:",
          "سرور در حال به‌روزرسانی یا موقتا در دسترس نیست",
          "اتصال اینترنت شما قطع یا ناپایدار است",
          "نسخهٔ برنامه نیاز به به‌روزرسانی دارد",
          "اختلال موقت در دریافت اطلاعات رخ داده است"})
        QVERIFY2(texts.contains(QString::fromUtf8(line)), line);

    QTest::mouseClick(requireChild<QAbstractButton>(screen, "remote-config-error-details"),
                      Qt::LeftButton);
    // Polls, because the dialog need not be open by the time the click returns.
    QTRY_VERIFY(_openDialog("remote-config-error-details-dialog"));
    Dialog *dialog = _openDialog("remote-config-error-details-dialog");
    QCOMPARE(dialog->title(), "جزئیات خطا");
    auto *details = dialog->findChild<QLabel *>("remote-config-error-details-text");
    QVERIFY(details->text().contains(detailsPart));
    QCOMPARE(details->text(), details->text().trimmed());
    // Left to right applies to both rows, including the one whose details are the Persian fallback
    // text.
    QCOMPARE(details->layoutDirection(), Qt::LeftToRight);
    QVERIFY(details->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(details->font().pixelSize(), 12);
    auto *close = requireChild<QAbstractButton>(dialog, "remote-config-error-details-close");
    QCOMPARE(close->text(), "بستن");
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!_openDialog("remote-config-error-details-dialog"));
}

void TestStartupGate::retryRunsTheWholeSequenceAgain() {
    _fixture->failConfig();
    StartupGate *gate = _startGate();
    QVERIFY(gate);
    // A copy taken before the retry, so its reload value can be compared with the later one. One
    // request means the primary source was asked once before the fallback.
    const auto firstAttempts = _fixture->requestsTo("/config.json");
    QCOMPARE(firstAttempts.size(), 1);

    _fixture->serveConfig(Json::object());
    // The spy is connected before the click so that a quick outcome cannot be missed.
    QSignalSpy shown(gate, &StartupGate::outcomeShown);
    QTest::mouseClick(
        requireChild<QAbstractButton>(gate->currentScreen(), "remote-config-error-retry"),
        Qt::LeftButton);
    // The spinner is back at once, before any answer.
    QVERIFY(gate->isRunning());
    QCOMPARE(gate->currentScreen()->objectName(), "startup-loading-screen");
    QVERIFY(shown.wait(10000));
    QCOMPARE(gate->currentScreen()->objectName(), "target-sign-in");

    const auto attempts = _fixture->requestsTo("/config.json");
    // The retry has to fetch the configuration again instead of reusing the failed attempt; the
    // first request plus one more makes two.
    QCOMPARE(attempts.size(), 2);
    const QString before = firstAttempts.first().queryValue("_config_reload");
    const QString after = attempts.last().queryValue("_config_reload");
    // Both values are checked for being present, since a missing one would also differ from the
    // other and let the last check pass.
    QVERIFY(!before.isEmpty());
    QVERIFY(!after.isEmpty());
    QVERIFY(before != after);
}

void TestStartupGate::supportCall() {
    _fixture->failConfig();
    StartupGate *gate = _startGate();
    QVERIFY(gate);
    auto *support =
        gate->currentScreen()->findChild<QAbstractButton *>("remote-config-error-support");
    // The number is set after the screen was built, so the button has to read it when pressed. The
    // surrounding spaces must not end up in the tel: URL.
    RemoteAppConfig::instance().supportMobileNumber = QStringLiteral(" 02191000000 ");
    QTest::mouseClick(support, Qt::LeftButton);
    QCOMPARE(_launcher->launched, QList<QUrl>{QUrl("tel:02191000000")});

    // A number made up of spaces counts as none: the click launches nothing and the count stays at
    // 1.
    RemoteAppConfig::instance().supportMobileNumber = QStringLiteral("  ");
    QTest::mouseClick(support, Qt::LeftButton);
    QCOMPARE(_launcher->launched.size(), 1);
}

void TestStartupGate::updateScreenOpensTheStorePage() {
    // The version equals the installed 1.4.3, so the build decides: 24 is below 25 and the update
    // is required.
    _fixture->serveConfig({{"minVersion", "1.4.3+25"}, {"message", "  لطفا به روز کنید  "}});
    StartupGate *gate = _startGate();
    QVERIFY(gate);
    QWidget *screen = gate->currentScreen();
    QCOMPARE(screen->objectName(), "update-required-screen");
    QCOMPARE(requireChild<QLabel>(screen, "update-required-installed")->text(), "1.4.3+24");
    QCOMPARE(requireChild<QLabel>(screen, "update-required-message")->text(), "لطفا به روز کنید");
    auto *update = requireChild<QAbstractButton>(screen, "update-required-update");
    QCOMPARE(update->text(), "به روز رسانی");

    QTest::mouseClick(update, Qt::LeftButton);
    QCOMPARE(_launcher->launched,
             QList<QUrl>{QUrl("https://cafebazaar.ir/app/com.tarnesk.kelvora")});
    QVERIFY(!ToastHost::of(screen)->isShowing());

    // The launcher now reports failure. The toast is expected only in this case, which is why its
    // absence is checked after the successful launch above.
    _launcher->result = false;
    QTest::mouseClick(update, Qt::LeftButton);
    QCOMPARE(ToastHost::of(screen)->currentMessage(), "بازکردن لینک ممکن نبود");

    // The back keys do not leave the screen.
    QTest::keyClick(screen, Qt::Key_Escape);
    // Compares the pointer, so a rebuilt screen of the same kind would not pass either.
    QCOMPARE(gate->currentScreen(), screen);
}

void TestStartupGate::missingTargetShowsNothingAndIsLogged() {
    StartupTargets::signIn = {};
    _fixture->serveConfig(Json::object());
    // Has to be announced before the gate runs. Qt Test also fails the test if the expected
    // message does not appear, so this line is the check for the logging.
    QTest::ignoreMessage(QtCriticalMsg, "No screen registered for sign-in");
    StartupGate *gate = _startGate();
    QVERIFY(gate);
    QVERIFY(gate->currentScreen());
    // A missing target still gives the gate a current screen: a blank widget without a name or
    // children, not a null pointer.
    QCOMPARE(gate->currentScreen()->objectName(), QString());
    QVERIFY(gate->currentScreen()->children().isEmpty());
}

void TestStartupGate::startAnnouncementIsShownOnce() {
    _fixture->serveConfig({{"messageOnStart", "سامانه تا ساعت ۲۲ در دسترس نیست"}});
    StartupGate *gate = _startGate();
    QVERIFY(gate);
    // With an announcement the current screen is a host that wraps the target, so the target is
    // reached through child(). In the other tests the target is the current screen itself.
    auto *host = qobject_cast<StartupMessageHost *>(gate->currentScreen());
    QVERIFY(host);
    QCOMPARE(host->child()->objectName(), "target-sign-in");

    QTRY_VERIFY(_openDialog("startup-message-dialog"));
    Dialog *dialog = _openDialog("startup-message-dialog");
    QCOMPARE(requireChild<QLabel>(dialog, "startup-message-title")->text(), "اطلاعیه کلورا");
    QCOMPARE(requireChild<QLabel>(dialog, "startup-message-text")->accessibleName(),
             "سامانه تا ساعت ۲۲ در دسترس نیست");
    auto *ok = requireChild<QAbstractButton>(dialog, "startup-message-ok");
    QCOMPARE(ok->text(), "متوجه شدم");
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!_openDialog("startup-message-dialog"));

    // Shown again (for example after the window was hidden): no second announcement.
    host->hide();
    host->show();
    // The absence of a dialog cannot be polled for, so the event loop gets 50 ms in which a second
    // announcement could open.
    QTest::qWait(50);
    QVERIFY(!_openDialog("startup-message-dialog"));
}

void TestStartupGate::cardIsCentredCappedAndScrolls() {
    _fixture->failConfig();
    _window->resize(1000, 900);
    StartupGate *gate = _startGate();
    QVERIFY(gate);
    auto *page = qobject_cast<StartupCardPage *>(gate->currentScreen());
    QVERIFY(page);
    // The window is wider than the cap, so the card should settle at exactly the maximum width.
    // Layout takes effect through events, hence the polling here and after each resize below.
    QTRY_COMPARE(page->card()->width(), StartupCardPage::maximumCardWidth);
    const QPoint centre = page->card()->mapTo(page, page->card()->rect().center());
    // The centre is mapped into page coordinates before comparing. Two pixels of tolerance absorb
    // the rounding of halved widths.
    QVERIFY(qAbs(centre.x() - page->width() / 2) <= 2);
    QVERIFY(!page->verticalScrollBar()->isVisible());

    // A short window scrolls the card instead of squeezing it.
    _window->resize(1000, 300);
    QTRY_VERIFY(page->verticalScrollBar()->isVisible());
    // The card being taller than the viewport shows that it kept its height and that the scroll
    // bar is needed to reach the rest.
    QVERIFY(page->card()->height() > page->viewport()->height());

    // A narrow window takes the card below its cap.
    _window->resize(360, 900);
    QTRY_VERIFY(page->card()->width() < StartupCardPage::maximumCardWidth);
}

KELVORA_WIDGET_TEST_MAIN(TestStartupGate)
#include "tst_startup_gate.moc"
