/*
 * Formats session times in Persian digits, parses typed ones and moves them by arrow-key steps.
 * parse gathers the digits into an hour and a minute list and leaves the range check to timeOf.
 * inMinutes tells which part a cursor is in, the distinction step takes as `minutes`.
 */
#include "utils/session_time_text.h"

#include "utils/persian_digits.h"

namespace kelvora {

namespace SessionTimeText {

namespace {

bool isSeparator(QChar c) {
    return c == u':' || c == u'.' || c == QChar(0x066B) || c == u'/' || c == u' ';
}

std::optional<QTime> timeOf(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

} // namespace

QString format(const QTime &time) {
    return PersianDigits::of(time.toString(QStringLiteral("HH:mm")));
}

std::optional<QTime> parse(const QString &text) {
    const QString trimmed = text.trimmed();
    QList<int> hour;
    QList<int> minute;
    bool separated = false;
    for (const QChar c : trimmed) {
        const int digit = PersianDigits::valueOf(c);
        if (digit >= 0) {
            (separated ? minute : hour).append(digit);
        } else if (isSeparator(c) && !separated && !hour.isEmpty()) {
            // One separator, and only after a digit: ":30" is refused, and so is "9 : 30", where
            // the blank already was the separator.
            separated = true;
        } else {
            return std::nullopt;
        }
    }
    if (separated) {
        if (hour.size() > 2 || minute.size() != 2)
            return std::nullopt;
    } else {
        if (hour.isEmpty() || hour.size() > 4)
            return std::nullopt;
        if (hour.size() > 2) { // "930", "1430": the last two digits are the minutes
            // The minutes must be taken before the hour list is cut: "930" gives 30, then 9.
            minute = hour.mid(hour.size() - 2);
            hour = hour.first(hour.size() - 2);
        }
    }
    int h = 0;
    for (const int digit : std::as_const(hour))
        h = h * 10 + digit;
    int m = 0;
    for (const int digit : std::as_const(minute))
        m = m * 10 + digit;
    return timeOf(h, m);
}

bool inMinutes(const QString &text, int position) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (PersianDigits::valueOf(text.at(i)) < 0 && text.at(i) != u' ')
            return position > i;
    // No separator: in "1430" the last two digits are the minutes.
    const QString trimmed = text.trimmed();
    // In "1430" positions 3 and 4 count as minutes, 2 still as the hour.
    return trimmed.size() > 2 && position > text.indexOf(trimmed) + trimmed.size() - 2;
}

QTime step(const QTime &time, bool minutes, bool up) {
    const int dayMinutes = 24 * 60;
    int total = time.hour() * 60 + time.minute();
    if (!minutes) {
        total += up ? 60 : -60;
    } else if (up) {
        total = (total / 5 + 1) * 5;
    } else {
        // Adding 4 rounds up first, so 09:32 goes to 09:30 and 09:30 to 09:25.
        total = ((total + 4) / 5 - 1) * 5;
    }
    // `%` keeps the sign, hence the added day: 00:30 less an hour is -30, then 1410, which is
    // 23:30.
    total = ((total % dayMinutes) + dayMinutes) % dayMinutes;
    return QTime(total / 60, total % 60);
}

} // namespace SessionTimeText

} // namespace kelvora
