/*
 * Paints a row of navigation items and reports which one was clicked. The constructor makes one
 * button per entry of a fixed table, and a click sends that entry's index out through
 * sectionSelected without changing the selection. The owner answers with setSelectedIndex, which
 * marks the items through NavItemAccessible; their painting reads the mark back from there.
 * HomeScreen does this from its rebuild after showTab.
 */
#include "screens/home/home_bottom_bar.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/toast_host.h"
#include "widgets/nav_item_accessible.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace kelvora {

namespace {

struct BarSection {
    QString label;
    QString icon;
};

// An entry's position is its section index: it is what sectionSelected carries and what HomeScreen
// uses to pick the page, so reordering the table means reordering the section factories too.
const QList<BarSection> &sections() {
    static const QList<BarSection> table = {
        {QStringLiteral("داشبورد"), QStringLiteral("dashboard")},
        {QStringLiteral("پرونده‌ها"), QStringLiteral("folder")},
        {QStringLiteral("جلسات"), QStringLiteral("event")},
        {QStringLiteral("قوانین"), QStringLiteral("manage_search")},
        {QStringLiteral("پروفایل"), QStringLiteral("person")},
    };
    return table;
}

// One item: the icon over its label, announced as a button with its selected state.
class BottomBarItem : public QAbstractButton {
public:
    BottomBarItem(const BarSection &section, QWidget *parent)
        : QAbstractButton(parent), _icon(section.icon) {
        NavItemAccessible::mark(this);
        setText(section.label);
        setAccessibleName(section.label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme &theme = CurrentTheme::get();
        // The item keeps no selected flag of its own; HomeBottomBar::setSelectedIndex writes the
        // state read here.
        const bool selected = NavItemAccessible::isSelected(this);
        QColor color = theme.colors.onSurfaceVariant;
        if (selected)
            color = theme.colors.primary;
        else
            color.setAlphaF(0.65);
        // Painted before the icon and label, so the translucent highlight lies beneath them.
        if (hasFocus()) {
            QColor ring = theme.colors.primary;
            ring.setAlphaF(0.12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ring);
            painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 12, 12);
        }
        constexpr qreal iconSize = 24;
        MaterialIcons::paint(painter, QRectF((width() - iconSize) / 2, 9, iconSize, iconSize),
                             _icon, IconVariant::filled, color, layoutDirection());
        QFont font = selected ? AppFonts::vazir(13, 800) : theme.navUnselectedLabel.font;
        // pixelSize() is -1 for a font whose size was not set in pixels; such a theme font is
        // replaced by a 12 px one.
        if (!selected && font.pixelSize() <= 0)
            font = AppFonts::vazir(12);
        // Taken after the font is final, since the elision below has to measure the font that is
        // drawn.
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(color);
        // The label starts 2 px below the icon, at 9 + 24 + 2 = 35. In the 64 px bar it is 64 - 24
        // - 13 = 27 high and ends at 62, 2 px above the bottom edge.
        const QRectF textRect(2, 9 + iconSize + 2, width() - 4, height() - iconSize - 13);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    QString _icon;
};

} // namespace

HomeBottomBar::HomeBottomBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home-bottom-bar"));
    ToastHost::addBottomActionArea(this);
    setFixedHeight(barHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<BarSection> &table = sections();
    for (int index = 0; index < table.size(); ++index) {
        auto *item = new BottomBarItem(table[index], this);
        item->setObjectName(QStringLiteral("bottom-bar-item-%1").arg(index));
        connect(item, &QAbstractButton::clicked, this,
                [this, index] { Q_EMIT sectionSelected(index); });
        _items.append(item);
        // The items share one expanding size policy and get no stretch factors, so they divide the
        // width evenly: 72 px each in a 360 px bar.
        layout->addWidget(item);
    }
    // The colours are looked up during painting, so a theme change needs nothing more than a
    // repaint. qOverload<> picks the update() without arguments.
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    // Has to follow the loop, because it marks the items collected there.
    setSelectedIndex(0);
}

// Visits every item, so the previous one is unmarked in the same pass. The index is not
// range-checked: a value such as -1 matches no item and leaves all of them unselected.
void HomeBottomBar::setSelectedIndex(int index) {
    _selectedIndex = index;
    for (int i = 0; i < _items.size(); ++i)
        NavItemAccessible::setSelected(_items[i], i == index);
}

void HomeBottomBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ColorScheme &colors = CurrentTheme::get().colors;
    painter.fillRect(rect(), colors.scaffoldBackground);
    QColor rule = colors.outlineVariant;
    rule.setAlphaF(0.5);
    // The half-transparent line blends with what is already there, so it is drawn after the
    // background.
    painter.fillRect(QRectF(0, 0, width(), 1), rule);
}

} // namespace kelvora
