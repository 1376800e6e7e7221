#include "screens/projects/question_detail_screen.h"

#include "configs/theme.h"
#include "platform/clipboard.h"
#include "utils/diagnostics.h"
#include "utils/html_text_utils.h"
#include "utils/jalali_date_utils.h"
#include "utils/off_thread.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/document_export_bar.h"
#include "widgets/general/app_fonts.h"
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
    label->setFixedSize(iconSize, iconSize);
    return label;
}

} // namespace

QuestionDetailScreen::QuestionDetailScreen(QuestionModel question, QWidget *parent)
    : QuestionDetailScreen(std::move(question), QString(), parent) {}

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
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, bottomSpace);
    column->setSpacing(16);
    column->addWidget(_buildQuestionCard());
    column->addWidget(_buildAnswerCard());
    column->addStretch(1);
    scroll->setWidget(new ResponsivePageWidth(inner, pageMaxWidth));
    outer->addWidget(scroll, 1);
    setContent(outerWidget);

    _copyButton =
        new PrimaryButton(isBrief() ? QStringLiteral("کپی لایحه") : QStringLiteral("کپی پاسخ"),
                          MaterialIcons::contentCopy, this);
    _copyButton->setObjectName(QStringLiteral("question-detail-copy"));
    _copyButton->setOnPressed([this] { _copyAnswer(); });

    auto *print = new QShortcut(QKeySequence::Print, this);
    print->setContext(Qt::WidgetWithChildrenShortcut);
    connect(print, &QShortcut::activated, this, [this] { _exportBar->print(); });

    const QString given = _question.answer.value_or(QString()).trimmed();
    if (!given.isEmpty()) {
        _answer = given;
    } else if (_question.aiAnswerId) {
        _loading = true;
        _loadAnswer();
    }
    _updateAnswerBody();
}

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
    row->addStretch(1);
    auto *date = textLabel(JalaliDateUtils::formatDate(_question.createdAt), AppFonts::vazir(12),
                           &ColorScheme::onSurfaceVariant, card);
    date->setObjectName(QStringLiteral("question-detail-date"));
    date->setWordWrap(false);
    row->addWidget(date);
    column->addLayout(row);

    _questionLabel = textLabel(_questionText, AppFonts::vazir(14), &ColorScheme::onSurface, card);
    _questionLabel->setObjectName(QStringLiteral("question-detail-question"));
    _questionLabel->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    _questionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(_questionLabel);
    return card;
}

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

    _exportBar = new DocumentExportBar(card);
    column->addWidget(_exportBar);

    auto *bodyHolder = new QWidget(card);
    _answerBodyLayout = new QVBoxLayout(bodyHolder);
    _answerBodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHolder);
    return card;
}

bool QuestionDetailScreen::_hasAnswer() const {
    return _answer && !_answer->trimmed().isEmpty();
}

void QuestionDetailScreen::_updateAnswerBody() {
    // Replaced from a network reply, never from inside the old body's own events.
    delete _answerBody;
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
    } else {
        auto *text =
            textLabel(noAnswerText, AppFonts::vazir(14), &ColorScheme::onSurfaceVariant, parent);
        text->setAlignment(Qt::AlignCenter);
        _answerBody = text;
        _answerBody->setObjectName(QStringLiteral("question-detail-no-answer"));
    }
    _answerBodyLayout->addWidget(_answerBody);
    _questionLabel->setText(_questionText);
    _copyButton->setEnabled(_hasAnswer());
    if (_hasAnswer() && !_loading && !_error)
        _exportBar->setRequest(ExportRequest{_caseTitle, isBrief(), _questionText, *_answer});
    else
        _exportBar->setRequest(std::nullopt);
    _placeCopyButton();
}

QCoro::Task<> QuestionDetailScreen::_loadAnswer() {
    const ScreenGuard self(this);
    try {
        const std::optional<AiAnswerModel> fetched =
            co_await _aiAnswerApi.getAiAnswer(*_question.aiAnswerId);
        if (!self)
            co_return;
        if (fetched) {
            const QString question = fetched->question.trimmed();
            if (!question.isEmpty())
                _questionText = question;
            _answer = fetched->answer.trimmed();
        } else {
            _answer.reset(); // not written yet
        }
        _error.reset();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCDebug(lcApp).noquote() << "AI answer loading failed: " + errorText(error);
        _error = loadFailedText;
    }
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
        _sections = std::move(sections);
    }
    _loading = false;
    _updateAnswerBody();
}

void QuestionDetailScreen::_copyAnswer() {
    try {
        QString text = HtmlTextUtils::plainTextFromHtml(_answer.value_or(QString()));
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
    _placeCopyButton();
}

void QuestionDetailScreen::_placeCopyButton() {
    // Floats over the page at the bottom left, above the scrolled content's free space.
    const QSize size = _copyButton->sizeHint();
    _copyButton->setGeometry(copyButtonMargin, height() - copyButtonMargin - size.height(),
                             size.width(), size.height());
    _copyButton->raise();
}

} // namespace kelvora
