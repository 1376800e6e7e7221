#pragma once

#include "kelvora_export.h"

#include <QString>

namespace kelvora {

// Plain text out of the HTML fragments the AI answers arrive in: block ends and line-break
// tags become line breaks, every other tag goes, the common entities and decimal character
// references are decoded, and runs of blank lines shrink to one.
class KELVORA_CORE_EXPORT HtmlTextUtils {
public:
    // A null or blank fragment gives the empty text.
    static QString plainTextFromHtml(const QString &html);
};

} // namespace kelvora
