#pragma once

// A timing figure measured against a reference workload in the same run: the two take turns,
// so a machine that slows down (other work, a frequency change) slows both alike, and the
// figure's budget is a ratio to its reference rather than an absolute time.
//   const BenchAlternate::Result r = BenchAlternate::measure(15, [&] { work(); },
//                                                            [&] { reference(); });
//   BenchAlternate::print("reading", r, "parsing alone", 3);
// The ratio is the median of the ratios of each turn's pair, which keeps a slow moment that hit
// one pair from moving the verdict; the medians of both times are printed beside it.
#include "figure_line.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace BenchAlternate {

struct Result {
    double valueMs = 0;     // median time of the measured work
    double referenceMs = 0; // median time of the reference workload
    double ratio = 0;       // median of value / reference over the pairs
    int pairs = 0;
};

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename F> double timeMs(F &&body) {
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

// `pairs` turns of work and reference, after one unmeasured turn of each (caches, first-use
// allocations). The order within a pair swaps every turn, so neither always runs first.
template <typename Work, typename Reference>
Result measure(int pairs, Work &&work, Reference &&reference) {
    (void)timeMs(work);
    (void)timeMs(reference);
    std::vector<double> values, references, ratios;
    for (int i = 0; i < pairs; ++i) {
        double value = 0, ref = 0;
        if (i % 2) {
            ref = timeMs(reference);
            value = timeMs(work);
        } else {
            value = timeMs(work);
            ref = timeMs(reference);
        }
        values.push_back(value);
        references.push_back(ref);
        ratios.push_back(ref > 0 ? value / ref : 0);
    }
    return Result{median(values), median(references), median(ratios), pairs};
}

// For work whose own measurement is not one call (a series of frames, say): the caller times
// both sides per turn and hands the pairs over.
inline Result fromPairs(const std::vector<double> &values, const std::vector<double> &references) {
    std::vector<double> ratios;
    for (size_t i = 0; i < values.size() && i < references.size(); ++i)
        ratios.push_back(references[i] > 0 ? values[i] / references[i] : 0);
    return Result{median(values), median(references), median(ratios), int(ratios.size())};
}

// The FIGURE line of a measured pair: the work's median time, judged by its ratio to the
// reference (`ratioBudget`, or informative without one).
inline void print(const char *name, const Result &result, const char *reference,
                  double ratioBudget = BenchFigure::noBudget) {
    BenchFigure::printWithReference(name, result.valueMs, "ms", reference, result.referenceMs,
                                    result.ratio, ratioBudget);
}

} // namespace BenchAlternate
