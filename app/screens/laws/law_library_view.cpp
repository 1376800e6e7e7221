/*
 * Keeps the page's state in plain members and lets a single _render() derive from them what the
 * widgets show. User actions and service answers change the members and then call _render(); the
 * widgets are built once and later only shown, hidden, filled or moved between layouts. Requests
 * are coroutines that suspend at the service call, so on resuming they first check that the view
 * still exists and, for articles and searches, that the answer still belongs to the current law or
 * query. Both methods end in _open(), which pushes the detail screen, and choosing a law also
 * empties the text search.
 */
#include "screens/laws/law_library_view.h"

#include "configs/theme.h"
#include "models/library_text_utils.h"
#include "screens/laws/content_height_list_view.h"
#include "screens/laws/growing_page_width.h"
#include "screens/laws/law_card.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/laws/law_library_picker.h"
#include "screens/laws/law_library_selector.h"
#include "screens/laws/law_method_tabs.h"
#include "screens/laws/law_text_result_delegate.h"
#include "screens/laws/law_widgets.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/icon_badge.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/themed.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTimer>

namespace kelvora {

namespace {

const QString lawsFailedText = QStringLiteral("دریافت فهرست قوانین انجام نشد");
const QString articlesFailedText = QStringLiteral("دریافت مواد این قانون انجام نشد");
const QString searchFailedText = QStringLiteral("جست‌وجوی مستقیم انجام نشد");
const QString moreFailedText = QStringLiteral("دریافت نتایج بیشتر انجام نشد");
constexpr int tileSize = 40;

QProgressBar *progressBar(QWidget *parent) {
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0); // indeterminate
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

QLabel *message(const QString &text, QWidget *parent, SchemeColor color = &ColorScheme::onSurface) {
    return LawWidgets::text(text, AppFonts::vazir(13), parent, std::move(color));
}

// The focused widget is looked up in the whole window, so it may lie outside `within`; with
// nothing focused there is nothing to do.
void removeFocus(QWidget *within) {
    if (QWidget *focused = within->window()->focusWidget())
        focused->clearFocus();
}

} // namespace

// Both sections must be built before _applyLayout(), because that call places them and ends in
// _render(), which touches the widgets of both.
LawLibraryView::LawLibraryView(std::shared_ptr<LawLibraryApiService> service, QWidget *parent)
    : QWidget(parent), _service(std::move(service)), _debounce(new QTimer(this)) {
    setObjectName(QStringLiteral("law-library-view"));
    _debounce->setSingleShot(true);
    _debounce->setInterval(debounceMs);
    // The timer carries no data: it sends the query and generation that _onQueryChanged() stored
    // last, so a burst of typing leads to one search for the final text.
    connect(_debounce, &QTimer::timeout, this,
            [this] { _search(_pendingQuery, _pendingGeneration); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("law-library-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the page wraps to its width
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(_scroll);

    auto *inner = new QWidget;
    _column = new QVBoxLayout(inner);
    _column->setContentsMargins(16, 12, 16, 24);
    _column->setSpacing(16);

    // The information banner comes first in every layout.
    auto *banner = new LawCard(LawCard::Style::tinted, inner);
    banner->setObjectName(QStringLiteral("law-library-banner"));
    auto *bannerRow = new QHBoxLayout;
    bannerRow->addWidget(LawWidgets::icon(MaterialIcons::info, 22, &ColorScheme::primary, banner),
                         0, Qt::AlignTop);
    bannerRow->addWidget(message(QStringLiteral("قانون و شماره ماده را انتخاب کنید یا بخشی از "
                                                "متن ماده را جست‌وجو کنید."),
                                 banner),
                         1);
    banner->column()->addLayout(bannerRow);
    _column->addWidget(banner);

    // The section cards have no parent yet; _applyLayout() gives them one, either the tabs card or
    // the pair widget.
    _selectSection = _section(MaterialIcons::gavel, QStringLiteral("انتخاب قانون و ماده"),
                              _buildSelectSection());
    _selectSection->setObjectName(QStringLiteral("law-library-select-section"));
    _textSection =
        _section(MaterialIcons::search, QStringLiteral("یافتن سریع ماده"), _buildTextSection());
    _textSection->setObjectName(QStringLiteral("law-library-text-section"));

    _tabsCard = new LawCard(LawCard::Style::surface, inner);
    _tabsCard->setObjectName(QStringLiteral("law-library-tabs-card"));
    _tabsCard->column()->setSpacing(0);
    _tabs = new LawMethodTabs(_tabsCard);
    _tabsCard->column()->addWidget(_tabs);
    // Holds the sections below the tab row while the layout is tabs; in the other layouts it is
    // empty and its card is hidden.
    _tabsSlot = new QVBoxLayout;
    _tabsSlot->setContentsMargins(0, 12, 0, 0);
    _tabsCard->column()->addLayout(_tabsSlot);
    // A tap only reports the wanted method. The highlighted tab follows later, when _render()
    // passes _method back to the tabs. Focus is dropped first, since the field holding it may be
    // about to disappear.
    connect(_tabs, &LawMethodTabs::tapped, this, [this](LawMethodTabs::Method method) {
        removeFocus(this);
        _setMethod(method == LawMethodTabs::select ? Method::select : Method::text);
    });
    _column->addWidget(_tabsCard);

    _pair = new QWidget(inner);
    _pairLayout = new QBoxLayout(QBoxLayout::TopToBottom, _pair);
    _pairLayout->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_pair);
    _column->addStretch(1);
    // A page that takes the whole height starts at the top rather than centred.
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The scroll area takes ownership of the wrapper, which receives the page and its width limit.
    _scroll->setWidget(new GrowingPageWidth(inner, maxPageWidth));

    // The fallback width of 800 lies between 600 and 900 and so gives the stacked layout; a later
    // resize event replaces it with the real width.
    _applyLayout(width() > 0 ? width() : 800);
    _render();
    // The returned task is not kept: the coroutine runs at once up to its first suspension and
    // later resumes by itself, which is why it guards against the view being gone.
    _loadLaws();
}

LawLibraryView::~LawLibraryView() {
    _debounce->stop();
}

// The lower bound of each range is inclusive: 599 gives tabs, 600 and 899 give stacked, and 900
// gives side by side.
LawLibraryView::Layout LawLibraryView::layoutFor(int width) {
    if (width < tabsBelow)
        return Layout::tabs;
    return width >= sideBySideFrom ? Layout::sideBySide : Layout::stacked;
}

// Wraps `content` in a titled card and makes the card its parent. The card itself is returned
// without a parent, so the caller has to see that it gets one.
LawCard *LawLibraryView::_section(const QString &icon, const QString &title, QWidget *content) {
    auto *card = new LawCard(LawCard::Style::surface);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new IconBadge(icon, tileSize,
                                  {&ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer,
                                   IconVariant::round, 12, 9, std::nullopt},
                                  card));
    head->addWidget(LawWidgets::text(title, AppFonts::vazir(16, QFont::Bold), card), 1);
    card->column()->addLayout(head);
    content->setParent(card);
    card->column()->addWidget(content);
    return card;
}

// Creates the widgets for every state of the two choices (hint, progress, retry, empty) in their
// final order. Which of them are visible is left to _render(), so nothing is added or removed
// later.
QWidget *LawLibraryView::_buildSelectSection() {
    const SchemeColor errorColor = &ColorScheme::error;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    _lawSelector = new LawLibrarySelector(QStringLiteral("قانون"), content);
    _lawSelector->setObjectName(QStringLiteral("law-library-law-selector"));
    connect(_lawSelector, &QAbstractButton::clicked, this, [this] { _pickLaw(); });
    column->addWidget(_lawSelector);
    _lawRequired = message(QStringLiteral("لطفاً قانون را انتخاب کنید."), content, errorColor);
    _lawRequired->setObjectName(QStringLiteral("law-library-law-required"));
    column->addWidget(_lawRequired);
    _lawsProgress = progressBar(content);
    _lawsProgress->setObjectName(QStringLiteral("law-library-laws-progress"));
    column->addWidget(_lawsProgress);
    _lawsRetry = LawWidgets::retryButton(lawsFailedText, content);
    _lawsRetry->setObjectName(QStringLiteral("law-library-laws-retry"));
    connect(_lawsRetry, &QPushButton::clicked, this, [this] { _loadLaws(); });
    column->addWidget(_lawsRetry, 0, Qt::AlignLeading);
    _noLaws = message(QStringLiteral("قانونی برای نمایش وجود ندارد."), content);
    _noLaws->setObjectName(QStringLiteral("law-library-no-laws"));
    column->addWidget(_noLaws);

    _articleSelector = new LawLibrarySelector(QStringLiteral("ماده"), content);
    _articleSelector->setObjectName(QStringLiteral("law-library-article-selector"));
    connect(_articleSelector, &QAbstractButton::clicked, this, [this] { _pickArticle(); });
    column->addWidget(_articleSelector);
    _articleRequired = message(QStringLiteral("لطفاً ماده را انتخاب کنید."), content, errorColor);
    _articleRequired->setObjectName(QStringLiteral("law-library-article-required"));
    column->addWidget(_articleRequired);
    _articlesProgress = progressBar(content);
    _articlesProgress->setObjectName(QStringLiteral("law-library-articles-progress"));
    column->addWidget(_articlesProgress);
    _articlesRetry = LawWidgets::retryButton(articlesFailedText, content);
    _articlesRetry->setObjectName(QStringLiteral("law-library-articles-retry"));
    // Retrying repeats the whole choice of the law, so it also clears the article and the text
    // search. The law is passed by value, which matters because _chooseLaw() assigns to the member
    // it was copied from.
    connect(_articlesRetry, &QPushButton::clicked, this, [this] {
        if (_chosenLaw)
            _chooseLaw(*_chosenLaw);
    });
    column->addWidget(_articlesRetry, 0, Qt::AlignLeading);
    _noArticles = message(
        QStringLiteral("ماده‌ای برای این قانون پیدا نشد."), content);
    _noArticles->setObjectName(QStringLiteral("law-library-no-articles"));
    column->addWidget(_noArticles);

    _openButton = new PrimaryButton(QStringLiteral("نمایش ماده"), MaterialIcons::article, content);
    _openButton->setObjectName(QStringLiteral("law-library-open-article"));
    // The button is not disabled while a choice is missing; pressing it then makes _openChosen()
    // show which choice is still needed.
    _openButton->setOnPressed([this] { _openChosen(); });
    column->addWidget(_openButton);
    return content;
}

// Builds the search field and its result area. Edits of the field go through _onQueryChanged(),
// which is also the path for clearing and retrying, so the generation counter sees each of them.
QWidget *LawLibraryView::_buildTextSection() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    _queryField = new QLineEdit(content);
    _queryField->setObjectName(QStringLiteral("law-library-query"));
    ShortcutBindings::bindSearchField(_queryField);
    _queryField->setAccessibleName(QStringLiteral("جستجو در متن قوانین"));
    _queryField->setPlaceholderText(QStringLiteral("بخشی از متن ماده را بنویسید"));
    _queryField->setMaxLength(500);
    _queryField->setMinimumHeight(48);
    Themed::setIcon(_queryField->addAction(QIcon(), QLineEdit::LeadingPosition),
                    MaterialIcons::search, IconVariant::filled, &ColorScheme::onSurfaceVariant, 20);
    _clearAction = _queryField->addAction(QIcon(), QLineEdit::TrailingPosition);
    Themed::setIcon(_clearAction, MaterialIcons::close, IconVariant::filled,
                    &ColorScheme::onSurfaceVariant, 20);
    _clearAction->setToolTip(QStringLiteral("پاک کردن"));
    _clearAction->setObjectName(QStringLiteral("law-library-query-clear"));
    _clearAction->setVisible(false);
    connect(_clearAction, &QAction::triggered, this, [this] { _applyEmptyQuery(); });
    connect(_queryField, &QLineEdit::textChanged, this, &LawLibraryView::_onQueryChanged);
    // The keyboard's search action runs the search at once rather than after the pause.
    connect(_queryField, &QLineEdit::returnPressed, this, [this] {
        // Only a waiting search is brought forward. If the text is too short or its search was
        // already sent, the timer is idle and the key does nothing, so the same query is not sent
        // twice.
        if (_debounce->isActive()) {
            _debounce->stop();
            _search(_pendingQuery, _pendingGeneration);
        }
    });
    column->addWidget(_queryField);

    _searchProgress = progressBar(content);
    _searchProgress->setObjectName(QStringLiteral("law-library-search-progress"));
    column->addWidget(_searchProgress);
    _searchRetry = LawWidgets::retryButton(searchFailedText, content);
    _searchRetry->setObjectName(QStringLiteral("law-library-search-retry"));
    // Retrying treats the present text as newly typed: it drops the results shown, waits for the
    // debounce again and starts from the first page. This also holds when the failure came from
    // loading more results.
    connect(_searchRetry, &QPushButton::clicked, this,
            [this] { _onQueryChanged(_queryField->text()); });
    column->addWidget(_searchRetry, 0, Qt::AlignLeading);

    _resultHeading = LawWidgets::text(QString(), AppFonts::vazir(14, QFont::Bold), content);
    _resultHeading->setObjectName(QStringLiteral("law-library-result-heading"));
    column->addWidget(_resultHeading);
    _resultModel = new QStandardItemModel(this);
    _resultList = new ContentHeightListView(content);
    _resultList->setObjectName(QStringLiteral("law-library-results"));
    _resultList->setItemDelegate(new LawTextResultDelegate(_resultList));
    _resultList->setModel(_resultModel);
    // The row number serves as index into the result items, which works because _render() appends
    // one row per item in the same order. The check covers a click that arrives when the result is
    // gone or shorter.
    connect(_resultList, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (_textResult && index.row() < _textResult->items.size())
            _open(_textResult->items[index.row()].article);
    });
    column->addWidget(_resultList);
    _moreButton = LawWidgets::textButton(QStringLiteral("نمایش بیشتر"), content);
    _moreButton->setObjectName(QStringLiteral("law-library-more-results"));
    connect(_moreButton, &QPushButton::clicked, this, [this] { _moreTextResults(); });
    column->addWidget(_moreButton, 0, Qt::AlignHCenter);
    return content;
}

void LawLibraryView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _applyLayout(event->size().width());
}

// Moves the two existing section cards between the tabs card and the pair widget instead of
// building them anew, so the typed text, choices and results survive a resize.
void LawLibraryView::_applyLayout(int width) {
    const Layout layout = layoutFor(width);
    // _layout already starts as stacked, so without _layoutApplied a first call that asks for
    // stacked would return here and leave the sections unplaced.
    if (_layoutApplied && layout == _layout)
        return;
    _layout = layout;
    _layoutApplied = true;
    // Both sections are taken out of both layouts without asking which one held them; removing a
    // widget that a layout does not contain has no effect.
    _tabsSlot->removeWidget(_selectSection);
    _tabsSlot->removeWidget(_textSection);
    _pairLayout->removeWidget(_selectSection);
    _pairLayout->removeWidget(_textSection);
    if (layout == Layout::tabs) {
        // One card: the sections lose their own cards; the hidden one keeps its state.
        for (LawCard *section : {_selectSection, _textSection}) {
            section->setParent(_tabsCard);
            section->setStyle(LawCard::Style::plain);
            _tabsSlot->addWidget(section);
        }
        _pair->hide();
        _tabsCard->show();
    } else {
        for (LawCard *section : {_selectSection, _textSection}) {
            section->setParent(_pair);
            section->setStyle(LawCard::Style::surface);
        }
        const bool side = layout == Layout::sideBySide;
        // Left to right in layout terms: mirrored, the select method stands at the start side.
        _pairLayout->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        _pairLayout->setSpacing(side ? 24 : 18);
        // Side by side, each card keeps its own height at the top, so a long result list does not
        // stretch the select card. Stacked, no alignment is set and the cards fill the width.
        _pairLayout->addWidget(_selectSection, 1, side ? Qt::AlignTop : Qt::Alignment());
        _pairLayout->addWidget(_textSection, 1, side ? Qt::AlignTop : Qt::Alignment());
        _tabsCard->hide();
        _pair->show();
    }
    // Qt hides a widget when its parent changes, so the visibility of the sections has to be set
    // again for the new layout.
    _render();
}

// Outside the tabs layout both sections are visible, so the method is merely remembered until the
// view becomes narrow enough for tabs.
void LawLibraryView::_setMethod(Method method) {
    _method = method;
    _render();
}

// Runs at construction and again from the retry button. Success and failure both reach the end,
// where the loading flag is cleared and the outcome rendered.
QCoro::Task<> LawLibraryView::_loadLaws() {
    const ScreenGuard self(this);
    _lawsLoading = true;
    _lawsError.reset();
    _render();
    // The local copy keeps the service alive while the coroutine is suspended, even if the view
    // and its own reference are destroyed meanwhile.
    std::shared_ptr<LawLibraryApiService> service = _service;
    try {
        QList<LibraryLaw> laws = co_await service->laws();
        // Once the view is gone no member may be touched, so this check comes before the answer is
        // stored; the error path repeats it for the same reason.
        if (!self)
            co_return;
        _laws = std::move(laws);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "Laws loading failed: " + errorText(error);
        _lawsError = lawsFailedText;
    }
    _lawsLoading = false;
    _render();
}

// Opens the picker only when there are laws to show. _picking stays set while it is open, so a
// second click cannot open another one.
QCoro::Task<> LawLibraryView::_pickLaw() {
    if (_picking || _lawsLoading || _laws.isEmpty())
        co_return;
    const ScreenGuard self(this);
    _picking = true;
    const std::optional<LibraryLaw> law = co_await showLawLibraryPicker<LibraryLaw>(
        this, QStringLiteral("نام قانون را بنویسید"), _laws,
        [](const LibraryLaw &item) { return item.title; },
        [](const LibraryLaw &item) { return item.approvalDate; }, QStringLiteral("انتخاب قانون"));
    if (!self)
        co_return;
    _picking = false;
    // Without a result the earlier law, its articles and the chosen article stay as they were.
    if (law)
        _chooseLaw(*law);
}

// Makes `law` the current one and loads its articles. The parameter is taken by value because it
// is needed after the suspension, when the caller's object may have changed or gone.
QCoro::Task<> LawLibraryView::_chooseLaw(LibraryLaw law) {
    const ScreenGuard self(this);
    removeFocus(this);
    // Ends a running text search too: the generation moves on, so its answer will be ignored.
    _applyEmptyQuery();
    _chosenLaw = law;
    _chosenArticle.reset();
    _choiceRequired = false;
    // The old articles go before the request starts; otherwise the article picker could offer
    // articles of the previous law while the new ones load.
    _articles.clear();
    _articlesLoading = true;
    _articlesError.reset();
    _render();
    std::shared_ptr<LawLibraryApiService> service = _service;
    // Each step below applies only while this law is still the chosen one.
    const auto stillChosen = [&] {
        // `self` is tested first so that the members are not read after the view is destroyed.
        return self && _chosenLaw && _chosenLaw->id == law.id;
    };
    try {
        QList<LibraryArticle> articles = co_await service->articles(law.id);
        // If law A is replaced by B while A's articles load, A's answer ends here. It leaves
        // _articlesLoading set, because that flag now belongs to B's request, which clears it.
        if (!stillChosen())
            co_return;
        _articles = std::move(articles);
    } catch (const std::exception &error) {
        // A late failure is dropped like a late answer, so it cannot put an error under a law it
        // does not concern.
        if (!stillChosen())
            co_return;
        qCDebug(lcApp).noquote() << "Law articles loading failed: " + errorText(error);
        _articlesError = articlesFailedText;
    }
    _articlesLoading = false;
    _render();
}

QCoro::Task<> LawLibraryView::_pickArticle() {
    // The list is empty until a law is chosen and its articles have arrived, so this also covers
    // the case without a law.
    if (_picking || _articlesLoading || _articles.isEmpty())
        co_return;
    const ScreenGuard self(this);
    _picking = true;
    const std::optional<LibraryArticle> article = co_await pickLibraryArticle(this, _articles);
    if (!self)
        co_return;
    _picking = false;
    if (article)
        _chooseArticle(*article);
}

void LawLibraryView::_chooseArticle(const LibraryArticle &article) {
    _chosenArticle = article;
    _choiceRequired = false;
    _render();
}

// With no article chosen this only turns on the hints. _render() then picks the one that fits: the
// law hint if no law is chosen, otherwise the article hint. Choosing a law or an article turns
// them off again.
void LawLibraryView::_openChosen() {
    if (!_chosenArticle) {
        _choiceRequired = true;
        _render();
        return;
    }
    _open(*_chosenArticle);
}

// Shared end of both methods. The detail screen receives the article's id and the same service; if
// the view is not inside a navigator, only the focus is dropped.
void LawLibraryView::_open(const LibraryArticle &article) {
    removeFocus(this);
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new LawLibraryDetailScreen(article.id, _service));
}

void LawLibraryView::_applyEmptyQuery() {
    {
        // Signals are blocked so that clearing does not run _onQueryChanged() through textChanged.
        // The explicit call below runs it exactly once, even when the field was already empty and
        // would have sent no signal.
        const QSignalBlocker blocker(_queryField);
        _queryField->clear();
    }
    _onQueryChanged(QString());
}

// Discards the old result and error at once and schedules a search if the text is long enough. On
// a fresh view, three edits less than 300 ms apart get generations 1, 2 and 3, and only the third
// is sent.
void LawLibraryView::_onQueryChanged(const QString &text) {
    _debounce->stop();
    // Counted up even when no search follows, so shortening the text below the minimum also
    // invalidates an answer still on its way.
    const int generation = ++_searchGeneration;
    const QString trimmed = text.trimmed();
    _textResult.reset();
    ++_resultRevision;
    _textSearchError.reset();
    // Spaces at the ends do not count: \" ab \" trims to 2 characters and is not searched, while
    // \"abc\" is. The flag is set before the request is sent, so the progress bar already shows
    // during the debounce pause.
    _searching = trimmed.size() >= minimumQueryLength;
    if (_searching) {
        _pendingQuery = trimmed;
        _pendingGeneration = generation;
        _debounce->start();
    }
    _render();
}

// Both arguments are copies held by the coroutine, because _pendingQuery and _pendingGeneration
// may be overwritten by further typing while the request is running.
QCoro::Task<> LawLibraryView::_search(QString text, int generation) {
    const ScreenGuard self(this);
    std::shared_ptr<LawLibraryApiService> service = _service;
    try {
        // Sent trimmed as typed: the server normalises the text itself.
        LibraryTextSearchResult result = co_await service->textSearch(text);
        if (!self || _searchGeneration != generation)
            co_return; // a later query replaced this one
        _textResult = std::move(result);
        ++_resultRevision;
    } catch (const std::exception &error) {
        // An outdated failure must not show an error over a newer query. As with an outdated
        // answer, _searching is left to whatever the newer query has set.
        if (!self || _searchGeneration != generation)
            co_return;
        qCDebug(lcApp).noquote() << "Law text search failed: " + errorText(error);
        _textSearchError = searchFailedText;
    }
    _searching = false;
    _render();
}

// Appends the next page to the result shown. It does nothing without a result, during another
// request, or when all hits are already listed.
QCoro::Task<> LawLibraryView::_moreTextResults() {
    if (!_textResult || _searching || _textResult->items.size() >= _textResult->totalCount)
        co_return;
    const ScreenGuard self(this);
    // The generation is read but not raised: loading more belongs to the current query, and any
    // later edit makes its answer outdated.
    const int generation = _searchGeneration;
    _searching = true;
    _textSearchError.reset();
    _render();
    // The field still holds the query of the result shown, because every change to it resets
    // _textResult and the guard above would have returned.
    const QString query = _queryField->text().trimmed();
    const int page = int(_textResult->page) + 1;
    std::shared_ptr<LawLibraryApiService> service = _service;
    try {
        LibraryTextSearchResult next = co_await service->textSearch(query, page);
        if (!self || _searchGeneration != generation)
            co_return;
        // The old items come first and the new ones follow, while page and total are taken from
        // the latest answer. With 20 of 45 shown, another 20 make 40 and the button stays; the
        // last 5 make 45 and it disappears.
        LibraryTextSearchResult merged;
        merged.page = next.page;
        merged.totalCount = next.totalCount;
        merged.items = _textResult ? _textResult->items : QList<LibraryTextMatch>();
        merged.items.append(next.items);
        _textResult = std::move(merged);
        ++_resultRevision;
    } catch (const std::exception &error) {
        if (!self || _searchGeneration != generation)
            co_return;
        qCDebug(lcApp).noquote() << "More law text results failed: " + errorText(error);
        // _textResult is untouched on failure, so the hits already loaded stay visible beside the
        // retry button.
        _textSearchError = moreFailedText;
    }
    _searching = false;
    _render();
}

// Sets the widgets from the state members without changing that state, apart from noting which
// result revision is shown. It can therefore be called after any change, even several times in a
// row, and must be called for a change to become visible.
void LawLibraryView::_render() {
    // Tabs.
    const bool tabs = _layout == Layout::tabs;
    _tabs->setActive(_method == Method::select ? LawMethodTabs::select : LawMethodTabs::text);
    _selectSection->setVisible(!tabs || _method == Method::select);
    _textSection->setVisible(!tabs || _method == Method::text);

    // Select section.
    _lawSelector->setValue(_chosenLaw ? _chosenLaw->title : QStringLiteral("انتخاب قانون"),
                           _chosenLaw.has_value());
    _lawSelector->setEnabled(!_lawsLoading && !_laws.isEmpty());
    _lawRequired->setVisible(_choiceRequired && !_chosenLaw);
    _lawsProgress->setVisible(_lawsLoading);
    _lawsRetry->setVisible(_lawsError.has_value());
    // The empty message needs a finished load without an error; otherwise it would appear while
    // loading or next to the retry button.
    _noLaws->setVisible(!_lawsLoading && !_lawsError && _laws.isEmpty());
    _articleSelector->setValue(_chosenArticle
                                   ? PersianDigits::of(libraryArticleLabel(_chosenArticle->number))
                                   : QStringLiteral("انتخاب یا تایپ شماره ماده"),
                               _chosenArticle.has_value());
    _articleSelector->setEnabled(!_articlesLoading && !_articles.isEmpty());
    // Requires a chosen law, so the two hints are never visible together.
    _articleRequired->setVisible(_choiceRequired && _chosenLaw && !_chosenArticle);
    _articlesProgress->setVisible(_articlesLoading);
    _articlesRetry->setVisible(_articlesError.has_value());
    _noArticles->setVisible(_chosenLaw && !_articlesLoading && !_articlesError &&
                            _articles.isEmpty());

    // Text section.
    _clearAction->setVisible(!_queryField->text().isEmpty());
    _searchProgress->setVisible(_searching);
    // One button serves both a failed search and a failed page load, so its label is set from the
    // current error each time.
    _searchRetry->setText(LawWidgets::retryLabel(_textSearchError.value_or(QString())));
    _searchRetry->setVisible(_textSearchError.has_value());
    _resultHeading->setVisible(_textResult.has_value());
    _resultList->setVisible(_textResult.has_value());
    if (_textResult) {
        _resultHeading->setText(_textResult->totalCount == 0
                                    ? QStringLiteral("عبارت موردنظر در متن مواد پیدا نشد. با عبارت "
                                                     "کوتاه‌تر تلاش کنید.")
                                    : PersianDigits::number(_textResult->totalCount) +
                                          QStringLiteral(" ماده دارای این عبارت"));
    }
    // The rows are rebuilt only when the result changed; every render would reset hover.
    if (_shownRevision != _resultRevision) {
        // _shownRevision starts at -1 and _resultRevision at 0, so the first render already passes
        // through here and finds an empty model to clear.
        _shownRevision = _resultRevision;
        // Clearing comes before the test for a result, so the rows of a dropped result vanish as
        // well.
        _resultModel->clear();
        if (_textResult) {
            for (const LibraryTextMatch &match : _textResult->items) {
                auto *item = new QStandardItem;
                item->setData(LawTextResultDelegate::titleOf(match),
                              LawTextResultDelegate::TitleRole);
                item->setData(LawTextResultDelegate::bodyOf(match),
                              LawTextResultDelegate::BodyRole);
                item->setEditable(false);
                _resultModel->appendRow(item);
            }
        }
    }
    const bool more = _textResult && _textResult->items.size() < _textResult->totalCount;
    _moreButton->setVisible(more);
    // While the next page loads the button stays in place but cannot be pressed;
    // _moreTextResults() checks the same flag itself.
    _moreButton->setEnabled(!_searching);
    Q_EMIT stateChanged();
}

} // namespace kelvora
