#pragma once

#include "kelvora_export.h"

#include "widgets/general/pending_result.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace kelvora {

class OverlayLayer;

// The part of a dialog or bottom sheet that the user sees, drawn inside the window above a
// modal barrier. It ends with close(result); whoever awaited present() resumes with it.
class KELVORA_APP_EXPORT OverlayPanel : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPanel(QWidget *parent = nullptr);
    ~OverlayPanel() override;

    // Shows `panel` over the window of `context` and resolves with its result (invalid for
    // none: an outside tap, Escape, or the window closing). The panel is deleted after it
    // closes.
    static QCoro::Task<QVariant> present(QWidget *context, OverlayPanel *panel);

    // Tapping the barrier outside the panel dismisses it with none (default true).
    bool barrierDismissible() const { return _barrierDismissible; }
    void setBarrierDismissible(bool dismissible) { _barrierDismissible = dismissible; }
    // Escape and the back keys dismiss it with none (default true).
    bool backDismissible() const { return _backDismissible; }
    void setBackDismissible(bool dismissible) { _backDismissible = dismissible; }

    // Closes with `result`; a second call does nothing. Hides QWidget::close on purpose.
    void close(const QVariant &result = {});
    bool isFinished() const { return _finished; }
    PendingResult result() const { return _result; }

    // Where the panel sits in a barrier of `area` size, when fully shown.
    virtual QRect restingGeometry(const QSize &area) const = 0;
    // The geometry now (a sheet sliding in or dragged differs from its resting place).
    virtual QRect currentGeometry(const QSize &area) const { return restingGeometry(area); }
    // How much of the barrier's shade is shown, 0 to 1 (follows a sheet's slide).
    virtual qreal presence() const { return 1.0; }

Q_SIGNALS:
    void closed(const QVariant &result);

protected:
    friend class OverlayLayer;
    friend class OverlayHost;
    // Runs once the panel is placed; the default shows it at once.
    virtual void animateIn() {}
    // Runs after close(); call `done` when the panel may go (the default: at once).
    virtual void animateOut(std::function<void()> done) { done(); }
    // Asks the barrier to place the panel again (after a size or position change).
    void relayout();
    OverlayLayer *layer() const;

    void mousePressEvent(QMouseEvent *event) override;

private:
    PendingResult _result;
    bool _barrierDismissible = true;
    bool _backDismissible = true;
    bool _finished = false;
};

} // namespace kelvora
