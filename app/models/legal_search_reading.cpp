#include "models/legal_search_reading.h"

#include "utils/api_errors.h"

#include <cmath>

namespace kelvora {

namespace LegalSearchReading {

std::optional<qint64> number(const Json &object, std::string_view key) {
    const Json *value = JsonRead::member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number_integer())
        return JsonRead::integer(object, key);
    if (value->is_number_float()) {
        const double real = std::trunc(value->get<double>());
        // A fraction is dropped; a value no integer can hold is as wrong as a text.
        if (std::isfinite(real) && std::fabs(real) < 9.2e18)
            return qint64(real);
    }
    throw FormatError(QStringLiteral("type '%1' is not a subtype of type 'num' for key \"%2\"")
                          .arg(QString::fromUtf8(value->type_name()),
                               QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

qint64 number(const Json &object, std::string_view key, qint64 fallback) {
    return number(object, key).value_or(fallback);
}

const Json &required(const Json &object, std::string_view key) {
    const Json *value = JsonRead::member(object, key);
    if (!value || value->is_null())
        throw FormatError(QStringLiteral("required key \"%1\" is missing")
                              .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    return *value;
}

} // namespace LegalSearchReading

} // namespace kelvora
