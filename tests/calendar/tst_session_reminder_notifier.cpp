/*
 * Checks how due session reminders reach the user through the system tray: the text of the
 * message, when the icon is shown, and which page a click opens. Each test gives the notifier its
 * cases, moves a fake clock forward and calls check, then looks at a fake tray that records
 * messages and can simulate a click. The click tests also build a real home shell, wide or narrow,
 * because the case opens in a different navigator for each. Section and case pages are replaced by
 * plain widgets recognised by object name.
 */
#include "screens/home/home_screen.h"
#include "screens/home/session_reminder_notifier.h"
#include "screens/projects/project_pages.h"
#include "support/fake_reminder_tray.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "utils/json_read.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// 09:30 on the court's clock.
const QDateTime session(QDate(2026, 12, 23), QTime(6, 0), Qt::UTC);

// The stored text without a zone is read as Tehran time, so 09:30 equals the session constant at
// 06:00 UTC.
ProjectModel caseAt(qint64 id, const QString &stored) {
    ProjectModel project;
    project.id = id;
    project.title = QStringLiteral("مطالبهٔ وجه %1").arg(id);
    project.courtName = QStringLiteral("دادگاه عمومی حقوقی تهران");
    project.branch = QStringLiteral("شعبه ۱۲");
    project.nextSessionDate = JsonRead::parseDateTime(stored);
    return project;
}

ProjectModel sampleCase() {
    return caseAt(5, QStringLiteral("2026-12-23T09:30:00"));
}

} // namespace

class TestSessionReminderNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void messageBody_data();
    void messageBody();
    void messageShowsTheCaseCourtAndTime();
    void iconOnlyWhileAReminderWaits();
    void noTrayShowsNothing();
    void clickingOpensTheCase_data();
    void clickingOpensTheCase();
    void clickWithoutAShellOpensNothing();

private:
    void showShell(int width);

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
    std::unique_ptr<SessionReminderNotifier> _notifier;
    // Created in init, handed to the notifier and never deleted by the test, which uses it just to
    // read messages and to click.
    FakeReminderTray *_tray = nullptr;
    Navigator *_root = nullptr;
    // Becomes null by itself when the window takes the home screen down.
    QPointer<HomeScreen> _home;
    // The clock given to the reminders reads this field at every call, so assigning it moves time,
    // but nothing fires until check or setProjects runs.
    QDateTime _now;
};

// The factories are static and stay in force for the whole run, so they are set once. Each call
// must build a new widget, as the page that asks for it takes it over.
void TestSessionReminderNotifier::initTestCase() {
    // Light stand-ins for the sections and the case page: what counts is which page opens.
    for (int index = 0; index < HomeScreen::sectionCount; ++index)
        HomeScreen::setSectionFactory(index, [index] {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("section-%1").arg(index));
            return page;
        });
    // The case id in the object name lets the click test tell which case was opened.
    ProjectPages::setProjectDetailFactory([](const ProjectModel &project) {
        auto *page = new Page;
        page->setObjectName(QStringLiteral("case-page-%1").arg(project.id));
        return page;
    });
}

// Three days before the session neither lead time has come, so giving the cases to the notifier
// shows nothing yet. The clock must be set before setProjects, or the real time would decide what
// is due.
void TestSessionReminderNotifier::init() {
    _stores = std::make_unique<TempStores>();
    _now = session.addDays(-3);
    _tray = new FakeReminderTray;
    _notifier = std::make_unique<SessionReminderNotifier>(_tray);
    _notifier->reminders().setClock([this] { return _now; });
}

// The notifier goes before the window its clicks would act on.
void TestSessionReminderNotifier::cleanup() {
    _notifier.reset();
    _window.reset();
    // Objects released with deleteLater are destroyed now, before the stores go, so that no shell
    // lives on into the next test. clickWithoutAShellOpensNothing depends on that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _stores.reset();
}

// Call this before clicking the tray. The margins are zero so that the home screen gets the full
// width, which decides between the wide and the narrow layout.
void TestSessionReminderNotifier::showShell(int width) {
    _window = std::make_unique<QWidget>();
    _window->resize(width, 700);
    _root = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
    _home = new HomeScreen;
    _root->push(_home);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // A click finds the shell through homeKey, so the test waits until the key points to this home
    // screen.
    QTRY_COMPARE(homeKey.currentState(), _home.data());
}

// The first line depends on the Tehran calendar days of the session and of now: tomorrow, today,
// or a full Jalali date when the session is further off.
void TestSessionReminderNotifier::messageBody_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("day before") << QStringLiteral("2026-12-23T09:30:00") << session.addDays(-1)
                                << QStringLiteral("فردا ساعت ۰۹:۳۰");
    QTest::newRow("two hours before")
        << QStringLiteral("2026-12-23T09:30:00") << session.addSecs(-7200)
        << QStringLiteral("امروز ساعت ۰۹:۳۰");
    // Half past midnight in Tehran, reminded at 22:30 the evening before: both moments fall on
    // the 22nd in UTC, but on the court's clock the session is tomorrow.
    QTest::newRow("after midnight") << QStringLiteral("2026-12-23T00:30:00")
                                    << QDateTime(QDate(2026, 12, 22), QTime(19, 0), Qt::UTC)
                                    << QStringLiteral("فردا ساعت ۰۰:۳۰");
    QTest::newRow("later day") << QStringLiteral("2026-12-23T09:30:00") << session.addDays(-3)
                               << QStringLiteral("۱۴۰۵/۱۰/۰۲ ساعت ۰۹:۳۰");
}

// The lead is dayBefore in every row, yet the two-hour row expects "today", so the wording must
// come from the clock and not from the lead.
void TestSessionReminderNotifier::messageBody() {
    QFETCH(QString, stored);
    QFETCH(QDateTime, now);
    QFETCH(QString, firstLine);
    const ProjectModel project = caseAt(5, stored);
    SessionReminder reminder{project, *SessionSchedule::sessionInstant(project.nextSessionDate),
                             ReminderLead::dayBefore, QString()};
    QCOMPARE(SessionReminderNotifier::messageBody(reminder, now),
             firstLine + QStringLiteral("\nدادگاه عمومی حقوقی تهران، شعبه ۱۲"));
    // Without court and branch the body is the first line alone, with no trailing line break.
    reminder.project.courtName.reset();
    reminder.project.branch.reset();
    QCOMPARE(SessionReminderNotifier::messageBody(reminder, now), firstLine);
}

void TestSessionReminderNotifier::messageShowsTheCaseCourtAndTime() {
    _notifier->setProjects({sampleCase()});
    QVERIFY(_tray->messages.isEmpty());
    // Exactly one day before already counts as due.
    _now = session.addDays(-1);
    _notifier->reminders().check();
    QCOMPARE(_tray->messages.size(), 1);
    QCOMPARE(_tray->messages[0].first, QStringLiteral("یادآوری جلسه: مطالبهٔ وجه 5"));
    QCOMPARE(_tray->messages[0].second,
             QStringLiteral("فردا ساعت ۰۹:۳۰\nدادگاه عمومی حقوقی تهران، شعبه ۱۲"));
}

// One hour before the first session, the second is three hours away. Case 5 has its two-hour
// reminder and case 6 its missed day-before one, which makes two pending.
void TestSessionReminderNotifier::iconOnlyWhileAReminderWaits() {
    _notifier->setProjects({sampleCase(), caseAt(6, QStringLiteral("2026-12-23T11:30:00"))});
    QVERIFY(!_tray->isIconShown());
    _now = session.addSecs(-3600);
    _notifier->reminders().check();
    QVERIFY(_tray->isIconShown());
    QCOMPARE(_notifier->pending().size(), 2);
    // The first session begins: its reminder goes, the icon stays for the other.
    _now = session.addSecs(60);
    _notifier->dropLapsed();
    QCOMPARE(_notifier->pending().size(), 1);
    QVERIFY(_tray->isIconShown());
    // The second session starts two hours after the first, so one minute later both have begun and
    // the icon has nothing left to stand for.
    _now = session.addSecs(2 * 3600 + 60);
    _notifier->dropLapsed();
    QVERIFY(_notifier->pending().isEmpty());
    QVERIFY(!_tray->isIconShown());
}

// With no tray available a due reminder is not kept as pending either, as there would be nothing
// to click.
void TestSessionReminderNotifier::noTrayShowsNothing() {
    _tray->available = false;
    _notifier->setProjects({sampleCase()});
    _now = session.addDays(-1);
    _notifier->reminders().check();
    QVERIFY(!_tray->isIconShown());
    QVERIFY(_tray->messages.isEmpty());
    QVERIFY(_notifier->pending().isEmpty());
}

void TestSessionReminderNotifier::clickingOpensTheCase_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide: beside the side bar") << 1000;
    QTest::newRow("narrow: over the shell") << 600;
}

// Starts on the profile tab so that the switch to the cases tab is seen to come from the click.
void TestSessionReminderNotifier::clickingOpensTheCase() {
    QFETCH(int, width);
    showShell(width);
    _home->showTab(HomeScreen::profile);
    _notifier->setProjects({sampleCase(), caseAt(6, QStringLiteral("2026-12-23T08:30:00"))});
    // Case 5 is exactly 24 hours away and case 6 is 23, so a single check sends both messages.
    _now = session.addDays(-1);
    _notifier->reminders().check();
    QCOMPARE(_tray->messages.size(), 2);
    QVERIFY(_tray->isIconShown());

    // The last message is case 5's (the later session).
    _tray->click();
    QCOMPARE(_home->currentIndex(), int(HomeScreen::cases));
    Navigator *navigator = _home->nestedNavigator() ? _home->nestedNavigator() : _root;
    // From wideWidth upwards the page opens in the navigator beside the side bar; below it the
    // root navigator covers the shell.
    QVERIFY(width >= HomeScreen::wideWidth ? navigator != _root : navigator == _root);
    QTRY_VERIFY(navigator->currentPage());
    QCOMPARE(navigator->currentPage()->objectName(), QStringLiteral("case-page-5"));
    QVERIFY(!_tray->isIconShown());
    // One click clears every waiting reminder, including that of case 6, which was not opened.
    QVERIFY(_notifier->pending().isEmpty());

    // A second click (the message was already used) opens nothing more.
    const int depth = navigator->depth();
    _tray->click();
    QCOMPARE(navigator->depth(), depth);
}

void TestSessionReminderNotifier::clickWithoutAShellOpensNothing() {
    // Holds only if the previous test's shell has really been destroyed, which cleanup sees to.
    QVERIFY(!homeKey);
    _notifier->setProjects({sampleCase()});
    _now = session.addDays(-1);
    _notifier->reminders().check();
    _tray->click();
    // The click still uses up the reminder and removes the icon, although there is no shell to
    // open a page in.
    QVERIFY(!_tray->isIconShown());
}

KELVORA_WIDGET_TEST_MAIN(TestSessionReminderNotifier)
#include "tst_session_reminder_notifier.moc"
