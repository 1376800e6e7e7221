/*
 * Decides whether a screen may carry on by walking from it up its parent chain, looking for a
 * finished page or panel.
 */
#include "widgets/general/screen_guard.h"

#include "widgets/general/overlay_panel.h"
#include "widgets/general/page.h"

namespace kelvora {

bool ScreenGuard::alive() const {
    for (const QObject *object = _screen.data(); object; object = object->parent()) {
        if (const auto *page = qobject_cast<const Page *>(object); page && page->isFinished())
            return false;
        if (const auto *panel = qobject_cast<const OverlayPanel *>(object);
            panel && panel->isFinished())
            return false;
    }
    // A deleted screen reads as null, skips the loop and gives false here.
    return !_screen.isNull();
}

} // namespace kelvora
