#include "widgets/general/themed.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QWidget>

namespace Themed {

void follow(QObject *owner, std::function<void()> apply) {
    apply();
    QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, owner, std::move(apply));
}

void setColor(QWidget *widget, QPalette::ColorRole role, SchemeColor color) {
    follow(widget, [widget, role, color = std::move(color)] {
        QPalette palette = widget->palette();
        palette.setColor(role, color.current());
        widget->setPalette(palette);
    });
}

void setIcon(QLabel *label, const QString &name, IconVariant variant, SchemeColor color, int size) {
    follow(label, [label, name, variant, size, color = std::move(color)] {
        label->setPixmap(MaterialIcons::pixmap(name, variant, color.current(), size));
    });
}

void setIcon(QAbstractButton *button, const QString &name, IconVariant variant, SchemeColor color,
             int size) {
    follow(button, [button, name, variant, size, color = std::move(color)] {
        button->setIcon(MaterialIcons::icon(name, variant, color.current(), size));
    });
}

void setIcon(QAction *action, const QString &name, IconVariant variant, SchemeColor color,
             int size) {
    follow(action, [action, name, variant, size, color = std::move(color)] {
        action->setIcon(MaterialIcons::icon(name, variant, color.current(), size));
    });
}

void setStyleSheet(QWidget *widget, std::function<QString(const Theme &)> sheet) {
    follow(widget, [widget, sheet = std::move(sheet)] {
        widget->setStyleSheet(sheet(CurrentTheme::get()));
    });
}

} // namespace Themed
