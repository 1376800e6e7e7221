/*
 * Shows the loaded cases as a grid of cards with search, a status filter and a create button, or a
 * loading, error or empty state in the grid's place. A load takes the list from the store,
 * _showList puts it into the model, _applyFilter picks the rows, and _rebuild brings the widgets
 * in line with the current fields. Rows in _filteredRows and in search hits are indexes into the
 * model's full list, so the search index must be made from the list the model holds. Two
 * generation counters drop answers that a later load or list has overtaken.
 */
#include "screens/projects/projects_screen.h"

#include "configs/theme.h"
#include "screens/projects/project_pages.h"
#include "screens/projects/widgets/project_card_delegate.h"
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/projects/widgets/project_list_model.h"
#include "screens/projects/widgets/project_loading_placeholder.h"
#include "screens/projects/widgets/project_search_popup.h"
#include "services/case_list_store.h"
#include "services/project_refresh_notifier.h"
#include "utils/case_status_utils.h"
#include "utils/diagnostics.h"
#include "utils/off_thread.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/first_frame.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/popup_menu.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/pull_to_refresh.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/state_view.h"
#include "widgets/general/themed.h"
#include "widgets/general/web_action_width.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// From this many cases the cards' texts and the search index are derived on a pool thread; a
// short list costs less than the hand-over.
constexpr qsizetype preparedOffThreadFrom = 500;

const QString filterIcon = QStringLiteral("filter_list");
constexpr int sidePadding = 15;
constexpr int wideWindowFrom = 768;

QLabel *iconLabel(const QString &icon, SchemeColor color, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Themed::setIcon(label, icon, IconVariant::outlined, std::move(color), size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *textLabel(const QString &text, const QFont &font, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The order below counts: the search row's widgets and the body's pages must exist before the
// first _rebuild, which writes to them, and the signals are connected before _loadData can answer.
ProjectsScreen::ProjectsScreen(QWidget *parent)
    : QWidget(parent), _store(CaseListStore::currentOr(this)),
      _appBar(new CustomAppBar(QStringLiteral("پرونده‌ها"))), _body(new QStackedWidget),
      _states(new QStackedWidget), _grid(new ProjectCardGrid), _model(new ProjectListModel(this)),
      _createButton(new PrimaryButton(ProjectPages::createCaseTitle(), MaterialIcons::add)) {
    // The list's request goes out first; its answer travels while the screen builds itself.
    _store->startLoading();
    setObjectName(QStringLiteral("projects-screen"));
    _appBar->setShowAccount(true);
    _appBar->setShowNotifications(true);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_appBar);
    _buildSearchRow(inner);
    column->addWidget(_searchRow);
    column->addWidget(_searchGap);
    column->addWidget(_countLabel);

    // Loading, error and empty states scroll (and so can be pulled) like the list does.
    auto *stateArea = new QScrollArea;
    stateArea->setObjectName(QStringLiteral("case-list-states"));
    stateArea->setWidgetResizable(true);
    stateArea->setFrameShape(QFrame::NoFrame);
    stateArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stateArea->viewport()->setAutoFillBackground(false);
    // _rebuild selects these pages by index, in the order they are added: 0 loading, 1 error, 2
    // empty. In _body the state area is 0 and the grid 1. A page inserted between them would shift
    // the others.
    _states->addWidget(new ProjectLoadingPlaceholder);
    _states->addWidget(StateView::messagePage(
        QStringLiteral("case-list-error"), {.text = QStringLiteral("خطا در بارگذاری"),
                                            .font = AppFonts::vazir(15),
                                            .icon = QStringLiteral("error_outline"),
                                            .iconColor = &ColorScheme::error,
                                            .iconSize = 48,
                                            .actionText = QStringLiteral("تلاش مجدد"),
                                            .actionKey = QStringLiteral("case-list-retry"),
                                            .onAction = [this] { _loadData(); },
                                            .flatAction = true,
                                            .margins = QMargins(sidePadding, 48, sidePadding, 24),
                                            .centred = false}));
    auto *emptyHolder = new QWidget;
    auto *emptyHolderLayout = new QVBoxLayout(emptyHolder);
    emptyHolderLayout->setContentsMargins(sidePadding, 8, sidePadding, 8);
    auto *emptyCard = new CardSurface;
    emptyCard->setObjectName(QStringLiteral("case-list-empty"));
    auto *emptyLayout = new QVBoxLayout(emptyCard);
    emptyLayout->setContentsMargins(24, 28, 24, 28);
    emptyLayout->setSpacing(10);
    emptyLayout->addWidget(iconLabel(MaterialIcons::folder, &ColorScheme::primary, 44, emptyCard));
    emptyLayout->addWidget(textLabel(QStringLiteral("پرونده‌ای یافت نشد"),
                                     AppFonts::vazir(16, QFont::Bold), emptyCard));
    _emptyText = textLabel(QString(), AppFonts::vazir(13), emptyCard);
    _emptyText->setObjectName(QStringLiteral("case-list-empty-text"));
    emptyLayout->addWidget(_emptyText);
    emptyHolderLayout->addWidget(emptyCard);
    emptyHolderLayout->addStretch(1);
    _states->addWidget(emptyHolder);
    stateArea->setWidget(_states);
    _body->addWidget(stateArea);

    _grid->setObjectName(QStringLiteral("case-list"));
    _grid->setModel(_model);
    _body->addWidget(_grid);
    column->addWidget(_body, 1);

    // The task lasts as long as the load it starts. The captured pointer is read before the first
    // suspension and not after it: a coroutine lambda's captures live in the lambda object, not in
    // the coroutine's own frame.
    const auto refresh = [self = QPointer(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->_loadData();
    };
    PullToRefresh::attach(stateArea, refresh);
    PullToRefresh::attach(_grid, refresh);

    _createButton->setObjectName(QStringLiteral("case-create-button"));
    _createButton->setOnPressed([this] { _createCase(); });
    auto *createHolder = new QWidget;
    auto *createLayout = new QVBoxLayout(createHolder);
    createLayout->setContentsMargins(sidePadding, 8, sidePadding, 12);
    createLayout->addWidget(new WebActionWidth(_createButton, createMaxWidth, Qt::AlignHCenter));
    column->addWidget(createHolder);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ResponsivePageWidth(inner, maxPageWidth, true));

    // The grid counts the rows it shows, so the row is mapped to the full list before the case is
    // looked up.
    connect(_grid, &ProjectCardGrid::projectActivated, this,
            [this](int row) { _openProject(_model->sourceRow(row)); });

    _refreshListener = connect(&ProjectRefreshNotifier::instance(),
                               &ProjectRefreshNotifier::changed, this, [this] { _loadData(); });
    // A list another part loaded (the dashboard's first one, say) shows here as well.
    connect(_store, &CaseListStore::changed, this, [this] {
        // During a load of this screen the change is passed over, as _loadData hands its own
        // result to _showList.
        if (!_loading)
            _showList(_store->projects());
    });
    _rebuild();
    // Runs up to its first real suspension before returning. If the store answers without
    // suspending, _loading is already false at the test below and no warm-up is scheduled.
    _loadData(true);
    // While the first list travels, the cards' letters are rasterized (after the first frame
    // of the loading state): its first paint would do it otherwise.
    if (_loading)
        FirstFrame::afterFirstPaint(this, [this] { _warmUpCards(0); });
}

// Cut here, while the members still exist: ~QObject would do it only after they are gone, and a
// change arriving in between would start a load on them.
ProjectsScreen::~ProjectsScreen() {
    disconnect(_refreshListener);
}

// Does one step per turn of the event loop, so input and painting get their chance in between. The
// chain ends when warmUp() returns false or the loading state is over.
void ProjectsScreen::_warmUpCards(int step) {
    if (!_loading || !ProjectCardDelegate::warmUp(step))
        return;
    QTimer::singleShot(0, this, [this, step] { _warmUpCards(step + 1); });
}

void ProjectsScreen::_buildSearchRow(QWidget *parent) {
    _searchRow = new QWidget(parent);
    _searchRow->setObjectName(QStringLiteral("case-search-row"));
    auto *row = new QHBoxLayout(_searchRow);
    row->setContentsMargins(sidePadding, 4, sidePadding, 4);
    row->setSpacing(8);

    _searchField = new QLineEdit(_searchRow);
    _searchField->setObjectName(QStringLiteral("case-search-field"));
    ShortcutBindings::bindSearchField(_searchField);
    _searchField->setAccessibleName(QStringLiteral("جستجوی پرونده‌ها"));
    _searchField->setPlaceholderText(QStringLiteral("جستجو در عنوان، موکل یا شماره پرونده…"));
    _searchField->setMinimumHeight(46);
    _searchField->setFont(AppFonts::vazir(14));
    Themed::setIcon(_searchField->addAction(QIcon(), QLineEdit::LeadingPosition),
                    MaterialIcons::search, IconVariant::filled, &ColorScheme::onSurfaceVariant, 20);
    _clearAction = _searchField->addAction(QIcon(), QLineEdit::TrailingPosition);
    Themed::setIcon(_clearAction, MaterialIcons::close, IconVariant::filled,
                    &ColorScheme::onSurfaceVariant, 18);
    _clearAction->setObjectName(QStringLiteral("case-search-clear"));
    _clearAction->setToolTip(QStringLiteral("پاک کردن"));
    _clearAction->setVisible(false);
    // clear() does not emit textEdited, so the stored query is emptied by hand; otherwise the old
    // results would stay under an empty field. That happens before setFocus, whose FocusIn branch
    // in eventFilter searches again.
    connect(_clearAction, &QAction::triggered, this, [this] {
        _searchField->clear();
        _searchQuery.clear();
        _searchField->setFocus(Qt::OtherFocusReason);
        _rebuild();
    });
    // textEdited reports typing but not setText() or clear(), so chooseSuggestion can put a case's
    // label in the field without searching for it. New typing also brings back suggestions that
    // Escape or a choice had closed.
    connect(_searchField, &QLineEdit::textEdited, this, [this](const QString &text) {
        _searchQuery = text;
        _popupSuppressed = false;
        _rebuild();
    });
    connect(_searchField, &QLineEdit::returnPressed, this, &ProjectsScreen::_submitSearch);
    _searchField->installEventFilter(this);
    row->addWidget(_searchField, 1);

    _filterButton = new QToolButton(_searchRow);
    _filterButton->setObjectName(QStringLiteral("case-status-filter"));
    _filterButton->setToolTip(QStringLiteral("فیلتر وضعیت"));
    _filterButton->setAccessibleName(QStringLiteral("فیلتر وضعیت"));
    _filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Themed::setIcon(_filterButton, filterIcon, IconVariant::filled, &ColorScheme::primary, 20);
    _filterButton->setMaximumWidth(filterMaxWidth);
    _filterButton->setMinimumHeight(46);
    _filterButton->setCursor(Qt::PointingHandCursor);
    connect(_filterButton, &QToolButton::clicked, this, [this] { _showFilterMenu(); });
    row->addWidget(_filterButton);
    // Takes the width left over once the field has reached its maximum, so the filter button stays
    // beside the field.
    row->addStretch(0);

    _searchGap = new QWidget(parent);
    _searchGap->setFixedHeight(8);

    _countLabel = new QLabel(parent);
    _countLabel->setObjectName(QStringLiteral("case-search-count"));
    _countLabel->setFont(AppFonts::vazir(12));
    _countLabel->setContentsMargins(sidePadding + 4, 0, sidePadding, 4);
}

QList<std::pair<QString, QString>> ProjectsScreen::filterEntries() {
    return {
        {QString(), QStringLiteral("همه وضعیت‌ها")},
        {QStringLiteral("new"), CaseStatusUtils::displayName(QStringLiteral("new"))},
        {QStringLiteral("InProgress"), CaseStatusUtils::displayName(QStringLiteral("InProgress"))},
        {QStringLiteral("Closed"), CaseStatusUtils::displayName(QStringLiteral("Closed"))}};
}

const QList<ProjectModel> &ProjectsScreen::projects() const {
    return _model->projects();
}

// The first match wins: a reload or a failure covers a list that is still in the model, and the
// empty state appears only when neither applies.
ProjectsScreen::BodyState ProjectsScreen::bodyState() const {
    if (_loading)
        return BodyState::loading;
    if (_error)
        return BodyState::error;
    if (_filteredRows.isEmpty())
        return BodyState::empty;
    return BodyState::list;
}

// After each wait, self tells whether the screen still exists and the generation whether this is
// still the latest load. If load 2 starts while load 1 travels, _loadGeneration is 2 and the
// answer to load 1 is dropped, a failure included. An overtaken load emits no loadFinished.
QCoro::Task<> ProjectsScreen::_loadData(bool useKept) {
    const ScreenGuard self(this);
    const int generation = ++_loadGeneration;
    _loading = true;
    _error = false;
    _rebuild();
    try {
        // Two statements: GCC 12 mishandles a task chosen by a conditional inside co_await.
        QList<ProjectModel> loaded;
        if (useKept)
            loaded = co_await _store->ensureLoaded();
        else
            loaded = co_await _store->refresh();
        if (!self || generation != _loadGeneration)
            co_return; // closed, or a later load replaced this one
        // Cleared before _showList, whose _rebuild asks bodyState(): with the flag still set, the
        // placeholder would cover the new cards.
        _loading = false;
        co_await _showList(std::move(loaded));
        if (!self || generation != _loadGeneration)
            co_return;
        Q_EMIT loadFinished();
        co_return;
    } catch (const std::exception &error) {
        if (!self || generation != _loadGeneration)
            co_return;
        qCDebug(lcApp) << "Projects loading failed: " << error.what();
        _error = true;
        _loading = false;
    }
    _rebuild();
    Q_EMIT loadFinished();
}

// Has its own counter because a list can also come from the store's changed signal, without a
// load; the latest call wins. A list of 499 cases is prepared and indexed without suspending, one
// of 500 waits for a pool thread twice: for the cards, then for the index.
QCoro::Task<> ProjectsScreen::_showList(QList<ProjectModel> loaded) {
    const ScreenGuard self(this);
    const int generation = ++_showGeneration;
    // The cards' texts of every case, and after the first cards are painted the search index:
    // for a long list a pool thread derives both (10,000 cases took over 100 ms of the
    // interface thread), so the interface thread only lays out and paints.
    const bool offThread = loaded.size() >= preparedOffThreadFrom;
    // Below filterShownFrom, _rebuild hides the filter button, and a filter left on would hide
    // cases with no way to turn it off. The sizes are read up here because the list is moved from
    // further down.
    if (loaded.size() < filterShownFrom)
        _statusFilter.clear();
    ProjectListModel::Prepared cards;
    if (offThread) {
        auto prepare = [loaded = std::move(loaded)]() mutable {
            return ProjectListModel::prepare(std::move(loaded));
        };
        cards = co_await OffThread::run(std::move(prepare));
        if (!self || generation != _showGeneration)
            co_return; // closed, or a later list replaced this one
    } else {
        cards = ProjectListModel::prepare(std::move(loaded));
    }
    // Which rows show is settled by _applyFilter below; the old _filteredRows were indexes into
    // the list just replaced.
    _model->reset(std::move(cards), {});
    // Until the index of these cases is in, a query waits for it (the old index would point at
    // other rows).
    _search = ProjectSearch();
    _searchPending = offThread;
    if (!offThread)
        _search.reset(_model->projects());
    _applyFilter();
    _recreatePopup();
    _rebuild(); // the cards are shown while the index is made
    if (!offThread)
        co_return;
    // Captures a copy of the list, so the pool thread keeps its own data even if the model is
    // reset meanwhile. QList shares its data until one side changes it, which makes the copy
    // cheap.
    auto index = [projects = _model->projects()] {
        ProjectSearch search;
        search.reset(projects);
        return search;
    };
    ProjectSearch search = co_await OffThread::run(std::move(index));
    if (!self || generation != _showGeneration)
        co_return;
    _search = std::move(search);
    _searchPending = false;
    _rebuild();
}

// Compares display names rather than the filter's code. Of five cases with the wanted status at 1
// and 3, rows becomes {1, 3}, and a click on the grid's row 1 must open case 3. _filteredRows
// keeps the same rows for bodyState() and the search.
void ProjectsScreen::_applyFilter() {
    const QList<ProjectModel> &all = _model->projects();
    QList<int> rows;
    rows.reserve(all.size());
    const QString wanted =
        _statusFilter.isEmpty() ? QString() : CaseStatusUtils::displayName(_statusFilter);
    for (int row = 0; row < all.size(); ++row) {
        if (wanted.isEmpty() || all[row].displayStatus() == wanted)
            rows.append(row);
    }
    _filteredRows = rows;
    _model->setRows(std::move(rows));
}

// clearFocus comes before the early return, so choosing the filter already set closes open
// suggestions too, through the FocusOut branch of eventFilter. _applyFilter must precede _rebuild,
// which searches within _filteredRows.
void ProjectsScreen::chooseStatusFilter(const QString &status) {
    _searchField->clearFocus();
    if (status == _statusFilter)
        return;
    _statusFilter = status;
    _applyFilter();
    _recreatePopup();
    _rebuild();
}

// An empty key means the menu closed without a choice, so the empty "no filter" value travels as
// "all" and is turned back at the end.
QCoro::Task<> ProjectsScreen::_showFilterMenu() {
    const ScreenGuard self(this);
    auto *menu = new PopupMenu(this);
    menu->setObjectName(QStringLiteral("case-status-filter-menu"));
    for (const auto &[value, label] : filterEntries()) {
        QAction *action = menu->addItem({value.isEmpty() ? QStringLiteral("all") : value, label});
        action->setCheckable(true);
        action->setChecked(value == _statusFilter);
    }
    const QString key = co_await menu->chooseBelow(_filterButton);
    if (!self)
        co_return;
    menu->deleteLater();
    if (key.isEmpty())
        co_return;
    chooseStatusFilter(key == QStringLiteral("all") ? QString() : key);
}

void ProjectsScreen::_updateFilterButton() {
    const bool active = !_statusFilter.isEmpty();
    QString label;
    if (active) {
        const QFontMetrics metrics(_filterButton->font());
        // Room left for the label beside the icon and the button's own padding.
        const int room = filterMaxWidth - 20 - 24;
        label =
            metrics.elidedText(CaseStatusUtils::displayName(_statusFilter), Qt::ElideRight, room);
    }
    _filterButton->setText(label);
    _filterButton->setToolButtonStyle(active ? Qt::ToolButtonTextBesideIcon
                                             : Qt::ToolButtonIconOnly);
}

// Call it after changing the query, the filter, the list or a loading flag. It derives the
// widgets' state from those and changes none of them, so it can be repeated freely.
void ProjectsScreen::_rebuild() {
    // Looks at the loaded cases, not the filtered ones: when a filter matches nothing, the search
    // row must stay, or the filter could not be changed.
    const bool anyLoaded = !_model->projects().isEmpty();
    _searchRow->setVisible(anyLoaded);
    _searchGap->setVisible(!anyLoaded);
    _filterButton->setVisible(_model->projects().size() >= filterShownFrom);
    _clearAction->setVisible(!_searchField->text().isEmpty());
    _updateFilterButton();

    switch (bodyState()) {
    case BodyState::loading:
        _states->setCurrentIndex(0);
        _body->setCurrentIndex(0);
        break;
    case BodyState::error:
        _states->setCurrentIndex(1);
        _body->setCurrentIndex(0);
        break;
    case BodyState::empty:
        _emptyText->setText(
            anyLoaded
                ? QStringLiteral("پرونده‌ای با این وضعیت پیدا نشد.")
                : QStringLiteral(
                      "هنوز پرونده‌ای برای نمایش وجود ندارد."));
        _states->setCurrentIndex(2);
        _body->setCurrentIndex(0);
        break;
    case BodyState::list:
        _body->setCurrentIndex(1);
        break;
    }
    _updateSearch();
}

// Searches the filtered rows and fills the count line and the popup. With nothing to search,
// result stays empty, which hides the count and closes the popup by the same path. A search
// without hits still shows its count of zero.
void ProjectsScreen::_updateSearch() {
    const QString query = ProjectSearch::normalizeSearch(_searchQuery);
    // A query typed while the index is made shows its results once it is in.
    const bool searching = !query.isEmpty() && !_model->projects().isEmpty() && !_searchPending;
    ProjectSearch::Result result;
    if (searching)
        result = _search.search(_filteredRows, query);
    _countLabel->setVisible(searching);
    if (searching)
        _countLabel->setText(PersianDigits::number(result.matchCount) +
                             QStringLiteral(" نتیجه پیدا شد"));

    if (!_popup)
        _recreatePopup();
    QList<ProjectModel> suggestions;
    suggestions.reserve(result.suggestions.size());
    for (const ProjectSearch::Hit &hit : std::as_const(result.suggestions))
        suggestions.append(_model->projects()[hit.row]);
    _popup->setSuggestions(suggestions);
    const bool open = !suggestions.isEmpty() && !_popupSuppressed;
    _popup->setVisible(open);
    if (open)
        _placePopup();
}

void ProjectsScreen::_recreatePopup() {
    // A new popup for every filter, so no row of the previous filter can linger in it.
    if (_popup) {
        // Out of the tree at once (nothing can find it any more), deleted from the event loop
        // in case it is delivering one of its own signals.
        _popup->hide();
        _popup->setParent(nullptr);
        _popup->deleteLater();
    }
    _popup = new ProjectSearchPopup(this);
    _popup->hide();
    connect(_popup, &ProjectSearchPopup::suggestionChosen, this, &ProjectsScreen::chooseSuggestion);
}

void ProjectsScreen::_placePopup() {
    if (!_popup)
        return;
    // Under the field, and under the count line when it shows, so the count stays readable.
    QPoint origin = _searchField->mapTo(this, QPoint(0, _searchField->height() + 4));
    // The lower of the two edges wins. With the field ending at 110 and the count line at 132, the
    // popup starts at 134 instead of 114.
    if (_countLabel->isVisible())
        origin.setY(std::max(origin.y(),
                             _countLabel->mapTo(this, QPoint(0, _countLabel->height())).y() + 2));
    _popup->setGeometry(origin.x(), origin.y(), _searchField->width(), _popup->preferredHeight());
    _popup->raise();
}

void ProjectsScreen::chooseSuggestion(int row) {
    if (!_popup || row < 0 || row >= _popup->count())
        return;
    const ProjectModel project = _popup->suggestion(row);
    {
        // The query stays as typed: only the field shows the chosen case.
        const QSignalBlocker blocker(_searchField);
        _searchField->setText(project.searchLabel());
    }
    _searchField->clearFocus();
    // Set by hand as well, because clearFocus sends no FocusOut when the field did not have the
    // focus.
    _popupSuppressed = true;
    _popup->hide();
    _clearAction->setVisible(!_searchField->text().isEmpty());
    _openProjectTask(project);
}

// Enter acts only on open suggestions. If highlighted() is negative, -1 for instance, max() picks
// row 0, the first suggestion.
void ProjectsScreen::_submitSearch() {
    if (!_popup || _popup->isHidden() || _popup->count() == 0)
        return;
    chooseSuggestion(std::max(0, _popup->highlighted()));
}

void ProjectsScreen::_openProject(int loadedRow) {
    if (loadedRow < 0 || loadedRow >= _model->projects().size())
        return;
    _openProjectTask(_model->projects()[loadedRow]);
}

// Takes the case by value: the coroutine stays suspended while the page is open, and a reload may
// replace the model's list meanwhile. The search is cleared when the page closes, and also when
// none could be opened, as openProject then returns at once.
QCoro::Task<> ProjectsScreen::_openProjectTask(ProjectModel project) {
    const ScreenGuard self(this);
    co_await ProjectPages::openProject(this, std::move(project));
    if (!self)
        co_return;
    _searchField->clear();
    _searchQuery.clear();
    _searchField->clearFocus();
    _rebuild();
}

// Waits for the reload before the message, so the new case can already be in the list behind it. A
// failed reload ends in the error state, and the message still appears, since the case was
// created.
QCoro::Task<> ProjectsScreen::_createCase() {
    const ScreenGuard self(this);
    const bool created = co_await ProjectPages::createCase(this);
    if (!self || !created)
        co_return;
    co_await _loadData();
    if (!self)
        co_return;
    ProjectRefreshNotifier::instance().notifyChanged();
    CustomSnackBar::showSuccess(this, ProjectPages::createdMessage());
}

// Keys are taken only while the popup is open; otherwise, and for focus and geometry events, the
// field handles the event as usual.
bool ProjectsScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _searchField) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool open = _popup && _popup->isVisible();
            if (open && key->key() == Qt::Key_Down) {
                _popup->moveHighlight(1);
                return true;
            }
            if (open && key->key() == Qt::Key_Up) {
                _popup->moveHighlight(-1);
                return true;
            }
            if (open && key->key() == Qt::Key_Escape) {
                // Keeps the popup closed through later _rebuild calls, such as the one after a
                // store change, until the text is edited or the field gets the focus again.
                _popupSuppressed = true;
                _popup->hide();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Losing the focus closes the suggestions whatever the reason, so the popup has to
            // leave the focus with the field.
            _popupSuppressed = true;
            if (_popup)
                _popup->hide();
        } else if (event->type() == QEvent::FocusIn) {
            _popupSuppressed = false;
            _updateSearch();
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            if (_popup && _popup->isVisible())
                _placePopup();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectsScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _applyWidths();
    if (_popup && _popup->isVisible())
        _placePopup();
}

// The window's width decides, not this widget's own. At 767 the field may fill the row; from 768
// on it stops at searchMaxWidth.
void ProjectsScreen::_applyWidths() {
    const bool wide = window()->width() >= wideWindowFrom;
    _searchField->setMaximumWidth(wide ? searchMaxWidth : QWIDGETSIZE_MAX);
}

} // namespace kelvora
