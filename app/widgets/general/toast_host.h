#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QQueue>
#include <QWidget>

class QTimer;

namespace kelvora {

enum class ToastKind { plain, success, error };

// The floating toasts of one window: one at a time near the bottom, above every page and
// overlay; a toast asked for while another shows waits behind it. Clicks pass through it.
// A toast keeps above the bottom action areas that are shown (a screen's action bar).
class KELVORA_APP_EXPORT ToastHost : public QWidget {
    Q_OBJECT
public:
    // The host of the window `context` is in, created on first use.
    static ToastHost *of(QWidget *context);

    void showToast(const QString &message, ToastKind kind = ToastKind::plain);

    // Ends the toast on screen now; the next one in line follows.
    void hideCurrent();
    // Ends the toast on screen and drops those waiting (a screen that hands over the window).
    void clear();

    // `area` (a bar of actions along the bottom of a screen) is not covered by toasts while
    // it is shown in the lower half of the window.
    static void addBottomActionArea(QWidget *area);

    bool isShowing() const { return _showing; }
    QString currentMessage() const { return _showing ? _current.message : QString(); }
    ToastKind currentKind() const { return _current.kind; }
    int queuedCount() const { return int(_queue.size()); }

    // How long each toast stays (tests shorten it).
    int duration() const { return _durationMs; }
    void setDuration(int milliseconds) { _durationMs = milliseconds; }

    static QColor background(ToastKind kind);
    static QColor foreground(ToastKind kind);

    static constexpr int defaultDurationMs = 4000;
    static constexpr qreal cornerRadius = 12;
    static constexpr int outerMargin = 16;
    static constexpr int maximumWidth = 560;
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 14;
    static constexpr int fontPixelSize = 14;
    static constexpr QRgb errorColor = 0xFFF44336;
    static constexpr QRgb successColor = 0xFF2E7D32; // white text on it reads at 5.1:1
    // The dark theme's red and green, a shade deeper: white on the lighter pair reads at only
    // 3.7:1 and 2.8:1.
    static constexpr QRgb darkErrorColor = 0xFFC62828;
    static constexpr QRgb darkSuccessColor = 0xFF2E7D32;

Q_SIGNALS:
    void toastShown(const QString &message);
    void toastHidden(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit ToastHost(QWidget *window);
    void _showNext();
    void _hideCurrent();
    void _place();
    QRect _textRect(int width) const;

    struct Toast {
        QString message;
        ToastKind kind = ToastKind::plain;
    };
    QWidget *_window;
    QQueue<Toast> _queue;
    Toast _current;
    bool _showing = false;
    QTimer *_timer;
    int _durationMs = defaultDurationMs;
};

} // namespace kelvora
