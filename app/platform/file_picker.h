#pragma once

#include "models/file_source.h"
#include "models/picked_file.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

// A failure reported by a picker, with the platform's code ("user_canceled", ...).
class FilePickerError : public std::runtime_error {
public:
    FilePickerError(const QString &code, const QString &message);
    const QString &code() const { return _code; }
    const QString &message() const { return _message; }

private:
    QString _code;
    QString _message;
};

// The system's ways of choosing a file: an image from the camera or the pictures, or one file
// from the file system. Each resolves with the chosen file, or none when the user cancelled.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // `source` is camera or gallery.
    virtual QCoro::Task<std::optional<PickedFile>> pickImage(FileSource source) = 0;
    // One file whose extension is among `extensions` (lower case, without dots).
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) = 0;

    // The process-wide picker; the desktop one unless a test installed its own.
    static FilePicker &instance();
    // Installs `picker` (nullptr restores the desktop one).
    static void setInstance(std::shared_ptr<FilePicker> picker);
};

// The desktop pickers: file dialogs (the gallery opens in the pictures folder and shows only
// images) and a capture dialog over the first camera. Without a camera it says so and picks
// nothing.
class DesktopFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickImage(FileSource source) override;
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override;

    // True when the system lists at least one camera.
    static bool hasCamera();
    static QString noCameraMessage() {
        return QStringLiteral("دوربینی به این رایانه وصل نیست. برای افزودن تصویر از گالری یا "
                              "فایل‌های رایانه استفاده کنید.");
    }
    static QStringList imageExtensions() {
        return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                QStringLiteral("webp"), QStringLiteral("gif")};
    }
    // The name filter of a file dialog for `extensions`, in both letter cases (file systems
    // that tell case apart would otherwise hide "SCAN.PDF").
    static QString nameFilter(const QString &label, const QStringList &extensions);

private:
    QCoro::Task<std::optional<PickedFile>> _openDialog(QString caption, QString folder,
                                                       QString filter);
    QCoro::Task<std::optional<PickedFile>> _capturePhoto();
};
