/*
 * Shows the outcome of one topic search as a scrolling page that is built once, in the
 * constructor, from the query and result passed in. Summary lines appear or stay out according to
 * the counts and flags of the result, and each article gets a card from _articleCard(). A card
 * starts with just its heading; toggling that heading creates the article's text the first time
 * and from then on shows or hides it. The screen makes no requests of its own, so its content
 * stays as it was when it was pushed.
 */
#include "screens/laws/legal_search_results_screen.h"

#include "configs/theme.h"
#include "screens/laws/law_card.h"
#include "screens/laws/law_widgets.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/custom_app_bar.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/responsive_page_width.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The heading of an article's card: law title and second line, with an expand arrow; it is
// the card's only tappable part.
class ArticleHeading : public QAbstractButton {
public:
    ArticleHeading(const QString &law, const QString &subtitle, QWidget *parent)
        : QAbstractButton(parent) {
        // The checked state is the open state of the card: the arrow is painted from it, and
        // _articleCard() listens to its toggled signal.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // The button has no text of its own, as the words sit in child labels, so a screen reader
        // needs them here.
        setAccessibleName(law + u'\n' + subtitle);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *lawLabel = LawWidgets::text(law, AppFonts::vazir(15, QFont::Bold), this);
        lawLabel->setObjectName(QStringLiteral("legal-search-article-law"));
        auto *subLabel =
            LawWidgets::text(subtitle, AppFonts::vazir(13), this, &ColorScheme::onSurfaceVariant);
        subLabel->setObjectName(QStringLiteral("legal-search-article-subtitle"));
        for (QLabel *label : {lawLabel, subLabel}) {
            // The labels cover most of the button; without this, presses on the words would go to
            // them instead of toggling the heading.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(label);
        }
        row->addLayout(texts, 1);
        // Leaves room for the arrow that paintEvent() draws: 24 for the glyph and 4 between it and
        // the text. The layout mirrors this space with the reading direction.
        row->addSpacing(28);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QString arrow =
            isChecked() ? QStringLiteral("expand_less") : MaterialIcons::expandMore;
        // A layout mirrors itself but painting does not, so the side is chosen by hand: the left
        // edge for right-to-left, otherwise the last 24 pixels.
        const QRectF box(layoutDirection() == Qt::RightToLeft ? 0 : width() - 24,
                         (height() - 24) / 2.0, 24, 24);
        MaterialIcons::paint(painter, box, arrow, IconVariant::round,
                             CurrentTheme::get().colors.onSurfaceVariant, layoutDirection());
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
};

} // namespace

// Both arguments are moved into the members, so the body has to read `_query` and `_result`; the
// parameters no longer hold the data.
LegalSearchResultsScreen::LegalSearchResultsScreen(QString query, LegalSearchResult result,
                                                   QWidget *parent)
    : Page(nullptr, parent), _query(std::move(query)), _result(std::move(result)) {
    setObjectName(QStringLiteral("legal-search-results-screen"));
    auto *outerWidget = new QWidget;
    auto *outer = new QVBoxLayout(outerWidget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header =
        new CustomAppBar(QStringLiteral("نتایج جست‌وجوی قوانین"), outerWidget);
    header->setShowAccount(true);
    header->setShowNotifications(true);
    outer->addWidget(header);

    auto *scroll = new QScrollArea(outerWidget);
    scroll->setObjectName(QStringLiteral("legal-search-results-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the page wraps to its width
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);

    auto *queryCard = new LawCard(LawCard::Style::surface, inner);
    queryCard->setObjectName(QStringLiteral("legal-search-query-card"));
    queryCard->column()->setSpacing(6);
    queryCard->column()->addWidget(LawWidgets::text(QStringLiteral("موضوع جست‌وجو"),
                                                    AppFonts::vazir(13, QFont::Bold), queryCard,
                                                    &ColorScheme::onSurfaceVariant));
    auto *queryText = LawWidgets::bodyText(_query, queryCard);
    queryText->setObjectName(QStringLiteral("legal-search-query-text"));
    // Replaces the justified alignment set by bodyText(): a query is often short and reads better
    // from the leading edge.
    queryText->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    queryCard->column()->addWidget(queryText);
    column->addWidget(queryCard);

    auto *notice = new LawCard(LawCard::Style::tinted, inner);
    notice->setObjectName(QStringLiteral("legal-search-notice-card"));
    auto *noticeRow = new QHBoxLayout;
    noticeRow->addWidget(LawWidgets::icon(MaterialIcons::info, 22, &ColorScheme::primary, notice),
                         0, Qt::AlignTop);
    noticeRow->addWidget(
        LawWidgets::text(
            QStringLiteral(
                "این فهرست شامل مواد پیشنهادی مرتبط با جست‌وجوی "
                "شماست؛ "
                "ممکن است بعضی موارد ارتباط مستقیم نداشته باشند. پیش از "
                "استناد، متن ماده و ارتباط آن با موضوع را بررسی کنید."),
            AppFonts::vazir(13), notice),
        1);
    notice->column()->addLayout(noticeRow);
    column->addWidget(notice);

    // Adds a line to the end of the column, so the order of the calls below is the order on the
    // page. It captures local variables by reference and must not be kept beyond the constructor.
    const auto line = [&](const QString &text, const char *key,
                          SchemeColor color = &ColorScheme::onSurface) {
        auto *label = LawWidgets::text(text, AppFonts::vazir(14, QFont::Medium), inner, color);
        label->setObjectName(QString::fromLatin1(key));
        column->addWidget(label);
    };
    // Shown for an empty result too, where it reads zero.
    line(PersianDigits::number(_result.articles.size()) + QStringLiteral(" ماده مرتبط"),
         "legal-search-count-line");
    if (!_result.scoresAvailable)
        line(
            QStringLiteral(
                "این جست‌وجو پیش از ذخیره جزئیات نتایج انجام شده است؛ متن فعلی "
                "مواد "
                "نمایش داده می‌شود."),
            "legal-search-scores-line", &ColorScheme::onSurfaceVariant);
    // With no articles but 3 missing ones, this line stays out and the missing line below explains
    // the empty page. It appears when both counts are zero.
    if (_result.articles.isEmpty() && _result.missingCount == 0)
        line(QStringLiteral(
                 "برای این جست‌وجو ماده مرتبطی پیدا نشده است."),
             "legal-search-none-line", &ColorScheme::onSurfaceVariant);
    if (_result.missingCount > 0)
        line(PersianDigits::number(_result.missingCount) +
                 QStringLiteral(" ماده از نتایج قدیمی دیگر در دسترس نیست."),
             "legal-search-missing-line", &ColorScheme::error);

    for (const LegalSearchArticle &article : _result.articles)
        column->addWidget(_articleCard(article, inner));
    // Takes up the spare height, so that a few closed cards stay together at the top instead of
    // spreading out.
    column->addStretch(1);
    // A page that takes the whole height starts at the top rather than centred.
    inner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    scroll->setWidget(new ResponsivePageWidth(inner, pageMaxWidth));
    outer->addWidget(scroll, 1);
    setContent(outerWidget);
}

// The fallback applies to an empty title: number 12 then gives "ماده " followed by the converted
// digits.
QString LegalSearchResultsScreen::articleSubtitle(const LegalSearchArticle &article) {
    return article.title.isEmpty()
               ? QStringLiteral("ماده ") + PersianDigits::of(article.articleNumber)
               : article.title;
}

// The card's object name carries the article's id, while the heading and the text have the same
// names in every card. They are therefore looked up from their card, not from the screen.
QWidget *LegalSearchResultsScreen::_articleCard(const LegalSearchArticle &article,
                                                QWidget *parent) {
    auto *card = new LawCard(LawCard::Style::surface, parent);
    card->setObjectName(QStringLiteral("legal-search-article-card-%1").arg(article.articleId));
    auto *heading = new ArticleHeading(article.lawTitle, articleSubtitle(article), card);
    heading->setObjectName(QStringLiteral("legal-search-article-toggle"));
    card->column()->addWidget(heading);
    // The text is built only when first opened: most cards stay closed.
    connect(heading, &QAbstractButton::toggled, card, [card, content = article.content](bool on) {
        // The object name serves as the memory of whether the text exists already. The first
        // opening finds nothing and builds the label; closing hides it, and the next opening shows
        // the same label again. Renaming it in one place would add a new label on each opening.
        auto *body = card->findChild<QLabel *>(QStringLiteral("legal-search-article-content"));
        if (!body && on) {
            body = LawWidgets::bodyText(content, card);
            body->setObjectName(QStringLiteral("legal-search-article-content"));
            card->column()->addWidget(body);
        }
        // No label exists yet if the heading is switched off before it was ever opened.
        if (body)
            body->setVisible(on);
    });
    return card;
}

} // namespace kelvora
