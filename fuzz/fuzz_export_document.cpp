// The export's reading of answer HTML and the Word body written from it, over arbitrary HTML:
// no crash, no block without text, and a body that is always well-formed XML (every text
// escaped, nothing XML forbids).

#include "fuzz_input.h"

#include "utils/docx_writer.h"
#include "utils/export_document.h"

#include <QXmlStreamReader>

using namespace kelvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString html = FuzzInput::text(data, size);
    ExportDocument document;
    document.caseTitle = html.left(64);
    document.title = QStringLiteral("لایحه");
    document.blocks = ExportDocumentParser::blocksFromHtml(html);
    for (const ExportBlock &block : document.blocks) {
        if (block.text().trimmed().isEmpty())
            FuzzInput::fail("a block without text", html);
        if (block.kind == ExportBlock::Kind::listItem && block.listLevel < 1)
            FuzzInput::fail("a list item outside every level", html);
    }
    for (const QByteArray &part :
         {DocxWriter::documentXml(document), DocxWriter::headerXml(document),
          DocxWriter::numberingXml(document)}) {
        QXmlStreamReader reader(part);
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError())
            FuzzInput::fail("a part that is not well-formed XML", reader.errorString());
    }
    return 0;
}
