/*
 * Turns a text search match into a title and a body string, and paints the rows of the result list
 * from two such strings. The static titleOf() and bodyOf() build them from a match; sizeHint() and
 * paint() read them back from the model through TitleRole and BodyRole. Both of these break the
 * body with bodyLines() in the same font and text width, so the height reserved for a row fits the
 * lines drawn in it. The geometry is worked out left to right and mirrored at the moment of
 * drawing.
 */
#include "screens/laws/law_text_result_delegate.h"

#include "configs/theme.h"
#include "models/library_text_utils.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace kelvora {

namespace {

QFont titleFont() {
    return AppFonts::vazir(14, QFont::Bold);
}
QFont bodyFont() {
    return AppFonts::vazir(13);
}

// Left and right text edges of a row (before mirroring).
qreal textLeft(const QRectF &row) {
    // Padding 12, icon 22 and a gap of 10 start the text 44 in from the row's edge. The chevron
    // side takes 12 + 20 + 10 = 42, so a row 360 wide leaves 274 for text.
    return row.left() + LawTextResultDelegate::padding + LawTextResultDelegate::iconSize + 10;
}
qreal textRight(const QRectF &row) {
    return row.right() - LawTextResultDelegate::padding - LawTextResultDelegate::chevronSize - 10;
}

} // namespace

QString LawTextResultDelegate::titleOf(const LibraryTextMatch &match) {
    // The digits of the article label are converted, while the law's title is appended as it came.
    return PersianDigits::of(libraryArticleLabel(match.article.number)) + QStringLiteral("، ") +
           match.article.lawTitle;
}

// The note hit and the source label take a line each when they apply; the excerpt is appended last
// in every case, even if empty, so the body has at least one line.
QString LawTextResultDelegate::bodyOf(const LibraryTextMatch &match) {
    QStringList lines;
    if (match.matchedInNote)
        lines.append(QStringLiteral("تطبیق در تبصره"));
    if (const std::optional<QString> source = librarySourceLabel(match.article.sourceType))
        lines.append(*source);
    lines.append(match.excerpt);
    return lines.join(u'\n');
}

// Breaks each paragraph with QTextLayout and collects the pieces as plain strings, which paint()
// can draw one by one. `maxLines` must be at least 1, since the cut below reads the line at
// maxLines - 1.
QStringList LawTextResultDelegate::bodyLines(const QString &body, const QFont &font, qreal width,
                                             int maxLines) {
    QStringList lines;
    for (const QString &paragraph : body.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
        // One line beyond the limit is enough to know that text was cut, so later paragraphs need
        // no layout.
        if (lines.size() > maxLines)
            break;
    }
    if (lines.size() > maxLines) {
        // The last line shown ends in an ellipsis: the text goes on beyond it.
        const QString last = lines[maxLines - 1] + u' ' + lines[maxLines];
        lines = lines.mid(0, maxLines - 1);
        lines.append(
            QFontMetricsF(font).elidedText(last + QStringLiteral(" …"), Qt::ElideRight, width));
    }
    return lines;
}

QSize LawTextResultDelegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const {
    // The list asks without a width of its own; its rows are as wide as its viewport.
    int rowWidth = option.rect.width();
    if (rowWidth <= 0) {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            rowWidth = view->viewport()->width();
    }
    const QRectF row(0, 0, rowWidth, 0);
    // The floor of 40 takes effect for rows narrower than 126 and keeps the layout from getting a
    // zero or negative width. paint() applies the same floor.
    const qreal width = std::max<qreal>(40, textRight(row) - textLeft(row));
    const int lines = int(bodyLines(index.data(BodyRole).toString(), bodyFont(), width).size());
    // Padding above and below, the title, the gap of 4 that paint() leaves under it, then the body
    // lines. A change to the vertical steps in paint() has to be repeated here.
    const qreal height = 2 * padding + QFontMetricsF(titleFont()).height() + 4 +
                         lines * QFontMetricsF(bodyFont()).lineSpacing();
    return QSize(rowWidth, int(std::ceil(height)) + rowGap);
}

void LawTextResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    const ColorScheme &colors = CurrentTheme::get().colors;
    // sizeHint() added the gap to the row's height; taking it off again leaves the space between
    // two cards unpainted.
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -rowGap);
    // Laid out left to right, mirrored once for the reading direction.
    const RtlMirror visual(row, option.direction);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = colors.surfaceContainerLow;
    if (option.state & QStyle::State_MouseOver)
        fill = colors.surfaceContainerHigh;
    painter->setPen(QPen(colors.outlineVariant, 1));
    painter->setBrush(fill);
    // Moving the edge in by half a pixel centres the 1-pixel outline on whole pixels and keeps it
    // inside the row.
    painter->drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const QRectF iconRect(row.left() + padding, row.top() + padding, iconSize, iconSize);
    MaterialIcons::paint(*painter, visual(iconRect), MaterialIcons::article, IconVariant::round,
                         colors.primary, option.direction);
    const QRectF chevron(row.right() - padding - chevronSize, row.center().y() - chevronSize / 2.0,
                         chevronSize, chevronSize);
    MaterialIcons::paint(*painter, visual(chevron), MaterialIcons::chevronRight,
                         IconVariant::filled, colors.onSurfaceVariant, option.direction);

    const qreal left = textLeft(row);
    const qreal width = std::max<qreal>(40, textRight(row) - left);
    const Qt::Alignment align = visual.start() | Qt::AlignVCenter;
    const QFontMetricsF titleMetrics(titleFont());
    painter->setFont(titleFont());
    painter->setPen(colors.onSurface);
    const QRectF titleRect(left, row.top() + padding, width, titleMetrics.height());
    painter->drawText(
        visual(titleRect), align,
        titleMetrics.elidedText(index.data(TitleRole).toString(), Qt::ElideRight, width));
    painter->setFont(bodyFont());
    painter->setPen(colors.onSurfaceVariant);
    const qreal lineHeight = QFontMetricsF(bodyFont()).lineSpacing();
    qreal y = titleRect.bottom() + 4;
    for (const QString &line : bodyLines(index.data(BodyRole).toString(), bodyFont(), width)) {
        painter->drawText(visual(QRectF(left, y, width, lineHeight)), align, line);
        // The step is the same line spacing that sizeHint() multiplies by the number of lines.
        y += lineHeight;
    }
    painter->restore();
}

} // namespace kelvora
