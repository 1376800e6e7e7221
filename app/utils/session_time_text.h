#pragma once

#include "kelvora_export.h"

#include <QString>
#include <QTime>
#include <optional>

namespace kelvora {

// The hour and minute of a court session as the case form shows and reads them: "۰۹:۳۰" in
// Persian digits, read back from what a user types (Persian, Arabic-Indic or ASCII digits;
// "9:30", "09.30", "930", "9").
namespace SessionTimeText {

// The hour a newly dated session starts at until the user says otherwise.
inline QTime defaultTime() {
    return QTime(9, 0);
}

// "۰۹:۳۰".
KELVORA_CORE_EXPORT QString format(const QTime &time);
// The time `text` names, or none: one or two digits of hour (0 to 23), optionally a separator
// (":", ".", "٫", "/" or a blank) and two digits of minute (0 to 59); with no separator, three
// or four digits are hour and minute ("930", "1430"). Blanks around it are ignored.
KELVORA_CORE_EXPORT std::optional<QTime> parse(const QString &text);
// Whether `position` (a cursor position in `text`) stands in the minute part: after the
// separator, or within the last two digits of three or four without one.
KELVORA_CORE_EXPORT bool inMinutes(const QString &text, int position);
// One step of the arrow keys: an hour in the hour part, five minutes (to the next multiple of
// five) in the minute part; `up` for later. The time wraps within the day.
KELVORA_CORE_EXPORT QTime step(const QTime &time, bool minutes, bool up);

} // namespace SessionTimeText

} // namespace kelvora
