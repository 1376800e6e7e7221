#pragma once

#include <QDialog>
#include <QString>

class QCamera;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QPushButton;

// A small window showing the first camera's picture with "take photo" and "cancel". Taking a
// photo saves it as a JPEG at the given path and accepts the dialog.
class CameraCaptureDialog : public QDialog {
    Q_OBJECT
public:
    CameraCaptureDialog(const QString &targetPath, QWidget *parent = nullptr);
    ~CameraCaptureDialog() override;

    // The file written, empty until a photo was saved.
    QString savedPath() const { return _savedPath; }

private:
    void _capture();

    QString _targetPath;
    QString _savedPath;
    QMediaCaptureSession *_session;
    QCamera *_camera;
    QImageCapture *_imageCapture;
    QPushButton *_captureButton;
    QLabel *_status;
};
