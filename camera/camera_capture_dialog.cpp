#include "camera_capture_dialog.h"

#include <QCamera>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

CameraCaptureDialog::CameraCaptureDialog(const QString &targetPath, QWidget *parent)
    : QDialog(parent), _targetPath(targetPath), _session(new QMediaCaptureSession(this)),
      _camera(new QCamera(QMediaDevices::defaultVideoInput(), this)),
      _imageCapture(new QImageCapture(this)),
      _captureButton(new QPushButton(QStringLiteral("گرفتن عکس"), this)),
      _status(new QLabel(this)) {
    setObjectName(QStringLiteral("camera-capture-dialog"));
    setWindowTitle(QStringLiteral("دوربین"));
    setModal(true);
    resize(520, 440);

    auto *preview = new QVideoWidget(this);
    preview->setMinimumSize(320, 240);
    _session->setCamera(_camera);
    _session->setImageCapture(_imageCapture);
    _session->setVideoOutput(preview);

    auto *cancel = new QPushButton(QStringLiteral("انصراف"), this);
    _captureButton->setObjectName(QStringLiteral("camera-capture-button"));
    _captureButton->setEnabled(false);
    _status->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(_captureButton);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(preview, 1);
    layout->addWidget(_status);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_captureButton, &QPushButton::clicked, this, &CameraCaptureDialog::_capture);
    connect(_imageCapture, &QImageCapture::readyForCaptureChanged, _captureButton,
            &QPushButton::setEnabled);
    connect(_imageCapture, &QImageCapture::imageSaved, this, [this](int, const QString &fileName) {
        _savedPath = fileName;
        // Read by the application through the property: it sees only a QDialog.
        setProperty("savedPath", fileName);
        accept();
    });
    connect(_imageCapture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &) {
                _status->setText(QStringLiteral("گرفتن عکس انجام نشد. دوباره تلاش کنید."));
                _captureButton->setEnabled(_imageCapture->isReadyForCapture());
            });
    connect(_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &) {
        _status->setText(QStringLiteral("دوربین در دسترس نیست."));
        _captureButton->setEnabled(false);
    });
    _camera->start();
}

CameraCaptureDialog::~CameraCaptureDialog() {
    _camera->stop();
}

void CameraCaptureDialog::_capture() {
    _captureButton->setEnabled(false);
    _status->setText(QStringLiteral("در حال گرفتن عکس..."));
    _imageCapture->setFileFormat(QImageCapture::JPEG);
    _imageCapture->captureToFile(_targetPath);
}
