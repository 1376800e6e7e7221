#pragma once

#include <QString>

class QDialog;
class QWidget;

// The camera capture module, loaded from beside the application library the first time a
// photo is wanted. Without the module (or without Qt Multimedia) there is simply no camera.
namespace CameraModule {

// True when the module was found and loaded (it is looked for once, on the first call).
bool isLoaded();
// True when the module loads and a camera is connected.
bool cameraAvailable();
// A capture dialog that saves its photo at `targetPath` (its "savedPath" property holds the
// file once accepted), or nullptr when the module is missing.
QDialog *createCaptureDialog(const QString &targetPath, QWidget *parent);

} // namespace CameraModule
