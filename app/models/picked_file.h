#pragma once

#include <QString>

// A file chosen on this computer: where it is and the name shown for it.
struct PickedFile {
    QString path;
    QString name;

    // The file at `path`, named after its last path segment.
    static PickedFile fromPath(const QString &path);
};
