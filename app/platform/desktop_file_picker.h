#pragma once

#include "kelvora_export.h"

#include "platform/file_picker.h"

namespace kelvora {

// The desktop pickers: file dialogs (the gallery opens in the pictures folder and shows only
// images) and a capture dialog over the first camera. Without a camera it says so and picks
// nothing.
class KELVORA_APP_EXPORT DesktopFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickImage(FileSource source) override;
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override;
    QCoro::Task<std::optional<QString>> pickSaveFile(QString suggestedName, QStringList extensions,
                                                     QString label) override;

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

} // namespace kelvora
