#pragma once

#include "kelvora_export.h"

#include "platform/pdf_module.h"
#include "utils/document_kind.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace kelvora {

// A case document read for showing inside the program: the picture, or the opened PDF, or
// why neither could be read. Loading never throws and never lets a malformed file run the
// reader out of memory.
class KELVORA_CORE_EXPORT PreviewDocument {
public:
    enum class Failure {
        none,
        missingFile,     // nothing to read at the path
        tooLarge,        // more bytes, or pixels, than the preview takes on
        damagedPdf,      // not a readable PDF, or one without pages
        lockedPdf,       // a PDF that asks for a password
        noPdfReader,     // the PDF module is not installed
        unreadableImage, // a picture no decoder could read
        notPreviewable,  // neither a PDF nor a picture
    };

    // The largest PDF the preview opens, the largest picture file it reads into memory and
    // the most pixels it decodes a picture to.
    static constexpr qint64 maxFileBytes = 512LL * 1024 * 1024;
    static constexpr qint64 maxImageFileBytes = 100LL * 1024 * 1024;
    static constexpr qint64 maxImagePixels = 64LL * 1024 * 1024;

    // Reads the file at `path`; its kind is decided by DocumentKinds from its first bytes and
    // its file name.
    static PreviewDocument load(const QString &path);
    // A picture from `bytes`: the format the signature names, else `formatHint` (from the
    // name), else whatever a decoder recognises. Null when undecodable or larger than
    // maxImagePixels; its size is checked before anything is decoded.
    static QImage decodeImage(const QByteArray &bytes, const QByteArray &formatHint = {});
    // The Persian message the preview shows for `failure` (empty for none).
    static QString failureMessage(Failure failure);

    DocumentKind kind() const { return _kind; }
    Failure failure() const { return _failure; }
    bool isReadable() const { return _failure == Failure::none; }
    const QImage &image() const { return _image; }
    PdfPages *pdf() const { return _pdf.get(); }
    // How many pages there are to show: the PDF's, one for a picture, none when unreadable.
    int pageCount() const;

private:
    DocumentKind _kind = DocumentKind::other;
    Failure _failure = Failure::notPreviewable;
    QImage _image;
    std::shared_ptr<PdfPages> _pdf;
};

} // namespace kelvora
