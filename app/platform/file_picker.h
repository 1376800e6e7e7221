#pragma once

#include "kelvora_export.h"

#include "models/file_source.h"
#include "models/picked_file.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kelvora {

// A failure reported by a picker, with the platform's code ("user_canceled", ...).
class KELVORA_CORE_EXPORT FilePickerError : public std::runtime_error {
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
class KELVORA_CORE_EXPORT FilePicker {
public:
    virtual ~FilePicker() = default;

    // `source` is camera or gallery.
    virtual QCoro::Task<std::optional<PickedFile>> pickImage(FileSource source) = 0;
    // One file whose extension is among `extensions` (lower case, without dots).
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) = 0;
    // A path to save a file at, chosen in the system's save dialog: offered as
    // `suggestedName` in the documents folder, filtered to `extensions` (lower case, without
    // dots) named `label` in the filter. The path ends with one of the extensions (the first
    // is added when the user left it out). None when the user cancelled.
    virtual QCoro::Task<std::optional<QString>>
    pickSaveFile(QString suggestedName, QStringList extensions, QString label) = 0;

    // The process-wide picker: the one installed last. The program installs the desktop
    // pickers at its start and tests their own; with none installed every pick fails with the
    // code "no_picker".
    static FilePicker &instance();
    // Installs `picker` (nullptr leaves none).
    static void setInstance(std::shared_ptr<FilePicker> picker);
};

} // namespace kelvora
