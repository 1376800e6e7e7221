#include "widgets/general/themed.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace kelvora {

namespace Themed {

void follow(QObject *owner, std::function<void()> apply) {
    apply();
    QObject::connect(&CurrentTheme::instance(), &CurrentTheme::changed, owner, std::move(apply));
}

namespace {

// Keeps a palette colour on a widget. Under the application's style sheet a restyle (the
// sheet of the new theme) puts back the palette the widget had when it was last polished, so
// the colour is set again after every restyle as well as on the theme change itself.
class PaletteColorKeeper : public QObject {
public:
    PaletteColorKeeper(QWidget *widget, QPalette::ColorRole role, SchemeColor color)
        : QObject(widget), _widget(widget), _role(role), _color(std::move(color)) {
        widget->installEventFilter(this);
        follow(this, [this] { _apply(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == _widget && event->type() == QEvent::StyleChange)
            _apply();
        return false;
    }

private:
    void _apply() {
        const QColor wanted = _color.current();
        QPalette palette = _widget->palette();
        if (palette.color(_role) == wanted && (palette.resolveMask() & (1ULL << _role)))
            return;
        palette.setColor(_role, wanted);
        _widget->setPalette(palette);
    }

    QWidget *_widget;
    QPalette::ColorRole _role;
    SchemeColor _color;
};

} // namespace

void setColor(QWidget *widget, QPalette::ColorRole role, SchemeColor color) {
    new PaletteColorKeeper(widget, role, std::move(color));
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

} // namespace kelvora
