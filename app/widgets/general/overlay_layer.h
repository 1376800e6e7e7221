#pragma once

#include "kelvora_export.h"

#include <QPointer>
#include <QWidget>

namespace kelvora {

class OverlayPanel;

// The modal barrier of one dialog or sheet: it covers the whole window, shades it, swallows
// every click, wheel and key meant for what lies below, keeps Tab inside the panel, and
// dismisses the panel on an outside tap or Escape when the panel allows it.
class KELVORA_APP_EXPORT OverlayLayer : public QWidget {
    Q_OBJECT
public:
    OverlayLayer(QWidget *window, OverlayPanel *panel, QWidget *context);

    OverlayPanel *panel() const { return _panel; }
    // The widget the overlay was opened from (null once it is gone).
    QWidget *context() const { return _context; }
    bool isClosing() const { return _closing; }

    // Places the panel for the current size and animation state.
    void relayout();
    // Called by the panel after close(): stops blocking input and gives the focus back.
    void beginClosing();

    // Shade of the barrier at full presence (black at 54 %).
    static constexpr int scrimAlpha = 138;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    OverlayPanel *_panel;
    QPointer<QWidget> _context;
    QPointer<QWidget> _focusBefore;
    bool _closing = false;
};

} // namespace kelvora
