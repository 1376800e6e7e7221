#pragma once

#include "kelvora_export.h"

#include <QAccessibleWidget>

class QAbstractButton;

namespace kelvora {

// How a navigation item (side bar, bottom bar) is announced: a button with its label and
// whether it is the selected section. A checkable button would be announced as a check box,
// so the items keep their selection in a property of their own and use this interface.
class KELVORA_APP_EXPORT NavItemAccessible : public QAccessibleWidget {
public:
    explicit NavItemAccessible(QWidget *widget);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Makes `button` a navigation item (installs the interface factory on first use).
    static void mark(QAbstractButton *button);
    static bool isSelected(const QWidget *button);
    // Sets the selection, repaints and tells assistive technologies when it changed.
    static void setSelected(QAbstractButton *button, bool selected);
};

} // namespace kelvora
