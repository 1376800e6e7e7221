/*
 * Draws a filled button whose enabled state follows from two things, an action being set and no
 * loading in progress; both setters pass through _updateEnabled(). Painting goes in layers: fill,
 * a hover, press or focus tint, then icon and label. While loading, the content is left out and
 * the child spinner, kept centred by resizeEvent(), shows in its place.
 */
#include "widgets/general/primary_button.h"

#include "configs/theme.h"
#include "widgets/general/adaptive_button_label.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/progress_spinner.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kelvora {

PrimaryButton::PrimaryButton(const QString &label, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _spinner(new ProgressSpinner(this)) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _spinner->setDiameter(spinnerDiameter);
    _spinner->hide();
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Checked again here because setEnabled() is public and could enable the button without an
        // action or during loading.
        if (_onPressed && !_loading)
            _onPressed();
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    _updateEnabled();
}

void PrimaryButton::setOnPressed(std::function<void()> onPressed) {
    _onPressed = std::move(onPressed);
    _updateEnabled();
}

void PrimaryButton::setLoading(bool loading) {
    _loading = loading;
    // Showing or hiding the spinner also starts or stops its animation.
    _spinner->setVisible(loading);
    _updateEnabled();
    update();
}

void PrimaryButton::_updateEnabled() {
    setEnabled(_onPressed && !_loading);
}

QSize PrimaryButton::sizeHint() const {
    const qreal label =
        QFontMetricsF(AppFonts::vazir(fontPixelSize, QFont::Medium)).horizontalAdvance(text());
    // The gap counts only together with an icon: a label 90.2 wide with an icon gives 91 + 26 + 48
    // = 165.
    const int icon = _icon.isEmpty() ? 0 : iconSize + iconGap;
    return QSize(qCeil(label) + icon + 2 * horizontalPadding, buttonHeight);
}

QSize PrimaryButton::minimumSizeHint() const {
    // Leaves the label out, so a layout may make the button narrower than its text; painting then
    // fits the label to the space.
    return QSize(2 * horizontalPadding, buttonHeight);
}

void PrimaryButton::paintContent(QPainter &painter, const QRectF &rect, const QString &icon,
                                 const QString &label, const QColor &color,
                                 Qt::LayoutDirection direction) {
    const QFont font = AppFonts::vazir(fontPixelSize, QFont::Medium);
    const qreal iconPart = icon.isEmpty() ? 0 : iconSize + iconGap;
    const qreal natural = QFontMetricsF(font).horizontalAdvance(label);
    // The icon keeps its size and the label takes what is left, never less than zero.
    const qreal labelWidth = std::min(natural, std::max<qreal>(0, rect.width() - iconPart));
    const qreal total = iconPart + labelWidth;
    // Left-to-right arithmetic, mirrored once for right-to-left.
    qreal start = rect.left() + (rect.width() - total) / 2;
    QRectF iconRect(start, rect.center().y() - iconSize / 2.0, iconSize, iconSize);
    QRectF labelRect(start + iconPart, rect.top(), labelWidth, rect.height());
    if (direction == Qt::RightToLeft) {
        // Reflects both boxes about the middle of rect. With rect from 24 to 224 and a label 54
        // wide, the icon lies at 84 to 102 and the label at 110 to 164; mirror is 248, so the icon
        // moves to 146 to 164 and the label to 84 to 138.
        const qreal mirror = rect.left() + rect.right();
        iconRect.moveLeft(mirror - iconRect.right());
        labelRect.moveLeft(mirror - labelRect.right());
    }
    if (!icon.isEmpty())
        MaterialIcons::paint(painter, iconRect, icon, IconVariant::filled, color, direction);
    AdaptiveButtonLabel::paintFitted(painter, labelRect, label, font, color, Qt::AlignCenter,
                                     direction);
}

void PrimaryButton::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = colors.primary;
    QColor foreground = colors.onPrimary;
    // Loading disables the button too, so the spinner turns over this faded fill.
    if (!isEnabled()) {
        fill = colors.onSurface;
        fill.setAlphaF(0.12f);
        foreground = colors.onSurface;
        foreground.setAlphaF(0.38f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Painted before the content, so the tint changes the fill but not the icon or label. A press
    // gives the stronger tint even while hovered.
    if (isEnabled() && (_hovered || isDown() || hasFocus())) {
        QColor overlay = colors.onPrimary;
        overlay.setAlphaF(isDown() ? 0.12f : 0.08f);
        painter.setBrush(overlay);
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
    if (_loading)
        return; // the spinner alone
    paintContent(painter, QRectF(rect()).adjusted(horizontalPadding, 0, -horizontalPadding, 0),
                 _icon, text(), foreground, layoutDirection());
}

void PrimaryButton::resizeEvent(QResizeEvent *) {
    _spinner->setGeometry((width() - spinnerDiameter) / 2, (height() - spinnerDiameter) / 2,
                          spinnerDiameter, spinnerDiameter);
}

void PrimaryButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PrimaryButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kelvora
