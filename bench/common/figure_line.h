#pragma once

// One machine-readable line per figure, beside the benchmark's own human-readable output, so that
// bench/run can gather every figure into one table:
//   FIGURE {"name": "...", "value": 1.5, "unit": "ms", "budget": 5, "better": "lower"}
// `budget` is omitted when the figure has none; `better` says which way the budget points.
// Names are plain ASCII without quotes or backslashes, so they need no escaping.
//
// A timing figure can instead carry a reference workload measured alternately with it in the
// same run (bench/common/alternate.h); its budget is then a ratio to that reference:
//   FIGURE {"name": "...", "value": 12.5, "unit": "ms", "reference": "...", "reference_value":
//           4.1, "ratio": 3.05, "ratio_budget": 3.5, "better": "lower"}
// bench/run judges such a figure by `ratio` against `ratio_budget` and prints the absolute value
// and the reference's beside it; a figure without "reference" keeps its absolute budget.
#include <cmath>
#include <cstdio>

namespace BenchFigure {

constexpr double noBudget = NAN;

inline void print(const char *name, double value, const char *unit, double budget = noBudget,
                  const char *better = "lower") {
    if (std::isnan(budget))
        std::printf("FIGURE {\"name\": \"%s\", \"value\": %.6g, \"unit\": \"%s\", "
                    "\"better\": \"%s\"}\n",
                    name, value, unit, better);
    else
        std::printf("FIGURE {\"name\": \"%s\", \"value\": %.6g, \"unit\": \"%s\", "
                    "\"budget\": %.6g, \"better\": \"%s\"}\n",
                    name, value, unit, budget, better);
    std::fflush(stdout);
}

// A figure judged by its ratio to a reference workload of the same run.
inline void printWithReference(const char *name, double value, const char *unit,
                               const char *reference, double referenceValue, double ratio,
                               double ratioBudget = noBudget, const char *better = "lower") {
    std::printf("FIGURE {\"name\": \"%s\", \"value\": %.6g, \"unit\": \"%s\", "
                "\"reference\": \"%s\", \"reference_value\": %.6g, \"ratio\": %.6g, ",
                name, value, unit, reference, referenceValue, ratio);
    if (!std::isnan(ratioBudget))
        std::printf("\"ratio_budget\": %.6g, ", ratioBudget);
    std::printf("\"better\": \"%s\"}\n", better);
    std::fflush(stdout);
}

} // namespace BenchFigure
