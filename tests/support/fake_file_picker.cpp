#include "support/fake_file_picker.h"

#include <QCoroTimer>

#include <chrono>

using namespace kelvora;

QCoro::Task<std::optional<PickedFile>> FakeFilePicker::pickImage(FileSource source) {
    imageSources.append(source);
    co_return _next();
}

QCoro::Task<std::optional<PickedFile>> FakeFilePicker::pickFile(QStringList extensions) {
    extensionRequests.append(extensions);
    co_return _next();
}

QCoro::Task<std::optional<QString>>
FakeFilePicker::pickSaveFile(QString suggestedName, QStringList extensions, QString label) {
    saveRequests.append({suggestedName, extensions, label});
    while (holdSaves)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
}

std::optional<PickedFile> FakeFilePicker::_next() {
    if (answers.isEmpty())
        return std::nullopt;
    Answer next = answers.takeFirst();
    if (auto *error = std::get_if<FilePickerError>(&next))
        throw *error;
    return std::get<std::optional<PickedFile>>(next);
}

std::shared_ptr<FakeFilePicker> FakeFilePicker::install() {
    auto picker = std::make_shared<FakeFilePicker>();
    FilePicker::setInstance(picker);
    return picker;
}
