#pragma once

#include <QImage>
#include <QUrl>
#include <QVariant>

class QTextDocument;

// What a rich-text document gets when it asks for an image or a style sheet. Only the program
// answers: an embedded "data:" image, or a resource compiled into the program; every other
// name (a local path, a device, a pipe, a remote address) gets a blank image, so the document
// never opens a file or a connection of its own.
class DocumentResources {
public:
    // The answer for `name`; never an invalid or null value, which would make the document
    // read the name from disk itself.
    static QVariant resource(const QUrl &name);
    // A transparent 1 x 1 image, the answer to every name the program does not hold.
    static const QImage &blankImage();
    static bool isBlank(const QVariant &value);

    // Makes `resource` the answer of every document of the process that has no provider of its
    // own (labels with rich text, fragments, tool tips). Safe to call more than once.
    static void installDefault();
    // Makes `resource` the answer of `document` alone.
    static void guard(QTextDocument *document);

    // Embedded images larger than this (either side) are refused, like a decompression bomb.
    static constexpr int maxImageSide = 4096;
};
