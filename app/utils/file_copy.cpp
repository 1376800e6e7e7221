#include "utils/file_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kelvora {

bool FileCopy::copyWhole(const QString &source, const QString &target, QString *error) {
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath() &&
        QFileInfo::exists(target))
        return true; // the file already is where it is wanted
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return fail(input.errorString());
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return fail(output.errorString());
    constexpr qint64 chunk = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray bytes = input.read(chunk);
        if (bytes.isEmpty() && input.error() != QFileDevice::NoError) {
            output.cancelWriting();
            return fail(input.errorString());
        }
        if (output.write(bytes) != bytes.size()) {
            const QString reason = output.errorString();
            output.cancelWriting();
            return fail(reason);
        }
    }
    if (!output.commit())
        return fail(output.errorString());
    return true;
}

} // namespace kelvora
