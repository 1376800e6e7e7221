/*
 * Sends the program's shortcuts to a window with the signed-in shell and checks what each one
 * does, once with the text an English layout types and once with the Persian text. The data
 * function makes two rows per key; the test function switches on the row's Effect to prepare the
 * shell, send the key through press() and look at the result. Other tests cover keys that must do
 * nothing, behind a dialog or outside a case, and the help dialog's rows. init() builds stores,
 * server and window afresh for each row, and the window must be active and wide enough to have a
 * nested navigator.
 */
#include "../detail/detail_fixture.h"
#include "features/remote/remote_app_config.h"
#include "screens/home/home_screen.h"
#include "screens/projects/create_question_screen.h"
#include "screens/projects/project_detail_timeline_screen.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/widgets/add_note_sheet.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/desktop_sidebar.h"
#include "widgets/general/confirm_dialog.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/navigator.h"
#include "widgets/general/overlay_host.h"
#include "widgets/general/overlay_panel.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/shortcut_help_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// What a key should do, checked by the test function for each layout.
enum class Effect {
    // The one effect that reads the row's section column; the other rows leave it at -1.
    section,
    newCase,
    findInList,
    refresh,
    askQuestion,
    // Opens the same form class as askQuestion; isBriefMode() tells the two apart.
    requestBrief,
    addNote,
    editCase,
    submitDialog,
    submitForm,
    closeDialog,
    back,
    help,
    palette,
    print,
};

// One key stroke. Key and modifiers are the same on both layouts and only the text differs: Ctrl+N
// is Qt::Key_N with "n" or with "د". A shortcut matched by its text would fail on one of them.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString englishText;
    QString persianText; // what the same key types on the Persian standard layout
};

// Holds a single case with id 7, the id openCase() uses and the detail route in init() answers
// for.
const QString casesJson =
    QStringLiteral(R"({"isSuccess":true,"data":{"items":[{"id":7,"title":"اجاره","status":"new",)"
                   R"("createdAt":"2024-05-01T08:00:00"}]}})");

} // namespace

// Both types are columns of the test data, which QTest stores by metatype. The macro has to stand
// outside any namespace, and before the first addColumn() that uses the type.
Q_DECLARE_METATYPE(Effect)
Q_DECLARE_METATYPE(Press)

class TestShortcuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void eachShortcutDoesWhatTheTableSays_data();
    void eachShortcutDoesWhatTheTableSays();
    void shellKeysWaitWhileADialogIsOpen();
    void caseKeysDoNothingOutsideACase();
    void helpListsEveryRowWithItsKeys();

private:
    void press(const Press &keys, bool persian);
    Navigator *nested() const { return _home->nestedNavigator(); }
    // Asks hasOpenOverlay() first, so a window with nothing open gives null and of() is not called
    // for it.
    OverlayPanel *topPanel() const {
        return OverlayHost::hasOpenOverlay(_window.get())
                   ? OverlayHost::of(_window.get())->topPanel()
                   : nullptr;
    }
    ProjectDetailTimelineScreen *openCase();
    int requestsTo(const QString &path, const QByteArray &method = "GET") const;

    std::unique_ptr<TempStores> _stores;
    // Parented to the test object, which outlives every row, so cleanup() deletes it by hand to
    // give each row a fresh server and request record.
    ScriptableServer *_server = nullptr;
    std::unique_ptr<QWidget> _window;
    // Turns null by itself when the window takes the screen down with it.
    QPointer<HomeScreen> _home;
};

void TestShortcuts::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    // The base address includes /api, so the scripted routes and the paths given to requestsTo()
    // begin with it too.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    user.firstName = QStringLiteral("سارا");
    user.lastName = QStringLiteral("محمدی");
    awaitTask(UserStorageService().saveUser(user));
    _server->setDefaultResponse({200, R"({"isSuccess":true,"data":0})"});
    _server->on(QStringLiteral("/api/case/list"), [](const RecordedRequest &) {
        return ScriptedResponse{200, casesJson.toUtf8()};
    });
    _server->on(QStringLiteral("/api/case/7/detail"), [](const RecordedRequest &) {
        return ScriptedResponse{200,
                                detailJson(entryJson(11, 3, "2024-05-02T09:00:00", "یادداشت"))};
    });

    _window = std::make_unique<QWidget>();
    // 1000 is above the 768 from which the shell shows its side bar and has a nested navigator;
    // the last check of this function confirms it.
    _window->resize(1000, 760);
    auto *root = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    _home = new HomeScreen;
    root->push(_home);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _window->activateWindow();
    // press() and several checks read QApplication::focusWidget(), which is null as long as no
    // window of the program is active.
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    QVERIFY(nested());
}

// The window and its queued deletes go first, so that no screen is left when the server and the
// stores disappear.
void TestShortcuts::cleanup() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete _server;
    _server = nullptr;
    _stores.reset();
}

// Counts over everything the server has recorded in this row, so callers take a count before the
// key and expect one more after it. The path must match exactly, and the method keeps a POST apart
// from a GET.
int TestShortcuts::requestsTo(const QString &path, const QByteArray &method) const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        if (request.path == path && request.method == method)
            ++count;
    return count;
}

// Sends the key where a real one would go: to the focus widget if it is in the test window,
// otherwise to the window itself. The text is passed explicitly, because that is the part that
// changes with the layout.
void TestShortcuts::press(const Press &keys, bool persian) {
    QWidget *focus = QApplication::focusWidget();
    QWidget *target = focus && focus->window() == _window.get() ? focus : _window.get();
    const QString text = persian ? keys.persianText : keys.englishText;
    QTest::sendKeyEvent(QTest::Press, target, keys.key, text, keys.modifiers);
    // The press may have moved the focus, for instance into the search field, and the release then
    // follows it as it would from a keyboard.
    if (QWidget *now = QApplication::focusWidget(); now && now->window() == _window.get())
        target = now;
    QTest::sendKeyEvent(QTest::Release, target, keys.key, text, keys.modifiers);
    // One pass over the event queue is enough for effects checked at once, such as a section
    // switch; slower ones are waited for with QTRY macros.
    QCoreApplication::processEvents();
}

// Pushes the workspace of case 7 on the nested navigator, which takes its depth from 1 to 2, and
// waits for loading to end. Returns null if that takes too long, so callers verify the result
// before pressing keys.
ProjectDetailTimelineScreen *TestShortcuts::openCase() {
    ProjectModel project;
    project.id = 7;
    project.title = QStringLiteral("اجاره");
    auto *screen = new ProjectDetailTimelineScreen(project);
    nested()->push(screen);
    if (!QTest::qWaitFor([screen] { return !screen->isLoading(); }))
        return nullptr;
    return screen;
}

void TestShortcuts::eachShortcutDoesWhatTheTableSays_data() {
    QTest::addColumn<Press>("keys");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("persian");

    const auto ctrl = Qt::ControlModifier;
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Row {
        QByteArray name;
        Press keys;
        Effect effect;
        // The default lets rows that are not about a section leave the value out.
        int section = -1;
    };
    QList<Row> rows;
    // In the order of the number keys, so mid(index, 1) is what that key types: index 1 gives "۲"
    // for Ctrl+2.
    static const QString persianDigits = QStringLiteral("۱۲۳۴۵۶۷۸۹");
    // Stops at nine because there are nine digits in the string and Qt::Key_1 + 9 would already be
    // past Qt::Key_9.
    for (int index = 0; index < HomeScreen::sectionCount && index < 9; ++index) {
        rows.append({"Ctrl+" + QByteArray::number(index + 1),
                     {Qt::Key(Qt::Key_1 + index), ctrl, QString::number(index + 1),
                      persianDigits.mid(index, 1)},
                     Effect::section,
                     index});
    }
    rows.append({"Ctrl+N", {Qt::Key_N, ctrl, "n", "د"}, Effect::newCase});
    rows.append({"Ctrl+F", {Qt::Key_F, ctrl, "f", "ب"}, Effect::findInList});
    // Function and arrow keys type no text on either layout, hence the empty strings.
    rows.append({"F5", {Qt::Key_F5, Qt::NoModifier, "", ""}, Effect::refresh});
    // With Shift the text is each layout's shifted character: Ctrl+Shift+N comes with "N" or "آ",
    // where Ctrl+N comes with "n" or "د".
    rows.append({"Ctrl+Shift+Q", {Qt::Key_Q, ctrlShift, "Q", "ْ"}, Effect::askQuestion});
    rows.append({"Ctrl+Shift+B", {Qt::Key_B, ctrlShift, "B", "إ"}, Effect::requestBrief});
    rows.append({"Ctrl+Shift+N", {Qt::Key_N, ctrlShift, "N", "آ"}, Effect::addNote});
    rows.append({"Ctrl+E", {Qt::Key_E, ctrl, "e", "ث"}, Effect::editCase});
    rows.append(
        {"Ctrl+Enter in a dialog", {Qt::Key_Return, ctrl, "\r", "\r"}, Effect::submitDialog});
    // The keypad's Enter is a different Qt key and carries KeypadModifier, so a binding that
    // matched only Ctrl+Return would miss it.
    rows.append({"Ctrl+Enter (keypad) in a form",
                 {Qt::Key_Enter, ctrl | Qt::KeypadModifier, "\r", "\r"},
                 Effect::submitForm});
    rows.append({"Escape", {Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"}, Effect::closeDialog});
    rows.append({"Alt+Left", {Qt::Key_Left, Qt::AltModifier, "", ""}, Effect::back});
    rows.append({"F1", {Qt::Key_F1, Qt::NoModifier, "", ""}, Effect::help});
    rows.append({"Ctrl+/", {Qt::Key_Slash, ctrl, "/", "/"}, Effect::help});
    rows.append({"Ctrl+K", {Qt::Key_K, ctrl, "k", "ن"}, Effect::palette});
    rows.append({"Ctrl+P", {Qt::Key_P, ctrl, "p", "ح"}, Effect::print});
    // Each key gives two rows: with five sections that is 2 × (5 + 15) = 40, named like "Ctrl+1,
    // English layout".
    for (const Row &row : rows)
        for (bool persian : {false, true})
            QTest::addRow("%s, %s layout", row.name.constData(), persian ? "Persian" : "English")
                << row.keys << row.effect << row.section << persian;
}

// Each row runs one branch after a fresh init(), so a branch may leave its page or panel open for
// cleanup() to remove.
void TestShortcuts::eachShortcutDoesWhatTheTableSays() {
    QFETCH(Press, keys);
    QFETCH(Effect, effect);
    QFETCH(int, section);
    QFETCH(bool, persian);

    switch (effect) {
    case Effect::section: {
        // Starts on the following section so that the key has something to change; the last one
        // wraps round, with five sections (4 + 1) % 5 = 0.
        _home->showTab((section + 1) % HomeScreen::sectionCount);
        press(keys, persian);
        QCOMPARE(_home->currentIndex(), section);
        QVERIFY(_home->section(section)->isVisible());
        break;
    }
    case Effect::newCase: {
        _home->showTab(HomeScreen::dashboard);
        press(keys, persian);
        QTRY_VERIFY(nested()->currentPage());
        QCOMPARE(nested()->currentPage()->objectName(), QStringLiteral("create-case-screen"));
        break;
    }
    case Effect::findInList: {
        _home->showTab(HomeScreen::cases);
        // The field is there once the list has cases.
        QTRY_VERIFY(_home->section(HomeScreen::cases)
                        ->findChild<QWidget *>(QStringLiteral("case-search-field"))
                        ->isVisible());
        // Moves the focus away from the list, so the search field can have it afterwards only
        // because of the key.
        _home->sidebar()->setFocus();
        press(keys, persian);
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("case-search-field"));
        break;
    }
    case Effect::refresh: {
        _home->showTab(HomeScreen::cases);
        // The first load has to be on record before the count below is taken, or it could pass for
        // the refresh.
        QTRY_VERIFY(requestsTo(QStringLiteral("/api/case/list")) >= 1);
        QTRY_VERIFY(_home->section(HomeScreen::cases)
                        ->findChild<QWidget *>(QStringLiteral("case-search-field"))
                        ->isVisible());
        // Focus outside the list (on the side bar): F5 still refreshes the list on screen.
        _home->sidebar()->setFocus();
        const int before = requestsTo(QStringLiteral("/api/case/list"));
        press(keys, persian);
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/case/list")), before + 1);
        break;
    }
    case Effect::askQuestion:
    case Effect::requestBrief: {
        ProjectDetailTimelineScreen *screen = openCase();
        QVERIFY(screen);
        press(keys, persian);
        QTRY_VERIFY(qobject_cast<CreateQuestionScreen *>(nested()->currentPage()));
        auto *form = qobject_cast<CreateQuestionScreen *>(nested()->currentPage());
        // Demands false for Ctrl+Shift+Q and true for Ctrl+Shift+B, so opening the right form in
        // the wrong mode fails.
        QCOMPARE(form->isBriefMode(), effect == Effect::requestBrief);
        break;
    }
    case Effect::addNote: {
        QVERIFY(openCase());
        press(keys, persian);
        // The note opens as a panel over the window and not as a page, so it is looked for among
        // the overlays.
        QTRY_VERIFY(qobject_cast<AddNoteSheet *>(topPanel()));
        break;
    }
    case Effect::editCase: {
        QVERIFY(openCase());
        press(keys, persian);
        QTRY_VERIFY(nested()->currentPage());
        // The workspace from openCase() is itself a current page, so only the name shows that the
        // edit page has taken its place.
        QCOMPARE(nested()->currentPage()->objectName(), QStringLiteral("edit-project-screen"));
        break;
    }
    case Effect::submitDialog:
    case Effect::closeDialog: {
        auto outcome =
            track(ConfirmDialog::show(_home, QStringLiteral("حذف شود؟"), QStringLiteral("حذف")));
        QTRY_VERIFY(topPanel());
        press(keys, persian);
        QTRY_VERIFY(outcome->has_value());
        // There are two levels of optional: the outer one is filled when the dialog finishes, the
        // inner one is its answer. Ctrl+Enter must answer true, while Escape must leave the inner
        // one empty, which is not the same as answering false.
        const std::optional<bool> answer = **outcome;
        if (effect == Effect::submitDialog)
            QCOMPARE(answer, std::optional<bool>(true));
        else
            QCOMPARE(answer, std::optional<bool>());
        break;
    }
    case Effect::submitForm: {
        _home->showTab(HomeScreen::dashboard);
        Page *form = ProjectPages::createCasePage();
        nested()->push(form);
        QTRY_VERIFY(form->isVisible());
        auto *title = requireChild<CustomTextField>(form, QStringLiteral("create-case-title"));
        title->setText(QStringLiteral("مطالبهٔ وجه"));
        // The focus sits in a text field, so the key has to submit the form from inside it.
        title->setFocus();
        const int before = requestsTo(QStringLiteral("/api/case/create-v2"), "POST");
        press(keys, persian);
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/case/create-v2"), "POST"), before + 1);
        break;
    }
    case Effect::back: {
        QVERIFY(openCase());
        // The section's base page plus the workspace; going back must remove just the workspace.
        QCOMPARE(nested()->depth(), 2);
        press(keys, persian);
        QTRY_COMPARE(nested()->depth(), 1);
        break;
    }
    case Effect::help: {
        press(keys, persian);
        QTRY_VERIFY(topPanel());
        QCOMPARE(topPanel()->objectName(), QStringLiteral("shortcut-help"));
        // Escape closes it, as every dialog.
        press({Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"}, persian);
        QTRY_VERIFY(!topPanel());
        break;
    }
    case Effect::palette: {
        // The palette registers what Ctrl+K opens; the key reaches it with the context.
        const ShortcutBindings::WindowAction registered =
            ShortcutBindings::windowAction(ShortcutAction::openPalette);
        QWidget *openedIn = nullptr;
        // Window actions are shared by the process, so the registered one is saved above and put
        // back below. This one writes to a local variable and must not stay registered after this
        // case.
        ShortcutBindings::setWindowAction(ShortcutAction::openPalette,
                                          [&openedIn](QWidget *context) { openedIn = context; });
        // Typing in a field: Ctrl+K is the field's "delete to the end" on Linux, and still
        // opens the palette.
        auto *field = new QLineEdit(QStringLiteral("متن"), _home->section(_home->currentIndex()));
        field->show();
        field->setFocus();
        // From position 0 a delete to the end would empty the field, so unchanged text proves that
        // the field did not act on the key.
        field->setCursorPosition(0);
        press(keys, persian);
        QCOMPARE(field->text(), QStringLiteral("متن"));
        ShortcutBindings::setWindowAction(ShortcutAction::openPalette, registered);
        QVERIFY(openedIn);
        QCOMPARE(openedIn, field); // the palette opens from where the focus is
        QCOMPARE(openedIn->window(), _window.get());
        delete field;
        break;
    }
    case Effect::print: {
        // Printing is the answer view's; whatever binds it on screen receives the key.
        auto *view = new QLabel(QStringLiteral("پاسخ"), _home->section(_home->currentIndex()));
        view->show();
        int printed = 0;
        // The label never gets the focus: being on screen has to be enough for its binding to
        // receive the key, and exactly once.
        ShortcutBindings::bind(view, ShortcutAction::print, [&printed] { ++printed; });
        press(keys, persian);
        QCOMPARE(printed, 1);
        delete view;
        break;
    }
    }
}

// Sends a section key, the help key and the new-case key while a confirmation is open. Each would
// leave a trace if it got through: another index, another top panel or a deeper navigator.
void TestShortcuts::shellKeysWaitWhileADialogIsOpen() {
    _home->showTab(HomeScreen::dashboard);
    auto outcome =
        track(ConfirmDialog::show(_home, QStringLiteral("حذف شود؟"), QStringLiteral("حذف")));
    QTRY_VERIFY(topPanel());
    // Ctrl+2 asks for index 1, so it would move the shell off the dashboard.
    press({Qt::Key_2, Qt::ControlModifier, "2", "۲"}, false);
    press({Qt::Key_F1, Qt::NoModifier, "", ""}, false);
    press({Qt::Key_N, Qt::ControlModifier, "n", "د"}, false);
    QCOMPARE(_home->currentIndex(), int(HomeScreen::dashboard));
    QCOMPARE(topPanel()->objectName(), QStringLiteral("confirm-dialog"));
    QCOMPARE(nested()->depth(), 1);
    // The dialog must still be waiting: none of the keys may have answered it.
    QVERIFY(!outcome->has_value());
}

void TestShortcuts::caseKeysDoNothingOutsideACase() {
    _home->showTab(HomeScreen::cases);
    // Ask, brief and note, in that order, with the case list showing but no case open.
    for (Qt::Key key : {Qt::Key_Q, Qt::Key_B, Qt::Key_N})
        press({key, Qt::ControlModifier | Qt::ShiftModifier, "", ""}, false);
    press({Qt::Key_E, Qt::ControlModifier, "e", "ث"}, false);
    // Something that must not happen cannot be waited for, so queued work gets one more chance to
    // run before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(nested()->depth(), 1);
    QVERIFY(!topPanel());
    QCOMPARE(_home->currentIndex(), int(HomeScreen::cases));
}

void TestShortcuts::helpListsEveryRowWithItsKeys() {
    ShortcutHelpDialog::open(_home);
    QTRY_VERIFY(topPanel());
    OverlayPanel *help = topPanel();
    const QList<ShortcutRow> rows = ShortcutBindings::rows();
    int sections = 0;
    for (int index = 0; index < rows.size(); ++index) {
        // Rows are looked up by their index in the table, so the dialog must number them in the
        // same order.
        auto *line = requireChild<QWidget>(help, QStringLiteral("shortcut-help-row-%1").arg(index));
        const auto *label = requireChild<QLabel>(line, QStringLiteral("shortcut-help-label"));
        QCOMPARE(label->text(), rows.at(index).label);
        const QList<QLabel *> caps =
            line->findChildren<QLabel *>(QStringLiteral("shortcut-help-key"));
        QVERIFY(!caps.isEmpty());
        for (QLabel *cap : caps) {
            // Key names read left to right, whatever the page's direction.
            QCOMPARE(cap->layoutDirection(), Qt::LeftToRight);
            // A plus sign or an invisible direction mark in front of the key name would fail here.
            QVERIFY(cap->text().front().isLetterOrNumber());
        }
        QVERIFY(!line->accessibleName().isEmpty());
        // Picks out the section rows by their first key: "Ctrl+1" has six characters and ends in a
        // digit, whereas "Ctrl+N" ends in a letter and "Ctrl+Enter" is longer.
        if (caps.first()->text().startsWith(QStringLiteral("Ctrl+")) &&
            caps.first()->text().size() == 6 && caps.first()->text().back().isDigit())
            ++sections;
    }
    // Each section of the shell needs its own number key in the help.
    QCOMPARE(sections, HomeScreen::sectionCount);
    // Grouped: each group's title once, in the table's order.
    QStringList titles;
    // findChildren() follows the order of the child widgets, so the comparison below covers the
    // order of the titles as well as their text.
    for (QLabel *title : help->findChildren<QLabel *>(QStringLiteral("shortcut-help-group")))
        titles.append(title->text());
    QStringList expected;
    for (ShortcutGroup group : ShortcutTable::groups())
        expected.append(ShortcutTable::groupTitle(group));
    QCOMPARE(titles, expected);
    // Saves a picture only when the variable names a directory; the test's result does not depend
    // on it.
    if (const QString dir = qEnvironmentVariable("KELVORA_SCREENSHOTS"); !dir.isEmpty())
        _window->grab().save(dir + QStringLiteral("/shortcut-help.png"));
}

KELVORA_WIDGET_TEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
