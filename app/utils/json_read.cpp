#include "utils/json_read.h"

#include "services/api/api_errors.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <cmath>
#include <cstdio>

namespace JsonRead {

namespace {

[[noreturn]] void wrongKind(std::string_view key, const char *expected, const Json &value) {
    throw FormatError(QStringLiteral("type '%1' is not a subtype of type '%2' for key \"%3\"")
                          .arg(QString::fromUtf8(value.type_name()), QString::fromUtf8(expected),
                               QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

QString realText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Shortest representation that reads back to the same double.
    QString text = QString::number(value, 'g', 17);
    for (int precision = 1; precision <= 17; ++precision) {
        QString candidate = QString::number(value, 'g', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    if (text.contains(u'e')) {
        // Exponent form: keep it, but in a fixed notation when the value is moderate.
        if (std::fabs(value) < 1e21 && std::fabs(value) >= 1e-6)
            text = QString::number(value, 'f', 17).remove(QRegularExpression("0+$"));
    }
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'E'))
        text += QStringLiteral(".0");
    if (text.endsWith(u'.'))
        text += u'0';
    return text;
}

} // namespace

const Json *member(const Json &object, std::string_view key) {
    if (!object.is_object())
        throw FormatError(QStringLiteral("expected a JSON object, got %1")
                              .arg(QString::fromUtf8(object.type_name())));
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isMissing(const Json &object, std::string_view key) {
    const Json *value = member(object, key);
    return !value || value->is_null();
}

qint64 integer(const Json &object, std::string_view key, qint64 fallback) {
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return fallback;
    if (value->is_number_integer())
        return value->is_number_unsigned() ? qint64(value->get<quint64>()) : value->get<qint64>();
    wrongKind(key, "int", *value);
}

QString text(const Json &object, std::string_view key, const QString &fallback) {
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return fallback;
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string &>());
    wrongKind(key, "String", *value);
}

bool boolean(const Json &object, std::string_view key, bool fallback) {
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return fallback;
    if (value->is_boolean())
        return value->get<bool>();
    wrongKind(key, "bool", *value);
}

std::optional<double> real(const Json &object, std::string_view key) {
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    wrongKind(key, "num", *value);
}

std::optional<QString> textForm(const Json &object, std::string_view key) {
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return textOf(*value);
}

QString textFormOrEmpty(const Json &object, std::string_view key) {
    return textForm(object, key).value_or(QString());
}

std::optional<QDateTime> dateTime(const Json &object, std::string_view key) {
    auto form = textForm(object, key);
    if (!form)
        return std::nullopt;
    return parseDateTime(*form);
}

const Json *list(const Json &object, std::string_view key) {
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return nullptr;
    if (value->is_array())
        return value;
    wrongKind(key, "List", *value);
}

QString textOf(const Json &value) {
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::array: {
        QStringList items;
        for (const auto &item : value)
            items << textOf(item);
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    case Json::value_t::object: {
        QStringList items;
        for (const auto &[k, v] : value.items())
            items << QString::fromStdString(k) + QStringLiteral(": ") + textOf(v);
        return u'{' + items.join(QStringLiteral(", ")) + u'}';
    }
    default:
        return QString::fromStdString(value.dump());
    }
}

qint64 lenientInteger(const Json *value, qint64 fallback) {
    if (value && value->is_number_integer())
        return value->is_number_unsigned() ? qint64(value->get<quint64>()) : value->get<qint64>();
    QString form = value ? textOf(*value) : QString();
    if (!value || value->is_null())
        form.clear();
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    QString trimmed = form.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return fallback;
    bool ok = false;
    qint64 parsed = trimmed.toLongLong(&ok);
    return ok ? parsed : fallback;
}

std::optional<QDateTime> parseDateTime(const QString &input) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(\s?(Z|z|[+-]\d\d(?::?\d\d)?)?)?$)"));
    QRegularExpressionMatch m = pattern.match(input.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(1).toInt();
    int month = m.captured(2).toInt();
    int day = m.captured(3).toInt();
    int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    int msec = 0;
    if (!m.captured(7).isEmpty())
        msec = (m.captured(7) + QStringLiteral("000")).left(3).toInt();
    QDate date(year, month, day);
    QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, Qt::UTC);
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        int sign = zone.startsWith(u'-') ? -1 : 1;
        QString digits = zone.mid(1).remove(u':');
        int hours = digits.left(2).toInt();
        int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        utc = utc.addSecs(-sign * (hours * 3600 + minutes * 60));
    }
    return utc;
}

QString formatDateTime(const QDateTime &value) {
    QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (value.timeSpec() == Qt::UTC)
        text += u'Z';
    return text;
}

Json parse(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Invalid UTF-8 byte sequence"));
    try {
        return Json::parse(decoded.toStdString());
    } catch (const Json::exception &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
}

QString dump(const Json &value) {
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace JsonRead
