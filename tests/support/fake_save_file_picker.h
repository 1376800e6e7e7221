#pragma once

#include "platform/save_file_picker.h"

#include <QFile>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

using namespace kelvora;

// Answers save dialogs from a queue of paths (none: cancelled; an empty queue cancels) and
// records what each dialog was opened with.
class FakeSaveFilePicker : public SaveFilePicker {
public:
    struct Request {
        QString suggestedName;
        QString extension;
        QString label;
    };

    QCoro::Task<std::optional<QString>> pickSavePath(QString suggestedName, QString extension,
                                                     QString label) override;

    void answer(std::optional<QString> path) { answers.append(std::move(path)); }

    QList<std::optional<QString>> answers;
    QList<Request> requests;

    // Installs a fresh fake as the process-wide save picker and returns it.
    static std::shared_ptr<FakeSaveFilePicker> install();
};

// A file that takes `capacity` bytes and then fails every write, as a full disk does: what it
// took is really on disk, so a test sees whether the writer cleans up after it.
class FullDiskFile : public QFile {
public:
    FullDiskFile(const QString &path, qint64 capacity) : QFile(path), _capacity(capacity) {}

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    qint64 _capacity;
    qint64 _taken = 0;
};
