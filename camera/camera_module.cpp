// Entry points of the camera module. The application loads this library only when the user
// asks for a photo, so the multimedia and audio libraries stay out of every start-up.
#include "camera_capture_dialog.h"

#include <QCameraDevice>
#include <QMediaDevices>

extern "C" {

Q_DECL_EXPORT bool kelvoraCameraAvailable() {
    return !QMediaDevices::videoInputs().isEmpty();
}

// A capture dialog saving its photo at `targetPath`; the saved path is in its "savedPath"
// property once it is accepted.
Q_DECL_EXPORT QDialog *kelvoraCreateCameraDialog(const QString &targetPath, QWidget *parent) {
    return new CameraCaptureDialog(targetPath, parent);
}
}
