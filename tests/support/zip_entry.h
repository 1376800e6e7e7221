#pragma once

// One entry of a zip archive (a Word file's parts), for the tests that read back what the
// program wrote. The tests that include it link QuaZip.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace ZipEntry {

// The entry `name` of the archive on `device`, or nothing when it is missing.
inline QByteArray read(QIODevice *device, const QString &name) {
    QuaZip zip(device);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline QByteArray fromBytes(QByteArray archive, const QString &name) {
    QBuffer buffer(&archive);
    return read(&buffer, name);
}

inline QByteArray fromFile(const QString &path, const QString &name) {
    QFile file(path);
    return read(&file, name);
}

} // namespace ZipEntry
