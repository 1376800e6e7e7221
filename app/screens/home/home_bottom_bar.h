#pragma once

#include "kelvora_export.h"

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace kelvora {

// The shell's bottom navigation bar on narrow windows: five fixed items, painted, with the
// selected one in the primary colour. It only shows: a tap emits sectionSelected.
class KELVORA_APP_EXPORT HomeBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit HomeBottomBar(QWidget *parent = nullptr);

    int selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int index);
    // The items in order; each is a button named "bottom-bar-item-<index>", its selection kept
    // by NavItemAccessible.
    QList<QAbstractButton *> items() const { return _items; }

    static constexpr int barHeight = 64;

Q_SIGNALS:
    void sectionSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QAbstractButton *> _items;
    int _selectedIndex = 0;
};

} // namespace kelvora
