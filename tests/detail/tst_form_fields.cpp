// The fields of the case forms, the note editor and the file-title dialog under the program's
// own look: readable, aligned by their text, and driven from the keyboard as forms are.
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "detail_fixture.h"
#include "features/remote/remote_app_config.h"
#include "screens/laws/legal_search_screen.h"
#include "screens/projects/create_case_screen.h"
#include "screens/projects/create_question_screen.h"
#include "screens/projects/edit_project_screen.h"
#include "screens/projects/widgets/case_file_dialogs.h"
#include "screens/projects/widgets/edit_note_sheet.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/api_service_base.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/custom_text_field.h"
#include "widgets/general/dialog.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/general/primary_button.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace kelvora;

namespace {

// Opens the case forms, the note sheet and the file-title dialog inside a Navigator window and
// checks them by pixels, geometry, key events and recorded requests. init() builds temporary
// stores, a local server and the window afresh for each test row, and cleanup() takes them down.
// openField() brings up the screen that a name stands for and returns its field. What the sheet
// and the dialog return arrives in _noteEdit and _fileTitle, while the forms' submits are counted
// in the server's request list. The theme is shared across the tests, so a test that changes it
// has to put it back.
ProjectModel existingCase() {
    ProjectModel project;
    project.id = 7;
    project.title = QStringLiteral("اجاره");
    project.status = QStringLiteral("InProgress");
    project.clientName = QStringLiteral("رضایی");
    project.createdAt = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    return project;
}

// Text goes in as typed characters (key clicks carry only Latin letters).
void type(QWidget *editor, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The rows of `area` (in `widget`'s coordinates) that hold dark ink: glyphs on a light fill.
struct Ink {
    // All four stay -1 when no dark pixel is found.
    int top = -1, bottom = -1, left = -1, right = -1;
    // Both ends are inclusive: ink from row 10 to row 24 is 15 rows high. Without ink the height
    // is 0, so a check for a minimum height fails on an empty field.
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

// Grabs the widget with its children and scans the pixels. The coordinates of `area` are used
// directly as image pixels, which holds at a device pixel ratio of 1.
Ink inkIn(QWidget *widget, const QRect &area) {
    const QImage image = widget->grab().toImage();
    Ink ink;
    // The area is clipped to the image, as reading a pixel outside it gives no valid colour.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right());
             ++x) {
            // Lightness runs from 0 to 255, so the faint antialiased edges of a glyph on a light
            // fill do not count as ink.
            if (image.pixelColor(x, y).lightness() >= 128)
                continue;
            // Rows are visited from the top down, so the first hit fixes the top and the latest
            // one is the bottom.
            ink.top = ink.top < 0 ? y : ink.top;
            ink.bottom = y;
            // Columns start again on each row, so the sides need a minimum and a maximum. Only the
            // minimum has to treat -1 specially, because a plain min would keep it.
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    return ink;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each function, so no
// row sees the text, requests or results of another.
class TestFormFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void singleLineFieldsShowAWholeLine_data();
    void singleLineFieldsShowAWholeLine();
    void numbersStartAtTheRight();
    void dialogFieldFitsItsLabel();
    void tabMovesOnAndReturnSubmits_data();
    void tabMovesOnAndReturnSubmits();
    void pastedLineBreaksBecomeBlanks();
    void fullFieldRefusesWhatIsTyped_data();
    void fullFieldRefusesWhatIsTyped();
    void multiLineInputsAlignByDirection_data();
    void multiLineInputsAlignByDirection();
    void questionBoxHasOneBorder();
    void formActionsSitAtTheStartSide();
    void statusDropDownShowsEveryItemInTheTheme_data();
    void statusDropDownShowsEveryItemInTheTheme();

private:
    // Gives null for an unknown name, or when the sheet or dialog does not appear in time. The
    // field belongs to its screen and goes with the window.
    CustomTextField *openField(const QString &which);
    int requestsTo(const QString &path) const;

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<Navigator> _window;
    // Created and deleted for each row by init() and cleanup(), although the test object is also
    // its parent.
    ScriptableServer *_server = nullptr;
    // The outer optional is empty until the dialog's task has finished; the inner one is the
    // answer, which may itself be absent.
    std::shared_ptr<std::optional<std::optional<QString>>> _fileTitle;
    // Nested like _fileTitle: first whether the sheet has finished, then whether it returned an
    // edit.
    std::shared_ptr<std::optional<std::optional<EditNoteSheet::Edit>>> _noteEdit;
};

void TestFormFields::initTestCase() {
    ProgramLook::apply();
}

void TestFormFields::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    // A failed check in init() makes Qt Test skip the test body, so no screen runs without its
    // server.
    QVERIFY(_server->start());
    // Set again for every row, since each row has a new server, and before any screen is built
    // that could send a request.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    // The session service is a singleton that outlives the row, so it is reset before this row's
    // user is stored.
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    // Awaited, so that the user is in the store before the first screen opens.
    awaitTask(UserStorageService().saveUser(user));
    // No test here scripts a reply of its own, so each submit is answered with this success.
    _server->setDefaultResponse({200, R"({"isSuccess":true,"data":0})"});
    _window = std::make_unique<Navigator>();
    // The width matters to formActionsSitAtTheStartSide(), where the capped buttons need clearly
    // wider holders.
    _window->resize(1000, 800);
    _window->push(new Page);
    _window->show();
    // Focus and popups need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// The window goes first, so its screens are gone before the server and the stores they may use.
void TestFormFields::cleanup() {
    _window.reset();
    delete _server;
    _server = nullptr;
    _stores.reset();
    _fileTitle.reset();
    _noteEdit.reset();
}

// Compares the whole path exactly, so /api/case/7 is not counted for /api/case/create-v2.
int TestFormFields::requestsTo(const QString &path) const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// "create-title", "edit-<name>", "note-subject", "file-title": the field, on its shown screen.
CustomTextField *TestFormFields::openField(const QString &which) {
    CustomTextField *field = nullptr;
    if (which == QLatin1String("create-title")) {
        auto *screen = new CreateCaseScreen;
        _window->push(screen);
        field = screen->titleField();
    } else if (which.startsWith(QLatin1String("edit-"))) {
        auto *screen = new EditProjectScreen(existingCase(), {});
        _window->push(screen);
        // Drops the five characters of "edit-": "edit-case-number" asks the screen for
        // "case-number".
        field = screen->field(which.mid(5));
    } else if (which == QLatin1String("note-subject")) {
        NoteModel note;
        note.id = 11;
        note.caseId = 7;
        note.content = QStringLiteral("متن یادداشت");
        // The call returns while the sheet is still opening; track() keeps the place where the
        // result lands once it finishes.
        _noteEdit = track(EditNoteSheet::show(_window.get(), note));
        BottomSheet *sheet = nullptr;
        // On failure QTRY_VERIFY leaves with a plain return, which a function returning a pointer
        // cannot compile. Inside the lambda it only ends the lambda, so the code after it still
        // runs and has to handle a null sheet.
        [&] {
            QTRY_VERIFY((sheet = _window->findChild<BottomSheet *>("edit-note-sheet")));
        }();
        field = sheet ? sheet->findChild<CustomTextField *>("edit-note-subject") : nullptr;
    } else if (which == QLatin1String("file-title")) {
        // Opened like the note sheet: the task is tracked first, then the dialog is polled for,
        // and a missing one yields a null field.
        _fileTitle = track(CaseFileDialogs::askFileTitle(_window.get()));
        Dialog *dialog = nullptr;
        [&] {
            QTRY_VERIFY((dialog = _window->findChild<Dialog *>("file-title-dialog")));
        }();
        field = dialog ? dialog->findChild<CustomTextField *>("file-title-field") : nullptr;
    }
    // Waits until the layout has given the field a real width, because callers read its geometry
    // right after this.
    if (field)
        [&] {
            QTRY_VERIFY(field->isVisible() && field->width() > 200);
        }();
    return field;
}

void TestFormFields::singleLineFieldsShowAWholeLine_data() {
    QTest::addColumn<QString>("which");
    // Each name is both the row's label and the key that openField() understands.
    for (const char *which :
         {"create-title", "edit-title", "edit-client", "edit-court", "edit-branch", "edit-judge",
          "edit-case-number", "edit-next-session", "note-subject", "file-title"})
        QTest::newRow(which) << which;
}

void TestFormFields::singleLineFieldsShowAWholeLine() {
    QFETCH(QString, which);
    CustomTextField *field = openField(which);
    QVERIFY(field);
    field->setText(QStringLiteral("نام موکل پرونده"));
    // A label still resting in the editor's area would be counted as ink of the text.
    QTRY_VERIFY(field->isLabelFloating());
    QWidget *editor = field->editor();
    // geometry() is relative to the editor's parent and is used here in the field's coordinates,
    // so the editor has to be a direct child of the field.
    const QRect area = editor->geometry();
    // pixelSize() is -1 for a font sized in points, so the height check relies on a font set in
    // pixels.
    const int fontSize = editor->font().pixelSize();
    // The glyphs stand at least most of the font's height, not in a band of a few pixels.
    const Ink ink = inkIn(field, area);
    // For a 16 px font at least 12 rows must hold ink.
    QVERIFY2(ink.height() >= fontSize * 3 / 4,
             qPrintable(QStringLiteral("ink %1 px high in a %2 px editor")
                            .arg(ink.height())
                            .arg(area.height())));
    // Persian starts at the right.
    QVERIFY2(ink.right >= area.right() - 8 && ink.left > area.left() + 8,
             qPrintable(QStringLiteral("ink from %1 to %2 in %3..%4")
                            .arg(ink.left)
                            .arg(ink.right)
                            .arg(area.left())
                            .arg(area.right())));
}

void TestFormFields::numbersStartAtTheRight() {
    // A number has no direction of its own: it stays at the start side of the Persian form.
    CustomTextField *field = openField(QStringLiteral("edit-case-number"));
    field->setText(QStringLiteral("9909981234"));
    // The editor's place does not depend on its text, so one rectangle serves both measurements.
    const QRect area = field->editor()->geometry();
    const Ink ink = inkIn(field, area);
    QVERIFY2(ink.right >= area.right() - 8, qPrintable(QString::number(ink.right)));
    field->setText(QStringLiteral("Case 12")); // a Latin text starts at the left
    QVERIFY(inkIn(field, area).left <= area.left() + 8);
}

void TestFormFields::dialogFieldFitsItsLabel() {
    // The file-title dialog is as wide as its field's long label needs, so it is not cut.
    CustomTextField *field = openField(QStringLiteral("file-title"));
    // Measured at the label's own pixel size, not at that of the typed text.
    const int label = QFontMetrics(AppFonts::vazir(CustomTextField::labelPixelSize))
                          .horizontalAdvance(field->labelText());
    QVERIFY2(field->width() >= label + 4 * CustomTextField::horizontalPadding,
             qPrintable(QStringLiteral("%1 for a label of %2").arg(field->width()).arg(label)));
}

void TestFormFields::tabMovesOnAndReturnSubmits_data() {
    QTest::addColumn<QString>("which");
    // A value starting with a slash is counted by requestsTo(); "note" and "file" select the check
    // of the tracked result instead.
    QTest::addColumn<QString>("submits"); // the request the form sends, or the dialog's kind
    QTest::newRow("create-case title") << "create-title"
                                       << "/api/case/create-v2";
    // The 7 is the id that existingCase() gives the project.
    QTest::newRow("edit-case client") << "edit-client"
                                      << "/api/case/7";
    QTest::newRow("note subject") << "note-subject"
                                  << "note";
    QTest::newRow("file title") << "file-title"
                                << "file";
}

void TestFormFields::tabMovesOnAndReturnSubmits() {
    QFETCH(QString, which);
    QFETCH(QString, submits);
    CustomTextField *field = openField(which);
    QVERIFY(field);
    // The edit form opens with the client's name already filled in, and typing would add to it.
    field->setText(QString());
    QWidget *editor = field->editor();
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    type(editor, QStringLiteral("قرارداد اجاره"));
    QTest::keyClick(editor, Qt::Key_Tab);
    // Tab must move on without leaving a tab character in the text.
    QCOMPARE(field->text(), QStringLiteral("قرارداد اجاره"));
    if (which != QLatin1String("file-title")) // the dialog's next stop may be its own card
        QVERIFY(!editor->hasFocus());
    // Tab has taken the focus away, and Return has to reach this field to submit its form.
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Return);
    // Return must submit, not break the line.
    QVERIFY(!field->text().contains(QLatin1Char('\n')));
    if (submits == QLatin1String("note")) {
        // The outer value shows that the sheet has finished; the next check shows that it returned
        // an edit and was not merely closed.
        QTRY_VERIFY(_noteEdit->has_value());
        QVERIFY(_noteEdit->value().has_value());
        QCOMPARE(_noteEdit->value()->subject, QStringLiteral("قرارداد اجاره"));
    } else if (submits == QLatin1String("file")) {
        QTRY_VERIFY(_fileTitle->has_value());
        QCOMPARE(_fileTitle->value(), std::optional<QString>(QStringLiteral("قرارداد اجاره")));
    } else {
        // The request leaves asynchronously, so the server's list is polled.
        QTRY_COMPARE(requestsTo(submits), 1);
    }
}

void TestFormFields::pastedLineBreaksBecomeBlanks() {
    CustomTextField *field = openField(QStringLiteral("create-title"));
    // Holds both kinds of line break: the two characters of \r\n must become one blank, not two.
    QGuiApplication::clipboard()->setText(QStringLiteral("اول\nدوم\r\nسوم"));
    QWidget *editor = field->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("اول دوم سوم"));
    // Set by the program, too.
    field->setText(QStringLiteral("یک\nدو"));
    QCOMPARE(field->text(), QStringLiteral("یک دو"));
}

void TestFormFields::fullFieldRefusesWhatIsTyped_data() {
    QTest::addColumn<bool>("description");
    QTest::newRow("title, one line") << false;
    QTest::newRow("description, many lines") << true;
}

void TestFormFields::fullFieldRefusesWhatIsTyped() {
    QFETCH(bool, description);
    auto *screen = new CreateCaseScreen;
    _window->push(screen);
    CustomTextField *field = description ? screen->descriptionField() : screen->titleField();
    const int limit =
        description ? CreateCaseScreen::descriptionMaxLength : CreateCaseScreen::titleMaxLength;
    // Exactly `limit` characters: one letter, limit - 2 times t, one letter. The distinct first
    // and last letters reveal a loss at either end.
    const QString full =
        QStringLiteral("آ") + QString(limit - 2, QLatin1Char('t')) + QStringLiteral("ب");
    field->setText(full + QStringLiteral("extra"));
    QCOMPARE(field->text(), full); // a longer text keeps its beginning
    QWidget *editor = field->editor();
    editor->setFocus();
    // Typing at the front tells refusal from cutting: a field that inserted first and then trimmed
    // would show xy and lose its last letter. Control makes Home reach the start of the whole text
    // in the many-line field too.
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("xy"));
    QCOMPARE(field->text(), full); // nothing typed comes in, nothing at the end goes
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("z"));
    QCOMPARE(field->text(), full);
    // Room made by deleting takes one character again.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("z"));
    // Backspace removed the last letter, leaving limit - 1 characters, so exactly one z fits.
    QCOMPARE(field->text(), full.left(limit - 1) + QLatin1Char('z'));
}

void TestFormFields::multiLineInputsAlignByDirection_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("right");
    // An empty input counts as right-aligned, since the cursor waits at the start side of the
    // Persian form.
    for (const char *which : {"description", "note-text", "topic", "question"}) {
        QTest::addRow("%s empty", which) << which << QString() << true;
        QTest::addRow("%s Persian", which)
            << which << QStringLiteral("موجر ودیعه را پس نمی‌دهد") << true;
        QTest::addRow("%s Latin", which) << which << QStringLiteral("Lease 12") << false;
    }
    // The first letter decides; marks before it do not.
    QTest::newRow("description, Persian then Latin")
        << "description" << QStringLiteral("«قرارداد» Lease") << true;
    QTest::newRow("description, Latin then Persian")
        << "description" << QStringLiteral("(Lease) قرارداد") << false;
}

void TestFormFields::multiLineInputsAlignByDirection() {
    QFETCH(QString, which);
    QFETCH(QString, text);
    QFETCH(bool, right);
    QPlainTextEdit *editor = nullptr;
    if (which == QLatin1String("description")) {
        auto *screen = new CreateCaseScreen;
        _window->push(screen);
        // The cast gives null if the editor is of another class, which the QVERIFY below the
        // branches catches.
        editor = qobject_cast<QPlainTextEdit *>(screen->descriptionField()->editor());
    } else if (which == QLatin1String("note-text")) {
        NoteModel note;
        note.id = 11;
        _noteEdit = track(EditNoteSheet::show(_window.get(), note));
        // The sheet opens asynchronously, so the field is polled for before requireChild() fetches
        // it.
        QTRY_VERIFY(_window->findChild<CustomTextField *>("edit-note-text"));
        editor = qobject_cast<QPlainTextEdit *>(
            requireChild<CustomTextField>(_window.get(), "edit-note-text")->editor());
    } else if (which == QLatin1String("topic")) {
        auto *screen = new LegalSearchScreen;
        _window->push(new Page(screen));
        auto *tab = screen->findChild<QAbstractButton *>("legal-search-tab-1");
        QTRY_VERIFY(tab && tab->isVisible());
        // The topic field belongs to this tab, and the visibility check below needs the tab to be
        // open.
        tab->click();
        editor = screen->findChild<QPlainTextEdit *>("legal-search-topic-field");
    } else {
        auto *screen = new CreateQuestionScreen(CreateQuestionScreen::Inputs{});
        _window->push(screen);
        editor = screen->findChild<QPlainTextEdit *>("create-question-input");
    }
    QVERIFY(editor);
    // The cursor's place is compared with the viewport's width, so the layout must have settled
    // first.
    QTRY_VERIFY(editor->isVisible() && editor->viewport()->width() > 200);
    editor->setFocus();
    // The insertion replaces the selection, so the text under test is all that remains, even when
    // it is empty.
    editor->selectAll();
    editor->insertPlainText(text); // as an input method enters it
    // A new cursor stands at position 0, so its rectangle shows the side where the first line
    // begins, wherever the editor's own cursor is now.
    QTextCursor start(editor->document());
    const int x = editor->cursorRect(start).center().x();
    const int width = editor->viewport()->width();
    // The 12 px leave room for the document's margin: in a 600 px viewport a right-aligned start
    // lies at 588 or beyond, a left-aligned one at 12 or less.
    if (right)
        QVERIFY2(x >= width - 12,
                 qPrintable(QStringLiteral("starts at %1 of %2").arg(x).arg(width)));
    else
        QVERIFY2(x <= 12, qPrintable(QStringLiteral("starts at %1 of %2").arg(x).arg(width)));
}

void TestFormFields::questionBoxHasOneBorder() {
    auto *screen = new CreateQuestionScreen(CreateQuestionScreen::Inputs{});
    _window->push(screen);
    auto *editor = screen->findChild<QPlainTextEdit *>("create-question-input");
    QTRY_VERIFY(editor && editor->isVisible());
    // The box draws the outline; the editor draws none of its own, focused or not, and its
    // text starts at its edge.
    for (bool focused : {false, true}) {
        if (focused) {
            editor->setFocus();
            QTRY_VERIFY(editor->hasFocus());
        }
        // A frame or viewport margin would shrink the viewport: with a 1 px frame it would start
        // at (1, 1) instead of (0, 0).
        QCOMPARE(editor->viewport()->geometry(), editor->rect());
    }
}

void TestFormFields::formActionsSitAtTheStartSide() {
    // A 1000 wide window: the actions are capped and placed at the start (right) side.
    auto *create = new CreateCaseScreen;
    _window->push(create);
    PrimaryButton *button = create->createButton();
    QTRY_VERIFY(button->isVisible() && button->width() <= 260);
    QWidget *holder = button->parentWidget();
    // In a holder no wider than the button, touching the right edge would prove nothing about the
    // side.
    QVERIFY(holder->width() > 400);
    // QRect::right() is left + width - 1, so a 260 px button at the right of a 600 px holder spans
    // 340 to 599.
    QVERIFY2(button->geometry().right() == holder->width() - 1,
             qPrintable(QStringLiteral("button %1..%2 in %3")
                            .arg(button->geometry().left())
                            .arg(button->geometry().right())
                            .arg(holder->width())));

    auto *edit = new EditProjectScreen(existingCase(), {});
    _window->push(edit);
    auto *save = edit->findChild<QWidget *>("edit-project-save");
    QTRY_VERIFY(save && save->isVisible());
    QWidget *row = save->parentWidget(); // the button row, capped at 440
    QWidget *cap = row->parentWidget();
    // The row has to be capped while its parent is wider, or the comparison of right edges would
    // hold on either side.
    QTRY_VERIFY(row->width() <= 440 && cap->width() > 440);
    QCOMPARE(row->geometry().right(), cap->width() - 1);
}

void TestFormFields::statusDropDownShowsEveryItemInTheTheme_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestFormFields::statusDropDownShowsEveryItemInTheTheme() {
    QFETCH(bool, dark);
    // Set before the screen is built, so that the screen is created under the theme being tested.
    ProgramLook::setTheme(dark);
    auto *edit = new EditProjectScreen(existingCase(), {});
    _window->push(edit);
    auto *status = edit->findChild<QComboBox *>("edit-project-status");
    QTRY_VERIFY(status && status->isVisible());
    status->showPopup();
    QAbstractItemView *view = status->view();
    QTRY_VERIFY(view->isVisible());
    // Gives the popup time to finish opening before positions and pixels are read from it.
    QTest::qWait(100);
    // Fixes the number of items, so that the loop cannot pass by running over an empty list.
    QCOMPARE(status->count(), 3);
    for (int row = 0; row < status->count(); ++row) {
        // visualRect() is in viewport coordinates, so an item that is cut off or scrolled away
        // reaches outside the viewport's rectangle.
        const QRect item = view->visualRect(view->model()->index(row, 0));
        QVERIFY2(view->viewport()->rect().contains(item),
                 qPrintable(QStringLiteral("row %1 at %2..%3 of %4")
                                .arg(row)
                                .arg(item.top())
                                .arg(item.bottom())
                                .arg(view->viewport()->height())));
    }
    // The current row (in progress) carries the theme's selection tint: the menu surface with
    // the primary colour over it at 12 %, not a plain box.
    const ColorScheme &colors = CurrentTheme::get().colors;
    const QColor base = colors.surfaceContainer, over = colors.primary;
    // Each channel moves 12 % of the way from the surface to the primary colour: from 200 towards
    // 100 gives 188.
    const QColor tint = QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * 0.12,
                                         base.greenF() + (over.greenF() - base.greenF()) * 0.12,
                                         base.blueF() + (over.blueF() - base.blueF()) * 0.12);
    const QRect current = view->visualRect(view->model()->index(status->currentIndex(), 0));
    // Taken from the viewport as painted, 20 px in from the item's left edge at half its height.
    const QColor shown =
        view->viewport()->grab().toImage().pixelColor(current.left() + 20, current.center().y());
    // Up to 6 steps per channel are allowed for rounding in the blend and the painting.
    QVERIFY2(std::abs(shown.red() - tint.red()) <= 6 &&
                 std::abs(shown.green() - tint.green()) <= 6 &&
                 std::abs(shown.blue() - tint.blue()) <= 6,
             qPrintable(QStringLiteral("%1 for %2").arg(shown.name(), tint.name())));
    status->hidePopup();
    // init() does not set the theme, so the light one is put back here for the tests that follow.
    ProgramLook::setTheme(false);
}

// The class with Q_OBJECT is defined in this source file, so its moc output is included after it.
KELVORA_WIDGET_TEST_MAIN(TestFormFields)
#include "tst_form_fields.moc"
