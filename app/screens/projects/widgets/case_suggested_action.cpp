/*
 * Shows a centred stack of icon, texts and one button on a painted card, in one of two looks
 * chosen by isHero(), that is by the option's key. The constructor builds the children for that
 * look once, and paintEvent asks isHero() again to paint the matching background behind them. Both
 * leave the same strip free below the card for its shadow, so their margins have to change
 * together. Presses go from the inner button to the callback given at construction.
 */
#include "screens/projects/widgets/case_suggested_action.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/icon_badge.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/soft_card_shadow.h"
#include "widgets/general/themed.h"
#include "widgets/general/web_action_width.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Height of the strip under the card that holds the shadow. It is added to the layout's bottom
// margin, taken off the painted card and limits the blur, so one value keeps all three in step.
constexpr int bottomMargin = 20;

QLabel *centredLabel(const QString &text, const QFont &font, SchemeColor color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    Themed::setTextColor(label, std::move(color));
    return label;
}

// A filled button: icon and label centred on a rounded background.
class FilledButton : public QAbstractButton {
public:
    // The text goes through setText so that paintEvent and the accessible name work from the same
    // label; the icon and colours are kept here because QAbstractButton has no place for them.
    FilledButton(const QString &label, const QString &icon, QColor background, QColor foreground,
                 int height, QWidget *parent)
        : QAbstractButton(parent), _icon(icon), _background(background), _foreground(foreground) {
        setText(label);
        setAccessibleName(label);
        setMinimumHeight(height);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // The height follows the minimum set in the constructor, 48 on the hero card and 40 on the
    // plain one.
    QSize sizeHint() const override { return QSize(260, minimumHeight()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() ? _background.darker(106) : _background);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        const QFont font = AppFonts::vazir(14, QFont::Bold);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        // Icon 18, gap 8 and text are centred as one group. With a width of 260 and a text of 100
        // the total is 126 and startX 67: left to right the icon stands at 67 and the label at 93;
        // right to left the label stands at 67 and the icon at 260 - 67 - 18 = 175, again 8 past
        // the label's end.
        const qreal total = 18 + 8 + textWidth;
        const qreal startX = (width() - total) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - startX - 18 : startX, (height() - 18) / 2.0, 18, 18);
        MaterialIcons::paint(painter, icon, _icon, IconVariant::filled, _foreground,
                             layoutDirection());
        // The extra 1 gives the text a little slack over its measured width.
        const QRectF label(rtl ? startX : startX + 26, 0, textWidth + 1, height());
        painter.setFont(font);
        painter.setPen(_foreground);
        painter.drawText(label, Qt::AlignCenter, text());
    }

private:
    QString _icon;
    QColor _background;
    QColor _foreground;
};

} // namespace

// `option` is moved into the member first, so the body must read `_option`: the parameter no
// longer holds its texts.
CaseSuggestedAction::CaseSuggestedAction(CaseActionOption option, std::function<void()> onPressed,
                                         QWidget *parent)
    : QWidget(parent), _option(std::move(option)) {
    setObjectName(QStringLiteral("case-suggested-") + _option.key);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    if (isHero()) {
        // The bottom margin is 24 + 20 = 44, of which 20 lies under the painted card, so the
        // content keeps an even 24 to the card's edges.
        column->setContentsMargins(24, 24, 24, 24 + bottomMargin);
        column->addWidget(new IconBadge(_option.icon, 56,
                                        {SchemeColor::fixed(QColor(255, 255, 255, 31)),
                                         SchemeColor::fixed(Qt::white), IconVariant::filled, 16, 15,
                                         SchemeColor::fixed(QColor(255, 255, 255, 40))},
                                        this),
                          0, Qt::AlignHCenter);
        column->addSpacing(12);
        column->addWidget(centredLabel(QStringLiteral("اولین پرسش رو ثبت کن"),
                                       AppFonts::vazir(18, QFont::ExtraBold),
                                       SchemeColor::fixed(Qt::white), this));
        column->addSpacing(6);
        column->addWidget(
            centredLabel(QStringLiteral("اولین پرسشت در مورد این پرونده رو از کلورا بپرس"),
                         AppFonts::vazir(13), SchemeColor::fixed(QColor(0xE4, 0xEE, 0xFF)), this));
        column->addSpacing(20);
        _button = new FilledButton(QStringLiteral("پرسش از کلورا"), _option.icon,
                                   QColor(0xF4, 0xF8, 0xFF), QColor(0x00, 0x31, 0xFF), 48, this);
    } else {
        column->setContentsMargins(16, 16, 16, 16 + bottomMargin);
        column->addWidget(centredLabel(QStringLiteral("اقدام پیشنهادی بعدی"),
                                       AppFonts::vazir(14, QFont::ExtraBold),
                                       &ColorScheme::onSurface, this));
        column->addSpacing(6);
        column->addWidget(centredLabel(
            QStringLiteral("خلاصهٔ صحبت با موکل یا یک نکته از جلسهٔ دادگاه یا هر اطلاعاتی در مورد "
                           "پرونده رو یادداشت کن تا جزئیات رو فراموش نکنی و کلورا هم برای قدم بعدی "
                           "بهتر راهنماییات کنه."),
            AppFonts::vazir(13), &ColorScheme::onSurfaceVariant, this));
        column->addSpacing(10);
        _button = new FilledButton(QStringLiteral("ثبت رخداد جدید پرونده"), _option.icon,
                                   QColor(0x23, 0x66, 0xD9), Qt::white, 40, this);
    }
    _button->setObjectName(QStringLiteral("case-suggested-button"));
    // The callback is captured by copy because the parameter ends with the constructor. An empty
    // one is skipped, since calling an empty std::function throws.
    connect(_button, &QAbstractButton::clicked, this, [onPressed] {
        if (onPressed)
            onPressed();
    });
    column->addWidget(new WebActionWidth(_button, 260, Qt::AlignHCenter, this));
}

namespace {

// The card's shadow in the room this widget has: `bottomMargin` below the card and none at
// its sides. The shadow is blurred no further than that room and drawn for a card narrowed
// by its blur, so it fades out before the widget's bottom and sides instead of being cut.
void paintShadowBelow(QPainter &painter, const QRectF &card, qreal radius, const QColor &color,
                      qreal offset) {
    // For the hero card the offset 8 leaves a reach of 12 and a blur of (4 - 0.5) / 0.57735, about
    // 6.1; the plain card's offset 4 leaves 16 and about 8.4. A reach under 1.5 would make the
    // blur negative, hence the floor at 0.
    const qreal reach = bottomMargin - offset;
    // The blur whose reach (three deviations of the shadow's blur) is `reach`.
    const qreal blur = std::max<qreal>(0, (reach / 3 - 0.5) / 0.57735);
    const CardShadow shadow{color, QPointF(0, offset), blur};
    // What the extent has beyond the offset is taken off both sides of the card, so the blur ends
    // about where the card's own sides are.
    const qreal sideways = shadow.extent() - offset;
    shadow.paint(painter, card.adjusted(sideways, 0, -sideways, 0), radius);
}

} // namespace

void CaseSuggestedAction::paintEvent(QPaintEvent *) {
    const Theme &theme = CurrentTheme::get();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -bottomMargin);
    QPainterPath path;
    if (isHero()) {
        // The shadow is painted before the fill, which then covers the part of it that lies under
        // the card. The hero look uses fixed colours and returns early, so it is the same in dark
        // and light themes.
        paintShadowBelow(painter, card, 24, QColor(0x00, 0x31, 0xFF, 60), 8);
        path.addRoundedRect(card, 24, 24);
        QLinearGradient gradient(card.topRight(), card.bottomLeft());
        gradient.setColorAt(0, QColor::fromRgba(heroTop));
        gradient.setColorAt(1, QColor::fromRgba(heroBottom));
        painter.fillPath(path, gradient);
        return;
    }
    // A pen 1 wide is centred on its path; the half-unit inset puts the stroke from 0 to 1 instead
    // of -0.5 to 0.5, inside the card and on whole units.
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    // Dark themes get theme colours and no shadow; light ones get fixed pale blues. Pen and brush
    // are set in both branches for the one drawPath below.
    if (theme.isDark()) {
        painter.setPen(QPen(theme.colors.outlineVariant, 1));
        painter.setBrush(theme.colors.surfaceContainerHigh);
    } else {
        paintShadowBelow(painter, card, 16, QColor(0x23, 0x66, 0xD9, 20), 4);
        painter.setPen(QPen(QColor(0xD5, 0xE5, 0xFA), 1));
        painter.setBrush(QColor(0xEF, 0xF6, 0xFF));
    }
    painter.drawPath(path);
}

} // namespace kelvora
