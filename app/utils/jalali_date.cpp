#include "utils/jalali_date.h"

namespace kelvora {

QString JalaliDate::toString() const {
    return QStringLiteral("%1/%2/%3").arg(_year).arg(_month).arg(_day);
}

} // namespace kelvora
