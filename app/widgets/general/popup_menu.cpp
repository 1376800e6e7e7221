/*
 * Turns a menu's signals into one awaited key. choose() creates a fresh result for each opening
 * and lets three events compete to complete it: an action triggered, the menu hidden, the menu
 * destroyed. The first one decides. Items are kept beside their actions so that icons can be
 * redrawn in the new colours when the theme changes.
 */
#include "widgets/general/popup_menu.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/pending_result.h"
#include "widgets/general/screen_guard.h"

#include <QTimer>

namespace kelvora {

PopupMenu::PopupMenu(QWidget *parent) : QMenu(parent) {
    setObjectName(QStringLiteral("popup-menu"));
    setFont(AppFonts::vazir(14));
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, &PopupMenu::_applyTheme);
}

QAction *PopupMenu::addItem(const PopupMenuItem &item) {
    _items.append(item);
    QAction *action = addAction(item.label);
    action->setObjectName(item.key);
    action->setData(item.key);
    _applyTheme();
    return action;
}

void PopupMenu::_applyTheme() {
    const auto &colors = CurrentTheme::get().colors;
    const QList<QAction *> entries = actions();
    // Items and actions are paired by position, so entries must come from addItem() alone; an
    // action added another way would shift the icons after it.
    for (qsizetype i = 0; i < entries.size() && i < _items.size(); ++i) {
        const PopupMenuItem &item = _items.at(i);
        if (item.icon.isEmpty())
            continue;
        const QColor color = item.destructive ? colors.error : colors.onSurfaceVariant;
        entries.at(i)->setIcon(
            MaterialIcons::icon(item.icon, IconVariant::filled, color, iconSize));
    }
    update();
}

QCoro::Task<QString> PopupMenu::choose(QPoint globalPosition) {
    PendingResult result;
    const ScreenGuard self(this);
    auto triggered = connect(this, &QMenu::triggered, this,
                             [result](QAction *action) { result.complete(action->data()); });
    // The menu hides before the chosen action reports; wait a turn before deciding "none".
    auto hidden = connect(this, &QMenu::aboutToHide, this, [result] {
        QTimer::singleShot(0, [result] { result.complete(QVariant()); });
    });
    // Stays connected after the choice; by then the result is settled and completing it again does
    // nothing.
    connect(this, &QObject::destroyed, [result] { result.complete(QVariant()); });
    popup(globalPosition);
    const QVariant chosen = co_await result;
    // The menu may be deleted during the wait. If it still exists, this opening's handlers are
    // removed so that they do not pile up with each choose().
    if (self) {
        disconnect(triggered);
        disconnect(hidden);
    }
    co_return chosen.toString();
}

QCoro::Task<QString> PopupMenu::chooseBelow(QWidget *anchor) {
    // A right-to-left menu opens leftwards from the point, so give it the start (right) corner.
    const int x = anchor->isRightToLeft() ? anchor->width() : 0;
    // For a right-to-left anchor 120 wide and 40 high the point is (120, 40), its bottom right
    // corner.
    return choose(anchor->mapToGlobal(QPoint(x, anchor->height())));
}

} // namespace kelvora
