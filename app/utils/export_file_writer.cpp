#include "utils/export_file_writer.h"

#include "utils/api_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace kelvora {

ExportFileWriter::ExportFileWriter(DeviceFactory factory) : _factory(std::move(factory)) {
    if (!_factory)
        _factory = [](const QString &path) {
            return std::make_unique<QFile>(path);
        };
}

QString ExportFileWriter::temporaryPathFor(const QString &path) {
    const QFileInfo info(path);
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
    return info.dir().filePath(QStringLiteral(".") + info.fileName() + u'.' + suffix +
                               QStringLiteral(".part"));
}

void ExportFileWriter::write(const QString &path, const QByteArray &bytes) const {
    const QString temporary = temporaryPathFor(path);
    std::unique_ptr<QFileDevice> device = _factory(temporary);
    if (!device || !device->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StateError(cannotCreateText);
    // From here on the temporary file exists: every failure removes it.
    auto discard = [&](const QString &message) {
        device->close();
        QFile::remove(temporary);
        throw StateError(message);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 step = device->write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            discard(writeFailedText);
        written += step;
    }
    if (!device->flush())
        discard(writeFailedText);
    device->close();
    if (device->error() != QFileDevice::NoError) {
        QFile::remove(temporary);
        throw StateError(writeFailedText);
    }
    // Replaces an existing file in one step (the user agreed to it in the save dialog).
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error) {
        QFile::remove(temporary);
        throw StateError(replaceFailedText);
    }
}

} // namespace kelvora
