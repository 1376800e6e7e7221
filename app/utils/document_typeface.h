#pragma once

#include "kelvora_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvora {

// The typeface exported PDFs and printouts are set in: the program's own face with its
// contextual alternates ('calt') switched off, under a family name of its own. The PDF writer
// maps a glyph back to its letter only through the face's character table, and the
// alternates (a letter's form before ی or ن, say) are outside it: with them a PDF's text
// reads back with letters missing, and cannot be searched. The standard joining forms stay.
class KELVORA_CORE_EXPORT DocumentTypeface {
public:
    // `font` (TrueType or OpenType bytes) with 'calt' renamed so no shaper applies it, and
    // every `family` in its name table replaced by `renamed` (of the same length). Empty when
    // the bytes are no font or the names differ in length.
    static QByteArray withoutContextualAlternates(const QByteArray &font, const QString &family,
                                                  const QString &renamed);

    // Registers each face at `paths` (the regular, medium, bold, ... of `family`) once,
    // changed as above, and gives the family to set documents in; `family` itself when none
    // could be registered (documents then read back with the gaps described).
    static QString registerFaces(const QStringList &paths, const QString &family);

    static QString renamedFamily(const QString &family);
};

} // namespace kelvora
