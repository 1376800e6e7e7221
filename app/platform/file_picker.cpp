#include "platform/file_picker.h"

namespace kelvora {

namespace {

// Stands in while no picker is installed: a pick is a fault of the program's set-up, and it is
// reported as one, never as a cancelled choice.
class MissingFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickImage(FileSource) override {
        throw unavailable();
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override {
        throw unavailable();
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> pickSaveFile(QString, QStringList, QString) override {
        throw unavailable();
        co_return std::nullopt;
    }

public:
    static FilePickerError unavailable() {
        return FilePickerError(QStringLiteral("no_picker"),
                               QStringLiteral("انتخاب فایل در این برنامه در دسترس نیست"));
    }
};

std::shared_ptr<FilePicker> &installed() {
    static std::shared_ptr<FilePicker> picker;
    return picker;
}

} // namespace

FilePickerError::FilePickerError(const QString &code, const QString &message)
    : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()), _code(code),
      _message(message) {}

FilePicker &FilePicker::instance() {
    static MissingFilePicker missing;
    if (installed())
        return *installed();
    return missing;
}

void FilePicker::setInstance(std::shared_ptr<FilePicker> picker) {
    installed() = std::move(picker);
}

} // namespace kelvora
