/*
 * Stacks the open overlays of one window, each panel wrapped in a layer that is a direct child of
 * that window. Opening appends a layer to the list, shows it, restores the stacking order and
 * moves the focus inside. An event filter on the window keeps the layers at its size and above
 * widgets that arrive later. A layer stays listed while its panel closes and drops out when it is
 * destroyed.
 */
#include "widgets/general/overlay_host.h"

#include "widgets/general/focus_utils.h"
#include "widgets/general/overlay_layer.h"
#include "widgets/general/overlay_panel.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

namespace kelvora {

OverlayHost::OverlayHost(QWidget *window) : QObject(window), _window(window) {
    setObjectName(QStringLiteral("overlay-host"));
    window->installEventFilter(this);
}

OverlayHost *OverlayHost::of(QWidget *context) {
    QWidget *window = context->window();
    // Only direct children count, so the host of another window nested below this one is not
    // picked up by mistake.
    if (auto *host = window->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new OverlayHost(window);
}

// Null has two meanings here: the widget is in no overlay, or the widget its overlay was opened
// from no longer exists.
QWidget *OverlayHost::contextOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *layer = qobject_cast<const OverlayLayer *>(w))
            return layer->context();
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool OverlayHost::hasOpenOverlay(const QWidget *widget) {
    if (!widget)
        return false;
    // Looks the host up without creating one, so asking leaves the window unchanged.
    auto *host = widget->window()->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly);
    return host && host->topPanel();
}

void OverlayHost::open(OverlayPanel *panel, QWidget *context) {
    auto *layer = new OverlayLayer(_window, panel, context);
    _layers.append(layer);
    // QWidget emits destroyed() before its QPointers clear, so the dying layer is removed by
    // identity: waiting for null would list it (no longer an OverlayLayer) to the listeners.
    connect(layer, &QObject::destroyed, this, [this](QObject *gone) {
        _layers.removeIf(
            [gone](const QPointer<QWidget> &entry) { return entry.isNull() || entry == gone; });
        Q_EMIT layersChanged();
    });
    // The layer is still listed at this point, but topPanel() skips closing layers, so listeners
    // are told now and again when the layer is destroyed.
    connect(panel, &OverlayPanel::closed, this, &OverlayHost::layersChanged);
    // A child added to a visible window starts hidden, so the layer is shown before its panel is
    // given the focus.
    layer->show();
    _restack();
    FocusUtils::focusFirstIn(panel);
    panel->animateIn();
    Q_EMIT layersChanged();
}

QList<OverlayLayer *> OverlayHost::layers() const {
    QList<OverlayLayer *> result;
    // Oldest first. The unchecked cast relies on open() being the only place that appends, and on
    // the destroyed handler removing dying layers before listeners can ask.
    for (const auto &layer : _layers)
        if (layer)
            result.append(static_cast<OverlayLayer *>(layer.data()));
    return result;
}

OverlayPanel *OverlayHost::topPanel() const {
    // Searches from the newest down: with A below B and B closing, the answer is A.
    for (auto it = _layers.crbegin(); it != _layers.crend(); ++it) {
        const auto *layer = static_cast<const OverlayLayer *>(it->data());
        if (layer && !layer->isClosing() && layer->panel())
            return layer->panel();
    }
    return nullptr;
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _window) {
        if (event->type() == QEvent::Resize) {
            // No layout manages the layers, so they are resized by hand, including those still
            // closing.
            for (const auto &layer : _layers)
                if (layer)
                    layer->setGeometry(_window->rect());
        } else if (event->type() == QEvent::ChildPolished && !_layers.isEmpty()) {
            // A widget added to the window later would otherwise cover the barriers.
            auto *child = static_cast<QChildEvent *>(event)->child();
            // New layers are left out because open() restacks after showing them.
            if (!qobject_cast<OverlayLayer *>(child))
                _restack();
        }
    }
    return QObject::eventFilter(watched, event);
}

// Raising in list order leaves the newest layer highest; the always-on-top children are raised
// afterwards, or the layers would cover them.
void OverlayHost::_restack() {
    for (const auto &layer : _layers)
        if (layer)
            layer->raise();
    for (QObject *child : _window->children())
        if (auto *w = qobject_cast<QWidget *>(child);
            w && w->property(alwaysOnTopProperty).toBool())
            w->raise();
}

} // namespace kelvora
