#pragma once

// One machine-readable line per figure, beside the benchmark's own human-readable output, so that
// bench/run can gather every figure into one table:
//   FIGURE {"name": "...", "value": 1.5, "unit": "ms", "budget": 5, "better": "lower"}
// `budget` is omitted when the figure has none; `better` says which way the budget points.
// Names are plain ASCII without quotes or backslashes, so they need no escaping.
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

} // namespace BenchFigure
