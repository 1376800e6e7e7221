#include "widgets/general/overlay_layer.h"

#include "widgets/general/focus_utils.h"
#include "widgets/general/overlay_panel.h"
#include "widgets/general/page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace kelvora {

OverlayLayer::OverlayLayer(QWidget *window, OverlayPanel *panel, QWidget *context)
    : QWidget(window), _panel(panel), _context(context), _focusBefore(QApplication::focusWidget()) {
    setObjectName(QStringLiteral("modal-barrier"));
    setFocusPolicy(Qt::NoFocus);
    panel->setParent(this);
    setGeometry(window->rect());
    relayout();
    // A panel goes with the screen that opened it: once that screen is deleted, or the page
    // holding it is closed, the panel closes with no result, so that nothing it still does
    // (a save on its way, a message) happens over the page that came back.
    const auto dismiss = [panel = QPointer<OverlayPanel>(panel)] {
        if (panel)
            panel->close(QVariant());
    };
    if (context) {
        connect(context, &QObject::destroyed, this, dismiss);
        for (QWidget *widget = context; widget; widget = widget->parentWidget())
            if (auto *page = qobject_cast<Page *>(widget)) {
                connect(page, &Page::closed, this, dismiss);
                break;
            }
    }
}

void OverlayLayer::relayout() {
    if (_panel)
        _panel->setGeometry(_panel->currentGeometry(size()));
    update();
}

void OverlayLayer::beginClosing() {
    _closing = true;
    // The page below takes clicks again while the panel animates away.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (_focusBefore && _focusBefore->isVisible())
        _focusBefore->setFocus(Qt::OtherFocusReason);
    else if (_panel && _panel->isAncestorOf(QApplication::focusWidget()))
        QApplication::focusWidget()->clearFocus();
}

void OverlayLayer::paintEvent(QPaintEvent *) {
    const qreal presence = _panel ? _panel->presence() : 0.0;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(scrimAlpha * std::clamp(presence, 0.0, 1.0))));
}

void OverlayLayer::resizeEvent(QResizeEvent *) {
    relayout();
}

void OverlayLayer::mousePressEvent(QMouseEvent *event) {
    event->accept();
    if (_closing || !_panel)
        return;
    if (!_panel->geometry().contains(event->position().toPoint()) && _panel->barrierDismissible())
        _panel->close();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
}

void OverlayLayer::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
}

void OverlayLayer::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
}

void OverlayLayer::wheelEvent(QWheelEvent *event) {
    event->accept();
}

void OverlayLayer::keyPressEvent(QKeyEvent *event) {
    // Keys never reach the page below while the overlay is up.
    event->accept();
    if (_closing || !_panel)
        return;
    const bool back = (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) ||
                      event->key() == Qt::Key_Back || event->matches(QKeySequence::Back);
    if (back && _panel->backDismissible())
        _panel->close();
}

bool OverlayLayer::focusNextPrevChild(bool next) {
    if (_panel)
        FocusUtils::cycleWithin(_panel, next);
    return true;
}

} // namespace kelvora
