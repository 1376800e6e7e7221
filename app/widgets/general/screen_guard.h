#pragma once

#include "kelvora_export.h"

#include <QObject>
#include <QPointer>

namespace kelvora {

// Tells a screen that awaits whether it is still there to carry on. Taken before the first
// await; after every await the screen asks it before it touches itself, and a loop over
// several requests asks it at every turn and stops when it says no:
//
//     const ScreenGuard self(this);
//     const auto cases = co_await _caseService.getProjects();
//     if (!self)
//         co_return;
//
// A screen is gone once it is deleted, and already once the page, dialog or sheet holding it
// (the screen itself or one it sits in) has been closed: a closed one is deleted from the
// event loop, and nothing it does between its closing and its deletion is seen or wanted.
class KELVORA_APP_EXPORT ScreenGuard {
public:
    explicit ScreenGuard(QObject *screen) : _screen(screen) {}

    bool alive() const;
    explicit operator bool() const { return alive(); }

private:
    QPointer<QObject> _screen;
};

} // namespace kelvora
