/*
 * Builds the PDFs and pictures the tests feed to a reader, some well formed and some deliberately
 * awkward. The awkward PNG starts as a normal picture from image() whose header is then patched
 * and given a new checksum, while the locked PDF is assembled as plain text.
 */
#include "support/sample_documents.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace SampleDocuments {

bool writePdf(const QString &path, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, so the last text line, at 140 + 29 * 20 = 720,
    // still fits on an A4 page of about 842 points.
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont heading = painter.font();
    heading.setPixelSize(28);
    QFont body = heading;
    body.setPixelSize(12);
    for (int page = 1; page <= pages; ++page) {
        // begin() has already opened the first page, so only later ones need newPage().
        if (page > 1 && !writer.newPage())
            return false;
        painter.setFont(heading);
        painter.drawText(QPointF(60, 90), QStringLiteral("Page %1").arg(page));
        painter.setFont(body);
        for (int line = 0; line < 30; ++line)
            painter.drawText(QPointF(60, 140 + line * 20),
                             QStringLiteral("Line %1 of the sample case document.").arg(line + 1));
        painter.fillRect(QRectF(60, 100, 200, 6), Qt::black);
    }
    return painter.end();
}

QByteArray image(QSize size, const QColor &color, const char *format) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

namespace {

quint32 crc32(const QByteArray &bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // char may be signed; without the cast a byte above 0x7f would also flip the upper 24
        // bits.
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four existing bytes from `at`, highest first: 65536 becomes 00 01 00 00.
void putBigEndian(QByteArray &bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
}

} // namespace

QByteArray pngClaiming(QSize claimed) {
    QByteArray png = image(QSize(8, 8), Qt::gray, "png");
    // Signature (8), IHDR length (4), "IHDR" (4), width and height, ..., CRC over type + data.
    putBigEndian(png, 16, quint32(claimed.width()));
    putBigEndian(png, 20, quint32(claimed.height()));
    // This comes last because the checksum covers bytes 12 to 28, which include the width and
    // height just changed.
    putBigEndian(png, 29, crc32(png.mid(12, 17)));
    return png;
}

QByteArray lockedPdf() {
    // The standard security handler with a user password: the check value /U cannot match the
    // empty password, so a reader asks for one. No cross-reference table: readers rebuild it.
    const QByteArray check(32, '\x5a');
    return "%PDF-1.4\n"
           "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
           "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
           "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>> endobj\n"
           "4 0 obj <</Filter/Standard/V 1/R 2/Length 40/P -4/O<" +
           check.toHex() + ">/U<" + check.toHex() +
           ">>> endobj\n"
           "trailer <</Root 1 0 R/Size 5/Encrypt 4 0 R"
           "/ID[<00112233445566778899aabbccddeeff><00112233445566778899aabbccddeeff>]>>\n"
           "%%EOF\n";
}

bool write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A short write counts as a failure, as does a file that cannot be opened.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace SampleDocuments
