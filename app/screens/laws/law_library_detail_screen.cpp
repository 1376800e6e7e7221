#include "screens/laws/law_library_detail_screen.h"

#include "configs/theme.h"
#include "models/library_text_utils.h"
#include "platform/clipboard.h"
#include "screens/laws/law_card.h"
#include "screens/laws/law_library_picker.h"
#include "screens/laws/law_widgets.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/responsive_page_width.h"
#include "widgets/general/screen_guard.h"
#include "widgets/general/state_view.h"
#include "widgets/general/themed.h"
#include "widgets/general/toast_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QString numberedListIcon = QStringLiteral("format_list_numbered");

// A filled button of the page whose icon and label stand together, centred as one group
// (the style sheet's own button label puts the label at the far side in right to left).
class GroupedIconButton : public QPushButton {
public:
    GroupedIconButton(const QString &label, const QString &icon, bool iconAfterLabel,
                      QWidget *parent)
        : QPushButton(label, parent), _icon(icon), _iconAfterLabel(iconAfterLabel) {
        setFont(AppFonts::vazir(14, QFont::Medium));
        setMinimumHeight(44);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label);
    }

    static constexpr int iconSize = 18;
    static constexpr int iconGap = 8;

protected:
    void paintEvent(QPaintEvent *) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButton, option);

        const ColorScheme &colors = CurrentTheme::get().colors;
        QColor color = colors.onPrimary;
        if (!isEnabled()) {
            color = colors.onSurface;
            color.setAlphaF(0.38f);
        }
        const QFontMetricsF metrics(font());
        const qreal labelWidth =
            std::min(metrics.horizontalAdvance(text()), qreal(width() - iconSize - iconGap));
        const qreal total = iconSize + iconGap + labelWidth;
        // Reading order from the start side: icon then label, or label then icon.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal start = (width() - total) / 2;
        const bool iconOnLeft = rtl == _iconAfterLabel;
        const qreal iconX = iconOnLeft ? start : start + total - iconSize;
        const qreal labelX = iconOnLeft ? start + iconSize + iconGap : start;
        painter.setRenderHint(QPainter::Antialiasing);
        MaterialIcons::paint(painter,
                             QRectF(iconX, (height() - iconSize) / 2.0, iconSize, iconSize), _icon,
                             IconVariant::round, color, layoutDirection());
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(QRectF(labelX, 0, labelWidth, height()),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         metrics.elidedText(text(), Qt::ElideRight, labelWidth));
    }

private:
    QString _icon;
    bool _iconAfterLabel;
};

QPushButton *actionButton(const QString &label, const QString &iconName, const QString &key,
                          QWidget *parent, bool iconAfterLabel = false) {
    auto *button = new GroupedIconButton(label, iconName, iconAfterLabel, parent);
    button->setObjectName(key);
    return button;
}

} // namespace

LawLibraryDetailScreen::LawLibraryDetailScreen(qint64 id,
                                               std::shared_ptr<LawLibraryApiService> service,
                                               QWidget *parent)
    : Page(nullptr, parent), _service(std::move(service)), _currentId(id) {
    setObjectName(QStringLiteral("law-library-detail-screen"));
    auto *outerWidget = new QWidget;
    auto *outer = new QVBoxLayout(outerWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _appBar = new CustomAppBar(QStringLiteral("متن ماده قانونی"), outerWidget);
    outer->addWidget(_appBar);

    _body = new QStackedWidget(outerWidget);
    _loadingView = StateView::loadingPage(QStringLiteral("law-detail-loading"));
    _errorView = StateView::messagePage(QStringLiteral("law-detail-error-page"),
                                        {.font = AppFonts::vazir(15),
                                         .textColor = &ColorScheme::onSurface,
                                         .textKey = QStringLiteral("law-detail-error"),
                                         .actionText = QStringLiteral("تلاش مجدد"),
                                         .actionKey = QStringLiteral("law-detail-retry"),
                                         .onAction = [this] { _load(_currentId); },
                                         .flatAction = true,
                                         .actionFont = AppFonts::vazir(14, QFont::Medium),
                                         .margins = std::nullopt,
                                         .spacing = -1});
    _errorLabel = _errorView->findChild<QLabel *>(QStringLiteral("law-detail-error"));
    Q_ASSERT(_errorLabel);

    _scroll = new QScrollArea(_body);
    _scroll->setObjectName(QStringLiteral("law-detail-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the page wraps to its width
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->viewport()->setAutoFillBackground(false);

    _body->addWidget(_loadingView);
    _body->addWidget(_errorView);
    _body->addWidget(_scroll);
    outer->addWidget(_body, 1);
    setContent(outerWidget);

    _load(id);
}

void LawLibraryDetailScreen::setAppBarShown(bool shown) {
    _appBar->setVisible(shown);
}

QCoro::Task<> LawLibraryDetailScreen::_load(qint64 id) {
    const ScreenGuard self(this);
    _currentId = id;
    _loading = true;
    _error.reset();
    _render();
    std::shared_ptr<LawLibraryApiService> service = _service;
    try {
        LibraryArticleDetail detail = co_await service->article(id);
        if (!self || _currentId != id)
            co_return; // closed, or another article was asked for meanwhile
        _detail = std::move(detail);
        _scrollToTop = true;
    } catch (const std::exception &error) {
        if (!self || _currentId != id)
            co_return;
        qCDebug(lcApp).noquote() << "Law article loading failed: " + errorText(error);
        _error = loadFailedText;
    }
    _loading = false;
    _render();
    Q_EMIT loadFinished();
}

QCoro::Task<> LawLibraryDetailScreen::_jump() {
    if (!_detail || _loading || _error || _jumping)
        co_return;
    const ScreenGuard self(this);
    _jumping = true;
    _render();
    const qint64 lawId = _detail->law.id;
    std::shared_ptr<LawLibraryApiService> service = _service;
    std::optional<QList<LibraryArticle>> articles;
    try {
        articles = co_await service->articles(lawId);
    } catch (const std::exception &error) {
        if (self) {
            qCDebug(lcApp).noquote() << "Law articles loading failed: " + errorText(error);
            ToastHost::of(this)->showToast(listFailedText, ToastKind::plain);
        }
    }
    if (!self)
        co_return;
    if (articles) {
        const std::optional<LibraryArticle> picked = co_await pickLibraryArticle(this, *articles);
        if (!self)
            co_return;
        if (picked)
            _load(picked->id);
    }
    _jumping = false;
    _render();
}

QString LawLibraryDetailScreen::copyText(const LibraryArticleDetail &detail) {
    QStringList parts{detail.law.title, libraryArticleLabel(detail.article.number),
                      detail.article.content};
    for (const LibraryArticleText &note : detail.notes)
        parts.append(note.title.value_or(note.number) + u'\n' + note.content);
    return parts.join(QStringLiteral("\n\n"));
}

void LawLibraryDetailScreen::_copy() {
    if (!_detail)
        return;
    const bool copied = Clipboard::instance().setText(copyText(*_detail));
    ToastHost::of(this)->showToast(copied ? copiedText : copyFailedText, ToastKind::plain);
}

std::optional<QString>
LawLibraryDetailScreen::articleSubheading(const LibraryArticleText &article) {
    const QString title = article.title.value_or(QString()).trimmed();
    if (title.isEmpty())
        return std::nullopt;
    if (normalizeLawSearch(title) == normalizeLawSearch(libraryArticleLabel(article.number)))
        return std::nullopt;
    return title;
}

QString LawLibraryDetailScreen::noteHeading(const LibraryArticleText &note) {
    const QString title = note.title.value_or(QString()).trimmed();
    if (!title.isEmpty())
        return title;
    // Some libraries store the word with the number ("تبصره 1"); it is not written twice.
    const QString word = QStringLiteral("تبصره");
    const QString number = PersianDigits::of(note.number);
    return number.startsWith(word) ? number : word + u' ' + number;
}

void LawLibraryDetailScreen::_render() {
    if (_loading) {
        _body->setCurrentWidget(_loadingView);
        return;
    }
    if (_error || !_detail) {
        _errorLabel->setText(_error.value_or(notFoundText));
        _body->setCurrentWidget(_errorView);
        return;
    }
    if (!_articlePage || _scrollToTop) {
        // A new article: its page is built afresh (a handful of widgets) and shown from the top.
        if (_articlePage)
            _articlePage->deleteLater();
        _articlePage = _buildArticlePage(*_detail);
        _scroll->takeWidget();
        _scroll->setWidget(_articlePage);
        _scroll->verticalScrollBar()->setValue(0);
        _scrollToTop = false;
    }
    if (_jumpButton)
        _jumpButton->setEnabled(!_jumping);
    _body->setCurrentWidget(_scroll);
}

QWidget *LawLibraryDetailScreen::_buildArticlePage(const LibraryArticleDetail &detail) {
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(14);
    column->addWidget(_buildLawHeader(detail, inner));

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    auto *copy = actionButton(QStringLiteral("کپی متن"), MaterialIcons::contentCopy,
                              "law-detail-copy", inner);
    connect(copy, &QPushButton::clicked, this, &LawLibraryDetailScreen::_copy);
    _jumpButton = actionButton(QStringLiteral("انتخاب ماده دیگر"), numberedListIcon,
                               "law-detail-jump", inner);
    connect(_jumpButton, &QPushButton::clicked, this, [this] { _jump(); });
    actions->addWidget(copy, 1);
    actions->addWidget(_jumpButton, 1);
    column->addLayout(actions);

    column->addWidget(_buildTextCard(detail.article, false, inner));
    if (!detail.notes.isEmpty()) {
        auto *heading =
            LawWidgets::text(QStringLiteral("تبصره‌ها و بندهای مرتبط"),
                             AppFonts::vazir(16, QFont::Bold), inner);
        heading->setObjectName(QStringLiteral("law-detail-notes-heading"));
        column->addWidget(heading);
        auto *notes = new QVBoxLayout;
        notes->setSpacing(noteSpacing);
        for (int i = 0; i < detail.notes.size(); ++i) {
            QWidget *card = _buildTextCard(detail.notes[i], true, inner);
            card->setObjectName(QStringLiteral("law-detail-note-%1").arg(i));
            notes->addWidget(card);
        }
        column->addLayout(notes);
    }

    // Previous and next: the arrow stands before "previous" and after "next" in reading order.
    auto *neighbours = new QHBoxLayout;
    neighbours->setSpacing(10);
    QPushButton *previous = actionButton(QStringLiteral("ماده قبلی"), MaterialIcons::arrowBack,
                                         QStringLiteral("law-detail-previous"), inner);
    QPushButton *next = actionButton(QStringLiteral("ماده بعدی"), MaterialIcons::arrowForward,
                                     QStringLiteral("law-detail-next"), inner, true);
    for (QPushButton *button : {previous, next})
        neighbours->addWidget(button, 1);
    previous->setEnabled(detail.previousId.has_value());
    next->setEnabled(detail.nextId.has_value());
    if (detail.previousId)
        connect(previous, &QPushButton::clicked, this,
                [this, id = *detail.previousId] { _load(id); });
    if (detail.nextId)
        connect(next, &QPushButton::clicked, this, [this, id = *detail.nextId] { _load(id); });
    column->addLayout(neighbours);
    column->addStretch(1);
    // A page that takes the whole height starts at the top rather than centred.
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *page = new ResponsivePageWidth(inner, pageMaxWidth);
    // Narrow (beside a cited answer), the wrapped text takes more lines than its minimum size
    // says: the page follows it rather than squeezing it.
    page->setFollowsContentHeight(true);
    return page;
}

QWidget *LawLibraryDetailScreen::_buildLawHeader(const LibraryArticleDetail &detail,
                                                 QWidget *parent) {
    auto *card = new LawCard(LawCard::Style::surface, parent);
    card->setObjectName(QStringLiteral("law-detail-header"));
    auto *law = LawWidgets::text(detail.law.title, AppFonts::vazir(15, QFont::Medium), card,
                                 &ColorScheme::onSurfaceVariant);
    law->setObjectName(QStringLiteral("law-detail-law-title"));
    card->column()->addWidget(law);
    auto *label = LawWidgets::text(PersianDigits::of(libraryArticleLabel(detail.article.number)),
                                   AppFonts::vazir(24, QFont::Bold), card, &ColorScheme::primary);
    label->setObjectName(QStringLiteral("law-detail-article-label"));
    card->column()->addWidget(label);
    const QString approval = detail.law.approvalDate.value_or(QString());
    const QString amendment = detail.law.lastAmendment.value_or(QString());
    if (!approval.isEmpty() || !amendment.isEmpty()) {
        card->column()->addWidget(LawWidgets::divider(card));
        if (!approval.isEmpty())
            card->column()->addWidget(LawWidgets::text(QStringLiteral("تصویب قانون: ") + approval,
                                                       AppFonts::vazir(13), card,
                                                       &ColorScheme::onSurfaceVariant));
        if (!amendment.isEmpty())
            card->column()->addWidget(LawWidgets::text(
                QStringLiteral("آخرین اصلاح ثبت‌شدهٔ قانون: ") + amendment,
                AppFonts::vazir(13), card, &ColorScheme::onSurfaceVariant));
    }
    return card;
}

QWidget *LawLibraryDetailScreen::_buildTextCard(const LibraryArticleText &text, bool isNote,
                                                QWidget *parent) {
    auto *card = new LawCard(isNote ? LawCard::Style::tinted : LawCard::Style::surface, parent);
    if (isNote) {
        auto *heading = LawWidgets::text(noteHeading(text), AppFonts::vazir(15, QFont::Bold), card);
        heading->setObjectName(QStringLiteral("law-detail-note-heading"));
        card->column()->addWidget(heading);
        card->column()->addWidget(LawWidgets::divider(card));
    } else {
        card->setObjectName(QStringLiteral("law-detail-article-card"));
        auto *bar = new QLabel(QStringLiteral("متن ماده"), card);
        bar->setTextFormat(Qt::PlainText);
        bar->setObjectName(QStringLiteral("law-detail-article-heading"));
        bar->setFont(AppFonts::vazir(14, QFont::Bold));
        bar->setContentsMargins(12, 6, 12, 6);
        bar->setAutoFillBackground(true);
        Themed::setColor(bar, QPalette::Window, &ColorScheme::primaryContainer);
        Themed::setTextColor(bar, &ColorScheme::onPrimaryContainer);
        card->column()->addWidget(bar);
        if (const std::optional<QString> sub = articleSubheading(text)) {
            auto *subheading = LawWidgets::text(*sub, AppFonts::vazir(16, QFont::Bold), card);
            subheading->setObjectName(QStringLiteral("law-detail-article-subheading"));
            card->column()->addWidget(subheading);
        }
    }
    if (const std::optional<QString> source = librarySourceLabel(text.sourceType)) {
        auto *label = LawWidgets::text(*source, AppFonts::vazir(13, QFont::Bold), card,
                                       &ColorScheme::tertiary);
        label->setObjectName(QStringLiteral("law-detail-source-label"));
        card->column()->addWidget(label);
    }
    auto *body = LawWidgets::bodyText(text.content, card);
    body->setObjectName(QStringLiteral("law-detail-content"));
    card->column()->addWidget(body);
    const QString reference = text.sourceReference.value_or(QString());
    if (!reference.isEmpty()) {
        card->column()->addWidget(LawWidgets::divider(card));
        auto *line = LawWidgets::text(QStringLiteral("منبع: ") + reference, AppFonts::vazir(12),
                                      card, &ColorScheme::onSurfaceVariant);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setObjectName(QStringLiteral("law-detail-source-reference"));
        card->column()->addWidget(line);
    }
    return card;
}

} // namespace kelvora
