#pragma once

#include "kelvora_export.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace kelvora {

// An opened PDF: its pages, their sizes and each page drawn as a picture. Made by the PDF
// module; the caller owns it.
class PdfPages {
public:
    virtual ~PdfPages() = default;
    virtual int pageCount() const = 0;
    // The page's size in points (1/72 inch); empty for a page out of range.
    virtual QSizeF pagePointSize(int page) const = 0;
    // The page drawn on white at `pixels`; a null image when it could not be drawn.
    virtual QImage render(int page, QSize pixels) = 0;
};

// The PDF reader, in a module of its own loaded from beside the libraries the first time a
// PDF is shown: the reader library brings Qt's network stack with it, which no start should
// load.
class KELVORA_CORE_EXPORT PdfModule {
public:
    enum class Status { opened, damaged, locked, missingFile, unavailable };
    struct Opened {
        Status status = Status::unavailable;
        std::unique_ptr<PdfPages> pages; // set when opened
    };

    // True when the module was found and loaded (looked for once, on the first call).
    static bool isLoaded();
    // Opens the PDF at `path`: damaged when it is not a readable PDF or has no pages, locked
    // when it asks for a password, unavailable without the module.
    static Opened open(const QString &path);
};

// The module's one entry point: the opened document, or null with `status` saying why.
using PdfOpenFunction = PdfPages *(*)(const QString &path, int *status);
inline constexpr const char *pdfOpenFunctionName = "kelvoraOpenPdf";

} // namespace kelvora
