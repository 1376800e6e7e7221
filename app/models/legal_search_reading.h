#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <optional>
#include <string_view>

namespace kelvora {

// The reading rules of the legal search answers, which differ from the case records: any
// JSON number counts as an integer (its fraction dropped) and text fields take the text form
// of any value. Wrong kinds still fail the whole answer.
namespace LegalSearchReading {

// Any JSON number, truncated toward zero; none when missing or null; other kinds throw.
KELVORA_CORE_EXPORT std::optional<qint64> number(const Json &object, std::string_view key);
// The same, with `fallback` for missing or null.
KELVORA_CORE_EXPORT qint64 number(const Json &object, std::string_view key, qint64 fallback);
// The value itself; throws FormatError when missing or null.
KELVORA_CORE_EXPORT const Json &required(const Json &object, std::string_view key);

} // namespace LegalSearchReading

} // namespace kelvora
