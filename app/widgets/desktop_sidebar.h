#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace kelvora {

// The side bar of the signed-in shell on wide windows: the brand tile, one item per section
// and the account tile at the bottom. Custom-painted in the fixed navy (light) or graphite
// (dark) colours. It only shows: choosing an item or the account tile emits sectionSelected.
class KELVORA_APP_EXPORT DesktopSidebar : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSidebar(QWidget *parent = nullptr);

    // The sections' labels, in order (the shortcut help names them).
    static QStringList sectionLabels();

    int selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int index);
    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);

    // Reads the stored user again for the account tile (asynchronous; the tile follows).
    void refreshAccount();
    // The name the account tile shows: the stored full name trimmed, or "حساب کاربری".
    QString accountName() const { return _accountName; }

    // The section items in order; each is a button named "sidebar-item-<index>", its selection
    // kept by NavItemAccessible.
    QList<QAbstractButton *> items() const { return _items; }
    QAbstractButton *accountTile() const { return _accountTile; }

    // The label of section `index` as its item shows it (empty past the last section).
    static QString sectionLabel(int index);

    static constexpr int expandedWidth = 320;
    static constexpr int collapsedWidth = 92;
    static constexpr int profileIndex = 4;
    static QColor backgroundColor(bool dark);
    static QColor borderColor(bool dark);
    static inline const QColor gold = QColor(0xE8, 0xBE, 0x50);

Q_SIGNALS:
    void sectionSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _applyLayout();

    QVBoxLayout *_layout;
    QWidget *_brand;
    QList<QAbstractButton *> _items;
    QAbstractButton *_accountTile;
    QString _accountName;
    int _selectedIndex = 0;
    bool _expanded = false;
    int _accountGeneration = 0;
};

} // namespace kelvora
