// The client's side of the pure-function comparisons that bench/run makes against Node packages.
//   bench_compare_pure jalali-dump OUT       every day 1900-01-01 .. 2100-12-31: one line
//                                            "gy-gm-gd jy-jm-jd gy'-gm'-gd'" (to Jalali and back)
//   bench_compare_pure jalali-time ROUNDS    median ms of converting all those days, each way
//                                            (and back to local midnight, as QDateTime)
//   bench_compare_pure jalali-once           one sweep each way (for callgrind)
//   bench_compare_pure text-time FILE ROUNDS median ms of plainTextFromHtml of the file
//   bench_compare_pure text-dump FILE OUT    the plain text of the file
//   bench_compare_pure text-once FILE        one conversion (for callgrind)
// Timings are printed as "median-ms NAME VALUE" lines; bench/run alternates this program with
// the Node side and takes the medians.
#include "utils/html_text_utils.h"
#include "utils/jalali_date_utils.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace kelvora;

namespace {

struct Day {
    int year;
    int month;
    int day;
};

std::vector<Day> everyDay() {
    std::vector<Day> days;
    for (QDate d(1900, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1))
        days.push_back({d.year(), d.month(), d.day()});
    return days;
}

std::vector<Day> jalaliOf(const std::vector<Day> &gregorian) {
    std::vector<Day> out;
    out.reserve(gregorian.size());
    for (const Day &g : gregorian) {
        const JalaliDate j = JalaliDateUtils::gregorianToJalali(g.year, g.month, g.day);
        out.push_back({j.year(), j.month(), j.day()});
    }
    return out;
}

// Kept out of line so that callgrind can count exactly one sweep (--toggle-collect).
[[gnu::noinline]] long long sweepToJalali(const std::vector<Day> &days) {
    long long sum = 0;
    for (const Day &g : days) {
        const JalaliDate j = JalaliDateUtils::gregorianToJalali(g.year, g.month, g.day);
        sum += j.year() + j.month() + j.day();
    }
    return sum;
}

[[gnu::noinline]] long long sweepToGregorian(const std::vector<Day> &days) {
    long long sum = 0;
    for (const Day &j : days) {
        const QDate g = JalaliDateUtils::jalaliToGregorianDate(j.year, j.month, j.day);
        sum += g.year() + g.month() + g.day();
    }
    return sum;
}

// The same days as local midnight, as the date picker hands them on: a time-zone lookup each.
[[gnu::noinline]] long long sweepToMidnight(const std::vector<Day> &days) {
    long long sum = 0;
    for (const Day &j : days)
        sum += JalaliDateUtils::jalaliToGregorian(j.year, j.month, j.day).toSecsSinceEpoch();
    return sum;
}

[[gnu::noinline]] qsizetype convertText(const QString &html) {
    return HtmlTextUtils::plainTextFromHtml(html).size();
}

template <typename F> double medianMs(int rounds, F &&work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString readText(const char *path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return QString::fromUtf8(file.readAll());
}

int usage() {
    std::fprintf(stderr, "usage: bench_compare_pure jalali-dump OUT | jalali-time ROUNDS | "
                         "jalali-once | text-time FILE ROUNDS | text-dump FILE OUT | "
                         "text-once FILE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return usage();
    const char *mode = argv[1];
    long long sink = 0;
    if (std::strcmp(mode, "jalali-dump") == 0 && argc == 3) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        QTextStream stream(&out);
        for (const Day &g : everyDay()) {
            const JalaliDate j = JalaliDateUtils::gregorianToJalali(g.year, g.month, g.day);
            const QDate back = JalaliDateUtils::jalaliToGregorian(j).date();
            stream << g.year << '-' << g.month << '-' << g.day << ' ' << j.year() << '-'
                   << j.month() << '-' << j.day() << ' ' << back.year() << '-' << back.month()
                   << '-' << back.day() << '\n';
        }
        return 0;
    }
    if (std::strcmp(mode, "jalali-time") == 0 && argc == 3) {
        const int rounds = std::max(1, std::atoi(argv[2]));
        const std::vector<Day> gregorian = everyDay();
        const std::vector<Day> jalali = jalaliOf(gregorian);
        sweepToJalali(gregorian); // warm
        std::printf("median-ms to-jalali %.4f\n",
                    medianMs(rounds, [&] { sink += sweepToJalali(gregorian); }));
        std::printf("median-ms to-gregorian %.4f\n",
                    medianMs(rounds, [&] { sink += sweepToGregorian(jalali); }));
        std::printf("median-ms to-local-midnight %.4f\n",
                    medianMs(rounds, [&] { sink += sweepToMidnight(jalali); }));
        std::printf("days %zu checksum %lld\n", gregorian.size(), sink);
        return 0;
    }
    if (std::strcmp(mode, "jalali-once") == 0) {
        const std::vector<Day> gregorian = everyDay();
        const std::vector<Day> jalali = jalaliOf(gregorian);
        sink += sweepToJalali(gregorian);
        sink += sweepToGregorian(jalali);
        std::printf("checksum %lld\n", sink);
        return 0;
    }
    if (std::strcmp(mode, "text-time") == 0 && argc == 4) {
        const QString html = readText(argv[2]);
        const int rounds = std::max(1, std::atoi(argv[3]));
        convertText(html); // warm
        std::printf("median-ms plain-text %.4f\n",
                    medianMs(rounds, [&] { sink += convertText(html); }));
        std::printf("checksum %lld\n", sink);
        return 0;
    }
    if (std::strcmp(mode, "text-dump") == 0 && argc == 4) {
        QFile out(QString::fromLocal8Bit(argv[3]));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(HtmlTextUtils::plainTextFromHtml(readText(argv[2])).toUtf8());
        return 0;
    }
    if (std::strcmp(mode, "text-once") == 0 && argc == 3) {
        std::printf("length %lld\n", static_cast<long long>(convertText(readText(argv[2]))));
        return 0;
    }
    return usage();
}
