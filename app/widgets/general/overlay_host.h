#pragma once

#include "kelvora_export.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kelvora {

class OverlayLayer;
class OverlayPanel;

// The dialogs and sheets open in one window, newest on top. Created on first use as a child
// of the window; it keeps the barriers covering the window as it resizes and above widgets
// added later.
class KELVORA_APP_EXPORT OverlayHost : public QObject {
    Q_OBJECT
public:
    // The host of the window that `context` is in.
    static OverlayHost *of(QWidget *context);
    // The widget an overlay holding `widget` was opened from, or null when `widget` is not in
    // an overlay.
    static QWidget *contextOf(const QWidget *widget);
    // True while a dialog or sheet (not yet closing) is open in the window of `widget`.
    static bool hasOpenOverlay(const QWidget *widget);

    void open(OverlayPanel *panel, QWidget *context);
    QList<OverlayLayer *> layers() const;
    // The topmost panel that is not closing, or null.
    OverlayPanel *topPanel() const;

    // Window children with this dynamic property set stay above every barrier (toasts).
    static constexpr const char *alwaysOnTopProperty = "kelvoraAlwaysOnTop";

Q_SIGNALS:
    void layersChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OverlayHost(QWidget *window);
    void _restack();

    QWidget *_window;
    // OverlayLayer objects, held as QWidget: a layer inside ~QWidget is no OverlayLayer any
    // more, and a QPointer<OverlayLayer> read then would cast it to one.
    QList<QPointer<QWidget>> _layers;
};

} // namespace kelvora
