#pragma once

#include "kelvora_export.h"

#include "utils/export_document.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;

namespace kelvora {

// The page layout an exported document is printed and written as PDF with: A4 with margins, a
// running header of the case title (start edge) and the Jalali date (end edge) over a rule,
// the body right to left in the given typeface, and "صفحهٔ N از M" in Persian digits at the
// foot of each page. One place for it, so that a printout and a PDF match.
class KELVORA_CORE_EXPORT PagedDocumentLayout {
public:
    // Sets A4 upright and the margins on `device` (a printer keeps the paper and orientation
    // its user chose, and gets the margins).
    static void preparePage(QPagedPaintDevice &device, bool keepPageSize = false);
    // Lays the document out on the device's pages and paints every page; gives the page count.
    // The device must not be painted on yet. Raises StateError when painting cannot start.
    static int paint(QPagedPaintDevice &device, const ExportDocument &document,
                     const QString &fontFamily);
    // The footer text of page `page` of `pages`.
    static QString pageNumberText(int page, int pages);

    static constexpr qreal marginMillimetres = 20;
    static constexpr qreal bodyPointSize = 12;
    static constexpr qreal headerPointSize = 9;
};

// An exported document as a PDF file, through the page layout above: the text is embedded in
// the typeface and can be selected and searched.
class KELVORA_CORE_EXPORT PdfDocumentWriter {
public:
    static QByteArray write(const ExportDocument &document, const QString &fontFamily);
};

} // namespace kelvora
