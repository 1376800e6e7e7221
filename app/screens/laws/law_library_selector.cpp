/*
 * Draws a button that shows a caption, a value of up to two lines and an arrow. setValue stores
 * the text and whether it counts as a choice, which selects the colours. Measuring and painting
 * share _valueRect and the two font functions, so a change to either affects both the height asked
 * for and the drawing.
 */
#include "screens/laws/law_library_selector.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kelvora {

namespace {

QFont captionFont() {
    return AppFonts::vazir(12);
}
QFont valueFont() {
    return AppFonts::vazir(15, QFont::Medium);
}

} // namespace

LawLibrarySelector::LawLibrarySelector(const QString &caption, QWidget *parent)
    : QAbstractButton(parent), _caption(caption) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(caption);
    // Colours are read from the theme at each paint, so a repaint is enough when it changes.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void LawLibrarySelector::setValue(const QString &value, bool hasChoice) {
    setText(value);
    setAccessibleDescription(value);
    _hasChoice = hasChoice;
    // The height depends on how the value wraps, so new text needs a new layout as well as a
    // repaint.
    updateGeometry();
    update();
}

// Takes off three paddings: one at each side and one between value and arrow. The width never
// falls below 20, and the height is always two lines.
QRectF LawLibrarySelector::_valueRect(qreal width) const {
    const qreal top = padding + QFontMetricsF(captionFont()).height() + 2;
    return QRectF(padding, top, std::max<qreal>(20, width - 3 * padding - arrowSize),
                  2 * QFontMetricsF(valueFont()).lineSpacing());
}

int LawLibrarySelector::heightForWidth(int width) const {
    const QRectF area = _valueRect(width);
    const QRectF needed =
        QFontMetricsF(valueFont())
            .boundingRect(QRectF(0, 0, area.width(), 1000), Qt::TextWordWrap, text());
    // The 1000 above only leaves room to measure; the result is capped here at two lines, so a
    // one-line value gives a lower button.
    const qreal lines = std::min<qreal>(needed.height(), area.height());
    return int(std::ceil(area.top() + lines + padding));
}

QSize LawLibrarySelector::sizeHint() const {
    return QSize(280, heightForWidth(280));
}

void LawLibrarySelector::paintEvent(QPaintEvent *) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool enabled = isEnabled();
    QColor fill = _hasChoice ? colors.primaryContainer : colors.surfaceContainerLow;
    QColor border = _hasChoice ? colors.primary : colors.outlineVariant;
    if (!enabled) {
        fill = colors.surfaceContainerLow;
        border = colors.outlineVariant;
    }
    // Comes after the disabled colours, so focus has the last word on the border.
    if (hasFocus())
        border = colors.primary;
    painter.setPen(QPen(border, hasFocus() ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    if (!enabled)
        painter.setOpacity(0.5);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto visual = [&](const QRectF &r) {
        // In 300 of width, a box from 10 to 210 moves to 90 to 290.
        return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    // AlignAbsolute stops Qt from swapping left and right again, as the side is already chosen
    // here.
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const QRectF valueArea = _valueRect(width());
    painter.setFont(captionFont());
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(
        visual(QRectF(padding, padding, valueArea.width(), QFontMetricsF(captionFont()).height())),
        align | Qt::AlignVCenter, _caption);
    painter.setFont(valueFont());
    painter.setPen(_hasChoice && enabled ? colors.onPrimaryContainer : colors.onSurface);
    const QRectF valueRect(valueArea.left(), valueArea.top(), valueArea.width(),
                           height() - valueArea.top() - padding);
    // Two lines at most; a longer value is cut at the end of the second.
    const QFontMetricsF metrics(valueFont());
    QString shown = text();
    if (metrics.boundingRect(QRectF(0, 0, valueRect.width(), 1000), Qt::TextWordWrap, shown)
            .height() > valueRect.height() + 1)
        shown = metrics.elidedText(shown, Qt::ElideRight, valueRect.width() * 1.9);
    painter.drawText(visual(valueRect), align | Qt::AlignTop | Qt::TextWordWrap, shown);
    const QRectF arrow(width() - padding - arrowSize, (height() - arrowSize) / 2.0, arrowSize,
                       arrowSize);
    MaterialIcons::paint(painter, visual(arrow), MaterialIcons::expandMore, IconVariant::round,
                         colors.onSurfaceVariant, layoutDirection());
}

} // namespace kelvora
