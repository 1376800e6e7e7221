#include "utils/document_kind.h"

#include <QFile>
#include <QFileInfo>

namespace kelvora {

namespace {

bool startsWith(const QByteArray &bytes, const char *signature, qsizetype length) {
    return bytes.size() >= length && std::equal(signature, signature + length, bytes.cbegin());
}

} // namespace

bool DocumentKinds::hasPdfHeader(const QByteArray &head) {
    // Readers accept junk before the header within the first kilobyte (mail gateways and
    // scanners prepend some); the version digit after "%PDF-" must be there.
    const QByteArray window = head.left(headBytes);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = window.indexOf("%PDF-", from);
        if (at < 0 || at + 7 > window.size())
            return false;
        const char major = window.at(at + 5);
        if ((major == '1' || major == '2') && window.at(at + 6) == '.')
            return true;
        from = at + 1;
    }
}

QByteArray DocumentKinds::imageFormat(const QByteArray &head) {
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (startsWith(head, "\xff\xd8\xff", 3))
        return "jpeg";
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        return "gif";
    if (head.size() >= 12 && startsWith(head, "RIFF", 4) && head.mid(8, 4) == "WEBP")
        return "webp";
    if (startsWith(head, "BM", 2) && head.size() >= 18) {
        // "BM" alone starts ordinary text too; the size of the header that follows tells.
        const auto byte = [&head](int at) {
            return quint32(quint8(head.at(at)));
        };
        const quint32 infoSize = byte(14) | byte(15) << 8 | byte(16) << 16 | byte(17) << 24;
        if (infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 ||
            infoSize == 64 || infoSize == 108 || infoSize == 124)
            return "bmp";
    }
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4))
        return "tiff";
    return {};
}

QByteArray DocumentKinds::imageFormatByName(const QString &name) {
    const QString suffix = QFileInfo(name.trimmed()).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    if (suffix == QLatin1String("gif"))
        return "gif";
    if (suffix == QLatin1String("webp"))
        return "webp";
    if (suffix == QLatin1String("bmp"))
        return "bmp";
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return "tiff";
    return {};
}

DocumentKind DocumentKinds::sniff(const QByteArray &head) {
    // Image signatures sit at offset 0; a PDF header may come a little later, so pictures are
    // recognised first (a PNG may well hold "%PDF-1." in its data).
    if (!imageFormat(head).isEmpty())
        return DocumentKind::image;
    if (hasPdfHeader(head))
        return DocumentKind::pdf;
    return DocumentKind::other;
}

DocumentKind DocumentKinds::byName(const QString &name) {
    if (QFileInfo(name.trimmed()).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return DocumentKind::pdf;
    if (!imageFormatByName(name).isEmpty())
        return DocumentKind::image;
    return DocumentKind::other;
}

DocumentKind DocumentKinds::decide(const QByteArray &head, const QString &name) {
    const DocumentKind sniffed = sniff(head);
    return sniffed != DocumentKind::other ? sniffed : byName(name);
}

DocumentKind DocumentKinds::ofFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DocumentKind::other;
    return decide(file.read(headBytes), QFileInfo(path).fileName());
}

} // namespace kelvora
