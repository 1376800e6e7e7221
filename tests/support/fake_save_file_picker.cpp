#include "support/fake_save_file_picker.h"

QCoro::Task<std::optional<QString>>
FakeSaveFilePicker::pickSavePath(QString suggestedName, QString extension, QString label) {
    requests.append({suggestedName, extension, label});
    if (answers.isEmpty())
        co_return std::nullopt;
    co_return answers.takeFirst();
}

std::shared_ptr<FakeSaveFilePicker> FakeSaveFilePicker::install() {
    auto picker = std::make_shared<FakeSaveFilePicker>();
    SaveFilePicker::setInstance(picker);
    return picker;
}

qint64 FullDiskFile::writeData(const char *data, qint64 length) {
    const qint64 room = _capacity - _taken;
    if (room <= 0) {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    const qint64 step = std::min(room, length);
    const qint64 written = QFile::writeData(data, step);
    if (written > 0)
        _taken += written;
    return written;
}
