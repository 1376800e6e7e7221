#pragma once

#include "kelvora_export.h"

#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace kelvora {

// What a rich-text document gets when it asks for an image or a style sheet. Only the program
// answers: an embedded "data:" image, or a resource compiled into the program; every other
// name (a local path, a device, a pipe, a remote address) gets a blank image, so the document
// never opens a file or a connection of its own. A document asks its parent's loadResource
// first and, when that gives nothing, opens local names itself before any resource provider
// is asked: so the answer must come from loadResource (HtmlViewer, ProgramResourceDocument),
// and a label, whose document cannot be reached, shows server text as plain text only.
class KELVORA_CORE_EXPORT DocumentResources {
public:
    // The answer for `name`; never an invalid or null value, which would make the document
    // read the name from disk itself.
    static QVariant resource(const QUrl &name);
    // A transparent 1 x 1 image, the answer to every name the program does not hold.
    static const QImage &blankImage();
    static bool isBlank(const QVariant &value);

    // Embedded images larger than this (either side) are refused, like a decompression bomb.
    static constexpr int maxImageSide = 4096;
};

// A document whose every resource the program answers; for converting HTML outside a view.
class KELVORA_CORE_EXPORT ProgramResourceDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace kelvora
