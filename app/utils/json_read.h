#pragma once

#include "kelvora_export.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace kelvora {

using Json = nlohmann::ordered_json;

// The reading rules every record reader uses: lenient about absence (a missing or null key
// takes the default), strict about kind (a present value of the wrong JSON kind throws a
// FormatError, which fails the whole record).
namespace JsonRead {

// Member of an object, or nullptr when the key is absent. Throws FormatError when `object`
// is not a JSON object.
KELVORA_CORE_EXPORT const Json *member(const Json &object, std::string_view key);
// True when the key is absent or null.
KELVORA_CORE_EXPORT bool isMissing(const Json &object, std::string_view key);

// A JSON integer; `fallback` when missing or null; any other kind throws.
KELVORA_CORE_EXPORT qint64 integer(const Json &object, std::string_view key, qint64 fallback = 0);
// A JSON string; `fallback` when missing or null; any other kind throws.
KELVORA_CORE_EXPORT QString text(const Json &object, std::string_view key,
                                 const QString &fallback = QString());
// A JSON boolean; `fallback` when missing or null; any other kind throws.
KELVORA_CORE_EXPORT bool boolean(const Json &object, std::string_view key, bool fallback = false);
// A JSON number (integer or real) as a real; none when missing or null; any other kind throws.
KELVORA_CORE_EXPORT std::optional<double> real(const Json &object, std::string_view key);
// Any value in its text form; none when missing or null.
KELVORA_CORE_EXPORT std::optional<QString> textForm(const Json &object, std::string_view key);
// Any value in its text form, "" when missing or null.
KELVORA_CORE_EXPORT QString textFormOrEmpty(const Json &object, std::string_view key);
// Date-time of the value's text form; none when missing, null or unparsable.
KELVORA_CORE_EXPORT std::optional<QDateTime> dateTime(const Json &object, std::string_view key);
// A list value; none when missing or null; any other kind throws.
KELVORA_CORE_EXPORT const Json *list(const Json &object, std::string_view key);

// The text form of any JSON value: strings as they are, integers in decimal, reals with at
// least one fractional digit ("5.0"), booleans "true"/"false", null "null", lists and maps
// as "[a, b]" and "{key: value}".
KELVORA_CORE_EXPORT QString textOf(const Json &value);
// An integer, or any value whose text form is a decimal integer ("42"); else `fallback`.
KELVORA_CORE_EXPORT qint64 lenientInteger(const Json *value, qint64 fallback);
// Parses ISO 8601: a date alone, or date and time (separator "T" or a blank) with an optional
// fraction, optionally followed by "Z" or a numeric offset. With a zone the result is UTC,
// without one local time. Unparsable text gives none.
KELVORA_CORE_EXPORT std::optional<QDateTime> parseDateTime(const QString &text);
// ISO 8601 text of a date-time as the reader above accepts it back.
KELVORA_CORE_EXPORT QString formatDateTime(const QDateTime &value);

// Deepest nesting of lists and maps that parse() accepts.
inline constexpr int maxDepth = 256;
// Decodes UTF-8 JSON bytes; throws FormatError when the bytes are not UTF-8, not JSON, or
// nested deeper than maxDepth.
KELVORA_CORE_EXPORT Json parse(const QByteArray &bytes);
// Compact JSON text of a value, as UTF-8 QString.
KELVORA_CORE_EXPORT QString dump(const Json &value);

inline std::string key(const QString &text) {
    return text.toStdString();
}
inline QString str(const std::string &text) {
    return QString::fromStdString(text);
}

} // namespace JsonRead

} // namespace kelvora
