/*
 * Supplies Qt's accessibility layer with a custom interface for buttons flagged as navigation
 * items. Two dynamic properties on the widget carry the state: one makes the factory pick this
 * interface, the other holds the selection that state() reports. Qt caches the interface it finds
 * for an object, so mark() has to run before the button is first queried.
 */
#include "widgets/nav_item_accessible.h"

#include <QAbstractButton>

namespace kelvora {

namespace {

constexpr const char *navItemProperty = "kelvoraNavItem";
constexpr const char *selectedProperty = "kelvoraSelected";

QAccessibleInterface *factory(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    // An unset property reads as false, so unmarked widgets get nullptr and Qt goes on looking for
    // another interface.
    if (widget && widget->property(navItemProperty).toBool())
        return new NavItemAccessible(widget);
    return nullptr;
}

} // namespace

NavItemAccessible::NavItemAccessible(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::Button) {}

QString NavItemAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        const QString name = widget()->accessibleName();
        if (!name.isEmpty())
            return name;
        if (auto *button = qobject_cast<QAbstractButton *>(widget()))
            return button->text();
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State NavItemAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = isSelected(widget());
    return state;
}

QStringList NavItemAccessible::actionNames() const {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void NavItemAccessible::doAction(const QString &actionName) {
    if (actionName == pressAction()) {
        if (auto *button = qobject_cast<QAbstractButton *>(widget()))
            button->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

void NavItemAccessible::mark(QAbstractButton *button) {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    button->setProperty(navItemProperty, true);
}

bool NavItemAccessible::isSelected(const QWidget *button) {
    return button && button->property(selectedProperty).toBool();
}

void NavItemAccessible::setSelected(QAbstractButton *button, bool selected) {
    if (isSelected(button) == selected)
        return;
    button->setProperty(selectedProperty, selected);
    button->update();
    QAccessible::State changed;
    // The event's state names the flags that changed, not their new values, so this is true for a
    // deselection too; listeners read the new value through state(), which is why the property is
    // written first.
    changed.selected = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace kelvora
