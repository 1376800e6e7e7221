/*
 * Opens a panel through the host for its context and passes its result to the awaiting coroutine.
 * close() settles the result first, then emits closed, and only then starts the way out; deleting
 * the layer takes the panel with it as its child. A panel destroyed without close() completes with
 * an invalid value, so no waiter stays suspended.
 */
#include "widgets/general/overlay_panel.h"

#include "widgets/general/overlay_host.h"
#include "widgets/general/overlay_layer.h"

#include <QMouseEvent>

namespace kelvora {

OverlayPanel::OverlayPanel(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_StyledBackground, false);
}

OverlayPanel::~OverlayPanel() {
    _result.complete(QVariant());
}

QCoro::Task<QVariant> OverlayPanel::present(QWidget *context, OverlayPanel *panel) {
    if (!panel)
        co_return QVariant();
    // Copied while the panel exists: the copy shares the state, so the await below outlives the
    // panel.
    PendingResult result = panel->result();
    if (!context || !context->window()) {
        panel->deleteLater();
        co_return QVariant();
    }
    OverlayHost::of(context)->open(panel, context);
    co_return co_await result;
}

void OverlayPanel::close(const QVariant &result) {
    if (_finished)
        return;
    // Set before the signal, so a closed() handler that calls close() again returns at once.
    _finished = true;
    _result.complete(result);
    Q_EMIT closed(result);
    QPointer<OverlayLayer> barrier = layer();
    if (!barrier) {
        deleteLater();
        return;
    }
    barrier->beginClosing();
    animateOut([barrier] {
        if (barrier)
            barrier->deleteLater();
    });
}

void OverlayPanel::relayout() {
    if (auto *barrier = layer())
        barrier->relayout();
}

OverlayLayer *OverlayPanel::layer() const {
    return qobject_cast<OverlayLayer *>(parentWidget());
}

void OverlayPanel::mousePressEvent(QMouseEvent *event) {
    // A press on the panel's own background stays in the panel: it must not reach the
    // barrier, which would take it for an outside tap.
    event->accept();
}

} // namespace kelvora
