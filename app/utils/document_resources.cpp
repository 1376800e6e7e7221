#include "utils/document_resources.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTextDocument>

#include <optional>

namespace kelvora {

namespace {

// The payload of a "data:" address; none when it is malformed.
std::optional<QByteArray> dataPayload(const QUrl &url) {
    const QByteArray encoded = url.toEncoded();
    const qsizetype comma = encoded.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray header = encoded.mid(5, comma - 5).toLower(); // after "data:"
    const QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (header.endsWith(";base64"))
        return QByteArray::fromBase64(payload);
    return payload;
}

// An image decoded from memory, refused when it would be larger than the limit.
std::optional<QImage> boundedImage(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > DocumentResources::maxImageSide ||
        size.height() > DocumentResources::maxImageSide)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// ":/path" for a name of the program's own resources ("qrc:/path" or ":/path"), else none.
std::optional<QString> programResourcePath(const QUrl &name) {
    if (name.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0)
        return QLatin1Char(':') + name.path();
    if (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")))
        return name.path();
    return std::nullopt;
}

} // namespace

const QImage &DocumentResources::blankImage() {
    static const QImage blank = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    return blank;
}

bool DocumentResources::isBlank(const QVariant &value) {
    return value.metaType() == QMetaType::fromType<QImage>() &&
           value.value<QImage>() == blankImage();
}

QVariant DocumentResources::resource(const QUrl &name) {
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        if (std::optional<QByteArray> payload = dataPayload(name)) {
            if (std::optional<QImage> image = boundedImage(*payload))
                return *image;
        }
        return blankImage();
    }
    if (std::optional<QString> path = programResourcePath(name)) {
        QFile file(*path);
        // Only what is compiled in: a resource path can never name a file on disk.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (std::optional<QImage> image = boundedImage(bytes))
                return *image;
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    return blankImage();
}

QVariant ProgramResourceDocument::loadResource(int type, const QUrl &name) {
    Q_UNUSED(type);
    return DocumentResources::resource(name);
}

} // namespace kelvora
