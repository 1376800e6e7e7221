// The Jalali calendar over arbitrary integers: no undefined behaviour anywhere (the
// arithmetic must hold for any int), and inside the supported range a Jalali date survives
// the trip to the Gregorian calendar and back.

#include "fuzz_input.h"

#include "utils/jalali_date_utils.h"

#include <QCoreApplication>
#include <fuzzer/FuzzedDataProvider.h>

using namespace kelvora;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // Local midnight must exist every day for the round trip below to be exact.
    qputenv("TZ", "UTC");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const int year = provider.ConsumeIntegral<int>();
    const int month = provider.ConsumeIntegral<int>();
    const int day = provider.ConsumeIntegral<int>();
    const qint64 msecs = provider.ConsumeIntegral<qint64>();

    (void)JalaliDateUtils::gregorianToJalali(year, month, day);
    (void)JalaliDateUtils::jalaliToGregorian(year, month, day);
    (void)JalaliDateUtils::daysInJalaliMonth(year, month);
    (void)JalaliDateUtils::isJalaliLeap(year);
    (void)JalaliDateUtils::monthName(month);
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    (void)JalaliDateUtils::gregorianToJalali(moment);
    (void)JalaliDateUtils::formatDate(moment);
    (void)JalaliDateUtils::formatDateTime(moment);

    // Round trip over real dates of the years the client shows (Jalali 979 is Gregorian 1600).
    const int jy = 979 + static_cast<int>(static_cast<unsigned>(year) % 2500u);
    const int jm = 1 + static_cast<int>(static_cast<unsigned>(month) % 12u);
    const int length = JalaliDateUtils::daysInJalaliMonth(jy, jm);
    if (length < 29 || length > 31)
        FuzzInput::fail("a month length outside 29 to 31", QString::number(length));
    const int jd = 1 + static_cast<int>(static_cast<unsigned>(day) % static_cast<unsigned>(length));
    const QDateTime gregorian = JalaliDateUtils::jalaliToGregorian(jy, jm, jd);
    if (!gregorian.isValid())
        FuzzInput::fail("a supported Jalali date has no Gregorian day",
                        QStringLiteral("%1/%2/%3").arg(jy).arg(jm).arg(jd));
    const JalaliDate back = JalaliDateUtils::gregorianToJalali(gregorian);
    if (back != JalaliDate(jy, jm, jd))
        FuzzInput::fail("a Jalali date does not survive the round trip",
                        JalaliDate(jy, jm, jd).toString() + QStringLiteral(" -> ") +
                            back.toString());
    return 0;
}
