/*
 * Patches font files in memory and registers the result with Qt, so that documents are set in a
 * copy of the face whose 'calt' feature no longer goes by that tag. registerFaces derives the new
 * family name, reads each file and hands its bytes to withoutContextualAlternates, which finds the
 * tables through the font's directory and overwrites them in place. Every edit keeps its byte
 * length, because the directory's offsets are not rewritten. The outcome for each path is
 * remembered for the life of the process, under a mutex.
 */
#include "utils/document_typeface.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QtEndian>

namespace kelvora {

namespace {

// Neither reader checks bounds: a caller first makes sure that the bytes from `at` on exist.
quint16 read16(const QByteArray &data, qsizetype at) {
    return qFromBigEndian<quint16>(data.constData() + at);
}

quint32 read32(const QByteArray &data, qsizetype at) {
    return qFromBigEndian<quint32>(data.constData() + at);
}

// The offset and length of table `tag`, or {-1, 0}.
std::pair<qsizetype, qsizetype> table(const QByteArray &data, const char *tag) {
    if (data.size() < 12)
        return {-1, 0};
    const int count = read16(data, 4);
    for (int i = 0; i < count; ++i) {
        // Records of 16 bytes follow the 12-byte header: tag, checksum, offset, length. Record 2
        // thus starts at 12 + 32 = 44.
        const qsizetype record = 12 + 16 * qsizetype(i);
        if (record + 16 > data.size())
            return {-1, 0};
        if (data.mid(record, 4) == tag) {
            const qsizetype offset = read32(data, record + 8);
            const qsizetype length = read32(data, record + 12);
            // A table that runs past the end counts as missing, so callers may index within the
            // range they get.
            if (offset + length > data.size())
                return {-1, 0};
            return {offset, length};
        }
    }
    return {-1, 0};
}

} // namespace

QString DocumentTypeface::renamedFamily(const QString &family) {
    // Same length, so the name table keeps its layout: the last letter becomes "p" ("x" when
    // it already is one).
    if (family.isEmpty())
        return family;
    QString renamed = family;
    renamed.back() = renamed.back() == u'p' ? u'x' : u'p';
    return renamed;
}

QByteArray DocumentTypeface::withoutContextualAlternates(const QByteArray &font,
                                                         const QString &family,
                                                         const QString &renamed) {
    if (family.size() != renamed.size() || family.isEmpty())
        return {};
    QByteArray data = font;
    const auto [gsub, gsubLength] = table(data, "GSUB");
    const auto [name, nameLength] = table(data, "name");
    if (name < 0)
        return {};
    if (gsub >= 0 && gsubLength >= 10) {
        // Bytes 6 and 7 of GSUB give the feature list's offset from the table's start. The list is
        // a 16-bit count and then 6-byte records, each opening with its tag. The loop goes on
        // after a match, since a face can list 'calt' more than once.
        const qsizetype features = gsub + read16(data, gsub + 6);
        if (features + 2 <= data.size()) {
            const int count = read16(data, features);
            for (int i = 0; i < count; ++i) {
                const qsizetype record = features + 2 + 6 * qsizetype(i);
                if (record + 6 > data.size())
                    break;
                // A tag no shaper asks for by default.
                if (data.mid(record, 4) == "calt")
                    data.replace(record, 4, "xalt", 4);
            }
        }
    }
    // The family in both encodings names use: UTF-16 big-endian and one byte a letter.
    QByteArray names = data.mid(name, nameLength);
    QByteArray wideFrom, wideTo;
    for (qsizetype i = 0; i < family.size(); ++i) {
        // High byte first: "V" (U+0056) becomes 00 56.
        wideFrom.append(char(family.at(i).unicode() >> 8)).append(char(family.at(i).unicode()));
        wideTo.append(char(renamed.at(i).unicode() >> 8)).append(char(renamed.at(i).unicode()));
    }
    names.replace(wideFrom, wideTo);
    names.replace(family.toLatin1(), renamed.toLatin1());
    data.replace(name, nameLength, names);
    return data;
}

QString DocumentTypeface::registerFaces(const QStringList &paths, const QString &family) {
    static QMutex mutex;
    static QHash<QString, bool> registered; // path → registered
    const QString renamed = renamedFamily(family);
    const QMutexLocker lock(&mutex);
    bool any = false;
    for (const QString &path : paths) {
        // A path that failed is remembered too, and is not tried again.
        auto known = registered.constFind(path);
        if (known == registered.constEnd()) {
            QFile file(path);
            bool ok = false;
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray changed =
                    withoutContextualAlternates(file.readAll(), family, renamed);
                ok = !changed.isEmpty() && QFontDatabase::addApplicationFontFromData(changed) >= 0;
            }
            known = registered.insert(path, ok);
        }
        any = any || *known;
    }
    return any ? renamed : family;
}

} // namespace kelvora
