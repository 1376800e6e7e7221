#pragma once

#include "utils/json_read.h"

#include <optional>
#include <string_view>

// The reading rules of the legal search answers, which differ from the case records: any
// JSON number counts as an integer (its fraction dropped) and text fields take the text form
// of any value. Wrong kinds still fail the whole answer.
namespace LegalSearchReading {

// Any JSON number, truncated toward zero; none when missing or null; other kinds throw.
std::optional<qint64> number(const Json &object, std::string_view key);
// The same, with `fallback` for missing or null.
qint64 number(const Json &object, std::string_view key, qint64 fallback);
// The value itself; throws FormatError when missing or null.
const Json &required(const Json &object, std::string_view key);

} // namespace LegalSearchReading
