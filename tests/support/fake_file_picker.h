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
    QCoro::Task<std::optional<QString>> pickSaveFile(QString suggestedName, QStringList extensions,
                                                     QString label) override;

    void answer(std::optional<PickedFile> file) { answers.append(Answer(std::move(file))); }
    void fail(const QString &code, const QString &message) {
        answers.append(Answer(FilePickerError(code, message)));
    }

    QList<Answer> answers;
    QList<FileSource> imageSources;       // one per pickImage call
    QList<QStringList> extensionRequests; // one per pickFile call
    int calls() const { return int(imageSources.size() + extensionRequests.size()); }

    // Save picks answer from their own queue: a path, or none (cancelled) when it is empty.
    struct SaveRequest {
        QString suggestedName;
        QStringList extensions;
        QString label;
    };
    QList<std::optional<QString>> saveAnswers;
    QList<SaveRequest> saveRequests; // one per pickSaveFile call
    // While true a save pick stays open (a dialog nobody answers); it answers once false.
    bool holdSaves = false;

    // Installs a fresh fake as the process-wide picker and returns it.
    static std::shared_ptr<FakeFilePicker> install();

private:
    std::optional<PickedFile> _next();
};
