/*
 * Holds one content widget to a maximum width once the top-level window is wide enough. Size hints
 * come from the content, and contentGeometry does the arithmetic for both placement and height.
 * Placement is redone on the widget's own resize, show, reparenting and layout requests, and,
 * through an event filter, when the window is resized.
 */
#include "widgets/general/web_action_width.h"

#include <QEvent>
#include <QStyle>

namespace kelvora {

WebActionWidth::WebActionWidth(QWidget *content, int maxWidth, Qt::Alignment alignment,
                               QWidget *parent)
    : QWidget(parent), _content(content), _maxWidth(maxWidth), _alignment(alignment) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizePolicy(policy);
    if (content)
        content->setParent(this);
}

QRect WebActionWidth::contentGeometry(const QSize &size, int windowWidth) const {
    if (windowWidth < wideWindowFrom || !_content)
        return QRect(QPoint(0, 0), size);
    const int width = std::min(size.width(), _maxWidth);
    // Left and right swap in a right-to-left layout unless the alignment is absolute. For a size
    // 1000 wide and a maximum of 400, x is 300 centred, 0 left and 600 right.
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), _alignment) & Qt::AlignHorizontal_Mask;
    int x = (size.width() - width) / 2;
    if (horizontal & Qt::AlignLeft)
        x = 0;
    else if (horizontal & Qt::AlignRight)
        x = size.width() - width;
    return QRect(x, 0, width, size.height());
}

QSize WebActionWidth::sizeHint() const {
    return _content ? _content->sizeHint() : QSize();
}

QSize WebActionWidth::minimumSizeHint() const {
    return _content ? _content->minimumSizeHint() : QSize();
}

bool WebActionWidth::hasHeightForWidth() const {
    return _content && _content->hasHeightForWidth();
}

int WebActionWidth::heightForWidth(int width) const {
    if (!_content)
        return 0;
    const int windowWidth = window() ? window()->width() : width;
    // The height is asked at the width the content will get: 400, not 1000, when the maximum is
    // 400 and the window is wide.
    const int contentWidth = contentGeometry(QSize(width, 0), windowWidth).width();
    return _content->hasHeightForWidth() ? _content->heightForWidth(contentWidth)
                                         : _content->sizeHint().height();
}

void WebActionWidth::_place() {
    if (_content)
        _content->setGeometry(contentGeometry(size(), window()->width()));
}

void WebActionWidth::_watchWindow() {
    QWidget *current = window();
    if (current == _watchedWindow)
        return;
    if (_watchedWindow)
        _watchedWindow->removeEventFilter(this);
    _watchedWindow = current;
    // When this widget is itself the window, its own resizeEvent already places the content.
    if (current != this)
        current->installEventFilter(this);
}

void WebActionWidth::resizeEvent(QResizeEvent *) {
    _place();
}

bool WebActionWidth::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        _watchWindow();
        _place();
        break;
    case QEvent::LayoutRequest:
        // The hints come from the content, so the parent layout must ask for them again.
        updateGeometry();
        _place();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool WebActionWidth::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _watchedWindow && event->type() == QEvent::Resize)
        _place();
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvora
