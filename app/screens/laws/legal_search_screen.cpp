/*
 * Joins the library view and the topic search in one screen with a switcher, and runs the topic
 * search and its history. User actions change the state members, and _render() then brings the
 * widgets in line with them, so a change of state needs a call to it. The coroutines _search(),
 * _loadHistory() and _openHistory() each have a flag or id that stops a second run, set before the
 * first wait and cleared at the end. After each wait they test a guard, because the screen may
 * have been closed meanwhile. A search reloads the history and then pushes the results screen;
 * tapping an earlier search pushes the same kind of screen.
 */
#include "screens/laws/legal_search_screen.h"

#include "configs/theme.h"
#include "screens/laws/content_height_list_view.h"
#include "screens/laws/law_card.h"
#include "screens/laws/law_library_view.h"
#include "screens/laws/law_widgets.h"
#include "screens/laws/legal_search_history_delegate.h"
#include "screens/laws/legal_search_results_screen.h"
#include "services/search_history_notifier.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/navigator.h"
#include "widgets/general/plain_text_rules.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/pull_to_refresh.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/shortcut_bindings.h"
#include "widgets/general/soft_card_shadow.h"
#include "widgets/general/toast_host.h"
#include "widgets/general/web_action_width.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QString topicHint = QStringLiteral(
    "مثال: ماشین را خریدم چون فروشنده گفت تصادفی نیست. بعد از خرید، کارشناس گفت شاسی ضربه خورده "
    "و تعمیر شده. فروشنده می‌گوید خبر نداشته و ماشین را پس "
    "نمی‌گیرد.");

// Asks the window, not `within`, for the focused widget, so a field elsewhere in the same window
// loses the focus too. Nothing happens if no widget has it.
void removeFocus(QWidget *within) {
    if (QWidget *focused = within->window()->focusWidget())
        focused->clearFocus();
}

// One segment of the switcher; the selected one is raised and bold.
class Segment : public QAbstractButton {
public:
    Segment(const QString &label, int index, QWidget *parent) : QAbstractButton(parent) {
        setText(label);
        setObjectName(QStringLiteral("legal-search-tab-%1").arg(index));
        setCheckable(true);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const Theme &theme = CurrentTheme::get();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (isChecked()) {
            softCardShadow(theme).paint(painter, box, 12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.colors.surface);
            painter.drawRoundedRect(box, 12, 12);
        }
        painter.setFont(AppFonts::vazir(14, isChecked() ? QFont::Bold : QFont::Normal));
        painter.setPen(isChecked() ? theme.colors.primary : theme.colors.onSurfaceVariant);
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

// The two-segment switcher: the selected index and a handler for a tapped segment.
class LegalSearchSwitcher : public QWidget {
public:
    LegalSearchSwitcher(int selected, std::function<void(int)> onTap, QWidget *parent)
        : QWidget(parent), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("legal-search-switcher"));
        setMaximumWidth(LegalSearchScreen::switcherMaxWidth);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(0);
        const QString labels[] = {QStringLiteral("جست‌وجوی مستقیم"),
                                  QStringLiteral("جست‌وجوی موضوعی")};
        for (int i = 0; i < 2; ++i) {
            _segments[i] = new Segment(labels[i], i, this);
            row->addWidget(_segments[i], 1);
            connect(_segments[i], &QAbstractButton::clicked, this, [this, i] {
                // Qt has already flipped the tapped segment when this runs. With segment 0
                // selected, a tap on 1 is undone here and shown again once the screen calls
                // setSelected(1). A tap on 0 would leave it unchecked, since _selectSegment()
                // returns early for the current index; this line checks it again.
                _segments[i]->setChecked(i == _selected); // the screen decides
                if (_onTap)
                    _onTap(i);
            });
        }
        // Comes after the loop because it touches both segments.
        setSelected(selected);
    }

    // setChecked() does not emit clicked, so calling this from _render() cannot set off the tap
    // handler again.
    void setSelected(int index) {
        _selected = index;
        for (int i = 0; i < 2; ++i)
            _segments[i]->setChecked(i == index);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(CurrentTheme::get().colors.surfaceContainerHigh);
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }

private:
    std::function<void(int)> _onTap;
    Segment *_segments[2];
    int _selected = 0;
};

} // namespace

// The widgets are all created before the first _render(), which touches the switcher, the panels
// and the topic panel's fields. The history load comes last because it renders as well.
LegalSearchScreen::LegalSearchScreen(QWidget *parent)
    : QWidget(parent), _searchService(std::make_shared<LegalSearchApiService>()),
      _libraryService(std::make_shared<LawLibraryApiService>()), _openingTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("legal-search-screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new CustomAppBar(QStringLiteral("جست‌وجوی قوانین"), this);
    header->setShowAccount(true);
    header->setShowNotifications(true);
    outer->addWidget(header);

    auto *switcher = new LegalSearchSwitcher(
        _segment, [this](int index) { _selectSegment(index); }, this);
    _switcher = switcher;
    auto *switcherRow = new QHBoxLayout;
    switcherRow->setContentsMargins(16, 0, 16, 8);
    switcherRow->addWidget(_switcher);
    outer->addLayout(switcherRow);

    _panels = new QStackedWidget(this);
    // The order in the stack must match the switcher: index 0 is the library, index 1 the topic
    // panel. _render() uses `_segment` for both.
    _libraryView = new LawLibraryView(_libraryService, _panels);
    _panels->addWidget(_libraryView);
    _panels->addWidget(_buildTopicPanel());
    outer->addWidget(_panels, 1);

    // A tick each 50 ms turns the arc by 30 degrees, so a full turn takes 12 ticks or 600 ms.
    // _render() runs the timer just while an item is being opened.
    _openingTimer->setInterval(50);
    connect(_openingTimer, &QTimer::timeout, this, [this] {
        static int angle = 0;
        angle = (angle + 30) % 360;
        _historyDelegate->setSpinnerAngle(angle);
        // The delegate is no widget and cannot repaint itself; the new angle shows when the list's
        // viewport is drawn again.
        _historyList->viewport()->update();
    });
    _render();
    // The task is not awaited: the constructor returns while the first page is still on its way,
    // with the loading spinner shown.
    _loadHistory(true);
}

LegalSearchScreen::~LegalSearchScreen() = default;

// Creates the widgets and connects them, but leaves visibility and changing texts to _render().
// The returned scroll area has no parent until the constructor adds it to the stack.
QWidget *LegalSearchScreen::_buildTopicPanel() {
    _topicScroll = new QScrollArea;
    _topicScroll->setObjectName(QStringLiteral("legal-topic-scroll"));
    _topicScroll->setWidgetResizable(true);
    _topicScroll->setHorizontalScrollBarPolicy(
        Qt::ScrollBarAlwaysOff); // the page wraps to its width
    _topicScroll->setFrameShape(QFrame::NoFrame);
    _topicScroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(16);

    auto *guide = new LawCard(LawCard::Style::tinted, inner);
    guide->setObjectName(QStringLiteral("legal-search-topic-guide"));
    auto *guideRow = new QHBoxLayout;
    guideRow->addWidget(LawWidgets::icon(MaterialIcons::info, 24, &ColorScheme::primary, guide), 0,
                        Qt::AlignTop);
    auto *guideTexts = new QVBoxLayout;
    guideTexts->addWidget(
        LawWidgets::text(QStringLiteral("جست‌وجو بر اساس موضوع"),
                         AppFonts::vazir(15, QFont::Bold), guide));
    guideTexts->addWidget(LawWidgets::text(
        QStringLiteral("موضوع یا اتفاق را توضیح دهید تا مواد قانونی مرتبط را پیدا کنید."),
        AppFonts::vazir(13), guide, &ColorScheme::onSurfaceVariant));
    guideRow->addLayout(guideTexts, 1);
    guide->column()->addLayout(guideRow);
    column->addWidget(guide);

    auto *form = new LawCard(LawCard::Style::surface, inner);
    form->setObjectName(QStringLiteral("legal-search-form-card"));
    _topicField = new QPlainTextEdit(form);
    _topicField->setObjectName(QStringLiteral("legal-search-topic-field"));
    _topicField->setPlaceholderText(topicHint);
    _topicField->setFont(AppFonts::vazir(14));
    const int line = QFontMetrics(_topicField->font()).lineSpacing();
    // Between 6 and 10 text lines tall, plus 16 for the space around them; longer text scrolls
    // inside the field.
    _topicField->setMinimumHeight(6 * line + 16);
    _topicField->setMaximumHeight(10 * line + 16);
    PlainTextRules::alignByDirection(_topicField);
    // At most 500 characters, as a field with a counter allows.
    PlainTextRules::limitLength(_topicField, maxQueryLength);
    // The handler uses `_counter`, which is created further down, so no text may be put into the
    // field before that.
    connect(_topicField, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _topicField->toPlainText();
        // Capped at the limit, so the counter never reads more than the maximum, even if this
        // handler runs while the text is still too long.
        _counter->setText(QStringLiteral("%1/%2").arg(
            PersianDigits::number(std::min<qsizetype>(text.size(), maxQueryLength)),
            PersianDigits::number(maxQueryLength)));
    });
    form->column()->addWidget(_topicField);
    auto *underField = new QHBoxLayout;
    _validationLabel =
        LawWidgets::text(validationText, AppFonts::vazir(12), form, &ColorScheme::error);
    _validationLabel->setObjectName(QStringLiteral("legal-search-validation"));
    _validationLabel->setMaximumHeight(2 * QFontMetrics(_validationLabel->font()).lineSpacing());
    underField->addWidget(_validationLabel, 1);
    underField->addStretch(0);
    // The zero is written out because textChanged has not fired for the empty field.
    _counter = LawWidgets::text(QStringLiteral("۰/%1").arg(PersianDigits::number(maxQueryLength)),
                                AppFonts::vazir(12), form, &ColorScheme::onSurfaceVariant);
    _counter->setObjectName(QStringLiteral("legal-search-counter"));
    _counter->setWordWrap(false);
    underField->addWidget(_counter, 0, Qt::AlignTop);
    form->column()->addLayout(underField);
    form->column()->addWidget(LawWidgets::divider(form));

    auto *buttonBox = new QWidget(form);
    auto *buttonRow = new QHBoxLayout(buttonBox);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    _searchButton = new PrimaryButton(QStringLiteral("جست‌وجوی قوانین مرتبط"),
                                      MaterialIcons::search, buttonBox);
    _searchButton->setObjectName(QStringLiteral("legal-search-submit"));
    ShortcutBindings::bindButton(_searchButton);
    _searchButton->setOnPressed([this] { _search(); });
    buttonRow->addWidget(_searchButton, 1);
    _searchSpinner = new ProgressSpinner(buttonBox);
    _searchSpinner->setDiameter(20);
    _searchSpinner->setObjectName(QStringLiteral("legal-search-spinner"));
    buttonRow->addWidget(_searchSpinner);
    form->column()->addWidget(new WebActionWidth(buttonBox, buttonMaxWidth));
    _searchErrorLabel = LawWidgets::text(QString(), AppFonts::vazir(13), form, &ColorScheme::error);
    _searchErrorLabel->setObjectName(QStringLiteral("legal-search-error"));
    form->column()->addWidget(_searchErrorLabel);
    column->addWidget(form);

    _historyBlock = new QWidget(inner);
    _historyBlock->setObjectName(QStringLiteral("legal-search-history-block"));
    _historyBlock->setMaximumWidth(historyMaxWidth);
    auto *history = new QVBoxLayout(_historyBlock);
    history->setContentsMargins(0, 0, 0, 0);
    history->setSpacing(10);
    history->addWidget(LawWidgets::text(QStringLiteral("جست‌وجوهای قبلی"),
                                        AppFonts::vazir(16, QFont::Bold), _historyBlock));
    _historyModel = new QStandardItemModel(this);
    _historyList = new ContentHeightListView(_historyBlock);
    _historyList->setObjectName(QStringLiteral("legal-search-history"));
    _historyDelegate = new LegalSearchHistoryDelegate(_historyList);
    _historyList->setItemDelegate(_historyDelegate);
    _historyList->setModel(_historyModel);
    // The row number is used as an index into `_history`, which _renderHistoryRows() keeps in step
    // with the model. The bounds check covers a row that has no entry any more.
    connect(_historyList, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!_openingId && index.row() < _history.size())
            _openHistory(_history[index.row()]);
    });
    history->addWidget(_historyList);
    _historyRetry = LawWidgets::retryButton(historyFailedText, _historyBlock);
    _historyRetry->setObjectName(QStringLiteral("legal-search-history-retry"));
    // If no page has arrived yet, the first one is asked for again; otherwise the one after the
    // last page loaded.
    connect(_historyRetry, &QPushButton::clicked, this,
            [this] { _loadHistory(_lastHistoryPage == 0); });
    history->addWidget(_historyRetry, 0, Qt::AlignHCenter);
    _historySpinner = new ProgressSpinner(_historyBlock);
    _historySpinner->setObjectName(QStringLiteral("legal-search-history-loading"));
    history->addWidget(_historySpinner, 0, Qt::AlignHCenter);
    _historyMore = LawWidgets::textButton(QStringLiteral("نمایش بیشتر"), _historyBlock);
    _historyMore->setObjectName(QStringLiteral("legal-search-history-more"));
    connect(_historyMore, &QPushButton::clicked, this, [this] { _loadHistory(); });
    history->addWidget(_historyMore, 0, Qt::AlignHCenter);
    // Centred and at most 640 wide; narrower windows give it their width.
    auto *historyRow = new QHBoxLayout;
    historyRow->addStretch(0);
    historyRow->addWidget(_historyBlock, 1);
    historyRow->addStretch(0);
    column->addLayout(historyRow);
    column->addStretch(1);
    _topicScroll->setWidget(inner);
    // Returns the load's task, so the pull gesture has something to wait for. If a load is already
    // running, that task ends at once.
    PullToRefresh::attach(_topicScroll, [this]() { return _loadHistory(true); });
    return _topicScroll;
}

// An index that is current or out of range changes nothing. The focus is dropped first, because
// the focused field may be on the panel about to be hidden.
void LegalSearchScreen::_selectSegment(int index) {
    if (index == _segment || index < 0 || index > 1)
        return;
    removeFocus(this);
    _segment = index;
    _render();
}

// Splits at white space and counts the pieces that contain at least one letter of any script.
// "خرید 206 - car" has four pieces and counts as 2, so numbers and lone punctuation do not help to
// reach the minimum. A zero-width non-joiner is not white space, so a word written with one counts
// once.
int LegalSearchScreen::countedWords(const QString &text) {
    static const QRegularExpression separator(QStringLiteral("\\s+"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression letter(QStringLiteral("\\p{L}"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    int count = 0;
    // contains() yields a bool, which adds 1 or 0. Empty pieces from leading or trailing spaces
    // have no letter and add nothing.
    for (const QString &piece : text.split(separator))
        count += piece.contains(letter);
    return count;
}

bool LegalSearchScreen::isQueryValid(const QString &text) {
    return countedWords(text) >= minimumWords;
}

// Renders in both cases, so that an earlier message disappears as soon as a query passes. Typing
// alone does not run this check; the message stays until the next attempt to search.
bool LegalSearchScreen::_validateQuery() {
    const bool valid = isQueryValid(_topicField->toPlainText());
    if (valid)
        _validationError.reset();
    else
        _validationError = validationText;
    _render();
    return valid;
}

// Runs one search from validation to the results screen. `_searching` stays set through the
// request and the history reload, which keeps the field disabled and the button without a handler.
QCoro::Task<> LegalSearchScreen::_search() {
    if (_searching || !_validateQuery())
        co_return;
    // Created before the first wait. Once the coroutine resumes, `this` may be gone, so the guard
    // is tested before any member is touched.
    const ScreenGuard self(this);
    removeFocus(this);
    _searching = true;
    _searchError.reset();
    _render();
    // Taken before the wait, so the results screen shows the text that was sent.
    const QString query = _topicField->toPlainText().trimmed();
    // A copy of the shared pointer keeps the service alive until the request ends, even if the
    // screen is destroyed first.
    std::shared_ptr<LegalSearchApiService> service = _searchService;
    try {
        LegalSearchResult result = co_await service->search(query);
        // Placed before the guard test on purpose: the search has succeeded, and other listeners
        // should hear of it even if this screen has been closed.
        SearchHistoryNotifier::instance().notifyChanged();
        if (!self)
            co_return;
        // A failed reload does not reach the handlers below: _loadHistory() catches standard
        // exceptions itself and shows its own retry button, so the results still open.
        co_await _loadHistory(true);
        if (!self)
            co_return;
        // This push is not awaited, unlike the one in _openHistory(), so the form becomes usable
        // again right away beneath the results.
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new LegalSearchResultsScreen(query, std::move(result)));
    } catch (const StateError &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "Legal search failed: " + error.toString();
        // A StateError brings its own message for the user; other exceptions get the fixed text,
        // and their details go to the debug log.
        _searchError = error.message();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "Legal search failed: " + errorText(error);
        _searchError = searchFailedText;
    }
    _searching = false;
    _render();
}

// Loads page 1 when `reset` is true, otherwise the next page, and adds it to the list. A call made
// during a running load returns at once and is not queued.
QCoro::Task<> LegalSearchScreen::_loadHistory(bool reset) {
    if (_historyLoading)
        co_return;
    const ScreenGuard self(this);
    _historyLoading = true;
    _historyError.reset();
    _render();
    // `_lastHistoryPage` moves on after a successful load and not before. If pages 1 and 2 are
    // there and page 3 fails, it stays 2 and the next attempt asks for 3 again.
    const int page = reset ? 1 : _lastHistoryPage + 1;
    std::shared_ptr<LegalSearchApiService> service = _searchService;
    try {
        LegalSearchHistoryPage loaded = co_await service->getHistory(page);
        if (!self)
            co_return;
        // The old list stays on view until the new first page is here.
        if (reset)
            _history.clear();
        // There is no wait between the clearing and this line, so the emptied list is never
        // painted.
        _history.append(loaded.items);
        // Taken from each page, since _render() compares it with the number of loaded items to
        // decide on the "more" button.
        _historyCount = loaded.count;
        _lastHistoryPage = page;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "Legal search history loading failed: " + errorText(error);
        _historyError = historyFailedText;
    }
    _historyLoading = false;
    _render();
}

// The item is taken by value because `_history` may be cleared by a reload while the request is
// under way; a reference into it would then dangle.
QCoro::Task<> LegalSearchScreen::_openHistory(LegalSearchHistoryItem item) {
    if (_openingId)
        co_return;
    const ScreenGuard self(this);
    removeFocus(this);
    // Marks the row by its id rather than its position, so the spinner stays on the right item if
    // the list is reloaded meanwhile.
    _openingId = item.id;
    _historyError.reset();
    _render();
    std::shared_ptr<LegalSearchApiService> service = _searchService;
    try {
        LegalSearchResult result = co_await service->getHistoryResult(item.id);
        if (!self)
            co_return;
        if (Navigator *navigator = Navigator::of(this)) {
            // Awaiting the push keeps `_openingId` set until its task completes, so further taps
            // cannot push a second results screen. The screen may be destroyed during this wait
            // too, hence another test of the guard.
            co_await navigator->push(
                new LegalSearchResultsScreen(item.queryText, std::move(result)));
            if (!self)
                co_return;
        }
    } catch (const StateError &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "Earlier legal search opening failed: " + error.toString();
        // Failures here are shown as a toast and leave `_historyError` alone, whose retry button
        // would reload the list instead of opening the item.
        ToastHost::of(this)->showToast(error.message(), ToastKind::plain);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "Earlier legal search opening failed: " + errorText(error);
        ToastHost::of(this)->showToast(historyResultFailedText, ToastKind::plain);
    }
    _openingId.reset();
    _render();
}

// Runs on each _render() and leaves the model with one row per entry of `_history`, in the same
// order. The click handler relies on this match.
void LegalSearchScreen::_renderHistoryRows() {
    if (_historyModel->rowCount() != _history.size()) {
        _historyModel->clear();
        for (const LegalSearchHistoryItem &item : _history) {
            auto *row = new QStandardItem(item.queryText);
            row->setEditable(false);
            // A tool tip that looks like markup is shown as rich text: the query stays text.
            row->setToolTip(QStringLiteral("<p>") + item.queryText.toHtmlEscaped() +
                            QStringLiteral("</p>"));
            _historyModel->appendRow(row);
        }
    } else {
        for (int i = 0; i < _history.size(); ++i)
            _historyModel->item(i)->setText(_history[i].queryText);
    }
    for (int i = 0; i < _history.size(); ++i) {
        const bool opening = _openingId && *_openingId == _history[i].id;
        QStandardItem *row = _historyModel->item(i);
        // A new row has no value for the role, which reads as false. Writing just the changed
        // values spares the view a data change and repaint for every row on every render.
        if (row->data(LegalSearchHistoryDelegate::OpeningRole).toBool() != opening)
            row->setData(opening, LegalSearchHistoryDelegate::OpeningRole);
    }
}

// Derives all visible state from the members and can be called any number of times. It reads
// widgets of both the switcher and the topic panel, whichever is in front, so both have to exist.
void LegalSearchScreen::_render() {
    // The member is a plain QWidget because the switcher's class is local to this source; the
    // constructor puts nothing else in it.
    static_cast<LegalSearchSwitcher *>(_switcher)->setSelected(_segment);
    _panels->setCurrentIndex(_segment);

    _topicField->setEnabled(!_searching);
    _validationLabel->setVisible(_validationError.has_value());
    _searchButton->setText(_searching
                               ? QStringLiteral("در حال جست‌وجو…")
                               : QStringLiteral("جست‌وجوی قوانین مرتبط"));
    // An empty function leaves the button without an action during a search. _search() tests
    // `_searching` as well, which covers calls that do not come through the button.
    _searchButton->setOnPressed(_searching ? std::function<void()>() : [this] { _search(); });
    _searchSpinner->setVisible(_searching);
    _searchErrorLabel->setText(_searchError.value_or(QString()));
    _searchErrorLabel->setVisible(_searchError.has_value());

    // Without entries, a running load or an error the whole block disappears, heading included, so
    // a user with no earlier searches sees just the form.
    _historyBlock->setVisible(!_history.isEmpty() || _historyLoading || _historyError);
    _renderHistoryRows();
    _historyList->setVisible(!_history.isEmpty());
    _historyList->setEnabled(!_openingId); // no item reacts while one is being opened
    // start() on a running timer begins its interval anew, so repeated renders during an opening
    // do no more than delay a tick.
    if (_openingId)
        _openingTimer->start();
    else
        _openingTimer->stop();
    // Without an error the label is built from an empty text, which stays unseen because the next
    // line hides the button.
    _historyRetry->setText(LawWidgets::retryLabel(_historyError.value_or(QString())));
    _historyRetry->setVisible(_historyError.has_value());
    _historySpinner->setVisible(_historyLoading);
    // With 45 entries reported and 20 loaded the button shows; it goes once all 45 are in, and
    // while a page is loading the spinner stands in its place.
    _historyMore->setVisible(!_historyLoading && _history.size() < _historyCount);
    // Sent last, so that whoever listens finds the widgets already updated.
    Q_EMIT stateChanged();
}

} // namespace kelvora
