#pragma once

#include "kelvora_export.h"

#include "utils/export_document.h"

#include <QByteArray>
#include <QString>

namespace kelvora {

// An exported document as a Word file (Office Open XML, zipped): right-to-left sections and
// paragraphs, headings as the heading styles, lists as numbered or bulleted lists, bold and
// italics kept, Vazirmatn named for every script with a fallback in the font table, A4 with
// margins, the case title and date in the header and the page number in the footer.
class KELVORA_CORE_EXPORT DocxWriter {
public:
    // The whole file. Raises StateError when the archive cannot be built.
    static QByteArray write(const ExportDocument &document);

    // The parts, for tests and for write().
    static QByteArray documentXml(const ExportDocument &document);
    static QByteArray stylesXml();
    static QByteArray numberingXml(const ExportDocument &document);
    static QByteArray headerXml(const ExportDocument &document);
    static QByteArray footerXml();

    // `text` as XML character data: markup characters escaped, characters XML 1.0 does not
    // allow (controls, unpaired surrogates, U+FFFE and U+FFFF) dropped.
    static QString escapeXml(const QString &text);

    static inline const QString fontFamily = QStringLiteral("Vazirmatn");
    // Named in the font table for systems without Vazirmatn: a face with Persian letters on
    // every desktop Word runs on.
    static inline const QString fallbackFamily = QStringLiteral("Tahoma");
    static constexpr int pageWidthTwips = 11906; // A4
    static constexpr int pageHeightTwips = 16838;
    static constexpr int marginTwips = 1418; // 2.5 cm
    static constexpr int bulletNumId = 1;    // ordered lists take the ids after it
};

} // namespace kelvora
