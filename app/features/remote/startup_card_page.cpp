/*
 * Lays out a scrolling page around one centred card and supplies the widgets that go on it. The
 * constructor nests scroll area, content widget, card and column, and keeps the last two in
 * members. Derived screens then add to the column through cardLayout() and pass card() as the
 * parent of what they create. The static helpers touch no page state and add nothing to a layout,
 * so placing the returned widget is up to the caller. cardButton hides three button classes behind
 * QAbstractButton, one of which is painted here.
 */
#include "features/remote/startup_card_page.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/card_surface.h"
#include "widgets/general/icon_badge.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/primary_button.h"
#include "widgets/general/secondary_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The support action's colours: a filled button in the tertiary container role.
class TertiaryButton : public QAbstractButton {
public:
    TertiaryButton(const QString &label, const QString &icon, QWidget *parent)
        : QAbstractButton(parent), _icon(icon) {
        // The label lives in QAbstractButton's own text, which sizeHint and paintEvent read back;
        // only the icon name needs a member.
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(PrimaryButton::buttonHeight);
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override {
        return QSize(2 * PrimaryButton::horizontalPadding + fontMetrics().horizontalAdvance(text()),
                     PrimaryButton::buttonHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = colors.tertiaryContainer;
        // Pressed is tested before hovered because the pointer is normally over a button that is
        // being pressed. A factor of 110 divides the colour's brightness by 1.1, so 220 becomes
        // 200, while 104 gives about 211 for the fainter hover shade.
        if (isDown())
            fill = fill.darker(110);
        else if (underMouse())
            fill = fill.darker(104);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), PrimaryButton::cornerRadius,
                                PrimaryButton::cornerRadius);
        PrimaryButton::paintContent(painter,
                                    QRectF(rect()).adjusted(PrimaryButton::horizontalPadding, 0,
                                                            -PrimaryButton::horizontalPadding, 0),
                                    _icon, text(), colors.onTertiaryContainer, layoutDirection());
        // The focus frame lies 2 px inside the edge, so its radius is the button's 12 less 2,
        // which keeps both curves parallel. The brush is cleared first, or the frame would be
        // filled and cover the label.
        if (hasFocus()) {
            painter.setPen(QPen(colors.onTertiaryContainer, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        }
    }

private:
    QString _icon;
};

} // namespace

StartupCardPage::StartupCardPage(QWidget *parent) : QScrollArea(parent) {
    // Lets the content widget grow with the window. Without it the widget would stay at its
    // preferred size and the stretches would have no spare room to centre the card in.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *viewport = new QWidget;
    auto *outer = new QHBoxLayout(viewport);
    outer->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    _card = new CardSurface({.fill = &ColorScheme::surfaceContainerLow, .radius = cardRadius},
                            viewport);
    _card->setObjectName(QStringLiteral("startup-card"));
    _card->setMaximumWidth(maximumCardWidth);
    // The vertical Maximum policy stops the card at the height of its content, so spare height
    // goes to the stretches above and below.
    _card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    _cardLayout = new QVBoxLayout(_card);
    _cardLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    _cardLayout->setSpacing(12);

    // Stretch on all four sides keeps the card centred; a short window scrolls instead.
    auto *column = new QVBoxLayout;
    column->addStretch(1);
    column->addWidget(_card);
    column->addStretch(1);
    outer->addStretch(1);
    // The weight of 100 against 1 on each side gives the column nearly all the width until the
    // card reaches its maximum. A 1000 px window leaves 968 inside the margins: the card stops at
    // 420 and each side takes about 274. In a 400 px window the card gets almost all of the 368.
    outer->addLayout(column, 100);
    outer->addStretch(1);
    // Hands the content widget to the scroll area, which from here on owns it together with the
    // card and all that is added to it.
    setWidget(viewport);
    // The page background of the window shows through (setWidget turns filling on).
    viewport->setAutoFillBackground(false);
    // The local variable hides the member function of the same name, hence the explicit this. The
    // scroll area's viewport lies behind the content widget, and either of them would cover the
    // window if filled.
    this->viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

// The stretches on both sides centre the badge in a row that itself takes the full width of the
// column.
QWidget *StartupCardPage::errorBadge(const QString &iconName, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new IconBadge(
        iconName, StartupCardPage::badgeDiameter,
        IconBadge::tintedCircle(&ColorScheme::error, 0.12, StartupCardPage::badgeDiameter), row));
    layout->addStretch(1);
    return row;
}

QWidget *StartupCardPage::centredText(const QString &text, int pixelSize, int weight,
                                      QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // The default format guesses, and would render a message that looks like markup as rich text;
    // this way it appears literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppFonts::vazir(pixelSize, weight));
    return label;
}

QAbstractButton *StartupCardPage::cardButton(const QString &label, ButtonKind kind,
                                             const QString &iconName,
                                             std::function<void()> onPressed, QWidget *parent) {
    QAbstractButton *button = nullptr;
    if (kind == ButtonKind::filled) {
        auto *primary = new PrimaryButton(label, iconName, parent);
        primary->setOnPressed(std::move(onPressed));
        button = primary;
    } else if (kind == ButtonKind::outlined) {
        auto *secondary = new SecondaryButton(label, iconName, parent);
        secondary->setOnPressed(std::move(onPressed));
        button = secondary;
    } else {
        button = new TertiaryButton(label, iconName, parent);
        // The button is also the context object, so the connection and the stored callback go away
        // with it. The callback must not be empty for this kind, since it is called without a
        // check.
        QObject::connect(button, &QAbstractButton::clicked, button, std::move(onPressed));
    }
    // Set after the branches so that it overrides whatever policy the button classes chose, and
    // all three kinds fill the card's width.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace kelvora
