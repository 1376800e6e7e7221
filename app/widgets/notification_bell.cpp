/*
 * Paints a bell with a count badge and keeps that count in step with NotificationState. A count
 * arrives either through the shared signal or from the bell's own request, and both ways end in
 * _setCount, which updates the accessible text, repaints and tells listeners. A click runs the
 * owner's opener and, once that finishes, requests the count again. Both steps are coroutines that
 * can outlive the widget, so each checks its guard after waiting before it touches a member.
 */
#include "widgets/notification_bell.h"

#include "configs/theme.h"
#include "services/api/notification_api_service.h"
#include "services/notification_state.h"
#include "utils/diagnostics.h"
#include "utils/persian_digits.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/screen_guard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace kelvora {

namespace {

const QString bellTooltip = QStringLiteral("اعلان‌ها");
const QString bellIcon = QStringLiteral("notifications");
constexpr qreal hoverRadius = 20;

} // namespace

NotificationBell::NotificationBell(PageOpener openNotifications, QWidget *parent)
    : QAbstractButton(parent), _openNotificationsPage(std::move(openNotifications)) {
    setObjectName(QStringLiteral("notification-bell"));
    setToolTip(bellTooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _updateAccessibleText();

    // Connected before the first load, so a count published while the request is under way already
    // reaches this bell.
    connect(&NotificationState::instance(), &NotificationState::unreadCountChanged, this,
            &NotificationBell::_onUnreadCountChanged);
    // A repaint is enough after a theme change, because paintEvent reads the colours afresh.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] { _openNotifications(); });
    _loadUnreadCount();
}

QString NotificationBell::badgeText(qint64 count) {
    if (count <= 0)
        return QString();
    return count < 100 ? PersianDigits::number(count) : QStringLiteral("۹۹+");
}

QSize NotificationBell::sizeHint() const {
    return QSize(boxSize, boxSize);
}

QRectF NotificationBell::glyphRect() const {
    const QPointF centre = QRectF(rect()).center();
    return QRectF(centre.x() - glyphSize / 2.0, centre.y() - glyphSize / 2.0, glyphSize, glyphSize);
}

// A badge of minimum width in a 48 px bell: the glyph spans 12 to 36, so the badge starts at 36 -
// 8.5 - 2 = 25.5 and ends at 42.5; mirrored, it starts at 48 - 42.5 = 5.5. Wider text moves only
// the outer edge.
QRectF NotificationBell::badgeRect() const {
    const QString text = badgeText(_count);
    if (text.isEmpty())
        return QRectF();
    const QFont font = AppFonts::vazir(badgeFontPixelSize, QFont::Bold);
    const qreal badgeWidth =
        qMax<qreal>(badgeMinSize, QFontMetricsF(font).horizontalAdvance(text) + 8);
    // Laid out for left to right, then mirrored: the badge overlaps the glyph's top end corner.
    const QRectF glyph = glyphRect();
    const QRectF ltr(glyph.right() - badgeMinSize / 2.0 - 2, glyph.top() - 5, badgeWidth,
                     badgeMinSize);
    if (layoutDirection() == Qt::LeftToRight)
        return ltr;
    return QRectF(width() - ltr.right(), ltr.top(), ltr.width(), ltr.height());
}

void NotificationBell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &colors = CurrentTheme::get().colors;
    const QRectF glyph = glyphRect();

    if (_hovered || isDown()) {
        // Pressed wins over hovered, and the alpha goes on a copy, leaving the theme's colour as
        // it is.
        QColor shade = colors.onSurface;
        shade.setAlphaF(isDown() ? 0.12 : 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawEllipse(glyph.center(), hoverRadius, hoverRadius);
    }
    if (_count > 0)
        MaterialIcons::paint(painter, glyph, bellIcon, IconVariant::filled, colors.primary);
    else
        MaterialIcons::paint(painter, glyph, bellIcon, IconVariant::outlined,
                             colors.onSurfaceVariant);

    const QString text = badgeText(_count);
    if (!text.isEmpty()) {
        const QRectF badge = badgeRect();
        const qreal radius = badge.height() / 2.0;
        painter.setPen(QPen(colors.surface, badgeBorderWidth));
        painter.setBrush(colors.error);
        painter.drawRoundedRect(badge, radius, radius);
        painter.setPen(colors.onError);
        painter.setFont(AppFonts::vazir(badgeFontPixelSize, QFont::Bold));
        painter.drawText(badge, Qt::AlignCenter, text);
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Eight pixels around the 24 px glyph make a 40 px square, the same extent as the hover
        // circle of radius 20.
        option.rect = glyph.adjusted(-8, -8, 8, 8).toRect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void NotificationBell::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NotificationBell::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QCoro::Task<> NotificationBell::_loadUnreadCount() {
    const ScreenGuard self(this);
    NotificationState &state = NotificationState::instance();
    // Noted before asking: a mark-all-seen while the answer travels makes the answer stale.
    const int generation = state.seenGeneration();
    NotificationApiService service;
    try {
        const qint64 count = co_await service.getUnreadCount();
        if (!self)
            co_return;
        // On false the bell keeps its number. If the shared signal has already delivered the same
        // count, _setCount returns at once.
        if (state.setLoadedCount(count, generation))
            _setCount(count);
    } catch (const std::exception &error) {
        // A bell never shows an error; it keeps its number.
        qCDebug(lcApp) << "Unread count loading failed:" << errorText(error);
    }
}

QCoro::Task<> NotificationBell::_openNotifications() {
    const ScreenGuard self(this);
    // A second press while the page opens (or is open above) opens nothing more.
    if (!_openNotificationsPage || _opening)
        co_return;
    // Set before the wait, so a click that arrives meanwhile returns above; cleared only after the
    // guard confirms the bell still exists.
    _opening = true;
    // A copy, so the opener outlives the bell while the page is open.
    const PageOpener open = _openNotificationsPage;
    co_await open(this);
    if (!self)
        co_return;
    _opening = false;
    co_await _loadUnreadCount();
}

void NotificationBell::_onUnreadCountChanged(qint64 count) {
    if (count != _count)
        _setCount(count);
}

void NotificationBell::_setCount(qint64 count) {
    if (count == _count)
        return;
    // Stored before anything is told: the accessible text and the paint read _count, and a slot on
    // countChanged that calls count() gets the new value.
    _count = count;
    _updateAccessibleText();
    update();
    Q_EMIT countChanged(count);
}

// With no unread items the description is empty; a count of 150 is described as "۹۹+", the same
// text the badge shows.
void NotificationBell::_updateAccessibleText() {
    setAccessibleName(bellTooltip);
    setAccessibleDescription(badgeText(_count));
}

} // namespace kelvora
