#include "screens/laws/growing_page_width.h"

#include <QEvent>

namespace kelvora {

bool GrowingPageWidth::event(QEvent *event) {
    const bool handled = ResponsivePageWidth::event(event);
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry(); // the content's size changed: the scroll area sizes the page again
    return handled;
}

} // namespace kelvora
