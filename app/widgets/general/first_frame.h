#pragma once

#include "kelvora_export.h"

#include <QObject>
#include <functional>

namespace kelvora {

// Start-up work the first frame does not need (loading the network stack, registering the
// interface fonts) waits until that frame is painted, so the window appears as early as the
// toolkit allows. The work runs in the event-loop turn after the program's first paint event;
// when no window is on screen as the event loop first turns there is nothing to wait for and
// it runs then; a frame that does not come within `fallbackMs` does not hold the work back.
namespace FirstFrame {

// Runs `work` once, as above; never when `context` is destroyed first. Once the first frame
// has been painted, later calls run their work in the next event-loop turn.
KELVORA_APP_EXPORT void afterFirstPaint(QObject *context, std::function<void()> work,
                                        int fallbackMs = 250);

// Whether a paint event has been seen since the first call of afterFirstPaint.
KELVORA_APP_EXPORT bool painted();

} // namespace FirstFrame

} // namespace kelvora
