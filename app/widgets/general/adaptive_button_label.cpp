/*
 * Draws one line of text through a painter scaled by a single factor, so glyphs keep their
 * proportions when space is short. The static fittedScale derives the factor from font metrics and
 * paintFitted applies it, which lets callers without an instance paint the same way; paintEvent
 * passes in the stored state. Changing text or font also invalidates the layout's size hint, while
 * colour and alignment only repaint.
 */
#include "widgets/general/adaptive_button_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace kelvora {

AdaptiveButtonLabel::AdaptiveButtonLabel(const QString &text, QWidget *parent)
    : QWidget(parent), _text(text), _font(font()) {
    // The height stays that of unshrunk text even when a narrow width scales the glyphs down.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AdaptiveButtonLabel::setText(const QString &text) {
    if (_text == text)
        return;
    _text = text;
    updateGeometry();
    update();
}

void AdaptiveButtonLabel::setTextFont(const QFont &font) {
    _font = font;
    updateGeometry();
    update();
}

void AdaptiveButtonLabel::setColor(const QColor &color) {
    _color = color;
    update();
}

void AdaptiveButtonLabel::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}

QSize AdaptiveButtonLabel::sizeHint() const {
    const QFontMetricsF metrics(_font);
    const QMargins m = contentsMargins();
    // Rounded up, since a fraction lost here would make the text shrink at its own preferred
    // width.
    return QSize(qCeil(metrics.horizontalAdvance(_text)) + m.left() + m.right(),
                 qCeil(metrics.height()) + m.top() + m.bottom());
}

QSize AdaptiveButtonLabel::minimumSizeHint() const {
    // Any width will do: the text shrinks instead.
    return QSize(0, sizeHint().height());
}

qreal AdaptiveButtonLabel::fittedScale(const QString &text, const QFont &font, qreal width) {
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // The second test keeps empty text from dividing by zero. Text 200 wide in a width of 150
    // gives 0.75.
    if (natural <= width || natural <= 0)
        return 1.0;
    return std::max<qreal>(width, 0) / natural;
}

void AdaptiveButtonLabel::paintFitted(QPainter &painter, const QRectF &rect, const QString &text,
                                      const QFont &font, const QColor &color,
                                      Qt::Alignment alignment, Qt::LayoutDirection direction) {
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const QFontMetricsF metrics(font);
    const qreal scale = fittedScale(text, font, rect.width());
    const QSizeF textSize(metrics.horizontalAdvance(text) * scale, metrics.height() * scale);
    // Swaps left and right for right-to-left layouts unless the alignment is absolute.
    const Qt::Alignment resolved = QStyle::visualAlignment(direction, alignment);
    qreal x = rect.left() + (rect.width() - textSize.width()) / 2;
    if (resolved & Qt::AlignLeft)
        x = rect.left();
    else if (resolved & Qt::AlignRight)
        x = rect.right() - textSize.width();
    // Vertical flags are ignored: the line is centred in the height.
    const qreal y = rect.top() + (rect.height() - textSize.height()) / 2;

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.translate(x, y);
    painter.scale(scale, scale);
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    // The box is in unscaled units: 150 / 0.75 restores the natural 200.
    painter.drawText(QRectF(0, 0, textSize.width() / scale, metrics.height()), text, option);
    painter.restore();
}

void AdaptiveButtonLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Resolved at each paint, so an unset colour follows palette changes.
    const QColor color = _color.isValid() ? _color : palette().color(QPalette::ButtonText);
    paintFitted(painter, contentsRect(), _text, _font, color, _alignment, layoutDirection());
}

} // namespace kelvora
