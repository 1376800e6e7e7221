/*
 * Paints the rows, boxes and cards of a settings-style page by hand, reading colours from
 * CurrentTheme inside each paintEvent, so a theme change needs only a repaint. Horizontal
 * positions are worked out as if the layout ran left to right and then mirrored with
 * QStyle::visualRect, which lets one set of numbers serve both directions. The factory functions
 * at the end return widgets without a parent, so the caller has to place them in a layout or own
 * them. Rows and content passed to the factories are reparented to the box or card that holds
 * them.
 */
#include "screens/profile/profile_widgets.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/icon_badge.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/soft_card_shadow.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace kelvora {

namespace ProfileWidgets {

namespace {

constexpr int tileSize = 36;
constexpr int dividerStart = 56;
constexpr int dividerEnd = 16;
constexpr qreal groupRadius = 16;

QColor primaryRole(const ColorScheme &colors) {
    return colors.primary;
}
QColor onSurfaceRole(const ColorScheme &colors) {
    return colors.onSurface;
}
QColor mutedRole(const ColorScheme &colors) {
    return colors.onSurfaceVariant;
}

// Repaints on every theme change.
void followTheme(QWidget *widget) {
    // The widget is the connection's context object, so Qt drops the connection when the widget is
    // destroyed. qOverload<> picks the update() without arguments among its overloads.
    QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, widget,
                     qOverload<>(&QWidget::update));
}

// The rounded box behind a group of rows, with its dividers.
class GroupBox : public QWidget {
public:
    using QWidget::QWidget;
    // Borrowed pointers that paintEvent dereferences for their geometry, in top to bottom order. A
    // row must not be deleted while the box can still paint.
    QList<QWidget *> rows;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &colors = CurrentTheme::get().colors;
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.setBrush(colors.surface);
        // A pen 1 wide is centred on its path, so the half-pixel inset puts the outline on whole
        // pixels and keeps it inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), groupRadius,
                                groupRadius);
        painter.setPen(QPen(colors.outlineVariant, 1));
        // Testing i + 1 against the size leaves out the last row: three rows give lines after rows
        // 0 and 1, and one row or none gives no line.
        for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
            const qreal y = rows[i]->geometry().bottom() + 0.5;
            // At a width of 320 the line covers x 56 to 303; in a right-to-left layout visualRect
            // turns that into 16 to 263, so the wide indent stays on the icon side.
            const QRect ltr(dividerStart, 0, width() - dividerStart - dividerEnd, 1);
            const QRect line = QStyle::visualRect(layoutDirection(), rect(), ltr);
            painter.drawLine(QPointF(line.left(), y), QPointF(line.right(), y));
        }
    }
};

// A surface card with a hairline outline and the soft card shadow.
class Card : public QWidget {
public:
    Card(qreal radius, QWidget *parent = nullptr) : QWidget(parent), _radius(radius) {
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme &theme = CurrentTheme::get();
        const qreal inset = 8;
        // The body sits 2 higher than centre, leaving 8 at the sides, 6 above and 10 below for the
        // shadow. The content margins in card() repeat these numbers, and both must change
        // together or the content leaves the body.
        const QRectF body = QRectF(rect()).adjusted(inset, inset - 2, -inset, -inset - 2);
        softCardShadow(theme).paint(painter, body, _radius);
        painter.setPen(QPen(theme.colors.outlineVariant, 1));
        painter.setBrush(theme.colors.surface);
        painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    }

private:
    qreal _radius;
};

} // namespace

// The title is kept as the button's own text, which paintEvent reads back through text(). The
// colours are stored as functions of the scheme rather than as values, so they are resolved again
// on each paint.
ActionTile::ActionTile(QString icon, QString title, QString subtitle, QWidget *parent)
    : QAbstractButton(parent), _icon(std::move(icon)), _subtitle(std::move(subtitle)),
      _iconColor(primaryRole), _titleColor(onSurfaceRole), _trailingColor(mutedRole) {
    setText(title);
    setAccessibleName(title);
    // Reads the member because the subtitle parameter has already been moved from.
    setAccessibleDescription(_subtitle);
    setToolTip(_subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _trailingIcon = MaterialIcons::chevronRight; // mirrored to point at the end side
    followTheme(this);
}

void ActionTile::setIcon(const QString &icon) {
    _icon = icon;
    update();
}

// The row paints the subtitle on one line and may cut it, so the tooltip and the accessible
// description carry the full text and have to change with it.
void ActionTile::setSubtitle(const QString &subtitle) {
    _subtitle = subtitle;
    setAccessibleDescription(subtitle);
    setToolTip(subtitle);
    update();
}

void ActionTile::setIconColor(ColorRole role) {
    _iconColor = std::move(role);
    update();
}

void ActionTile::setTitleColor(ColorRole role) {
    _titleColor = std::move(role);
    update();
}

// An empty text removes the trailing text, and its width goes back to the title and subtitle on
// the next paint.
void ActionTile::setTrailingText(const QString &text) {
    _trailingText = text;
    update();
}

void ActionTile::setTrailingIcon(const QString &icon, ColorRole role) {
    _trailingIcon = icon;
    _trailingColor = std::move(role);
    update();
}

// With the Fixed vertical policy, this height is the one a layout gives the row; the width is only
// a starting point because the row expands.
QSize ActionTile::sizeHint() const {
    return QSize(320, height);
}

QSize ActionTile::minimumSizeHint() const {
    return QSize(160, height);
}

void ActionTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &colors = CurrentTheme::get().colors;
    const Qt::LayoutDirection direction = layoutDirection();
    auto place = [&](const QRect &ltr) {
        return QStyle::visualRect(direction, rect(), ltr);
    };

    // The tile fills no background of its own, so this translucent shade lies over whatever the
    // parent painted. Pressed wins over hovered.
    if (_hovered || isDown()) {
        QColor shade = colors.onSurface;
        shade.setAlphaF(isDown() ? 0.10 : 0.05);
        painter.fillRect(rect(), shade);
    }

    // The class constant named height hides QWidget::height(), hence the qualified call for the
    // actual size. At 64 high the centre is 32 and the icon starts at 22.
    const int centreY = QWidget::height() / 2;
    const QRect icon(horizontalPadding, centreY - iconSize / 2, iconSize, iconSize);
    MaterialIcons::paint(painter, place(icon), _icon, IconVariant::round, _iconColor(colors),
                         direction);

    // The end side: the trailing icon, and before it the trailing text.
    int end = width() - horizontalPadding;
    if (!_trailingIcon.isEmpty()) {
        const QRect trailing(end - 20, centreY - 10, 20, 20);
        MaterialIcons::paint(painter, place(trailing), _trailingIcon, IconVariant::round,
                             _trailingColor(colors), direction);
        // From here end marks where the free space stops. At a width of 320 it goes from 304 to
        // 278 after the icon, and a trailing text 40 wide then moves it to 230.
        end -= 20 + 6;
    }
    const QFont trailingFont = AppFonts::vazir(13, QFont::Medium);
    if (!_trailingText.isEmpty()) {
        const int textWidth = QFontMetrics(trailingFont).horizontalAdvance(_trailingText);
        const QRect trailing(end - textWidth, 0, textWidth, QWidget::height());
        painter.setPen(colors.onSurfaceVariant);
        painter.setFont(trailingFont);
        painter.drawText(place(trailing), Qt::AlignCenter, _trailingText);
        end -= textWidth + 8;
    }

    const int textLeft = horizontalPadding + iconSize + iconGap;
    // The title starts at 16 + 21 + 14 = 51, so an end of 230 leaves 179. A row too narrow for its
    // trailing parts gets 0 instead of a negative width.
    const int textWidth = qMax(0, end - textLeft);
    // place() has already mirrored the rectangle, so the alignment names the physical side;
    // AlignAbsolute stops Qt from swapping left and right a second time.
    const int align =
        (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const QFont titleFont = AppFonts::vazir(14, QFont::Bold);
    const QFont subtitleFont = AppFonts::vazir(11);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    // Title, a gap of 2 and subtitle are centred as one block. With font heights of 24 and 18 the
    // block is 44, so in a row 64 high the title starts at 10 and the subtitle at 36.
    const int blockHeight = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int top = centreY - blockHeight / 2;
    painter.setLayoutDirection(direction);
    painter.setPen(_titleColor(colors));
    painter.setFont(titleFont);
    painter.drawText(place(QRect(textLeft, top, textWidth, titleMetrics.height())),
                     align | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setPen(colors.onSurfaceVariant);
    painter.setFont(subtitleFont);
    painter.drawText(place(QRect(textLeft, top + titleMetrics.height() + 2, textWidth,
                                 subtitleMetrics.height())),
                     align | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(_subtitle, Qt::ElideRight, textWidth));

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        // initFrom fills in the widget's state, palette and full rectangle, so the inset rectangle
        // has to be set after it.
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void ActionTile::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionTile::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QWidget *sectionTitle(const QString &title, const QString &icon, const QString &subtitle) {
    auto *widget = new QWidget;
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(4, 8, 4, 8);
    row->setSpacing(12);
    row->addWidget(new IconBadge(icon, tileSize,
                                 {&ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer,
                                  IconVariant::round, 10, 8, std::nullopt}),
                   0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title);
    // Plain text keeps QLabel from detecting and rendering markup in the string.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(AppFonts::vazir(15, QFont::ExtraBold));
    auto *subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setFont(AppFonts::vazir(12));
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    // The stretch gives the texts all the width beside the badge, which is the width the subtitle
    // wraps to.
    row->addLayout(texts, 1);
    return widget;
}

QWidget *settingsGroup(const QList<QWidget *> &rows) {
    auto *box = new GroupBox;
    followTheme(box);
    box->rows = rows;
    auto *column = new QVBoxLayout(box);
    // Keeps the rows off the outline, which the box paints in its outermost pixel.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(1); // room for the divider
    for (QWidget *row : rows)
        column->addWidget(row);
    return box;
}

QWidget *card(QWidget *content, qreal radius) {
    auto *widget = new Card(radius);
    auto *layout = new QVBoxLayout(widget);
    // The shadow is painted inside the widget, around the card body.
    layout->setContentsMargins(8, 6, 8, 10);
    layout->addWidget(content);
    return widget;
}

} // namespace ProfileWidgets

} // namespace kelvora
