// The preview's own reading of case documents over arbitrary bytes: deciding between a PDF, a
// picture and anything else from the first bytes and the name, and decoding a picture within
// its bound. Never a crash, a decision that only the first kilobyte and the name make, and no
// picture larger than the bound.

#include "fuzz_input.h"

#include "utils/document_kind.h"
#include "utils/preview_document.h"

#include <QGuiApplication>

using namespace kelvora;

// The picture decoders are plugins found through the application object; the offscreen
// platform needs no display.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QStringList names = {QStringLiteral("scan.pdf"), QStringLiteral("photo.JPG"),
                                      QStringLiteral("brief.docx"), QStringLiteral("noname"),
                                      QStringLiteral("report.pdf.exe ")};
    if (size == 0)
        return 0;
    const QString name = names.at(data[0] % names.size());
    const QByteArray bytes = FuzzInput::bytes(data + 1, size - 1);
    const QByteArray head = bytes.left(DocumentKinds::headBytes);

    const DocumentKind sniffed = DocumentKinds::sniff(bytes);
    if (sniffed != DocumentKinds::sniff(head))
        FuzzInput::fail("the decision read past the first kilobyte");
    if (sniffed == DocumentKind::pdf && !DocumentKinds::hasPdfHeader(head))
        FuzzInput::fail("a PDF without its header");
    if (sniffed == DocumentKind::image && DocumentKinds::imageFormat(head).isEmpty())
        FuzzInput::fail("a picture without a known signature");
    const DocumentKind decided = DocumentKinds::decide(bytes, name);
    if (sniffed != DocumentKind::other && decided != sniffed)
        FuzzInput::fail("the name overruled the bytes");
    if (sniffed == DocumentKind::other && decided != DocumentKinds::byName(name))
        FuzzInput::fail("unknown bytes not decided by the name");

    const QImage image =
        PreviewDocument::decodeImage(bytes, DocumentKinds::imageFormatByName(name));
    if (!image.isNull() && qint64(image.width()) * image.height() > PreviewDocument::maxImagePixels)
        FuzzInput::fail("a picture over the bound of pixels");
    return 0;
}
