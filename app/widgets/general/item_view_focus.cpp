#include "widgets/general/item_view_focus.h"
#include "widgets/general/focus_tool_tip.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>

namespace kelvora {

namespace {

constexpr const char *attachedProperty = "kelvoraItemFocus";

QString itemName(const QModelIndex &index) {
    const QString accessible = index.data(Qt::AccessibleTextRole).toString();
    return accessible.isEmpty() ? index.data(Qt::DisplayRole).toString() : accessible;
}

// One painted item as assistive technologies see it.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemAccessible(QAbstractItemView *view, const QModelIndex &index)
        : _view(view), _index(index) {}

    bool isValid() const override { return _view && _index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _view ? _view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        return _view ? QAccessible::queryAccessibleInterface(_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return itemName(_index);
        if (t == QAccessible::Description) {
            const QString description = _index.data(Qt::AccessibleDescriptionRole).toString();
            return description.isEmpty() ? _index.data(Qt::ToolTipRole).toString() : description;
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect local = _view->visualRect(_index);
        return QRect(_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = _view->hasFocus() && _view->currentIndex() == _index;
        state.invisible =
            !_view->isVisible() || !_view->viewport()->rect().intersects(_view->visualRect(_index));
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override {
        if (!isValid())
            return;
        _view->setCurrentIndex(_index);
        _view->setFocus(Qt::OtherFocusReason);
        if (name == pressAction()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(_view, &press);
        }
    }

    QModelIndex index() const { return _index; }

private:
    QPointer<QAbstractItemView> _view;
    QPersistentModelIndex _index;
};

// The view as a list of its items.
class ItemViewAccessible : public QAccessibleWidget {
public:
    explicit ItemViewAccessible(QAbstractItemView *view)
        : QAccessibleWidget(view, QAccessible::List) {}
    ~ItemViewAccessible() override {
        for (QAccessible::Id id : std::as_const(_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

    int childCount() const override {
        return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface *child(int row) const override {
        if (row < 0 || row >= childCount())
            return nullptr;
        const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
        if (auto it = _children.constFind(row); it != _children.constEnd()) {
            auto *cached = static_cast<ItemAccessible *>(QAccessible::accessibleInterface(*it));
            if (cached && cached->isValid() && cached->index() == index)
                return cached;
            QAccessible::deleteAccessibleInterface(*it);
            _children.remove(row);
        }
        auto *item = new ItemAccessible(view(), index);
        _children.insert(row, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        for (auto it = _children.constBegin(); it != _children.constEnd(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface *focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return child(current.row());
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> _children;
};

QAccessibleInterface *factory(const QString &, QObject *object) {
    auto *view = qobject_cast<QAbstractItemView *>(object);
    if (view && view->property(attachedProperty).toBool())
        return new ItemViewAccessible(view);
    return nullptr;
}

// Tab between items, the entry item, and what the focused item tells.
class Keys : public QObject {
public:
    explicit Keys(QAbstractItemView *view) : QObject(view), _view(view) {
        view->installEventFilter(this);
        _watchModel();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return _tab(static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
            _enter(static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::FocusOut:
            FocusToolTip::hide();
            break;
        default:
            break;
        }
        return false;
    }

private:
    int _rows() const { return _view->model() ? _view->model()->rowCount(_view->rootIndex()) : 0; }

    void _setCurrent(int row) {
        const QModelIndex index = _view->model()->index(row, 0, _view->rootIndex());
        _view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        _view->scrollTo(index);
        _view->viewport()->update();
    }

    bool _tab(QKeyEvent *key) {
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        const bool backward = key->key() == Qt::Key_Backtab ||
                              (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (!forward && !backward)
            return false;
        const int rows = _rows();
        const QModelIndex current = _view->currentIndex();
        const int row = current.isValid() ? current.row() : (forward ? -1 : rows);
        const int next = forward ? row + 1 : row - 1;
        if (next < 0 || next >= rows)
            return false; // past the ends: on to the neighbouring control
        _setCurrent(next);
        return true;
    }

    void _enter(Qt::FocusReason reason) {
        _watchModel();
        const int rows = _rows();
        if (rows == 0 || !_view->selectionModel())
            return;
        if (reason == Qt::TabFocusReason)
            _setCurrent(0);
        else if (reason == Qt::BacktabFocusReason)
            _setCurrent(rows - 1);
        else if (!_view->currentIndex().isValid())
            _setCurrent(0);
        _announce(_view->currentIndex());
    }

    // The view makes a new selection model with every model it is given.
    void _watchModel() {
        if (!_view->selectionModel() || _view->selectionModel() == _watched)
            return;
        if (_watched)
            disconnect(_watched, nullptr, this, nullptr);
        _watched = _view->selectionModel();
        connect(_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) {
                    if (_view->hasFocus())
                        _announce(current);
                });
    }

    void _announce(const QModelIndex &index) {
        if (!index.isValid())
            return;
        const QRect rect = _view->visualRect(index);
        FocusToolTip::showSoon(_view->viewport(), index.data(Qt::ToolTipRole).toString(), rect);
        if (QAccessible::isActive()) {
            QAccessibleEvent focus(_view, QAccessible::Focus);
            focus.setChild(index.row());
            QAccessible::updateAccessibility(&focus);
        }
    }

    QAbstractItemView *_view;
    QPointer<QItemSelectionModel> _watched;
};

} // namespace

void ItemViewFocus::attach(QAbstractItemView *view) {
    if (!view || isAttached(view))
        return;
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    view->setProperty(attachedProperty, true);
    view->setFocusPolicy(Qt::StrongFocus);
    new Keys(view);
}

bool ItemViewFocus::isAttached(const QAbstractItemView *view) {
    return view && view->property(attachedProperty).toBool();
}

} // namespace kelvora
