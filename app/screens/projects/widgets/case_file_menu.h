#pragma once

#include "kelvora_export.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAction;

namespace kelvora {

class PopupMenu;

// One entry of the case files menus: icon, bold title, one-line subtitle, forward chevron.
struct KELVORA_APP_EXPORT CaseFileMenuItem {
    QString key;
    QString icon;
    QString title;
    QString subtitle;
    bool destructive = false;
};

// The upload and file menus: pop-up menus whose entries are 64 high and `minWidth` to
// `maxWidth` wide. Choosing an entry gives its key through PopupMenu::choose.
class KELVORA_APP_EXPORT CaseFileMenu {
public:
    static PopupMenu *create(QWidget *parent, const QList<CaseFileMenuItem> &items, int minWidth,
                             int maxWidth);

    static constexpr int entryHeight = 64;
};

// The painted body of one entry; a click triggers its action.
class KELVORA_APP_EXPORT CaseFileMenuEntry : public QWidget {
    Q_OBJECT
public:
    CaseFileMenuEntry(CaseFileMenuItem item, QAction *action, QWidget *parent = nullptr);

    const CaseFileMenuItem &item() const { return _item; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    CaseFileMenuItem _item;
    QAction *_action;
    bool _hovered = false;
};

} // namespace kelvora
