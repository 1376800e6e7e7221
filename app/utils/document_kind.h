#pragma once

#include "kelvora_export.h"

#include <QByteArray>
#include <QString>

namespace kelvora {

// What a case document is for showing it inside the program: a PDF, a picture, or anything
// else (opened with the desktop's default application).
enum class DocumentKind { pdf, image, other };

// Decides the kind of a document from its first bytes and its name. The bytes win: a PDF
// named ".jpg" is a PDF, and a file that says nothing recognisable about itself is taken
// for what its name says (a damaged "scan.pdf" is still shown as a damaged PDF, with its
// message, rather than handed to another program).
class KELVORA_CORE_EXPORT DocumentKinds {
public:
    // How many leading bytes the decision reads.
    static constexpr int headBytes = 1024;

    // The kind the bytes alone show; other when they show neither a PDF nor a known picture.
    static DocumentKind sniff(const QByteArray &head);
    // The kind the final extension of `name` claims.
    static DocumentKind byName(const QString &name);
    // sniff(head), else byName(name).
    static DocumentKind decide(const QByteArray &head, const QString &name);
    // The file at `path`, decided by its first bytes and its file name; other when unreadable.
    static DocumentKind ofFile(const QString &path);

    // True when the bytes carry a PDF header ("%PDF-1.x" or "%PDF-2.x") within headBytes,
    // where readers look for it.
    static bool hasPdfHeader(const QByteArray &head);
    // The image format the signature of the bytes names ("png", "jpeg", "gif", "webp",
    // "bmp", "tiff"), or empty.
    static QByteArray imageFormat(const QByteArray &head);
    // The image format the extension of `name` names, or empty.
    static QByteArray imageFormatByName(const QString &name);
};

} // namespace kelvora
