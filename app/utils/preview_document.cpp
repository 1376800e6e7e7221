/*
 * Loads a file for preview and ends with a picture, opened PDF pages or the reason for failing.
 * The first bytes and the name decide the kind, and the file size is checked against that kind's
 * limit before a picture is read whole or a PDF is handed to the PDF module. Pictures go through
 * one bounded reader, tried with the format from the signature, the hinted one or none. The
 * failure state drives the rest: a document counts as readable, and has pages, only once loading
 * has cleared it.
 */
#include "utils/preview_document.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace kelvora {

namespace {

// Decoders beyond this refuse on their own too; the check on the header's size comes first.
constexpr int allocationLimitMb = 512;

QImage readWith(const QByteArray &bytes, const QByteArray &format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true); // a photo's orientation tag is how it was taken
    reader.setAllocationLimit(allocationLimitMb);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    // A size known from the header is tested before any pixels are decoded. The product is taken
    // in 64 bits because two int sides can overflow: 10000 by 10000 gives 100,000,000 pixels,
    // above the limit of 67,108,864. An invalid size means the format did not report one, so
    // decoding goes ahead.
    if (size.isValid() &&
        (size.isEmpty() || qint64(size.width()) * size.height() > PreviewDocument::maxImagePixels))
        return {};
    QImage image = reader.read();
    // Tests the decoded picture as well, which covers formats that gave no size beforehand.
    if (image.isNull() || qint64(image.width()) * image.height() > PreviewDocument::maxImagePixels)
        return {};
    return image;
}

} // namespace

QImage PreviewDocument::decodeImage(const QByteArray &bytes, const QByteArray &formatHint) {
    if (bytes.isEmpty())
        return {};
    const QByteArray sniffed = DocumentKinds::imageFormat(bytes.left(DocumentKinds::headBytes));
    // A recognised signature is final: when that decoder fails, neither the hint nor automatic
    // detection is tried.
    if (!sniffed.isEmpty())
        return readWith(bytes, sniffed);
    if (!formatHint.isEmpty())
        if (QImage image = readWith(bytes, formatHint); !image.isNull())
            return image;
    return readWith(bytes, QByteArray());
}

PreviewDocument PreviewDocument::load(const QString &path) {
    PreviewDocument document;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        document._failure = Failure::missingFile;
        return document;
    }
    const QString name = QFileInfo(path).fileName();
    const QByteArray head = file.read(DocumentKinds::headBytes);
    document._kind = DocumentKinds::decide(head, name);
    if (document._kind == DocumentKind::other) {
        document._failure = Failure::notPreviewable;
        return document;
    }
    // The limits are inclusive, so a picture file of exactly 100 MiB is still read.
    if (file.size() > (document._kind == DocumentKind::image ? maxImageFileBytes : maxFileBytes)) {
        document._failure = Failure::tooLarge;
        return document;
    }
    if (document._kind == DocumentKind::image) {
        // Reading the head moved the position forward; without going back, the decoder would miss
        // the start of the picture.
        file.seek(0);
        document._image = decodeImage(file.readAll(), DocumentKinds::imageFormatByName(name));
        document._failure = document._image.isNull() ? Failure::unreadableImage : Failure::none;
        return document;
    }
    // The PDF module opens the path itself, so this handle is no longer needed.
    file.close();
    if (!DocumentKinds::hasPdfHeader(head)) {
        // Only its name calls it a PDF. The reader would refuse it too, and keeps some memory
        // of every document it refused.
        document._failure = Failure::damagedPdf;
        return document;
    }
    PdfModule::Opened opened = PdfModule::open(path);
    switch (opened.status) {
    case PdfModule::Status::opened:
        // The pages are held by a shared pointer, so copies of the document refer to the same
        // opened PDF.
        document._pdf = std::move(opened.pages);
        document._failure = Failure::none;
        break;
    case PdfModule::Status::locked:
        document._failure = Failure::lockedPdf;
        break;
    case PdfModule::Status::missingFile:
        document._failure = Failure::missingFile;
        break;
    case PdfModule::Status::unavailable:
        document._failure = Failure::noPdfReader;
        break;
    case PdfModule::Status::damaged:
        document._failure = Failure::damagedPdf;
        break;
    }
    return document;
}

int PreviewDocument::pageCount() const {
    if (!isReadable())
        return 0;
    return _pdf ? _pdf->pageCount() : 1;
}

QString PreviewDocument::failureMessage(Failure failure) {
    switch (failure) {
    case Failure::none:
        return {};
    case Failure::missingFile:
        return QStringLiteral("فایل روی این رایانه پیدا نشد.");
    case Failure::tooLarge:
        return QStringLiteral("این فایل برای نمایش در برنامه بزرگ است. آن را با برنامهٔ "
                              "پیش‌فرض باز کنید.");
    case Failure::damagedPdf:
        return QStringLiteral(
            "این فایل PDF آسیب دیده است و نمایش داده نمی‌شود.");
    case Failure::lockedPdf:
        return QStringLiteral("این فایل PDF با گذرواژه قفل شده است. آن را با برنامهٔ "
                              "پیش‌فرض باز کنید.");
    case Failure::noPdfReader:
        return QStringLiteral("نمایش PDF در این نسخهٔ برنامه در دسترس نیست. آن را با برنامهٔ "
                              "پیش‌فرض باز کنید.");
    case Failure::unreadableImage:
        return QStringLiteral(
            "این تصویر خوانده نمی‌شود؛ ممکن است آسیب دیده باشد.");
    case Failure::notPreviewable:
        return QStringLiteral(
            "پیش‌نمایش این نوع فایل در برنامه ممکن نیست.");
    }
    // Reached only by a value outside the enumerators, which gets an empty message.
    return {};
}

} // namespace kelvora
