/*
 * Builds the body of one case's screen from three pieces of state: whether a load runs, whether it
 * failed, and the timeline made from the loaded detail. Nearly every change of state ends in
 * _rebuild, which retires the old body and makes a narrow, wide or extra-wide one. User actions
 * from buttons, menus and shortcuts meet in _handleTimelineAction, which opens sheets or pages and
 * often reloads afterwards. Those paths are coroutines, so after an await they check a ScreenGuard
 * before touching members, and loads also compare a generation number so that a late answer cannot
 * replace a newer one.
 */
#include "screens/projects/project_detail_timeline_screen.h"

#include "configs/theme.h"
#include "screens/projects/case_files_screen.h"
#include "screens/projects/edit_project_screen.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/question_detail_screen.h"
#include "screens/projects/widgets/add_note_sheet.h"
#include "screens/projects/widgets/case_actions_menu.h"
#include "screens/projects/widgets/case_actions_sheet.h"
#include "screens/projects/widgets/case_activity_switcher.h"
#include "screens/projects/widgets/case_latest_event_card.h"
#include "screens/projects/widgets/case_overview_header.h"
#include "screens/projects/widgets/case_suggested_action.h"
#include "screens/projects/widgets/edit_note_sheet.h"
#include "screens/projects/widgets/timeline_add_action_row.h"
#include "screens/projects/widgets/timeline_filter_button.h"
#include "screens/projects/widgets/timeline_item_card.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "services/StorageServices/file_storage_service.h"
#include "utils/answer_html.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/document_resources.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/dialog.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/icon_badge.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/soft_card_shadow.h"
#include "widgets/general/state_view.h"
#include "widgets/general/themed.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace kelvora {

namespace {

// The function-local static is constructed on first use, so a factory can be registered whatever
// the order of static initialisation elsewhere. While it is empty, the files action builds a
// CaseFilesScreen itself.
ProjectDetailTimelineScreen::CaseFilesPageFactory &filesFactory() {
    static ProjectDetailTimelineScreen::CaseFilesPageFactory factory;
    return factory;
}
// Unlike the files factory this one has no fallback: while it is empty, _openAiRequestScreen logs
// a critical message and opens nothing.
ProjectDetailTimelineScreen::AiRequestPageFactory &aiRequestFactory() {
    static ProjectDetailTimelineScreen::AiRequestPageFactory factory;
    return factory;
}
// While this is empty, _loadFileCount asks FileStorageService for the list of files and counts it.
ProjectDetailTimelineScreen::FileCountLoader &fileCountLoader() {
    static ProjectDetailTimelineScreen::FileCountLoader loader;
    return loader;
}

constexpr QRgb lightPageBackground = 0xFFF2F5F4;
constexpr QRgb panelLightTop = 0xFFECF3FA;
constexpr QRgb panelLightBottom = 0xFFF9FBFC;
const QString timelineHeading = QStringLiteral("روند پرونده");
// Goes in front of the previous brief's plain text, separated by a blank line, as the initial text
// of a review request.
const QString reviewPrefix =
    QStringLiteral("لایحهٔ زیر را با توجه به آخرین ابلاغیهٔ پرونده بازبینی کن:");

// Plain text format keeps Qt from detecting markup in the text and rendering it. The colour is
// passed as a scheme member rather than a fixed value, so callers name a role such as
// &ColorScheme::onSurface.
QLabel *styledLabel(const QString &text, const QFont &font, SchemeColor color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    Themed::setTextColor(label, std::move(color));
    return label;
}

// A column centred in its parent, at most `maxWidth` wide and `fraction` of the width, with
// side padding; its margins follow the width.
class CenteredColumn : public QWidget {
public:
    CenteredColumn(int maxWidth, qreal fraction, int padding, QWidget *parent = nullptr)
        : QWidget(parent), _maxWidth(maxWidth), _fraction(fraction), _padding(padding) {
        _column = new QVBoxLayout(this);
        _column->setSpacing(0);
        _column->setContentsMargins(padding, 0, padding, 0);
    }
    QVBoxLayout *column() const { return _column; }

protected:
    // The margins alone do the centring. With a maximum of 720, a fraction of 1.0 and a padding of
    // 12, a width of 1000 leaves 976 available; the target is capped to 720 and each side gets 12
    // + 256 / 2 = 140. A maximum of 0 means no cap, and max(0, ...) keeps a widget narrower than
    // its padding from giving a negative width.
    void resizeEvent(QResizeEvent *event) override {
        const int available = std::max(0, width() - 2 * _padding);
        int target = int(available * _fraction);
        if (_maxWidth > 0)
            target = std::min(target, _maxWidth);
        const int side = _padding + (available - target) / 2;
        const QMargins margins = _column->contentsMargins();
        // Left and right are set together, so comparing the left one is enough. Skipping equal
        // values avoids invalidating the layout on resizes that change the height alone; top and
        // bottom are carried over as they were.
        if (margins.left() != side)
            _column->setContentsMargins(side, margins.top(), side, margins.bottom());
        QWidget::resizeEvent(event);
    }

private:
    QVBoxLayout *_column;
    int _maxWidth;
    qreal _fraction;
    int _padding;
};

// The rounded gradient card of a panel on extra-wide windows.
class PanelCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        const Theme &theme = CurrentTheme::get();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room inside the widget for the shadow, most of it below. A 400 by 300
        // widget gets a card from (4, 2) to (396, 292). Contents need layout margins larger than
        // these insets to stay on the card, which _buildWide provides.
        const QRectF card = QRectF(rect()).adjusted(4, 2, -4, -8);
        // The shadow goes first so that the card's fill covers the part of it under the card. Both
        // use the radius 20; change them together.
        softCardShadow(theme).paint(painter, card, 20);
        QLinearGradient gradient(card.topLeft(), card.bottomRight());
        if (theme.isDark()) {
            gradient.setColorAt(0, theme.colors.surfaceContainerHigh);
            gradient.setColorAt(1, theme.colors.surface);
        } else {
            gradient.setColorAt(0, QColor::fromRgba(panelLightTop));
            gradient.setColorAt(1, QColor::fromRgba(panelLightBottom));
        }
        QPainterPath path;
        path.addRoundedRect(card, 20, 20);
        painter.fillPath(path, gradient);
    }
};

// The 32-wide gap between the panels with a vertical rule in its middle.
class PanelDivider : public QWidget {
public:
    explicit PanelDivider(QWidget *parent) : QWidget(parent) { setFixedWidth(32); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // In the fixed width of 32 the rule sits at x = 16, one pixel wide, and stops 16 short of
        // the top and bottom edges.
        painter.fillRect(QRect(width() / 2, 16, 1, height() - 32),
                         CurrentTheme::get().colors.outlineVariant);
    }
};

// Gives a plain callback a finished task of the same type as _addNote returns. The save callback
// of the note sheet can then answer "not saved" once the screen is gone without being a coroutine
// itself, so no suspended frame depends on its captures.
QCoro::Task<bool> nothingSaved() {
    co_return false;
}

// A scroll area in `parent` over `content`, which is still empty: widgets are made in their
// place, as handing a filled tree to a new parent styles it all over again, widget by widget
// (that cost more than building the case's body itself).
QScrollArea *scrollArea(const QString &key, QWidget *content, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the viewport and the content both unfilled, the page background or the PanelCard behind
    // the scroll area shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content here, so callers may pass a widget without a
    // parent and need not delete it.
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // the scroll area turns it on
    return scroll;
}

} // namespace

void ProjectDetailTimelineScreen::setCaseFilesPageFactory(CaseFilesPageFactory factory) {
    filesFactory() = std::move(factory);
}
void ProjectDetailTimelineScreen::setAiRequestPageFactory(AiRequestPageFactory factory) {
    aiRequestFactory() = std::move(factory);
}
bool ProjectDetailTimelineScreen::hasAiRequestPageFactory() {
    return bool(aiRequestFactory());
}
void ProjectDetailTimelineScreen::setFileCountLoader(FileCountLoader loader) {
    fileCountLoader() = std::move(loader);
}

ProjectDetailTimelineScreen::ProjectDetailTimelineScreen(ProjectModel project, QWidget *parent)
    : Page(nullptr, parent), _project(std::move(project)) {
    setObjectName(QStringLiteral("project-detail-timeline-screen"));
    setLayoutDirection(Qt::RightToLeft);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new CustomAppBar(QStringLiteral("جزئیات پرونده"), content);
    header->setShowAccount(true);
    header->setShowNotifications(true);
    column->addWidget(header);
    _bodyLayout = new QVBoxLayout;
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_bodyLayout, 1);
    setContent(content);
    // Some colours are read once while a body is built, such as the style sheet of the timeline
    // divider, so a theme change needs a new body and not just a repaint.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] { _rebuild(); });
    _rebuild();
    _bindShortcuts();
    // Comes after the body layout exists, because the coroutine runs at once up to its first
    // suspension and rebuilds the body into its loading state on the way.
    _loadData();
}

ProjectDetailTimelineScreen::~ProjectDetailTimelineScreen() = default;

QList<TimelineItem> ProjectDetailTimelineScreen::shownRows() const {
    return CaseTimeline::shownRows(_timeline, _timelineFilter);
}

int ProjectDetailTimelineScreen::windowWidth() const {
    // The layout follows the window, not the room this page has beside the shell's side bar.
    return window() ? window()->width() : width();
}

bool ProjectDetailTimelineScreen::isWideLayout() const {
    // Loading and failed states count as narrow at every width, because _buildNarrow is the
    // builder that can show the status body. Callers therefore set _loading and _loadError before
    // they rebuild.
    return windowWidth() >= wideFrom && !_loading && !_loadError;
}

void ProjectDetailTimelineScreen::setTimelineFilter(std::optional<int> filter) {
    _timelineFilter = filter;
    _rebuild();
}

void ProjectDetailTimelineScreen::setShowingTimeline(bool timeline) {
    // Choosing the tab already shown keeps its body. A swipe towards the current tab ends here
    // too.
    if (_showingTimeline == timeline)
        return;
    _showingTimeline = timeline;
    _rebuild();
}

void ProjectDetailTimelineScreen::paintEvent(QPaintEvent *event) {
    if (CurrentTheme::get().isDark()) {
        Page::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(lightPageBackground));
}

void ProjectDetailTimelineScreen::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    const bool wide = isWideLayout();
    // Only crossing a breakpoint changes the widget tree; the lists follow the width alone.
    static constexpr int none = -1;
    // The band is 0 for narrow, 1 for wide and 2 for extra wide, and must be worked out exactly as
    // in _rebuild, which stores it on the body. Going from band 1 to 2 rebuilds, while any resize
    // within band 1 leaves the widgets alone. Without a body the comparison value is -1, which no
    // band equals, so one gets built.
    const int band = wide ? (isExtraWide() ? 2 : 1) : 0;
    if (band != (_body ? _body->property("band").toInt() : none))
        _rebuild();
}

void ProjectDetailTimelineScreen::showEvent(QShowEvent *event) {
    Page::showEvent(event);
    if (_project.id == sampleCaseId && !_sampleDialogShown) {
        // Set before the timer is queued, so a second show event arriving before the timer fires
        // does not queue another dialog.
        _sampleDialogShown = true;
        // After the first frame, and only while the screen is still shown.
        QTimer::singleShot(0, this, [this] { _showSampleCaseDialog(); });
    }
}

void ProjectDetailTimelineScreen::_showSampleCaseDialog() {
    const ColorScheme &colors = CurrentTheme::get().colors;
    auto *dialog = new Dialog;
    dialog->setObjectName(QStringLiteral("sample-case-dialog"));
    dialog->setBarrierDismissible(false);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *icon = new QLabel(body);
    icon->setTextFormat(Qt::PlainText);
    icon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("science"), IconVariant::filled, colors.primary, 24));
    titleRow->addWidget(icon);
    titleRow->addWidget(styledLabel(QStringLiteral("پرونده آزمایشی"),
                                    AppFonts::vazir(18, QFont::Bold), &ColorScheme::onSurface,
                                    body),
                        1);
    column->addLayout(titleRow);
    auto *text = styledLabel(
        QStringLiteral(
            "این پرونده آزمایشی و داده‌های آن نمونه هستند و "
            "فقط "
            "برای آشنایی شما با "
            "محیط برنامه نمایش داده می‌شود و دیتای آن قابل "
            "ویرایش نیست"),
        AppFonts::vazir(14), &ColorScheme::onSurfaceVariant, body);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(text);
    dialog->setBody(body);
    auto *ok = new DialogActionButton(QStringLiteral("متوجه شدم"), DialogActionButton::Kind::text);
    ok->setObjectName(QStringLiteral("sample-case-ok"));
    dialog->addActionButton(ok, true);
    Dialog::show(this, dialog);
}

// ---- loading ---------------------------------------------------------------------------------

QCoro::Task<> ProjectDetailTimelineScreen::_loadData() {
    const ScreenGuard self(this);
    // Each call takes the next number and makes it current. If load 1 is still waiting when load 2
    // starts, load 1 later finds 1 != 2 and leaves without touching the state, whichever answer
    // comes first.
    const int generation = ++_loadGeneration;
    _loading = true;
    _loadError.reset();
    // Swaps the body for the loading state before the request goes out. The scroll positions of
    // the body it replaces are remembered on the way, so they can be put back after the load.
    _rebuild();
    // Awaits stay outside the handlers and nothing is thrown here: the compiler mishandles
    // coroutine locals around both.
    std::optional<CaseDetailModel> detail;
    QString failure;
    try {
        detail = co_await _caseService.getCaseDetail(_project.id);
    } catch (const std::exception &error) {
        // The handler just records the text; the guard check has to come before any member is
        // used, and it follows below for success and failure alike.
        failure = errorText(error);
    }
    if (!self || generation != _loadGeneration)
        co_return; // closed, or a later load replaced this one
    // The service may also answer with nothing and no exception. That case gets its own text here,
    // so an empty detail ends in the error state too.
    if (!detail && failure.isEmpty())
        failure = QStringLiteral("پرونده یافت نشد");
    if (!detail) {
        qCDebug(lcApp) << "Project details loading failed:" << failure;
        // The user sees the fixed text, while the specific reason goes to the log line above. Both
        // this and _loading must be settled before _rebuild, which picks the body from them.
        _loadError = loadErrorText;
        _loading = false;
        _rebuild();
        co_return;
    }
    _applyDetail(*detail);
}

void ProjectDetailTimelineScreen::_applyDetail(const CaseDetailModel &detail) {
    // The project is replaced first because _loadFileCount below reads its id, and the timeline
    // before the filter because the filter is checked against the new rows.
    _project = CaseTimeline::projectFromDetail(detail);
    _timeline = CaseTimeline::build(detail);
    // A single entry falls back to the overview, whose narrow form already shows the latest entry
    // as a card. The field is set directly, since setShowingTimeline would rebuild here and again
    // at the end. An empty timeline needs no case: _buildNarrow then ignores the flag.
    if (_timeline.size() == 1)
        _showingTimeline = false;
    if (_timeline.size() >= 3) {
        // Started without waiting, so the case appears before its count. A count kept from an
        // earlier load stays in use until the new one arrives and differs.
        _loadFileCount();
    } else {
        // With fewer than three entries no count is wanted. Raising the generation makes a count
        // request still under way drop its result, which would otherwise bring the number back
        // after the reset.
        ++_fileCountGeneration;
        _fileCount.reset();
    }
    _timelineFilter = CaseTimeline::filterAfterLoad(_timeline, _timelineFilter);
    _loading = false;
    _loadError.reset();
    ++_loadCount;
    _rebuild();
}

QCoro::Task<> ProjectDetailTimelineScreen::_loadFileCount() {
    const ScreenGuard self(this);
    const int generation = ++_fileCountGeneration;
    // Copied before the wait, so the request keeps its case even if _project is replaced
    // meanwhile.
    const qint64 caseId = _project.id;
    std::optional<int> count;
    // Any failure shows the files action without a badge.
    if (FileCountLoader loader = fileCountLoader()) {
        // The loader is a local copy held in the coroutine's frame. Replacing the registered one
        // during the wait therefore does not destroy the callable this task may still be running
        // in.
        try {
            count = co_await loader(caseId);
        } catch (const std::exception &) {
            count.reset();
        }
    } else {
        FileStorageService service;
        try {
            const QList<FileRecordModel> files = co_await service.getCaseFiles(caseId);
            count = int(files.size());
        } catch (const std::exception &) {
            count.reset();
        }
    }
    if (!self || generation != _fileCountGeneration)
        co_return;
    // An unchanged count touches no widget. Going from 4 to 4 does nothing, while going from 4 to
    // a failed request, which has no value, counts as a change and removes the badge.
    if (count != _fileCount) {
        _fileCount = count;
        _showFileCount();
    }
}

void ProjectDetailTimelineScreen::_showFileCount() {
    // Only the overview's action list shows the count: its rows take the new options in place,
    // so the rest of the body (a timeline of every entry among it) stays, and the controls keep
    // their place in the Tab order (new controls would join it at the end).
    if (!_body)
        return;
    // Built from the same inputs as in _buildActionList, so the updated list and a freshly built
    // one agree.
    const QList<CaseActionOption> options =
        CaseTimeline::overviewActions(_timeline, _fileCount, summary().suggestedKey);
    // The narrow timeline tab has no such list, so the loop does nothing there; the overview reads
    // _fileCount when it is next built.
    for (CaseActionsMenu *list :
         _body->findChildren<CaseActionsMenu *>(QStringLiteral("timeline-action-list")))
        if (!list->updateOptions(options)) {
            // A list that cannot take the options in place needs a new body. The return matters:
            // after the rebuild the remaining pointers belong to the retired body.
            _rebuild();
            return;
        }
}

CaseActionsMenu *ProjectDetailTimelineScreen::_buildActionList(bool twoColumns, QWidget *parent) {
    // The callbacks hold a QPointer because a retired menu lives on until the event loop deletes
    // it, and the screen may go first.
    QPointer<ProjectDetailTimelineScreen> self(this);
    CaseActionsMenu::Settings settings;
    settings.onSelected = [self](const QString &key) {
        if (self)
            self->_handleTimelineAction(key);
    };
    const CaseTimelineSummary info = summary();
    settings.options = CaseTimeline::overviewActions(_timeline, _fileCount, info.suggestedKey);
    settings.heading = CaseTimeline::overviewHeading(info);
    settings.cardStyle = true;
    settings.twoColumns = twoColumns;
    auto *actions = new CaseActionsMenu(settings, parent);
    // _showFileCount finds the list by this name; change both together, or a late count will not
    // reach the menu.
    actions->setObjectName(QStringLiteral("timeline-action-list"));
    return actions;
}

// ---- actions ---------------------------------------------------------------------------------

void ProjectDetailTimelineScreen::_bindShortcuts() {
    // The keys of the workspace's own actions, the same paths as its buttons.
    const std::pair<ShortcutAction, const char *> actions[] = {
        {ShortcutAction::askQuestion, "question"},
        {ShortcutAction::requestBrief, "brief"},
        {ShortcutAction::addNote, "note"},
        {ShortcutAction::editCase, "manage"},
    };
    // The keys are the strings _handleTimelineAction compares against. A key it does not know
    // falls through its branches without any message, so a spelling mistake here would give a dead
    // shortcut.
    for (const auto &[action, key] : actions)
        ShortcutBindings::bind(this, action, [this, key = QString::fromLatin1(key)] {
            // Like the buttons, which are there once the case has loaded.
            if (!_loading && !_loadError)
                _handleTimelineAction(key);
        });
}

// The key is taken by value because the coroutine can outlive the caller's string: menu callbacks
// pass a reference that need not survive the first suspension.
QCoro::Task<> ProjectDetailTimelineScreen::_handleTimelineAction(QString key) {
    const ScreenGuard self(this);
    if (key == QStringLiteral("note")) {
        co_await _openAddNoteSheet();
    } else if (key == QStringLiteral("files")) {
        Navigator *navigator = Navigator::of(this);
        if (!navigator)
            co_return;
        Page *page = filesFactory() ? filesFactory()(_project.id, _project.title)
                                    : new CaseFilesScreen(_project.id, _project.title);
        if (!page)
            co_return;
        co_await navigator->push(page);
        // Reloads whatever the page returned, since files may have changed while it was open.
        if (self)
            co_await _loadData();
    } else if (key == QStringLiteral("manage")) {
        Navigator *navigator = Navigator::of(this);
        if (!navigator)
            co_return;
        // The editor reports in two ways. The callback updates this screen at once while the
        // editor may still be open, and the page's result decides about a full reload. The
        // QPointer covers a callback that comes after this screen has gone.
        auto *page =
            new EditProjectScreen(_project, [screen = QPointer(this)](const ProjectModel &project) {
                if (screen)
                    screen->_updateProject(project);
            });
        const QVariant result = co_await navigator->push(page);
        // Checks the type before the value, so a page closed without a result, or with something
        // other than a bool, causes no reload.
        if (self && result.typeId() == QMetaType::Bool && result.toBool())
            co_await _loadData();
    } else if (key == QStringLiteral("question") || key == QStringLiteral("brief")) {
        const QString noText;
        const bool brief = key == QStringLiteral("brief");
        co_await _openAiRequestScreen(noText, brief);
    } else if (key == QStringLiteral("review-brief")) {
        co_await _reviewLatestBrief();
    }
}

void ProjectDetailTimelineScreen::openAiRequest(bool brief) {
    // The returned task is dropped on purpose: QCoro coroutines start at once and keep running
    // without their task object.
    _openAiRequestScreen({}, brief);
}

QCoro::Task<> ProjectDetailTimelineScreen::_openAiRequestScreen(QString initialText,
                                                                bool startWithBrief) {
    const ScreenGuard self(this);
    Navigator *navigator = Navigator::of(this);
    // Tested before the navigator, so a missing registration is logged even when there is nowhere
    // to push a page.
    if (!aiRequestFactory()) {
        qCCritical(lcApp) << "No screen registered for ask-question";
        co_return;
    }
    if (!navigator)
        co_return;
    Page *page = aiRequestFactory()(QString::number(_project.id), _project.title, startWithBrief,
                                    initialText);
    if (!page)
        co_return;
    const QVariant result = co_await navigator->push(page);
    // Requires exactly a QuestionModel. Leaving the page without a new question gives another type
    // or an empty value, and then neither a reload nor a detail page follows.
    if (!self || result.metaType() != QMetaType::fromType<QuestionModel>())
        co_return;
    const QuestionModel question = result.value<QuestionModel>();
    // The reload comes before the detail page opens, so the timeline underneath already reflects
    // the new question when the user returns.
    co_await _loadData();
    if (!self)
        co_return;
    // The navigator is looked up again because two waits have passed since the first lookup. The
    // push is not awaited: nothing here depends on how the detail page closes.
    if (Navigator *current = Navigator::of(this))
        current->push(new QuestionDetailScreen(question, _project.title));
}

QCoro::Task<> ProjectDetailTimelineScreen::_reviewLatestBrief() {
    const ScreenGuard self(this);
    const std::optional<TimelineItem> brief = CaseTimeline::latestBrief(_timeline);
    // The flag ignores a repeated press while the answer is being fetched; otherwise two presses
    // could open two request pages. `brief` is a copy, so a reload during the wait does not change
    // it.
    if (!brief || _reviewRunning)
        co_return;
    _reviewRunning = true;
    QString text;
    // A brief without an AI answer id uses the answer stored on the question, and a missing one
    // becomes empty text. The id is needed for the fetch below. An item from latestBrief must have
    // its question set, as it is dereferenced unchecked.
    if (!brief->question->aiAnswerId) {
        text = brief->question->answer.value_or(QString());
    } else {
        AiAnswerApiService service;
        try {
            const std::optional<AiAnswerModel> answer =
                co_await service.getAiAnswer(*brief->question->aiAnswerId);
            if (answer)
                text = answer->answer;
        } catch (const std::exception &error) {
            // The text stays empty after a failure, so a failed fetch and an empty answer share
            // the error message further down.
            qCDebug(lcApp) << "Brief loading failed:" << errorText(error);
        }
    }
    if (!self)
        co_return;
    // Cleared as soon as the fetch is over and before the early return below, so an unusable
    // answer does not block the next attempt.
    _reviewRunning = false;
    // Prepared first (no style imports, nesting capped), and converted by a document whose
    // every resource the program answers.
    ProgramResourceDocument resources;
    const QString plain = QTextDocumentFragment::fromHtml(AnswerHtml::flattened(text), &resources)
                              .toPlainText()
                              .trimmed();
    // Tested after conversion and trimming, since HTML with tags but no visible text is not empty
    // until then.
    if (plain.isEmpty()) {
        CustomSnackBar::showError(this, QStringLiteral("دریافت متن لایحهٔ قبلی انجام نشد."));
        co_return;
    }
    const QString initialText = reviewPrefix + QStringLiteral("\n\n") + plain;
    // The second argument starts the request page as a brief.
    co_await _openAiRequestScreen(initialText, true);
}

QCoro::Task<> ProjectDetailTimelineScreen::_openTimelineActionsSheet() {
    const ScreenGuard self(this);
    const std::optional<QString> key = co_await CaseActionsSheet::show(this);
    // The sheet yields a key or nothing when no action is chosen. The key takes the same route as
    // the buttons, so an action behaves alike from both places.
    if (self && key)
        co_await _handleTimelineAction(*key);
}

void ProjectDetailTimelineScreen::_updateProject(const ProjectModel &project) {
    // Takes the edited data straight from the editor, without a request. The timeline stays as it
    // was until the next load.
    _project = project;
    _rebuild();
    CustomSnackBar::showSuccess(
        this, QStringLiteral("اطلاعات پرونده به‌روزرسانی شد"));
}

// ---- notes -----------------------------------------------------------------------------------

QCoro::Task<> ProjectDetailTimelineScreen::_openAddNoteSheet() {
    const ScreenGuard self(this);
    // Named, not a temporary in the awaited call: the compiler destroys such temporaries twice.
    const AddNoteSheet::SaveAction save = [screen = QPointer(this)] {
        if (!screen)
            return nothingSaved();
        return screen->_addNote();
    };
    // The sheet works on this screen's own draft and note type through the pointers, and _addNote
    // reads the same fields when saving. The draft therefore outlives a closed sheet and is there
    // when it is opened again.
    co_await AddNoteSheet::open(this, &_pendingNoteText, &_lastNoteType, save);
}

QCoro::Task<bool> ProjectDetailTimelineScreen::_addNote() {
    const ScreenGuard self(this);
    const QString text = _pendingNoteText.trimmed();
    if (text.isEmpty()) {
        CustomSnackBar::showError(this, QStringLiteral("لطفاً متن یادداشت را وارد کنید"));
        co_return false;
    }
    // Holds the message until the guard has been checked, because showing it needs a living
    // screen.
    std::optional<QString> failure;
    try {
        co_await _caseService.createNote(_project.id, text, _lastNoteType);
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Note registration failed:" << errorText(error);
        failure = CustomSnackBar::failureText(
            error, QStringLiteral("ثبت یادداشت انجام نشد. لطفاً دوباره تلاش کنید."),
            CustomSnackBar::StateMessages::refusalsOnly);
    }
    if (!self)
        co_return false;
    if (failure) {
        CustomSnackBar::showError(this, *failure);
        co_return false;
    }
    // The draft is cleared once the service has accepted the note. The failure paths above leave
    // it alone, so the user can try again without retyping.
    _pendingNoteText.clear();
    _lastNoteType = CaseTimeline::noteType;
    co_await _loadData();
    if (!self)
        co_return false;
    CustomSnackBar::showSuccess(this, QStringLiteral("یادداشت ثبت شد"));
    co_return true;
}

// The note is taken by value, as the caller's reference comes from a card that a rebuild may
// delete while the sheet is open.
QCoro::Task<> ProjectDetailTimelineScreen::_editNote(NoteModel note) {
    const ScreenGuard self(this);
    const std::optional<EditNoteSheet::Edit> edit = co_await EditNoteSheet::show(this, note);
    if (!self || !edit)
        co_return;
    const QString subject = edit->subject.trimmed();
    const QString text = edit->text.trimmed();
    if (text.isEmpty()) {
        CustomSnackBar::showError(
            this, QStringLiteral("متن یادداشت نمی‌تواند خالی باشد"));
        co_return;
    }
    std::optional<QString> failure;
    try {
        // An empty subject is passed as no title rather than as an empty string. A subject of
        // spaces counts as empty because it was trimmed above.
        std::optional<QString> title;
        if (!subject.isEmpty())
            title = subject;
        co_await _caseService.updateNote(note.id, text, title);
    } catch (const std::exception &error) {
        qCDebug(lcApp) << "Note update failed:" << errorText(error);
        failure = CustomSnackBar::failureText(error, QStringLiteral("خطا در ویرایش یادداشت"));
    }
    if (!self)
        co_return;
    if (failure) {
        CustomSnackBar::showError(this, *failure);
        co_return;
    }
    co_await _loadData();
    if (self)
        CustomSnackBar::showSuccess(this, QStringLiteral("یادداشت ویرایش شد"));
}

// ---- layout ----------------------------------------------------------------------------------

void ProjectDetailTimelineScreen::_rememberScroll() {
    if (!_body)
        return;
    // Positions are kept by object name and merged into the hash, so the overview's position
    // survives while the timeline tab is shown. Areas without a name are skipped, as they could
    // not be found again in the new body.
    for (auto *area : _body->findChildren<QAbstractScrollArea *>())
        if (!area->objectName().isEmpty())
            _scrollPositions.insert(area->objectName(), area->verticalScrollBar()->value());
}

void ProjectDetailTimelineScreen::_rebuild() {
    // Nothing can be built before the constructor has made the body layout.
    if (!_bodyLayout)
        return;
    // Has to run while the old body is still in place, since its scroll bars are the source of the
    // positions.
    _rememberScroll();
    if (_body) {
        // The old body may be the sender of what led here (a menu choice, a tab): let it go
        // from the event loop.
        QWidget *old = _body;
        _bodyLayout->removeWidget(old);
        old->hide();
        // Out of the screen at once (so lookups see only the new body), under a holder that is
        // never shown (so no window is made for it).
        if (!_retired)
            _retired = std::make_unique<QWidget>();
        // The holder belongs to the screen, so destroying the screen also deletes any old body
        // still waiting for its deleteLater.
        old->setParent(_retired.get());
        old->deleteLater();
    }
    const bool wide = isWideLayout();
    _builtWide = wide;
    // Made in its place in the screen, and filled from the top down (see scrollArea).
    QWidget *host = _bodyLayout->parentWidget();
    _body = wide ? _buildWide(host) : _buildNarrow(host);
    // resizeEvent compares against this value; without it every resize would see a difference of
    // bands in the wide layouts and rebuild.
    _body->setProperty("band", wide ? (isExtraWide() ? 2 : 1) : 0);
    _bodyLayout->addWidget(_body);
    // Scroll positions return once the new lists have their sizes.
    QPointer<QWidget> body = _body;
    const QHash<QString, int> positions = _scrollPositions;
    // A scroll bar clamps its value to its range, and a list not yet laid out has none to speak
    // of, so a value set right away would be lost. The body is held by a QPointer because another
    // rebuild may have replaced and deleted it by then.
    QTimer::singleShot(0, this, [body, positions] {
        if (!body)
            return;
        for (auto *area : body->findChildren<QAbstractScrollArea *>())
            if (positions.contains(area->objectName()))
                area->verticalScrollBar()->setValue(positions.value(area->objectName()));
    });
}

QWidget *ProjectDetailTimelineScreen::_buildStatusBody() {
    if (_loading)
        return StateView::loadingPage(QStringLiteral("case-detail-loading"), 36);
    // Reached when no load is running, and it dereferences _loadError, so an error must be set.
    // _buildNarrow ensures this by calling here just for those two states. The retry action starts
    // a new load, which replaces this body.
    return StateView::messagePage(QStringLiteral("case-detail-error"),
                                  {.text = *_loadError,
                                   .font = AppFonts::vazir(14),
                                   .textColor = &ColorScheme::onSurface,
                                   .actionText = QStringLiteral("تلاش مجدد"),
                                   .actionKey = QStringLiteral("case-detail-retry"),
                                   .onAction = [this] { _loadData(); },
                                   .flatAction = true,
                                   .actionFont = AppFonts::vazir(14, QFont::Bold),
                                   .spaceBeforeAction = 8,
                                   .margins = std::nullopt,
                                   .spacing = -1});
}

TimelineListView *ProjectDetailTimelineScreen::_buildTimelineList(const QString &key, int maxWidth,
                                                                  qreal fraction, QWidget *parent) {
    auto *list = new TimelineListView(parent);
    list->setObjectName(key);
    list->setColumn(maxWidth, fraction, 0);
    QPointer<ProjectDetailTimelineScreen> self(this);
    list->setOnEditNote([self](const NoteModel &note) {
        if (self)
            self->_editNote(note);
    });
    list->setRows(shownRows());
    TimelineAddActionRow *row = list->addActionRow();
    row->setOnAdd([self] {
        if (self)
            self->_openTimelineActionsSheet();
    });
    row->setShowFilter(summary().showFilter);
    // The choices come from the whole timeline and not from the filtered rows; otherwise picking
    // one type would remove the others from the menu.
    row->filterButton()->setChoices(CaseTimeline::filterTypes(_timeline), _timelineFilter);
    // Choosing a filter rebuilds the body, and with it this very button, which is why _rebuild
    // leaves deletion to the event loop.
    row->filterButton()->setOnChosen([self](std::optional<int> filter) {
        if (self)
            self->setTimelineFilter(filter);
    });
    return list;
}

void ProjectDetailTimelineScreen::_fillOverviewColumn(QWidget *column, bool wide, bool twoColumns) {
    const CaseTimelineSummary info = summary();
    QPointer<ProjectDetailTimelineScreen> self(this);
    auto dispatch = [self](const QString &key) {
        if (self)
            self->_handleTimelineAction(key);
    };
    // Creates the layout of `column`, so the widget passed in must not have one yet.
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);
    layout->addWidget(new CaseOverviewHeader(
        _project, [dispatch] { dispatch(QStringLiteral("manage")); }, column));
    layout->addSpacing(12);
    if (info.suggestedKey) {
        // The lambda needs its own copy of the key, since `info` is gone when the button is
        // pressed.
        const QString key = *info.suggestedKey;
        layout->addWidget(new CaseSuggestedAction(
            caseActionOption(key), [dispatch, key] { dispatch(key); }, column));
    }
    layout->addWidget(_buildActionList(twoColumns, column));
    // The wide layout has the timeline beside the overview, so the latest entry would appear twice
    // there. The entry count also guards first(), which must not be called on an empty list.
    if (!wide && info.entries >= 1) {
        const TimelineItem &latest = _timeline.first();
        TimelineItemCard::EditHandler edit;
        // Entries that are not notes keep an empty handler, which leaves their card without an
        // edit path.
        if (latest.type == TimelineItemType::note)
            edit = [self](const NoteModel &note) {
                if (self)
                    self->_editNote(note);
            };
        auto *card = new TimelineItemCard(latest, false, false, true, edit);
        layout->addWidget(new CaseLatestEventCard(latest.date, card, column));
    }
    // Takes up the spare height, so a short overview stays at the top instead of spreading out.
    layout->addStretch(1);
}

QWidget *ProjectDetailTimelineScreen::_buildNarrow(QWidget *parent) {
    auto *page = new CenteredColumn(720, 1.0, 12, parent);
    page->setObjectName(QStringLiteral("case-detail-narrow"));
    QVBoxLayout *column = page->column();
    const bool ready = !_loading && !_loadError;
    if (!ready) {
        column->addWidget(_buildStatusBody(), 1);
        return page;
    }
    const CaseTimelineSummary info = summary();
    if (info.entries >= 1) {
        QPointer<ProjectDetailTimelineScreen> self(this);
        column->addWidget(new CaseActivitySwitcher(
            info.entries, _showingTimeline,
            [self](bool t) {
                if (self)
                    self->setShowingTimeline(t);
            },
            page));
    }
    QAbstractScrollArea *area = nullptr;
    // Without entries the overview is shown even if the timeline tab was chosen earlier, because
    // there is no switcher to leave an empty timeline with.
    if (_showingTimeline && info.entries >= 1) {
        area = _buildTimelineList(QStringLiteral("case-full-timeline"), 0, 1.0, page);
    } else {
        auto *overview = new QWidget;
        // The overview is put into its scroll area before it is filled, for the cost described at
        // scrollArea.
        area = scrollArea(QStringLiteral("case-activity-overview"), overview, page);
        _fillOverviewColumn(overview, false, false);
    }
    // Mouse events reach the viewport rather than the scroll area itself, so the filter goes
    // there. The wide layouts install none: both panels are visible and there are no tabs to swipe
    // between.
    if (info.entries >= 1)
        area->viewport()->installEventFilter(this);
    column->addWidget(area, 1);
    return page;
}

QWidget *ProjectDetailTimelineScreen::_buildWide(QWidget *parent) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    const bool extra = isExtraWide();
    auto *page = new CenteredColumn(extra ? 0 : 1300, 1.0, 16, parent);
    page->setObjectName(QStringLiteral("case-detail-wide"));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    page->column()->addLayout(row, 1);

    // Overview panel.
    QWidget *overview = extra ? static_cast<QWidget *>(new PanelCard(page)) : new QWidget(page);
    overview->setObjectName(QStringLiteral("case-overview-panel"));
    // The panels share the row 6 to 5. In the plain wide layout a row of 1132 loses 32 to the
    // divider, and the remaining 1100 splits into 600 and 500 as long as minimum sizes allow. The
    // overview's column then takes 0.86 of 600, which is 516 and under its cap of 540, with 42
    // free on each side.
    row->addWidget(overview, 6);
    auto *overviewLayout = new QVBoxLayout(overview);
    overviewLayout->setContentsMargins(extra ? 16 : 0, extra ? 12 : 0, extra ? 16 : 0,
                                       extra ? 16 : 0);
    auto *overviewColumn = new CenteredColumn(extra ? 720 : 540, extra ? 1.0 : 0.86, 0);
    overviewLayout->addWidget(
        scrollArea(QStringLiteral("case-wide-overview"), overviewColumn, overview));
    // CenteredColumn already owns a layout and _fillOverviewColumn creates one on the widget it is
    // given, so the contents need this plain widget in between.
    auto *overviewContent = new QWidget(overviewColumn);
    overviewColumn->column()->addWidget(overviewContent);
    _fillOverviewColumn(overviewContent, true, extra);

    if (extra)
        row->addSpacing(16);
    else
        row->addWidget(new PanelDivider(page));

    // Timeline panel.
    QWidget *timeline = extra ? static_cast<QWidget *>(new PanelCard(page)) : new QWidget(page);
    timeline->setObjectName(QStringLiteral("case-timeline-panel"));
    row->addWidget(timeline, 5);
    auto *timelineLayout = new QVBoxLayout(timeline);
    timelineLayout->setContentsMargins(extra ? 16 : 0, extra ? 12 : 0, extra ? 16 : 0,
                                       extra ? 16 : 0);
    timelineLayout->setSpacing(8);
    if (extra) {
        auto *header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(
            new IconBadge(QStringLiteral("timeline"), 36,
                          {IconBadge::tint(&ColorScheme::primary, 0.1), &ColorScheme::primary,
                           IconVariant::filled, 10, 8, std::nullopt},
                          timeline));
        auto *label = styledLabel(timelineHeading, AppFonts::vazir(16, QFont::Bold),
                                  &ColorScheme::primary, timeline);
        label->setObjectName(QStringLiteral("case-timeline-heading"));
        header->addWidget(label, 1);
        timelineLayout->addLayout(header);
        auto *divider = new QFrame(timeline);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        // The colour is written into the style sheet as fixed text; it follows a theme change
        // through the rebuild.
        divider->setStyleSheet(
            QStringLiteral("background: %1; border: none;").arg(colors.outlineVariant.name()));
        timelineLayout->addWidget(divider);
    } else {
        auto *label = styledLabel(timelineHeading, AppFonts::vazir(16, QFont::Bold),
                                  &ColorScheme::onSurface, timeline);
        label->setObjectName(QStringLiteral("case-timeline-heading"));
        label->setAlignment(Qt::AlignCenter);
        timelineLayout->addWidget(label);
    }
    // The stretch gives the list all the height the heading leaves.
    timelineLayout->addWidget(
        _buildTimelineList(QStringLiteral("case-wide-timeline"), 620, 0.86, timeline), 1);
    return page;
}

bool ProjectDetailTimelineScreen::eventFilter(QObject *watched, QEvent *event) {
    // A horizontal swipe over the narrow body switches tabs.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Screen coordinates stay comparable even if the content moves under the pointer during
        // the drag. The press is passed on as usual, so clicks and scrolling still work.
        _swipeStart = mouse->globalPosition();
        _swipeStartTime = mouse->timestamp();
        _swipeTracking = true;
    } else if (event->type() == QEvent::MouseButtonRelease && _swipeTracking) {
        _swipeTracking = false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const qreal dx = mouse->globalPosition().x() - _swipeStart.x();
        const qreal dy = mouse->globalPosition().y() - _swipeStart.y();
        // At least one millisecond, so a press and release with the same timestamp do not divide
        // by zero.
        const qint64 ms = std::max<qint64>(1, qint64(mouse->timestamp()) - _swipeStartTime);
        // Signed pixels per second: 200 to the left in 250 ms gives -200 * 1000 / 250 = -800.
        const qreal speed = dx * 1000.0 / qreal(ms);
        // The move must be longer than 24, more horizontal than vertical, and fast enough. A drag
        // of 30 across and 40 down fails the second test and remains a scroll.
        if (std::abs(dx) > 24 && std::abs(dx) > std::abs(dy) && std::abs(speed) >= swipeSpeed &&
            summary().entries >= 1) {
            QPointer<ProjectDetailTimelineScreen> self(this);
            // Moving left opens the timeline and moving right the overview.
            const bool timeline = speed < 0;
            // Deferred because the switch retires the viewport whose release event is still being
            // handled here.
            QTimer::singleShot(0, this, [self, timeline] {
                if (self)
                    self->setShowingTimeline(timeline);
            });
        }
    }
    return Page::eventFilter(watched, event);
}

} // namespace kelvora
