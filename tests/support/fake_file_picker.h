#pragma once

#include "platform/file_picker.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

using namespace kelvora;

// Answers picks from a queue: a file, none (cancelled), or an error to raise. It records what
// was asked for; an empty queue answers none.
class FakeFilePicker : public FilePicker {
public:
    using Answer = std::variant<std::optional<PickedFile>, FilePickerError>;

    QCoro::Task<std::optional<PickedFile>> pickImage(FileSource source) override;
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override;
    // Answers from `saveAnswers` (none when empty) and records the suggested name.
    QCoro::Task<std::optional<QString>> pickSaveLocation(QString suggestedName, QString label,
                                                         QString extension) override;

    void answer(std::optional<PickedFile> file) { answers.append(Answer(std::move(file))); }
    void fail(const QString &code, const QString &message) {
        answers.append(Answer(FilePickerError(code, message)));
    }

    QList<Answer> answers;
    QList<FileSource> imageSources;       // one per pickImage call
    QList<QStringList> extensionRequests; // one per pickFile call
    QList<std::optional<QString>> saveAnswers;
    QStringList saveRequests; // the suggested name of each pickSaveLocation call
    int calls() const { return int(imageSources.size() + extensionRequests.size()); }

    // Installs a fresh fake as the process-wide picker and returns it.
    static std::shared_ptr<FakeFilePicker> install();

private:
    std::optional<PickedFile> _next();
};
