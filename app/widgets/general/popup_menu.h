#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QMenu>
#include <QString>

namespace kelvora {

// One entry of a pop-up menu: its key (the action's objectName, and what choosing it gives),
// label and optional icon glyph; a destructive entry shows in the error colour.
struct KELVORA_APP_EXPORT PopupMenuItem {
    QString key;
    QString label;
    QString icon;
    bool destructive = false;
};

// A pop-up menu in the theme's colours that is awaited: choose() resolves with the key of the
// entry picked, or an empty text when the menu closes without a choice.
class KELVORA_APP_EXPORT PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *parent = nullptr);

    QAction *addItem(const PopupMenuItem &item);

    // Opens the menu at `globalPosition` (below `anchor` when given instead).
    QCoro::Task<QString> choose(QPoint globalPosition);
    QCoro::Task<QString> chooseBelow(QWidget *anchor);

    static constexpr int iconSize = 20;

private:
    void _applyTheme();
    QList<PopupMenuItem> _items;
};

} // namespace kelvora
