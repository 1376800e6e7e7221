/*
 * Builds and paints the side bar from one table of sections. The constructor makes a button for
 * each row, and `_applyLayout` passes the expanded state to the brand, the items and the account
 * tile, which then set their own heights or drawing. A click only emits `sectionSelected`; the
 * highlight moves when `setSelectedIndex` is called, and the items read it back from
 * `NavItemAccessible` while painting. Positions are worked out left to right and mirrored by
 * `visual` for right-to-left layouts. The account name arrives asynchronously through
 * `refreshAccount`, where a counter discards answers that a newer request has overtaken.
 */
#include "widgets/desktop_sidebar.h"

#include "configs/theme.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/stored_user_notifier.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/nav_item_accessible.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// One row of the section table: label, icon when not selected, icon when selected.
struct SidebarSection {
    QString label;
    QString icon;
    IconVariant iconVariant;
    QString selectedIcon;
    // Each state needs its own variant because some sections change the icon's name between states
    // (`grid_view` to `dashboard`) while others keep the name and change only the variant
    // (`folder`, outlined to filled).
    IconVariant selectedVariant;
};

// A row's position is its public index: it goes into the item's object name and into
// `sectionSelected`. Moving rows therefore means checking `DesktopSidebar::profileIndex`, which is
// 4 and must stay the position of the profile row.
const QList<SidebarSection> &sections() {
    static const QList<SidebarSection> table = {
        {QStringLiteral("داشبورد"), QStringLiteral("grid_view"), IconVariant::filled,
         QStringLiteral("dashboard"), IconVariant::filled},
        {QStringLiteral("پرونده‌ها"), QStringLiteral("folder"), IconVariant::outlined,
         QStringLiteral("folder"), IconVariant::filled},
        {QStringLiteral("جلسات"), QStringLiteral("event"), IconVariant::outlined,
         QStringLiteral("event"), IconVariant::filled},
        {QStringLiteral("جستجوی قوانین"), QStringLiteral("manage_search"), IconVariant::outlined,
         QStringLiteral("manage_search"), IconVariant::round},
        {QStringLiteral("پروفایل"), QStringLiteral("person_outline"), IconVariant::filled,
         QStringLiteral("person"), IconVariant::filled},
    };
    return table;
}

} // namespace

// Negative indexes and those past the end both give an empty string, so callers need not check the
// range first.
QString DesktopSidebar::sectionLabel(int index) {
    return index >= 0 && index < sections().size() ? sections().at(index).label : QString();
}

QStringList DesktopSidebar::sectionLabels() {
    QStringList labels;
    for (const SidebarSection &section : sections())
        labels.append(section.label);
    return labels;
}

namespace {

// Both bar backgrounds are dark, so one set of white tints serves the light and the dark theme
// alike; `opacity` runs from 0 to 1.
QColor white(qreal opacity) {
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// A rectangle laid out left to right, placed for the widget's reading direction.
QRectF visual(const QWidget *widget, const QRectF &logical) {
    if (widget->layoutDirection() == Qt::LeftToRight)
        return logical;
    // The distance from the right edge becomes the distance from the left. In an item 288 wide, an
    // icon at x 14 to 35 is moved to 288 - 35 = 253. Top and size stay as they are.
    return QRectF(widget->width() - logical.right(), logical.top(), logical.width(),
                  logical.height());
}

// Draws one line of text, cut with an ellipsis where it is too wide. `logical` must be the
// unmirrored rectangle, since this function applies `visual` itself; passing a mirrored one would
// flip it back.
void drawText(QPainter &painter, const QWidget *widget, const QRectF &logical, const QString &text,
              const QFont &font, const QColor &color, Qt::Alignment alignment) {
    // Measured with the very font that draws the text, as a heavier weight is wider and would
    // otherwise be elided at the wrong place.
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, logical.width());
    painter.setFont(font);
    painter.setPen(color);
    QTextOption option(QStyle::visualAlignment(widget->layoutDirection(), alignment));
    // The text has already been cut to the width, so a small rounding difference must not push its
    // last word onto a second line.
    option.setWrapMode(QTextOption::NoWrap);
    // Set explicitly so that a name in Latin letters follows the bar's direction instead of the
    // direction of its own characters.
    option.setTextDirection(widget->layoutDirection());
    painter.drawText(visual(widget, logical), shown, option);
}

// The brand row: the sparkle tile and, expanded, the name and tagline beside it.
class SidebarBrand : public QWidget {
public:
    explicit SidebarBrand(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sidebar-brand"));
        setFixedHeight(tileSize);
    }
    // Only a repaint is needed: the height is the tile's in both states, and the width comes from
    // the layout.
    void setExpanded(bool expanded) {
        _expanded = expanded;
        update();
    }

    static constexpr int tileSize = 42;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Collapsed, the tile stands alone in the middle of the bar.
        const qreal tileX = _expanded ? 0 : (width() - tileSize) / 2.0;
        // Collapsed, the brand is 92 - 2 * 12 = 68 wide, so the tile starts at (68 - 42) / 2 = 13;
        // mirroring a centred tile leaves it where it is.
        const QRectF tile = visual(this, QRectF(tileX, 0, tileSize, tileSize));
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.12));
        painter.drawRoundedRect(tile, 13, 13);
        MaterialIcons::paint(painter, tile.adjusted(10, 10, -10, -10),
                             QStringLiteral("auto_awesome"), IconVariant::filled,
                             DesktopSidebar::gold, layoutDirection());
        if (!_expanded)
            return;
        // The text begins 12 pixels after the tile, at 54. Its two rows, 24 and 18 high, add up to
        // the tile's 42, so the name and tagline line up with its top and bottom.
        const qreal textX = tileSize + 12;
        const qreal textWidth = width() - textX;
        drawText(painter, this, QRectF(textX, 0, textWidth, 24), QStringLiteral("کلورا"),
                 AppFonts::vazir(17, 800), Qt::white, Qt::AlignLeading | Qt::AlignVCenter);
        drawText(painter, this, QRectF(textX, 24, textWidth, 18),
                 QStringLiteral("همراه هوشمند حقوقی"), AppFonts::vazir(12), white(0.70),
                 Qt::AlignLeading | Qt::AlignVCenter);
    }

private:
    bool _expanded = false;
};

// A hairline between the groups of the bar.
class SidebarDivider : public QWidget {
public:
    // 17 is the 1-pixel line with 8 pixels of space on either side; `paintEvent` draws it at y 8
    // to match.
    explicit SidebarDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(17); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 8, width(), 1), white(0.12));
    }
};

// One section of the bar, announced as a button with its label and selected state.
class SidebarItem : public QAbstractButton {
public:
    SidebarItem(const SidebarSection &section, QWidget *parent)
        : QAbstractButton(parent), _section(section) {
        // The item keeps no selected flag of its own. `setSelectedIndex` writes the state through
        // `NavItemAccessible` and `paintEvent` reads it there, so what is drawn and what is
        // announced come from one place.
        NavItemAccessible::mark(this);
        // Makes Qt repaint the button when the pointer enters or leaves, which `paintEvent`
        // depends on because it reads `underMouse()`.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(section.label);
        setText(section.label);
        // Gives the item its collapsed height and tooltip from the start, since the member's
        // default alone would set neither.
        setExpanded(false);
    }

    void setExpanded(bool expanded) {
        _expanded = expanded;
        // Collapsed, the icon takes y 12 to 33 and the label y 37 to 55, which needs the taller
        // 64; expanded, they share one row of 50.
        setFixedHeight(expanded ? 50 : 64);
        // The tooltip carries the full name only while collapsed, where the label may be shortened
        // or elided.
        setToolTip(expanded ? QString() : section().label);
        update();
    }
    const SidebarSection &section() const { return _section; }

    // Collapsed, the long section name is shortened to fit under the icon.
    QString collapsedLabel() const {
        // Compares with the label text in the table, so the two literals must be changed together;
        // otherwise the full name is used and elided to the narrow width.
        return _section.label == QStringLiteral("جستجوی قوانین") ? QStringLiteral("قوانین")
                                                                 : _section.label;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = NavItemAccessible::isSelected(this);
        // Selection wins over hover: a selected item keeps its 0.15 fill under the pointer, and
        // 0.08 is for hovering alone.
        if (selected || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(selected ? 0.15 : 0.08));
            painter.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        if (hasFocus()) {
            painter.setPen(QPen(white(0.5), 1));
            painter.setBrush(Qt::NoBrush);
            // The half-pixel inset centres the 1-pixel pen inside the widget; on the bare edge,
            // half of the outline would be clipped.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
        const QString icon = selected ? _section.selectedIcon : _section.icon;
        const IconVariant variant = selected ? _section.selectedVariant : _section.iconVariant;
        const QColor iconColor = white(selected ? 1.0 : 0.78);
        constexpr qreal iconSize = 21;
        if (_expanded) {
            const qreal y = (height() - iconSize) / 2;
            MaterialIcons::paint(painter, visual(this, QRectF(14, y, iconSize, iconSize)), icon,
                                 variant, iconColor, layoutDirection());
            const qreal textX = 14 + iconSize + 13;
            // A selected item gives up room for its gold dot, 5 wide with a gap of 10. At 288 wide
            // the text runs from 48 to 259 and the dot from 269 to 274; unselected, the text may
            // run on to 274.
            const qreal dotSpace = selected ? 5 + 10 : 0;
            drawText(painter, this, QRectF(textX, 0, width() - textX - 14 - dotSpace, height()),
                     _section.label, AppFonts::vazir(14, selected ? 800 : 500), Qt::white,
                     Qt::AlignLeading | Qt::AlignVCenter);
            if (selected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(DesktopSidebar::gold);
                painter.drawEllipse(
                    visual(this, QRectF(width() - 14 - 5, (height() - 5) / 2.0, 5, 5)));
            }
            return;
        }
        // The collapsed icon is centred, so it looks the same in both directions and needs no
        // `visual`.
        const qreal x = (width() - iconSize) / 2;
        MaterialIcons::paint(painter, QRectF(x, 12, iconSize, iconSize), icon, variant, iconColor,
                             layoutDirection());
        drawText(painter, this, QRectF(2, 12 + iconSize + 4, width() - 4, 18), collapsedLabel(),
                 AppFonts::vazir(10, selected ? 700 : 500), iconColor, Qt::AlignCenter);
    }

private:
    SidebarSection _section;
    bool _expanded = false;
};

// The signed-in user at the bottom of the bar; a tap opens the profile section.
class SidebarAccountTile : public QAbstractButton {
public:
    explicit SidebarAccountTile(QWidget *parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("sidebar-account"));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setExpanded(false);
    }

    // The height differs between the states because the expanded tile holds two lines of text
    // beside the avatar.
    void setExpanded(bool expanded) {
        _expanded = expanded;
        setFixedHeight(expanded ? 60 : 52);
        _updateTexts();
    }
    // The button's own text stores the name, and `_updateTexts` carries it on to the accessible
    // name, the tooltip and the painting.
    void setName(const QString &name) {
        setText(name);
        _updateTexts();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.08));
            painter.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        constexpr qreal avatar = 36;
        const qreal y = (height() - avatar) / 2;
        const qreal x = _expanded ? 10 : (width() - avatar) / 2;
        const QRectF circle = visual(this, QRectF(x, y, avatar, avatar));
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.15));
        painter.drawEllipse(circle);
        MaterialIcons::paint(painter, circle.adjusted(8, 8, -8, -8), MaterialIcons::person,
                             IconVariant::filled, Qt::white, layoutDirection());
        if (!_expanded)
            return;
        constexpr qreal chevron = 20;
        const qreal textX = 10 + avatar + 10;
        // Leaves room for the chevron at the end. At 288 wide the text runs from 56 to 252 and the
        // chevron from 258 to 278, which keeps a gap of 6 between them.
        const qreal textWidth = width() - textX - chevron - 16;
        // The two lines are 22 + 18 = 40 high, so in the 60-pixel tile they start at y 10.
        const qreal top = (height() - 40) / 2;
        drawText(painter, this, QRectF(textX, top, textWidth, 22), text(), AppFonts::vazir(14, 700),
                 Qt::white, Qt::AlignLeading | Qt::AlignVCenter);
        drawText(painter, this, QRectF(textX, top + 22, textWidth, 18),
                 QStringLiteral("حساب کاربری"), AppFonts::vazir(11), white(0.70),
                 Qt::AlignLeading | Qt::AlignVCenter);
        MaterialIcons::paint(painter,
                             visual(this, QRectF(width() - 10 - chevron, (height() - chevron) / 2,
                                                 chevron, chevron)),
                             MaterialIcons::chevronRight, IconVariant::filled, white(0.70),
                             layoutDirection());
    }

private:
    // Must run after either the name or the expanded state changes, as the tooltip depends on
    // both: collapsed, the name is not painted, so the tooltip is where it can be read.
    void _updateTexts() {
        setAccessibleName(text());
        setToolTip(_expanded ? QString() : text());
        update();
    }

    bool _expanded = false;
};

} // namespace

QColor DesktopSidebar::backgroundColor(bool dark) {
    return dark ? QColor(0x1D, 0x20, 0x25) : QColor(0x1E, 0x3A, 0x5F);
}

QColor DesktopSidebar::borderColor(bool dark) {
    return white(dark ? 0.12 : 0.16);
}

DesktopSidebar::DesktopSidebar(QWidget *parent)
    : QWidget(parent), _layout(new QVBoxLayout(this)), _brand(new SidebarBrand(this)),
      _accountTile(new SidebarAccountTile(this)), _accountName(QStringLiteral("حساب کاربری")) {
    setObjectName(QStringLiteral("desktop-sidebar"));
    // Tells Qt not to clear the area before painting, so `paintEvent` has to cover the whole
    // rectangle with an opaque colour or old pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _layout->setSpacing(6);
    _layout->addWidget(_brand);
    _layout->addWidget(new SidebarDivider(this));
    const QList<SidebarSection> &table = sections();
    for (int index = 0; index < table.size(); ++index) {
        auto *item = new SidebarItem(table[index], this);
        item->setObjectName(QStringLiteral("sidebar-item-%1").arg(index));
        // The index is captured by value, as the loop variable is gone by the time of a click. The
        // highlight does not move here; that waits for `setSelectedIndex`.
        connect(item, &QAbstractButton::clicked, this,
                [this, index] { Q_EMIT sectionSelected(index); });
        _items.append(item);
        _layout->addWidget(item);
    }
    // Takes up the spare height, which keeps the second divider and the account tile at the
    // bottom.
    _layout->addStretch(1);
    _layout->addWidget(new SidebarDivider(this));
    // Tab reads the side bar from the top: the sections, then the account below them. The
    // tile was made first; placed again, it is the last child, and the focus order follows
    // the children's order when the side bar moves into the shell.
    _accountTile->setParent(nullptr);
    // Setting the same parent again does nothing in Qt, so only the detour through no parent moves
    // the tile to the end of the children.
    _accountTile->setParent(this);
    _layout->addWidget(_accountTile);
    // Shows the default name until the stored user has been read.
    static_cast<SidebarAccountTile *>(_accountTile)->setName(_accountName);
    connect(_accountTile, &QAbstractButton::clicked, this,
            [this] { Q_EMIT sectionSelected(profileIndex); });
    // The colours are looked up in `paintEvent`, so a theme change needs a repaint and nothing
    // more.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    connect(&StoredUserNotifier::instance(), &StoredUserNotifier::changed, this,
            &DesktopSidebar::refreshAccount);
    setSelectedIndex(0);
    // Called directly because `setExpanded(false)` would return early, the bar being collapsed
    // already. It needs the brand, the items and the tile to exist.
    _applyLayout();
    refreshAccount();
}

// Emits nothing, so it can be called in answer to `sectionSelected` without a loop. An index
// outside the table is stored as given and leaves no item selected.
void DesktopSidebar::setSelectedIndex(int index) {
    _selectedIndex = index;
    for (int i = 0; i < _items.size(); ++i)
        NavItemAccessible::setSelected(_items[i], i == index);
}

void DesktopSidebar::setExpanded(bool expanded) {
    if (_expanded == expanded)
        return;
    _expanded = expanded;
    _applyLayout();
}

// Sets the width and margins together, leaving the children 320 - 2 * 16 = 288 or 92 - 2 * 12 = 68
// pixels. The casts hold because the constructor fills these base-class pointers with exactly
// these widget types.
void DesktopSidebar::_applyLayout() {
    setFixedWidth(_expanded ? expandedWidth : collapsedWidth);
    const int side = _expanded ? 16 : 12;
    _layout->setContentsMargins(side, 20, side, 16);
    static_cast<SidebarBrand *>(_brand)->setExpanded(_expanded);
    for (QAbstractButton *item : std::as_const(_items))
        static_cast<SidebarItem *>(item)->setExpanded(_expanded);
    static_cast<SidebarAccountTile *>(_accountTile)->setExpanded(_expanded);
}

void DesktopSidebar::refreshAccount() {
    // Numbers each request so that only the latest may set the name. If the constructor's read is
    // number 1 and the first show starts number 2, a late answer to 1 finds the counter at 2 and
    // is dropped.
    const int generation = ++_accountGeneration;
    // `this` is the context object: if the bar is destroyed before the read ends, the callback is
    // not run.
    QCoro::connect(UserStorageService().getUser(), this,
                   [this, generation](const std::optional<UserInfoModel> &user) {
                       if (generation != _accountGeneration)
                           return;
                       // A missing user and a name made of blanks both end up as an empty string,
                       // and so as the default name.
                       const QString name = user ? user->fullName().trimmed() : QString();
                       _accountName = name.isEmpty() ? QStringLiteral("حساب کاربری") : name;
                       static_cast<SidebarAccountTile *>(_accountTile)->setName(_accountName);
                   });
}

void DesktopSidebar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const bool dark = CurrentTheme::get().isDark();
    painter.fillRect(rect(), backgroundColor(dark));
    // The hairline sits on the end side, against the content.
    const qreal x = layoutDirection() == Qt::RightToLeft ? 0 : width() - 1;
    painter.fillRect(QRectF(x, 0, 1, height()), borderColor(dark));
}

// Reads the user again at each show, in addition to the reads started by `StoredUserNotifier`.
void DesktopSidebar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refreshAccount();
}

} // namespace kelvora
