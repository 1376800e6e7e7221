/*
 * Shows a window's toasts one after another from a queue. showToast enqueues and starts the chain
 * if nothing is on screen; _showNext takes the next toast, places it and starts the timer, and
 * _hideCurrent ends it and calls _showNext again. The host is a child of the window and watches
 * its resizes to stay in place. The list of bottom action areas is shared by all windows, so
 * placement filters it by window.
 */
#include "widgets/general/toast_host.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/overlay_host.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace kelvora {

namespace {
// Holds guarded pointers, which turn null when a bar is destroyed, so bars need not be removed by
// hand. Null entries are dropped at the next registration and skipped until then.
QList<QPointer<QWidget>> &bottomActionAreas() {
    static QList<QPointer<QWidget>> areas;
    return areas;
}
} // namespace

void ToastHost::addBottomActionArea(QWidget *area) {
    QList<QPointer<QWidget>> &areas = bottomActionAreas();
    areas.removeAll(nullptr);
    if (area && !areas.contains(area))
        areas.append(area);
}

ToastHost::ToastHost(QWidget *window) : QWidget(window), _window(window), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("toast-host"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setProperty(OverlayHost::alwaysOnTopProperty, true);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &ToastHost::_hideCurrent);
    window->installEventFilter(this);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    hide();
}

ToastHost *ToastHost::of(QWidget *context) {
    QWidget *window = context->window();
    // Only direct children are searched, which matches the constructor's parent, so later calls
    // find the same host. `context` must not be null.
    if (auto *host = window->findChild<ToastHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new ToastHost(window);
}

void ToastHost::showToast(const QString &message, ToastKind kind) {
    _queue.enqueue(Toast{message, kind});
    if (!_showing)
        _showNext();
}

QColor ToastHost::background(ToastKind kind) {
    const bool dark = CurrentTheme::get().isDark();
    switch (kind) {
    case ToastKind::error:
        return QColor::fromRgba(dark ? darkErrorColor : errorColor);
    case ToastKind::success:
        return QColor::fromRgba(dark ? darkSuccessColor : successColor);
    case ToastKind::plain:
        break;
    }
    // Plain toasts, which leave the switch by its break, take the scheme's inverse surface, or a
    // dark grey when the scheme has none.
    const QColor inverse = CurrentTheme::get().colors.inverseSurface;
    return inverse.isValid() ? inverse : QColor(0x32, 0x32, 0x32);
}

QColor ToastHost::foreground(ToastKind kind) {
    if (kind != ToastKind::plain)
        return Qt::white;
    const QColor onInverse = CurrentTheme::get().colors.onInverseSurface;
    return onInverse.isValid() ? onInverse : QColor(Qt::white);
}

void ToastHost::_showNext() {
    if (_queue.isEmpty())
        return;
    _current = _queue.dequeue();
    _showing = true;
    // Placement measures the text of _current, so it comes after the dequeue, and before show() so
    // that the toast does not appear at its old place.
    _place();
    show();
    raise();
    update();
    _timer->start(_durationMs);
    Q_EMIT toastShown(_current.message);
}

void ToastHost::hideCurrent() {
    if (_showing) {
        // Stopped first, or the old timeout could still fire and cut short the toast that follows.
        _timer->stop();
        _hideCurrent();
    }
}

void ToastHost::clear() {
    // Emptied before hiding, since _hideCurrent would otherwise bring up the next toast in line.
    _queue.clear();
    hideCurrent();
}

void ToastHost::_hideCurrent() {
    const QString message = _current.message;
    _showing = false;
    hide();
    Q_EMIT toastHidden(message);
    _showNext();
}

QRect ToastHost::_textRect(int width) const {
    const QFontMetrics metrics(AppFonts::vazir(fontPixelSize));
    return metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, _current.message);
}

void ToastHost::_place() {
    const int available = std::min(maximumWidth, _window->width() - 2 * outerMargin);
    const int textWidth = std::max(0, available - 2 * horizontalPadding);
    const QRect text = _textRect(textWidth);
    // The spare pixel keeps the painted text from wrapping sooner than it did when measured. In a
    // window 1000 wide, text of 200 by 17 gives a toast of 233 by 45 at x = 383.
    const int width = std::min(available, text.width() + 2 * horizontalPadding + 1);
    const int height = text.height() + 2 * verticalPadding;
    // Above the highest bottom action area shown in the lower half of this window (one in a
    // scrolled page may be anywhere, or out of sight).
    int bottom = _window->height();
    for (const QPointer<QWidget> &area : bottomActionAreas()) {
        if (!area || area->window() != _window || !area->isVisible())
            continue;
        const int top = area->mapTo(_window, QPoint(0, 0)).y();
        // In a window 700 high, a bar whose top is at 640 lifts a toast 45 high from y = 639 to
        // 579; a top at 350 or above is ignored.
        if (top > _window->height() / 2 && top < _window->height())
            bottom = std::min(bottom, top);
    }
    setGeometry((_window->width() - width) / 2, bottom - outerMargin - height, width, height);
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event) {
    // A hidden toast needs no move, as _showNext places it afresh.
    if (watched == _window && event->type() == QEvent::Resize && _showing)
        _place();
    return QWidget::eventFilter(watched, event);
}

void ToastHost::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background(_current.kind));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setPen(foreground(_current.kind));
    // Font and paddings must match those in _textRect and _place, or the text would not fit the
    // measured box.
    painter.setFont(AppFonts::vazir(fontPixelSize));
    const QRect text =
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // AlignAbsolute stops Qt from mirroring the side that the layout direction has already chosen
    // here.
    painter.drawText(text,
                     int(Qt::AlignVCenter | Qt::AlignAbsolute |
                         (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)) |
                         Qt::TextWordWrap,
                     _current.message);
}

} // namespace kelvora
