/*
 * Places a single content widget by hand, without a layout. contentGeometry() holds the placing
 * rule, and both a resize and a layout request from the content apply it. The size hints and
 * heightForWidth() pass the content's own wishes on to whatever lays out the page.
 */
#include "widgets/general/responsive_page_width.h"

#include <QEvent>

namespace kelvora {

ResponsivePageWidth::ResponsivePageWidth(QWidget *content, int maxWidth, bool fillHeight,
                                         QWidget *parent)
    : QWidget(parent), _content(content), _maxWidth(maxWidth), _fillHeight(fillHeight) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (content)
        content->setParent(this);
}

QRect ResponsivePageWidth::contentGeometry(const QSize &size) const {
    const int w = size.width();
    const int h = size.height();
    if (w < wideFrom || !_content)
        return QRect(QPoint(0, 0), size);
    // With a width of 1200 and a maximum of 800, the content is 800 wide and starts at x = 200.
    const int width = std::min(w, _maxWidth);
    const int x = (w - width) / 2;
    if (_fillHeight)
        return QRect(x, 0, width, h);
    // Content that wants to grow (a scrolled body) takes the height; other content keeps its
    // own height and is centred.
    int height = h;
    if (!(_content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)) {
        const int natural = _content->hasHeightForWidth() ? _content->heightForWidth(width)
                                                          : _content->sizeHint().height();
        // A hint of zero or less means the content has no height of its own, so it keeps the full
        // height. A taller hint is cut to the space there is.
        if (natural > 0)
            height = std::min(h, natural);
    }
    return QRect(x, (h - height) / 2, width, height);
}

void ResponsivePageWidth::setFollowsContentHeight(bool follows) {
    _followsContentHeight = follows;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(follows);
    setSizePolicy(policy);
}

bool ResponsivePageWidth::hasHeightForWidth() const {
    return _followsContentHeight && _content && _content->hasHeightForWidth();
}

int ResponsivePageWidth::heightForWidth(int width) const {
    if (!hasHeightForWidth())
        return QWidget::heightForWidth(width);
    // This must pick the same width as contentGeometry(), or the height would be computed for a
    // text wrap that is not the one shown.
    const int w = width < wideFrom ? width : std::min(width, _maxWidth);
    return _content->heightForWidth(w);
}

QSize ResponsivePageWidth::sizeHint() const {
    return _content ? _content->sizeHint() : QSize();
}

QSize ResponsivePageWidth::minimumSizeHint() const {
    return _content ? _content->minimumSizeHint() : QSize();
}

void ResponsivePageWidth::resizeEvent(QResizeEvent *) {
    if (_content)
        _content->setGeometry(contentGeometry(size()));
}

bool ResponsivePageWidth::event(QEvent *event) {
    if (event->type() == QEvent::LayoutRequest && _content) {
        _content->setGeometry(contentGeometry(size()));
        // The content's size changed: let a scroll area around the page size it again, so
        // content that grows later (more results) is not drawn over.
        updateGeometry();
    }
    return QWidget::event(event);
}

} // namespace kelvora
