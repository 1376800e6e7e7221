#pragma once

#include "kelvora_export.h"

#include <QString>

namespace kelvora {

// Numbers as the interface shows them: in Persian digits (۰ to ۹). Values that are sent or
// stored keep their ASCII digits; telephone numbers and codes shown left to right keep theirs
// as well.
namespace PersianDigits {

// `value` in decimal, in Persian digits.
KELVORA_CORE_EXPORT QString number(qint64 value);
// `text` with every ASCII and Arabic-Indic digit written as the Persian one.
KELVORA_CORE_EXPORT QString of(const QString &text);
// The value of an ASCII, Persian or Arabic-Indic digit, or -1 for any other character.
KELVORA_CORE_EXPORT int valueOf(QChar c);

} // namespace PersianDigits

} // namespace kelvora
