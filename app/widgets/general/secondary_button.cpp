/*
 * Paints and sizes an outlined button whose enabled state follows its callback. The constructor
 * routes clicked to the stored callback, and setOnPressed() replaces that callback and enables or
 * disables the button with it. Painting reads the current theme each time, so a theme change needs
 * only a repaint. Font, icon size and content drawing come from PrimaryButton, which keeps the two
 * kinds of button alike.
 */
#include "widgets/general/secondary_button.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/primary_button.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kelvora {

SecondaryButton::SecondaryButton(const QString &label, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), _icon(icon) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onPressed)
            _onPressed();
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    // No callback is set yet, so the button stays disabled until setOnPressed() gets one.
    setEnabled(false);
}

void SecondaryButton::setOnPressed(std::function<void()> onPressed) {
    _onPressed = std::move(onPressed);
    setEnabled(bool(_onPressed));
}

QSize SecondaryButton::sizeHint() const {
    const qreal label = QFontMetricsF(AppFonts::vazir(PrimaryButton::fontPixelSize, QFont::Medium))
                            .horizontalAdvance(text());
    const int icon = _icon.isEmpty() ? 0 : PrimaryButton::iconSize + PrimaryButton::iconGap;
    // The label width is rounded up so that a fraction of a pixel does not cut the text. A label
    // 80.2 wide without an icon gives 81 + 48 = 129.
    return QSize(qCeil(label) + icon + 2 * horizontalPadding, buttonHeight);
}

QSize SecondaryButton::minimumSizeHint() const {
    // Leaves out the label, so a narrow form can shrink the button below its text width.
    return QSize(2 * horizontalPadding, buttonHeight);
}

void SecondaryButton::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor foreground = colors.primary;
    QColor outline = colors.primary;
    if (!isEnabled()) {
        foreground = colors.onSurface;
        foreground.setAlphaF(0.38f);
        outline = colors.onSurface;
        outline.setAlphaF(0.12f);
    }
    // A pen is centred on its path, so an inset of half the outline, here 0.5, keeps the whole
    // stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(outlineWidth / 2, outlineWidth / 2,
                                               -outlineWidth / 2, -outlineWidth / 2);
    if (isEnabled() && (_hovered || isDown() || hasFocus())) {
        QColor overlay = colors.primary;
        // Pressed wins over hover and focus, which share the lighter tint.
        overlay.setAlphaF(isDown() ? 0.12f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    }
    painter.setPen(QPen(outline, outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    PrimaryButton::paintContent(
        painter, QRectF(rect()).adjusted(horizontalPadding, 0, -horizontalPadding, 0), _icon,
        text(), foreground, layoutDirection());
}

void SecondaryButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SecondaryButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kelvora
