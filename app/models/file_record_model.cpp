/*
 * Fills a stored file's record from one JSON object, with defaults for absent texts and a size
 * that may come under either of two keys.
 */
#include "models/file_record_model.h"

#include "utils/api_errors.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvora {

namespace {

// A number truncated towards zero; none when missing or null; another kind throws.
std::optional<qint64> truncatedNumber(const Json &json, std::string_view key) {
    const std::optional<double> value = JsonRead::real(json, key);
    if (!value)
        return std::nullopt;
    if (const Json *raw = JsonRead::member(json, key); raw && raw->is_number_integer()) {
        // Exact, even beyond a double's precision; an unsigned number past the signed range
        // would wrap to a negative size.
        if (raw->is_number_unsigned() &&
            raw->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw FormatError(QStringLiteral("size out of range"));
        return raw->get<qint64>();
    }
    // Converting a double outside the 64-bit range is undefined, so the limit sits just below
    // 2^63, about 9.22e18.
    if (!std::isfinite(*value) || std::fabs(*value) >= 9.2e18)
        throw FormatError(QStringLiteral("size out of range"));
    // 12.7 gives 12 and -12.7 gives -12.
    return qint64(std::trunc(*value));
}

} // namespace

FileRecordModel FileRecordModel::fromJson(const Json &json) {
    if (!json.is_object())
        throw FormatError(QStringLiteral("expected a JSON object for a file, got %1")
                              .arg(QString::fromUtf8(json.type_name())));
    FileRecordModel record;
    // Without an id the member keeps its initial text "null".
    if (const std::optional<QString> id = JsonRead::textForm(json, "id"))
        record.id = *id;
    record.originalName = JsonRead::text(json, "originalName");
    // originalName must be read first, as it stands in for a missing title.
    record.title = JsonRead::text(json, "title", record.originalName);
    record.mimeType = JsonRead::text(json, "mimeType", defaultMimeType());
    record.sizeInKb = truncatedNumber(json, "sizeInKb");
    // Tests for presence, not value: a sizeInKb of 0 is kept and "size" is not consulted.
    if (!record.sizeInKb)
        record.sizeInKb = truncatedNumber(json, "size");
    record.storageProvider = JsonRead::text(json, "storageProvider", defaultStorageProvider());
    record.caseId = JsonRead::integer(json, "caseId");
    return record;
}

} // namespace kelvora
