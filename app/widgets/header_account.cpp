/*
 * Draws a clickable chip with an avatar and the stored user's name, and opens the profile on a
 * click. Each show, and each change of the stored user while visible, starts an asynchronous load
 * that ends in _setName and the loaded signal. A generation counter lets only the newest load set
 * the name. sizeHint and paintEvent use the same fonts, paddings and gaps, so the two must be
 * changed together.
 */
#include "widgets/header_account.h"

#include "configs/theme.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/stored_user_notifier.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/home_shell_link.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/screen_guard.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

namespace kelvora {

namespace {

const QString fallbackName = QStringLiteral("کاربر");

// Every header built from now on gets this chip.

} // namespace

HeaderAccount::HeaderAccount(QWidget *parent) : QAbstractButton(parent), _name(fallbackName) {
    setObjectName(QStringLiteral("header-account"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(minHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(_name);
    setAccessibleName(_name);
    connect(this, &QAbstractButton::clicked, this,
            [this] { HomeShellLink::instance().openProfile(this); });
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    connect(&StoredUserNotifier::instance(), &StoredUserNotifier::changed, this, [this] {
        // A hidden chip can skip the change, because showEvent reloads.
        if (isVisible())
            reload();
    });
}

void HeaderAccount::setCompact(bool compact) {
    if (_compact == compact)
        return;
    _compact = compact;
    // The radius, gap and font in sizeHint all depend on the compact form.
    updateGeometry();
    update();
}

void HeaderAccount::reload() {
    _load();
}

QCoro::Task<> HeaderAccount::_load() {
    const ScreenGuard self(this);
    const int generation = ++_generation;
    std::optional<UserInfoModel> user;
    try {
        user = co_await UserStorageService().getUser();
    } catch (const std::exception &) {
        // A failed read counts as no user: the fallback name is set and loaded is still emitted.
        user.reset();
    }
    // The guard is tested first, since _generation is a member and can't be read once the widget
    // is gone. If a second reload starts during the first, the first resumes with 1 against 2 and
    // ends without a signal.
    if (!self || generation != _generation)
        co_return;
    _setName(user ? user->fullName().trimmed() : QString());
    Q_EMIT loaded();
}

void HeaderAccount::_setName(const QString &name) {
    // A name of white space only arrives here empty, because _load trims it.
    _name = name.isEmpty() ? fallbackName : name;
    setToolTip(_name);
    setAccessibleName(_name);
    update();
}

QSize HeaderAccount::sizeHint() const {
    const int radius = _compact ? avatarRadiusCompact : avatarRadius;
    const QFont font =
        AppFonts::vazir(_compact ? namePixelSizeCompact : namePixelSize, QFont::Bold);
    const int name = QFontMetrics(font).horizontalAdvance(_name);
    // In the normal form this is 16 + 30 + 8 = 54 plus the name's width; in the compact form, 16 +
    // 24 + 5 = 45 plus the name.
    return QSize(2 * horizontalPadding + 2 * radius + (_compact ? gapCompact : gap) + name,
                 minHeight);
}

QSize HeaderAccount::minimumSizeHint() const {
    // Leaves out the avatar and name, so the chip may be made narrower than its text; paintEvent
    // then elides the name.
    return QSize(2 * horizontalPadding, minHeight);
}

void HeaderAccount::showEvent(QShowEvent *) {
    reload();
}

void HeaderAccount::paintEvent(QPaintEvent *) {
    const auto &colors = CurrentTheme::get().colors;
    const int radius = _compact ? avatarRadiusCompact : avatarRadius;
    const int spacing = _compact ? gapCompact : gap;
    const QFont font =
        AppFonts::vazir(_compact ? namePixelSizeCompact : namePixelSize, QFont::Bold);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown() || hasFocus()) {
        QColor overlay = colors.primary;
        overlay.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    // Left-to-right arithmetic, mirrored once.
    QRect avatar(horizontalPadding, (height() - 2 * radius) / 2, 2 * radius, 2 * radius);
    // QRect::right() is the last column inside the rectangle, hence the + 1: a normal avatar
    // covers 8 to 37 and the text starts at 46.
    QRect text(avatar.right() + 1 + spacing, 0,
               std::max(0, width() - horizontalPadding - (avatar.right() + 1 + spacing)), height());
    avatar = QStyle::visualRect(layoutDirection(), rect(), avatar);
    text = QStyle::visualRect(layoutDirection(), rect(), text);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primaryContainer);
    painter.drawEllipse(avatar);
    const int iconSize = qRound(radius * 1.2);
    const QRect icon(avatar.center().x() - iconSize / 2 + 1, avatar.center().y() - iconSize / 2 + 1,
                     iconSize, iconSize);
    MaterialIcons::paint(painter, icon, MaterialIcons::person, IconVariant::filled,
                         colors.onPrimaryContainer);
    painter.setFont(font);
    painter.setPen(colors.onSurface);
    const Qt::Alignment align =
        Qt::AlignVCenter | Qt::AlignAbsolute |
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter.drawText(text, align,
                     QFontMetrics(font).elidedText(_name, Qt::ElideRight, text.width()));
}

} // namespace kelvora
