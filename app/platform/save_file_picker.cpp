/*
 * Keeps the process-wide picker in one shared slot and falls back to a picker that only fails, so
 * callers of instance() need no null check.
 */
#include "platform/save_file_picker.h"

#include "platform/file_picker.h"

#include <QFileInfo>

namespace kelvora {

namespace {

class MissingSaveFilePicker : public SaveFilePicker {
public:
    QCoro::Task<std::optional<QString>> pickSavePath(QString, QString, QString) override {
        throw FilePickerError(QStringLiteral("no_picker"),
                              QStringLiteral("ذخیرهٔ فایل در این برنامه در دسترس نیست"));
        // Never reached, but it makes the function a coroutine: the exception is then kept in the
        // task and rethrown to whoever awaits it.
        co_return std::nullopt;
    }
};

std::shared_ptr<SaveFilePicker> &installed() {
    static std::shared_ptr<SaveFilePicker> picker;
    return picker;
}

} // namespace

// Compares the part after the last dot: with "pdf", "a.PDF" stays as it is and "a.v2" becomes
// "a.v2.pdf". An empty path stays empty.
QString SaveFilePicker::withExtension(const QString &path, const QString &extension) {
    if (path.isEmpty() || QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + u'.' + extension;
}

SaveFilePicker &SaveFilePicker::instance() {
    static MissingSaveFilePicker missing;
    if (installed())
        return *installed();
    return missing;
}

void SaveFilePicker::setInstance(std::shared_ptr<SaveFilePicker> picker) {
    installed() = std::move(picker);
}

} // namespace kelvora
