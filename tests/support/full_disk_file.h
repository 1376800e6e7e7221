#pragma once

#include <QFile>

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
