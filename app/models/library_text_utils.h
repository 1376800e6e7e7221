#pragma once

#include "kelvora_export.h"

#include <QString>
#include <optional>

namespace kelvora {

// The text rules every law library screen shares.

// The form in which queries, law titles and article numbers are compared: Persian and
// Arabic-Indic digits become ASCII, Arabic yeh and kaf become their Persian letters, each
// zero-width non-joiner a blank, and every run of white space one blank, trimmed. Letter
// case is kept.
KELVORA_CORE_EXPORT QString normalizeLawSearch(const QString &text);

// The Persian label of an article's source type ("repealed" gives "نسخ شده"); none for an
// empty or unknown type. Blanks around the type and its letter case do not matter.
KELVORA_CORE_EXPORT std::optional<QString>
librarySourceLabel(const std::optional<QString> &sourceType);

// "ماده " followed by the number, or the number itself when it already begins with "ماده".
KELVORA_CORE_EXPORT QString libraryArticleLabel(const QString &number);

} // namespace kelvora
