#include "features/remote/startup_card_page.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The card's surface, painted from the theme so that it follows theme changes.
class CardSurface : public QWidget {
public:
    explicit CardSurface(QWidget *parent) : QWidget(parent) {
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &colors = CurrentTheme::get().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                            StartupCardPage::cardRadius, StartupCardPage::cardRadius);
        painter.fillPath(path, colors.surfaceContainerLow);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(path);
    }
};

class ErrorBadge : public QWidget {
public:
    ErrorBadge(const QString &iconName, QWidget *parent) : QWidget(parent), _icon(iconName) {
        setFixedSize(StartupCardPage::badgeDiameter, StartupCardPage::badgeDiameter);
        connect(&CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const QColor error = CurrentTheme::get().colors.error;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = error;
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        const qreal inset = width() * 0.25;
        MaterialIcons::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), _icon,
                             IconVariant::round, error);
    }

private:
    QString _icon;
};

QString buttonStyle(StartupCardPage::ButtonKind kind) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QColor background = colors.primary;
    QColor foreground = colors.onPrimary;
    QString border = QStringLiteral("none");
    if (kind == StartupCardPage::ButtonKind::outlined) {
        background = Qt::transparent;
        foreground = colors.primary;
        border = QStringLiteral("1px solid %1").arg(colors.outline.name());
    } else if (kind == StartupCardPage::ButtonKind::tertiary) {
        background = colors.tertiaryContainer;
        foreground = colors.onTertiaryContainer;
    }
    return QStringLiteral("QPushButton { background: %1; color: %2; border: %3; "
                          "border-radius: %4px; padding: 0 16px; }")
        .arg(background.name(QColor::HexArgb), foreground.name(), border)
        .arg(StartupCardPage::buttonRadius);
}

} // namespace

StartupCardPage::StartupCardPage(QWidget *parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *viewport = new QWidget;
    auto *outer = new QHBoxLayout(viewport);
    outer->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    _card = new CardSurface(viewport);
    _card->setObjectName(QStringLiteral("startup-card"));
    _card->setMaximumWidth(maximumCardWidth);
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
    outer->addLayout(column, 100);
    outer->addStretch(1);
    setWidget(viewport);
    // The page background of the window shows through (setWidget turns filling on).
    viewport->setAutoFillBackground(false);
    this->viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

QWidget *StartupCardPage::errorBadge(const QString &iconName, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new ErrorBadge(iconName, row));
    layout->addStretch(1);
    return row;
}

QWidget *StartupCardPage::centredText(const QString &text, int pixelSize, int weight,
                                      QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppFonts::vazir(pixelSize, weight));
    return label;
}

QPushButton *StartupCardPage::cardButton(const QString &label, ButtonKind kind,
                                         const QString &iconName, QWidget *parent) {
    auto *button = new QPushButton(label, parent);
    button->setFixedHeight(buttonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::vazir(15, QFont::DemiBold));
    const auto applyTheme = [button, kind, iconName]() {
        button->setStyleSheet(buttonStyle(kind));
        if (iconName.isEmpty())
            return;
        const ColorScheme &colors = CurrentTheme::get().colors;
        const QColor iconColor = kind == ButtonKind::filled     ? colors.onPrimary
                                 : kind == ButtonKind::outlined ? colors.primary
                                                                : colors.onTertiaryContainer;
        button->setIcon(MaterialIcons::icon(iconName, IconVariant::round, iconColor, 20));
    };
    applyTheme();
    QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, button, applyTheme);
    return button;
}
