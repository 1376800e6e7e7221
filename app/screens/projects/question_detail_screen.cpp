/*
 * Shows one question with its answer, or one brief, and lets the reader check and copy the
 * articles it cites. The constructor builds the fixed frame and takes the answer the question
 * carries, or has _loadAnswer fetch it; both ways end in _updateAnswerBody, which swaps the body
 * widget. A shown answer starts _checkCitations, which finds citations on a pool thread, resolves
 * them and passes the result to the chips and the viewer, whose clicks lead to _revealCitation and
 * _openCitation. The coroutines work on the screen's own fields, so after a wait they test a
 * ScreenGuard before touching them.
 */
#include "screens/projects/question_detail_screen.h"

#include "configs/theme.h"
#include "platform/clipboard.h"
#include "screens/laws/law_library_detail_screen.h"
#include "screens/projects/citation_article_panel.h"
#include "utils/diagnostics.h"
#include "utils/html_text_utils.h"
#include "utils/jalali_date_utils.h"
#include "utils/off_thread.h"
#include "widgets/citation_chips_row.h"
#include "widgets/citation_marks.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/document_export_bar.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/bottom_sheet.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/themed.h"
#include "widgets/html_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QString sparkleIcon = QStringLiteral("auto_awesome");
constexpr qreal cardRadius = 16;
constexpr int cardPadding = 16;

// The card's children, in one padded column.
QVBoxLayout *cardColumn(QWidget *card) {
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(12);
    return layout;
}
constexpr int iconSize = 22;

// Plain text format keeps markup in a question or an error message from being interpreted: a "<b>"
// shows as typed. Wrapping is on by default, and callers turn it off for titles and dates that
// share a row. The colour is passed as a role of the colour scheme, not as a fixed value.
QLabel *textLabel(const QString &text, const QFont &font, SchemeColor color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    Themed::setTextColor(label, std::move(color));
    return label;
}

QLabel *iconLabel(const QString &name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Themed::setIcon(label, name, IconVariant::round, &ColorScheme::primary, iconSize);
    // Fixed to the icon's own size, so that the row's layout can neither stretch nor squeeze it.
    label->setFixedSize(iconSize, iconSize);
    return label;
}

} // namespace

// For callers with no case at hand: the title passed on to the export is then empty.
QuestionDetailScreen::QuestionDetailScreen(QuestionModel question, QWidget *parent)
    : QuestionDetailScreen(std::move(question), QString(), parent) {}

// _questionText is copied from the member _question, because the parameter has already been moved
// from. This relies on _question being declared before _questionText in the class, since members
// are initialised in declaration order.
QuestionDetailScreen::QuestionDetailScreen(QuestionModel question, QString caseTitle,
                                           QWidget *parent)
    : Page(nullptr, parent), _question(std::move(question)), _caseTitle(std::move(caseTitle)),
      _questionText(_question.question) {
    setObjectName(QStringLiteral("question-detail-screen"));
    setLayoutDirection(Qt::RightToLeft);

    auto *outerWidget = new QWidget;
    auto *outer = new QVBoxLayout(outerWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new CustomAppBar(isBrief() ? QStringLiteral("جزئیات لایحه")
                                              : QStringLiteral("جزئیات پرسش و پاسخ"),
                                    outerWidget);
    header->setShowAccount(true);
    header->setShowNotifications(true);
    outer->addWidget(header);

    auto *scroll = new QScrollArea(outerWidget);
    scroll->setObjectName(QStringLiteral("question-detail-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Viewport and inner widget leave their background unpainted, so the page's own background
    // shows between the cards.
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, bottomSpace);
    // Kept because _placeCopyButton later changes this column's bottom margin; bottomSpace is the
    // least it will ever set.
    _column = column;
    column->setSpacing(16);
    column->addWidget(_buildQuestionCard());
    column->addWidget(_buildAnswerCard());
    column->addStretch(1);
    // As tall as the content at its width: the answer's end stays above the copy buttons.
    auto *page = new ResponsivePageWidth(inner, pageMaxWidth);
    page->setFollowsContentHeight(true);
    scroll->setWidget(page);
    // The answer, and beside it (on wide windows) the article a citation opened.
    _besideLayout = new QHBoxLayout;
    _besideLayout->setContentsMargins(0, 0, 0, 0);
    _besideLayout->setSpacing(0);
    _besideLayout->addWidget(scroll, 1);
    _scroll = scroll;
    outer->addLayout(_besideLayout, 1);
    setContent(outerWidget);
    _escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    _escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Enabled by _openCitation while the side panel is open and disabled again by _closeSidePanel.
    // At other times the screen must not take the Escape key from whoever else handles it.
    _escape->setEnabled(false);
    connect(_escape, &QShortcut::activated, this, &QuestionDetailScreen::_closeSidePanel);

    // Both copy buttons are children of the screen and belong to no layout, so they stay in place
    // while the answer scrolls beneath them. Their position comes from _placeCopyButton alone.
    _copyButton =
        new PrimaryButton(isBrief() ? QStringLiteral("کپی لایحه") : QStringLiteral("کپی پاسخ"),
                          MaterialIcons::contentCopy, this);
    _copyButton->setObjectName(QStringLiteral("question-detail-copy"));
    _copyButton->setOnPressed([this] { _copyAnswer(); });
    _copySourcesButton =
        new PrimaryButton(QStringLiteral("کپی با منابع"), MaterialIcons::contentCopy, this);
    _copySourcesButton->setObjectName(QStringLiteral("question-detail-copy-sources"));
    _copySourcesButton->setOnPressed([this] { _copyWithSources(); });
    _copySourcesButton->hide(); // until a cited article is verified

    auto *print = new QShortcut(QKeySequence::Print, this);
    print->setContext(Qt::WidgetWithChildrenShortcut);
    // The lambda reads _exportBar when the shortcut fires. It was created by _buildAnswerCard
    // above and lives as long as the answer card.
    connect(print, &QShortcut::activated, this, [this] { _exportBar->print(); });

    // An answer that came with the question wins over fetching one. One made of whitespace counts
    // as missing, so the id is then used; with neither answer nor id the body shows the no-answer
    // text.
    const QString given = _question.answer.value_or(QString()).trimmed();
    if (!given.isEmpty()) {
        _answer = given;
    } else if (_question.aiAnswerId) {
        // Set before the call, so that the body built below shows the spinner while the request is
        // under way.
        _loading = true;
        _loadAnswer();
    }
    // Has to come after both cards and both buttons exist: it writes to the question label, the
    // body layout, the export bar and the copy buttons without testing them for null.
    _updateAnswerBody();
}

// Returns a card without a parent, which the caller's column adopts when it is added. It also sets
// _questionLabel, which _updateAnswerBody needs.
QWidget *QuestionDetailScreen::_buildQuestionCard() {
    auto *card = new CardSurface({.radius = cardRadius});
    card->setObjectName(QStringLiteral("question-detail-question-card"));
    QVBoxLayout *column = cardColumn(card);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(iconLabel(isBrief() ? MaterialIcons::description : sparkleIcon, card));
    auto *label =
        textLabel(isBrief() ? QStringLiteral("درخواست لایحه") : QStringLiteral("سؤال شما"),
                  AppFonts::vazir(15, 700), &ColorScheme::onSurface, card);
    label->setWordWrap(false);
    row->addWidget(label);
    // The stretch takes the spare width, which puts the title at one end of the row and the date
    // at the other.
    row->addStretch(1);
    auto *date = textLabel(JalaliDateUtils::formatDate(_question.createdAt), AppFonts::vazir(12),
                           &ColorScheme::onSurfaceVariant, card);
    date->setObjectName(QStringLiteral("question-detail-date"));
    date->setWordWrap(false);
    row->addWidget(date);
    column->addLayout(row);

    // Kept as a member because the fetched answer may bring its own wording of the question, which
    // then replaces this text.
    _questionLabel = textLabel(_questionText, AppFonts::vazir(14), &ColorScheme::onSurface, card);
    _questionLabel->setObjectName(QStringLiteral("question-detail-question"));
    _questionLabel->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    _questionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(_questionLabel);
    return card;
}

// Builds the card's frame and leaves two places empty: _chipsLayout, filled by _showCitations once
// citations are resolved, and _answerBodyLayout, whose single widget _updateAnswerBody replaces.
// Like the question card it has no parent until the caller adds it.
QWidget *QuestionDetailScreen::_buildAnswerCard() {
    auto *card = new CardSurface({.radius = cardRadius});
    QVBoxLayout *column = cardColumn(card);
    card->setObjectName(QStringLiteral("question-detail-answer-card"));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(iconLabel(sparkleIcon, card), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        textLabel(isBrief() ? QStringLiteral("لایحه کلورا") : QStringLiteral("پاسخ کلورا"),
                  AppFonts::vazir(15, 700), &ColorScheme::onSurface, card));
    titles->addWidget(textLabel(isBrief() ? QStringLiteral("لایحه بر اساس اطلاعات پرونده")
                                          : QStringLiteral("تحلیل و پاسخ بر اساس اطلاعات موجود"),
                                AppFonts::vazir(12), &ColorScheme::onSurfaceVariant, card));
    row->addLayout(titles, 1);
    column->addLayout(row);
    // Nested in the card's column, so its parentWidget() is the card itself; _showCitations uses
    // that as the parent of the chips.
    _chipsLayout = new QVBoxLayout;
    _chipsLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_chipsLayout);

    _exportBar = new DocumentExportBar(card);
    column->addWidget(_exportBar);

    // A holder of its own lets a new body be added without disturbing its neighbours: whatever its
    // kind, it lands below the export bar.
    auto *bodyHolder = new QWidget(card);
    _answerBodyLayout = new QVBoxLayout(bodyHolder);
    _answerBodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHolder);
    return card;
}

// An answer that is present but blank counts as none, so the copy button and the export stay off
// for it.
bool QuestionDetailScreen::_hasAnswer() const {
    return _answer && !_answer->trimmed().isEmpty();
}

// Rebuilds the body from the current fields. The first that applies wins: loading, error, answer,
// no answer. So _loading and _error must be settled before the call; an answer left in _answer
// stays hidden while either is set.
void QuestionDetailScreen::_updateAnswerBody() {
    // Replaced from a network reply, never from inside the old body's own events.
    delete _answerBody;
    // Cleared at once, so that no code reached before the new body is assigned can follow the
    // deleted one.
    _answerBody = nullptr;
    QWidget *parent = _answerBodyLayout->parentWidget();

    if (_loading) {
        auto *box = new QWidget(parent);
        auto *layout = new QVBoxLayout(box);
        auto *spinner = new ProgressSpinner(box);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        auto *text = textLabel(QStringLiteral("در حال دریافت پاسخ کلورا..."), AppFonts::vazir(13),
                               &ColorScheme::onSurfaceVariant, box);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        _answerBody = box;
        _answerBody->setObjectName(QStringLiteral("question-detail-loading"));
    } else if (_error) {
        auto *text = textLabel(*_error, AppFonts::vazir(14), &ColorScheme::error, parent);
        text->setAlignment(Qt::AlignCenter);
        _answerBody = text;
        _answerBody->setObjectName(QStringLiteral("question-detail-error"));
    } else if (_hasAnswer()) {
        // No colour of their own: the card's surface shows through, and each page a viewer
        // loads (on a theme change too) takes the surface of the theme in force.
        if (isBrief())
            _answerBody = new HtmlViewer(*_answer, QColor(), parent);
        else if (_sections)
            _answerBody = new CollapsibleAnswerView(*_answer, *_sections, QColor(), parent);
        else
            _answerBody = new CollapsibleAnswerView(*_answer, QColor(), parent);
        _answerBody->setObjectName(QStringLiteral("question-detail-answer"));
        // The two viewers share no common type here, so the cast finds which one was built. Both
        // report an activated citation to the same slot; the loading, error and no-answer bodies
        // have none to report.
        if (auto *view = qobject_cast<CollapsibleAnswerView *>(_answerBody))
            connect(view, &CollapsibleAnswerView::citationActivated, this,
                    &QuestionDetailScreen::_openCitation);
        else if (auto *viewer = qobject_cast<HtmlViewer *>(_answerBody))
            connect(viewer, &HtmlViewer::citationActivated, this,
                    &QuestionDetailScreen::_openCitation);
        // Runs up to its first wait inside this call and reads the sections of _answerBody there,
        // so the new body must already be assigned. It also removes the chips of the previous
        // answer.
        _checkCitations();
    } else {
        auto *text =
            textLabel(noAnswerText, AppFonts::vazir(14), &ColorScheme::onSurfaceVariant, parent);
        text->setAlignment(Qt::AlignCenter);
        _answerBody = text;
        _answerBody->setObjectName(QStringLiteral("question-detail-no-answer"));
    }
    _answerBodyLayout->addWidget(_answerBody);
    // Written again on each rebuild, since _loadAnswer may have changed _questionText after the
    // label was made.
    _questionLabel->setText(_questionText);
    _copyButton->setEnabled(_hasAnswer());
    // The export gets a request just when the answer is the body on show. In the other states it
    // is given nullopt, so a request set earlier does not linger.
    if (_hasAnswer() && !_loading && !_error)
        _exportBar->setRequest(ExportRequest{_caseTitle, isBrief(), _questionText, *_answer});
    else
        _exportBar->setRequest(std::nullopt);
    _placeCopyButton();
}

// Fetches the answer by its id and ends by rebuilding the body. Callers set _loading first and
// make sure that aiAnswerId holds a value, as it is dereferenced unchecked. A failure ends as a
// fixed message in the body, with the details going to the log.
QCoro::Task<> QuestionDetailScreen::_loadAnswer() {
    const ScreenGuard self(this);
    try {
        const std::optional<AiAnswerModel> fetched =
            co_await _aiAnswerApi.getAiAnswer(*_question.aiAnswerId);
        if (!self)
            co_return;
        if (fetched) {
            const QString question = fetched->question.trimmed();
            // An empty question in the reply leaves the text the screen was opened with.
            if (!question.isEmpty())
                _questionText = question;
            _answer = fetched->answer.trimmed();
            // Stored unparsed; _checkCitations turns it into a list and gives it to the resolver
            // beside the citations found in the text.
            _serverCitations = fetched->citations;
        } else {
            // A reply without an answer is not an error: with _error cleared below, the body falls
            // through to the no-answer text.
            _answer.reset(); // not written yet
        }
        _error.reset();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "AI answer loading failed: " + errorText(error);
        _error = loadFailedText;
    }
    // Both bounds matter. Up to inlineSplitLength the view is given the bare answer, and likewise
    // beyond maxSectionedLength; just the lengths between are split here. A brief is shown whole
    // in an HtmlViewer and needs no sections.
    if (!_error && !isBrief() && _answer &&
        _answer->size() > CollapsibleAnswerView::inlineSplitLength &&
        _answer->size() <= CollapsibleAnswerView::maxSectionedLength) {
        // Splitting a long answer into its sections takes longer than a frame: done on a pool
        // thread with its own copy of the answer, while the spinner still turns.
        auto split = [answer = *_answer] {
            return CollapsibleAnswerView::sectionsOf(answer);
        };
        QList<AnswerSection> sections = co_await OffThread::run(std::move(split));
        if (!self)
            co_return;
        // Set before the body is rebuilt, which then hands these sections to the view instead of
        // the answer alone.
        _sections = std::move(sections);
    }
    // Must precede the rebuild, because loading takes precedence there and the spinner would
    // otherwise stay.
    _loading = false;
    _updateAnswerBody();
}

// Finds the citations in the shown answer, resolves them and has _showCitations display them.
// Everything up to the first wait runs at once and clears the previous result. citationsReady
// follows even if nothing is cited, but not when a newer run has taken over.
QCoro::Task<> QuestionDetailScreen::_checkCitations() {
    const ScreenGuard self(this);
    // Tells overlapping runs apart. If run 1 is waiting when run 2 starts, the counter becomes 2;
    // run 1 then wakes, finds its own 1 different and leaves, so it cannot overwrite the newer
    // result.
    const int generation = ++_citationGeneration;
    _citationResolver.reset();
    _resolved.clear();
    delete _chips;
    _chips = nullptr;
    _copySourcesButton->hide();
    // Read on a pool thread: the answer's first screen is shown before any of this. A
    // sectioned answer is read as its sections show it, so that what the chips count is what
    // each section marks.
    QList<AnswerSection> sections;
    // For a brief the cast gives null and the list stays empty, which makes the reader below take
    // the plain text of the whole HTML.
    if (auto *view = qobject_cast<CollapsibleAnswerView *>(_answerBody))
        sections = view->sections();
    // The lambda owns copies of the answer and the sections, so the pool thread touches neither
    // the screen nor its widgets.
    auto read = [answer = _answer.value_or(QString()), sections = std::move(sections)] {
        return recognizeCitations(sections.isEmpty()
                                      ? HtmlTextUtils::plainTextFromHtml(answer)
                                      : CollapsibleAnswerView::citationText(sections));
    };
    QList<Citation> citations = co_await OffThread::run(std::move(read));
    if (!self || generation != _citationGeneration)
        co_return;
    if (citations.isEmpty()) {
        Q_EMIT citationsReady();
        co_return;
    }
    // Never throws: a library that fails or times out leaves the citations not checked.
    // Named, not temporaries of the awaiting expression: GCC 12 destroys such temporaries
    // twice, and the guard's copy in the callback would be released twice.
    QList<ServerCitation> server = ServerCitation::listFromText(_serverCitations);
    // Gives the loader a way to ask whether the screen still exists; it turns false once the
    // screen is gone.
    std::function<bool()> wanted = [self] {
        return bool(self);
    };
    QCoro::Task<std::shared_ptr<CitationResolver>> loading =
        CitationResolver::load(citations, std::move(server), std::move(wanted));
    std::shared_ptr<CitationResolver> resolver = co_await loading;
    if (!self || generation != _citationGeneration)
        co_return;
    // Stored before _showCitations, which reads both _citationResolver and _resolved.
    _citationResolver = std::move(resolver);
    _resolved = _citationResolver->resolve(citations);
    _showCitations();
    Q_EMIT citationsReady();
}

// Puts the chips above the answer and gives the resolver to the viewer. Needs _citationResolver
// set and _chips cleared, as _checkCitations leaves them; a second call without that would add a
// second row.
void QuestionDetailScreen::_showCitations() {
    _chips =
        new CitationChipsRow(_resolved, _citationResolver->hasLaws(), _chipsLayout->parentWidget());
    connect(_chips, &CitationChipsRow::chipClicked, this, &QuestionDetailScreen::_revealCitation);
    _chipsLayout->addWidget(_chips);
    if (auto *view = qobject_cast<CollapsibleAnswerView *>(_answerBody))
        view->setCitationResolver(_citationResolver);
    else if (auto *viewer = qobject_cast<HtmlViewer *>(_answerBody))
        viewer->setCitationResolver(_citationResolver);
    // One verified article among all citations is enough to offer the copy with sources, since
    // _copyWithSources takes the verified ones and skips the rest.
    bool anyVerified = false;
    for (const ResolvedCitation &c : _resolved) {
        for (const ResolvedArticle &a : c.articles)
            anyVerified = anyVerified || a.status == CitationStatus::verified;
    }
    _copySourcesButton->setVisible(anyVerified);
    // Follows setVisible, because the placement and the room under the answer depend on whether
    // the second button shows.
    _placeCopyButton();
}

// Scrolls to the place in the answer where the clicked chip's citation stands. In a sectioned
// answer the view is first asked which of its viewers holds the key; without such a viewer nothing
// happens.
void QuestionDetailScreen::_revealCitation(const QString &key) {
    HtmlViewer *viewer = nullptr;
    if (auto *view = qobject_cast<CollapsibleAnswerView *>(_answerBody))
        viewer = view->viewerHolding(key);
    else
        viewer = qobject_cast<HtmlViewer *>(_answerBody);
    if (!viewer)
        return;
    // Scrolling may be put off to a later signal, so the viewer is held by a pointer that becomes
    // null if it is deleted meanwhile.
    QPointer<HtmlViewer> target = viewer;
    auto scrollTo = [this, target, key] {
        if (!target)
            return;
        const std::optional<QRect> rect = target->citationRect(key);
        if (!rect)
            return;
        // The constructor stored a QScrollArea in _scroll, which is what makes this unchecked cast
        // valid.
        auto *scroll = static_cast<QScrollArea *>(_scroll);
        const QPoint at = target->mapTo(scroll->widget(), rect->center());
        // The margins keep the citation off the edges: in a viewport 600 high it ends at least 200
        // from top and bottom, as far as the scroll range allows.
        scroll->ensureVisible(at.x(), at.y(), 40, scroll->viewport()->height() / 3);
        // The citation becomes the viewer's focused link: Enter opens it.
        for (const CitationMark &mark : target->citationMarks()) {
            if (mark.key != key)
                continue;
            // Selects the mark from its start to its end. The loop stops at the first mark with
            // this key, so a citation that occurs several times is focused where it first occurs.
            QTextCursor cursor(target->document());
            cursor.setPosition(mark.start);
            cursor.setPosition(mark.start + mark.length, QTextCursor::KeepAnchor);
            target->setTextCursor(cursor);
            target->setFocus(Qt::OtherFocusReason);
            break;
        }
    };
    // A rectangle means the marks are already laid out, so scrolling can happen now.
    if (viewer->citationRect(key)) {
        scrollTo();
        return;
    }
    // A section just opened: its marks come in a later turn.
    connect(viewer, &HtmlViewer::citationsMarked, this, scrollTo, Qt::SingleShotConnection);
}

// Opens the article of an activated citation: in a sheet on a narrow window, in the panel beside
// the answer on a wide one. An id of 0 or less means there is no article to open, and the reader
// gets a message instead.
void QuestionDetailScreen::_openCitation(const QString &key, qint64 articleId) {
    if (articleId <= 0) {
        // The general not-found text stands unless a resolved article has this key, in which case
        // its own tip is shown.
        QString tip = CitationMarks::notFoundTip;
        for (const ResolvedCitation &c : _resolved) {
            for (const ResolvedArticle &a : c.articles) {
                if (CitationMarks::keyOf(c, a) == key)
                    tip = CitationMarks::tipOf(a);
            }
        }
        CustomSnackBar::showError(this, tip);
        return;
    }
    // Measures the whole window, not this screen, which may be narrower than the window around it.
    if (window()->width() < CitationArticlePanel::sideBySideWidth) {
        _openArticleSheet(articleId);
        return;
    }
    // Made at the first use and kept: closing just hides it, and the next citation is loaded into
    // the same panel.
    if (!_sidePanel) {
        _sidePanel = new CitationArticlePanel(this);
        _sidePanel->setFixedWidth(CitationArticlePanel::sideWidth);
        connect(_sidePanel, &CitationArticlePanel::closeRequested, this,
                &QuestionDetailScreen::_closeSidePanel);
        _besideLayout->addWidget(_sidePanel);
    }
    _sidePanel->show();
    _sidePanel->showArticle(articleId);
    _escape->setEnabled(true);
    // The open panel covers the left edge, so the buttons have to move to its right.
    _placeCopyButton();
}

// Reached from the panel's close request and from Escape. Does nothing when no panel is showing.
void QuestionDetailScreen::_closeSidePanel() {
    if (!_sidePanel || !_sidePanel->isVisible())
        return;
    _sidePanel->hide();
    _escape->setEnabled(false);
    _placeCopyButton();
}

// Uses a panel of its own, apart from _sidePanel, and waits until the sheet is closed.
QCoro::Task<> QuestionDetailScreen::_openArticleSheet(qint64 articleId) {
    const ScreenGuard self(this);
    auto *sheet = new BottomSheet;
    sheet->setObjectName(QStringLiteral("citation-sheet"));
    auto *panel = new CitationArticlePanel;
    // Gives the sheet a steady height before the article has arrived: in a window 900 high the
    // panel takes at least 540. The sheet's limit of 0.85 leaves room above that.
    panel->setMinimumHeight(int(window()->height() * 0.6));
    panel->showArticle(articleId);
    // The sheet is the connection's context, so the lambda cannot run after the sheet is
    // destroyed.
    connect(panel, &CitationArticlePanel::closeRequested, sheet, [sheet] { sheet->close(); });
    sheet->setMaxHeightFraction(0.85);
    sheet->setContent(panel);
    co_await BottomSheet::show(this, sheet);
    if (!self)
        co_return;
}

// Joins the parts with blank lines. Answer "A" with articles "x" and "y" gives "A", the heading
// with a colon, "x", "y"; without articles the answer comes back unchanged, with no heading.
QString QuestionDetailScreen::textWithSources(const QString &answerText,
                                              const QStringList &articleTexts) {
    if (articleTexts.isEmpty())
        return answerText;
    return answerText + QStringLiteral("\n\n") + sourcesHeading + QStringLiteral(":\n\n") +
           articleTexts.join(QStringLiteral("\n\n"));
}

// Copies the answer as plain text followed by the full text of its verified articles. The
// clipboard is written after the last article has arrived, so if one fetch fails, nothing is
// copied.
QCoro::Task<> QuestionDetailScreen::_copyWithSources() {
    if (_copyingSources)
        co_return;
    const ScreenGuard self(this);
    // Flag and button are set before the first wait, so a second press cannot start a parallel
    // copy. Both are restored at the end, after success and failure alike.
    _copyingSources = true;
    _copySourcesButton->setEnabled(false);
    // Ids are gathered before any waiting, so the fetch loop does not depend on _resolved, which
    // another check could clear. Repeats are dropped in order of first mention: 7, 3, 7 becomes 7,
    // 3.
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const ResolvedCitation &c : _resolved) {
        for (const ResolvedArticle &a : c.articles) {
            if (a.status == CitationStatus::verified && !seen.contains(a.articleId)) {
                seen.insert(a.articleId);
                ids.append(a.articleId);
            }
        }
    }
    try {
        QStringList articles;
        // Fetched one after another, which keeps the articles in the order the answer cites them.
        for (qint64 id : ids) {
            const LibraryArticleDetail detail = co_await _libraryApi.article(id);
            if (!self)
                co_return;
            articles.append(LawLibraryDetailScreen::copyText(detail));
        }
        const QString text = textWithSources(
            HtmlTextUtils::plainTextFromHtml(_answer.value_or(QString())), articles);
        // A refusal is turned into an exception, so that it takes the same path as a failed fetch.
        if (!Clipboard::instance().setText(text))
            throw StateError(QStringLiteral("clipboard refused the text"));
        CustomSnackBar::showSuccess(this, copiedText);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "Answer copy with sources failed: " + errorText(error);
        CustomSnackBar::showError(this, copyFailedText);
    }
    _copyingSources = false;
    _copySourcesButton->setEnabled(true);
}

void QuestionDetailScreen::_copyAnswer() {
    try {
        QString text = HtmlTextUtils::plainTextFromHtml(_answer.value_or(QString()));
        // An answer may consist of markup with no text in it; the no-answer text is copied then,
        // rather than an empty string.
        if (text.isEmpty())
            text = noAnswerText;
        if (!Clipboard::instance().setText(text))
            throw StateError(QStringLiteral("clipboard refused the text"));
        CustomSnackBar::showSuccess(this, copiedText);
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Answer copy failed: " + errorText(error);
        CustomSnackBar::showError(this, copyFailedText);
    }
}

void QuestionDetailScreen::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    // The buttons are in no layout, so they must be moved by hand whenever the size changes.
    _placeCopyButton();
}

// Safe to call repeatedly: it computes everything afresh from the current size, panel and buttons.
void QuestionDetailScreen::_placeCopyButton() {
    // Floats over the page at the bottom left, over the answer and not over the article open
    // beside it (at the left, in right to left). Side by side where the answer's column has
    // room for both, else one above the other; the page keeps that much room under the answer,
    // so that scrolled to its end the last line is above them.
    const QSize first = _copyButton->sizeHint();
    const int left =
        copyButtonMargin + (_sidePanel && _sidePanel->isVisible() ? _sidePanel->width() : 0);
    const int bottom = height() - copyButtonMargin;
    _copyButton->setGeometry(left, bottom - first.height(), first.width(), first.height());
    _copyButton->raise();
    int room = first.height();
    if (_copySourcesButton->isVisible()) {
        const QSize second = _copySourcesButton->sizeHint();
        // Adding the margin back cancels the one inside left, which leaves the width without the
        // panel. Say the screen is 700 wide, the panel 400, the margin 16: left is 416 and the
        // column 300. Buttons 120 and 160 wide with a gap of 8 need 320, so they are stacked.
        const int column = width() - left + copyButtonMargin; // the answer's side
        const bool sideBySide =
            first.width() + copyButtonGap + second.width() + 2 * copyButtonMargin <= column;
        if (sideBySide) {
            _copySourcesButton->setGeometry(left + first.width() + copyButtonGap,
                                            bottom - second.height(), second.width(),
                                            second.height());
            room = std::max(first.height(), second.height());
        } else {
            _copySourcesButton->setGeometry(
                left, bottom - first.height() - copyButtonGap - second.height(), second.width(),
                second.height());
            room = first.height() + copyButtonGap + second.height();
        }
        _copySourcesButton->raise();
    }
    // With, say, buttons 48 high, a margin of 16 and a gap of 8, one row needs 48 + 32 + 8 = 88,
    // and two stacked buttons 104 + 32 + 8 = 144. bottomSpace is the lower limit.
    const int space = std::max<int>(bottomSpace, room + 2 * copyButtonMargin + copyButtonGap);
    // Written just when it differs, because setting margins invalidates the layout and this runs
    // on each resize.
    if (_column && _column->contentsMargins().bottom() != space) {
        QMargins margins = _column->contentsMargins();
        margins.setBottom(space);
        _column->setContentsMargins(margins);
    }
}

} // namespace kelvora
