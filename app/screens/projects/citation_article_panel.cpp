/*
 * Hosts one article screen under a title row with a close button. The screen is built by the first
 * showArticle call and reused by later ones. The close button only emits closeRequested, so hiding
 * or removing the panel is left to whoever listens.
 */
#include "screens/projects/citation_article_panel.h"

#include "configs/theme.h"
#include "screens/laws/law_library_detail_screen.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

CitationArticlePanel::CitationArticlePanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("citation-panel"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 8, 0);
    auto *title = new QLabel(QStringLiteral("متن مادهٔ مستند"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppFonts::vazir(15, QFont::Bold));
    Themed::setTextColor(title, &ColorScheme::onSurface);
    row->addWidget(title, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("citation-panel-close"));
    _close->setAccessibleName(QStringLiteral("بستن"));
    _close->setToolTip(QStringLiteral("بستن (Esc)"));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    Themed::setIcon(_close, MaterialIcons::close, IconVariant::round,
                    &ColorScheme::onSurfaceVariant, 22);
    connect(_close, &QToolButton::clicked, this, &CitationArticlePanel::closeRequested);
    row->addWidget(_close);
    column->addLayout(row);
}

void CitationArticlePanel::showArticle(qint64 articleId) {
    // Asking for the article already on show returns early, so it is not loaded a second time.
    if (_article && _article->currentId() == articleId)
        return;
    if (_article) {
        _article->_load(articleId);
        return;
    }
    // Built on first use, so article() returns null until showArticle has been called. The panel
    // is its parent and destroys it.
    _article =
        new LawLibraryDetailScreen(articleId, std::make_shared<LawLibraryApiService>(), this);
    _article->setAppBarShown(false);
    layout()->addWidget(_article);
}

void CitationArticlePanel::paintEvent(QPaintEvent *) {
    // The page's background with a rule on the side that faces the answer.
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    painter.setPen(colors.outlineVariant);
    // The last pixel column is width() - 1: a right-to-left panel 420 wide draws the rule at x =
    // 419, a left-to-right one at x = 0.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
    painter.drawLine(x, 0, x, height());
}

} // namespace kelvora
