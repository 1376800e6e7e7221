#pragma once

#include "kelvora_export.h"

#include <QString>

class QDialog;
class QWidget;

namespace kelvora {

// The camera capture module, loaded from beside the application library the first time a
// photo is wanted. Without the module (or without Qt Multimedia) there is simply no camera.
namespace CameraModule {

// True when the module was found and loaded (it is looked for once, on the first call).
KELVORA_APP_EXPORT bool isLoaded();
// True when the module loads and a camera is connected.
KELVORA_APP_EXPORT bool cameraAvailable();
// A capture dialog that saves its photo at `targetPath` (its "savedPath" property holds the
// file once accepted), or nullptr when the module is missing.
KELVORA_APP_EXPORT QDialog *createCaptureDialog(const QString &targetPath, QWidget *parent);

} // namespace CameraModule

} // namespace kelvora
