#include "utils/json_read.h"

#include "utils/api_errors.h"
#include "utils/parallel_parts.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvora {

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

namespace {

// The text form of a value that holds no other value.
QString scalarText(const Json &value) {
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
    default:
        return QString::fromStdString(value.dump());
    }
}

} // namespace

QString textOf(const Json &value) {
    // Walked with a stack of its own: the depth of a value from the network must not decide
    // the depth of this thread's stack.
    struct Level {
        const Json *container;
        Json::const_iterator next;
        bool first = true;
    };
    std::vector<Level> levels;
    QString text;
    const Json *pending = &value;
    for (;;) {
        if (pending) {
            if (pending->is_array() || pending->is_object()) {
                text += pending->is_array() ? u'[' : u'{';
                levels.push_back({pending, pending->cbegin()});
            } else {
                text += scalarText(*pending);
            }
            pending = nullptr;
        }
        if (levels.empty())
            return text;
        Level &level = levels.back();
        if (level.next == level.container->cend()) {
            text += level.container->is_array() ? u']' : u'}';
            levels.pop_back();
            continue;
        }
        if (!level.first)
            text += QStringLiteral(", ");
        level.first = false;
        if (level.container->is_object())
            text += QString::fromStdString(level.next.key()) + QStringLiteral(": ");
        pending = &*level.next;
        ++level.next;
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

namespace {

// A small cursor over the text of a date-time; hand-written because case lists read
// thousands of dates in one answer.
struct DateCursor {
    const QChar *at;
    const QChar *end;
    bool done() const { return at == end; }
    bool take(char16_t c) {
        if (at != end && at->unicode() == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Exactly `count` ASCII digits.
    bool digits(int count, int &value) {
        if (end - at < count)
            return false;
        int result = 0;
        for (int i = 0; i < count; ++i) {
            char16_t c = at[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            result = result * 10 + (c - u'0');
        }
        at += count;
        value = result;
        return true;
    }
    bool isDigit() const { return at != end && at->unicode() >= u'0' && at->unicode() <= u'9'; }
};

} // namespace

namespace {

std::optional<QDateTime> parseWithYearDigits(DateCursor c, int yearDigits) {
    int sign = 1;
    if (c.take(u'-'))
        sign = -1;
    else
        c.take(u'+');
    int year = 0;
    if (!c.digits(yearDigits, year))
        return std::nullopt;
    year *= sign;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    c.take(u'-');
    if (!c.digits(2, month))
        return std::nullopt;
    c.take(u'-');
    if (!c.digits(2, day))
        return std::nullopt;
    bool hasZone = false;
    int offsetSeconds = 0;
    if (!c.done()) {
        if (!c.take(u'T') && !c.take(u' '))
            return std::nullopt;
        if (!c.digits(2, hour))
            return std::nullopt;
        const QChar *beforeMinute = c.at;
        c.take(u':');
        if (c.digits(2, minute)) {
            const QChar *beforeSecond = c.at;
            c.take(u':');
            if (c.digits(2, second)) {
                if (c.take(u'.') || c.take(u',')) {
                    if (!c.isDigit())
                        return std::nullopt;
                    int taken = 0;
                    while (c.isDigit()) {
                        if (taken < 3)
                            msec = msec * 10 + (c.at->unicode() - u'0');
                        ++taken;
                        ++c.at;
                    }
                    for (; taken < 3; ++taken)
                        msec *= 10;
                }
            } else {
                c.at = beforeSecond;
            }
        } else {
            c.at = beforeMinute;
        }
        c.take(u' ');
        if (c.take(u'Z') || c.take(u'z')) {
            hasZone = true;
        } else if (!c.done() && (c.at->unicode() == u'+' || c.at->unicode() == u'-')) {
            const int zoneSign = c.at->unicode() == u'-' ? -1 : 1;
            ++c.at;
            int zoneHours = 0, zoneMinutes = 0;
            if (!c.digits(2, zoneHours))
                return std::nullopt;
            const QChar *beforeZoneMinute = c.at;
            c.take(u':');
            if (!c.digits(2, zoneMinutes))
                c.at = beforeZoneMinute;
            hasZone = true;
            offsetSeconds = zoneSign * (zoneHours * 3600 + zoneMinutes * 60);
        }
        if (!c.done())
            return std::nullopt;
    }
    QDate date(year, month, day);
    QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (!hasZone)
        return QDateTime(date, time, Qt::LocalTime);
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

std::optional<QDateTime> parseDateTime(const QString &input) {
    const QString trimmed = input.trimmed();
    const DateCursor start{trimmed.constData(), trimmed.constData() + trimmed.size()};
    // The year has four to six digits; like a greedy pattern, the longest year that lets the
    // rest of the text read wins ("20240320" is 2024-03-20).
    for (int yearDigits = 6; yearDigits >= 4; --yearDigits) {
        if (auto parsed = parseWithYearDigits(start, yearDigits))
            return parsed;
    }
    return std::nullopt;
}

QString formatDateTime(const QDateTime &value) {
    QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (value.timeSpec() == Qt::UTC)
        text += u'Z';
    return text;
}

namespace {

// Offset of the first bracket that opens a level deeper than `limit`, or -1. Brackets inside
// strings do not count; for text that is not JSON the answer does not matter, as the parser
// refuses it anyway.
qsizetype tooDeepAt(const QByteArray &bytes, int limit) {
    int depth = 0;
    bool inString = false;
    const char *data = bytes.constData();
    for (qsizetype i = 0, size = bytes.size(); i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return -1;
}

// A large answer is mostly one long list (the cases of a case list, the entries of a case):
// its items are parsed in pieces on several threads, and the rest of the document around it.
constexpr qsizetype parseInPartsFrom = 256 * 1024;
constexpr qsizetype bytesPerPiece = 128 * 1024;
constexpr int itemsPerPieceAtLeast = 32;

// Stands for the long list in the document parsed without it; the document must not hold the
// word anywhere (or it is parsed whole).
constexpr std::string_view listMark = "kelvora-parsed-in-pieces";

// The list of a document that holds the most bytes: the offsets of its brackets and of the
// commas between its items. Nothing when the document has no list of many items. The scan
// assumes the document is JSON; for text that is not, the pieces do not parse and the
// document is parsed whole, which tells the fault.
struct LongList {
    qsizetype open = -1, close = -1;
    std::vector<qsizetype> commas;
};

std::optional<LongList> longestList(const QByteArray &bytes) {
    struct Open {
        qsizetype at;
        bool list;
    };
    std::vector<Open> open;
    LongList best;
    bool inString = false;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            open.push_back({i, c == '['});
        } else if (c == ']' || c == '}') {
            if (open.empty())
                return std::nullopt;
            const Open opened = open.back();
            open.pop_back();
            if (opened.list && c == ']' && i - opened.at > best.close - best.open) {
                best.open = opened.at;
                best.close = i;
            }
        }
    }
    if (best.open < 0 || best.close - best.open < bytesPerPiece)
        return std::nullopt;
    // The commas of that list's own level.
    int depth = 0;
    inString = false;
    for (qsizetype i = best.open + 1; i < best.close; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            best.commas.push_back(i);
        }
    }
    if (qsizetype(best.commas.size()) + 1 < 2 * itemsPerPieceAtLeast)
        return std::nullopt;
    return best;
}

Json parseWhole(const char *begin, const char *end) {
    try {
        return Json::parse(begin, end);
    } catch (const Json::exception &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
}

// The document parsed as its long list in pieces and the rest around it, or none when that
// does not give exactly what parsing it whole gives (then the caller parses it whole).
std::optional<Json> parseInPieces(const QByteArray &bytes) {
    if (bytes.size() < parseInPartsFrom ||
        bytes.contains(QByteArrayView(listMark.data(), qsizetype(listMark.size()))))
        return std::nullopt;
    const std::optional<LongList> list = longestList(bytes);
    if (!list)
        return std::nullopt;
    // Cut at the commas nearest to equal shares of the list's bytes.
    const qsizetype span = list->close - list->open;
    const int pieces = std::min<int>(ParallelParts::partsFor(span, bytesPerPiece),
                                     int((list->commas.size() + 1) / itemsPerPieceAtLeast));
    if (pieces < 2)
        return std::nullopt;
    std::vector<qsizetype> cuts{list->open};
    for (int piece = 1; piece < pieces; ++piece) {
        const qsizetype wanted = list->open + span * piece / pieces;
        const auto at = std::lower_bound(list->commas.cbegin(), list->commas.cend(), wanted);
        if (at != list->commas.cend() && *at > cuts.back())
            cuts.push_back(*at);
    }
    cuts.push_back(list->close);
    const int parts = int(cuts.size()) - 1;

    // Part 0 is the document with the mark for the list; parts 1.. are the pieces of the list,
    // each parsed as a list of its own.
    std::vector<std::optional<Json>> parsed(size_t(parts) + 1);
    ParallelParts::run(parts + 1, [&](int part) {
        QByteArray text;
        if (part == 0) {
            text.reserve(bytes.size() - span + qsizetype(listMark.size()) + 2);
            text.append(bytes.constData(), list->open);
            text.append('"').append(listMark.data(), qsizetype(listMark.size())).append('"');
            text.append(bytes.constData() + list->close + 1, bytes.size() - list->close - 1);
        } else {
            const qsizetype from = cuts[size_t(part) - 1] + 1, to = cuts[size_t(part)];
            text.reserve(to - from + 2);
            text.append('[').append(bytes.constData() + from, to - from).append(']');
        }
        try {
            parsed[size_t(part)] = Json::parse(text.constBegin(), text.constEnd());
        } catch (const Json::exception &) {
            // Left empty: the document is parsed whole and that tells the fault.
        }
    });
    for (const std::optional<Json> &part : parsed)
        if (!part || (&part != &parsed.front() && !part->is_array()))
            return std::nullopt;

    Json items = Json::array();
    size_t count = 0;
    for (size_t part = 1; part < parsed.size(); ++part)
        count += parsed[part]->size();
    items.get_ref<Json::array_t &>().reserve(count);
    for (size_t part = 1; part < parsed.size(); ++part)
        for (Json &item : parsed[part]->get_ref<Json::array_t &>())
            items.get_ref<Json::array_t &>().push_back(std::move(item));

    // The mark is the one string equal to it in the document; it is replaced by the list.
    Json document = std::move(*parsed.front());
    std::vector<Json *> pending{&document};
    while (!pending.empty()) {
        Json *value = pending.back();
        pending.pop_back();
        if (value->is_string()) {
            if (value->get_ref<const std::string &>() == listMark) {
                *value = std::move(items);
                return document;
            }
        } else if (value->is_array() || value->is_object()) {
            for (Json &inner : *value)
                pending.push_back(&inner);
        }
    }
    return std::nullopt;
}

} // namespace

Json parse(const QByteArray &bytes) {
    // Checked without decoding: the parser reads the bytes as they are.
    if (!QByteArrayView(bytes).isValidUtf8())
        throw FormatError(QStringLiteral("Invalid UTF-8 byte sequence"));
    if (const qsizetype at = tooDeepAt(bytes, maxDepth); at >= 0)
        throw FormatError(QStringLiteral("JSON nested deeper than %1 levels at byte %2")
                              .arg(maxDepth)
                              .arg(at + 1));
    if (std::optional<Json> pieces = parseInPieces(bytes))
        return std::move(*pieces);
    return parseWhole(bytes.constBegin(), bytes.constEnd());
}

QString dump(const Json &value) {
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace JsonRead

} // namespace kelvora
