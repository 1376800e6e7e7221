// Starts two programs (or three) in turn and measures, from fork to the "first-frame" line on
// their stderr, how long each takes to paint its first frame, and its peak resident memory up to
// that frame (the "first-frame-peak-kb" line; ru_maxrss from wait4 where a program does not
// print it).
//   bench_startup [--runs N] KELVORA BARE [BARE_LINKED]
// BARE_LINKED is the bare window linked with the client library, none of which it calls: the
// figures against it split kelvora's start-up into what loading its libraries costs and what
// the program does once they are loaded.
#include "../common/figure_line.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
    std::map<std::string, double> phases; // from the "startup-phases" line, ms since main
};

bool startsWith(const std::string &text, const char *prefix) {
    return text.rfind(prefix, 0) == 0;
}

void readPhases(const std::string &line, Sample &sample) {
    // "startup-phases application=2 entry=10 first-frame=12"
    std::size_t at = line.find(' ');
    while (at != std::string::npos) {
        const std::size_t next = line.find(' ', at + 1);
        const std::string field = line.substr(at + 1, next - at - 1);
        const std::size_t equals = field.find('=');
        if (equals != std::string::npos)
            sample.phases[field.substr(0, equals)] = std::atof(field.c_str() + equals + 1);
        at = next;
    }
}

bool runOnce(const char *program, Sample &sample) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        setenv("KELVORA_EXIT_AFTER_FIRST_FRAME", "1", 1);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);

    std::string pending;
    bool sawFrame = false;
    long framePeakKilobytes = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (!sawFrame && startsWith(line, "first-frame ")) {
                sawFrame = true;
                sample.milliseconds = std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - start)
                                          .count();
            } else if (startsWith(line, "startup-phases ")) {
                readPhases(line, sample);
            } else if (startsWith(line, "first-frame-peak-kb ")) {
                framePeakKilobytes = std::atol(line.c_str() + std::strlen("first-frame-peak-kb "));
            }
        }
    }
    close(pipeEnds[0]);

    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    // The peak up to the first frame as the program reports it; else the whole run's.
    sample.peakKilobytes = framePeakKilobytes > 0 ? framePeakKilobytes : usage.ru_maxrss;
    if (!sawFrame || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: no first frame (exit status %d)\n", program, status);
        return false;
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    const char *name;
    const char *program;
    std::vector<Sample> samples;

    double medianOf(double Sample::*field) const {
        std::vector<double> values;
        for (const Sample &sample : samples)
            values.push_back(sample.*field);
        return median(values);
    }
    double medianPeakMegabytes() const {
        std::vector<double> values;
        for (const Sample &sample : samples)
            values.push_back(static_cast<double>(sample.peakKilobytes) / 1024.0);
        return median(values);
    }
    double medianPhase(const std::string &phase) const {
        std::vector<double> values;
        for (const Sample &sample : samples)
            if (auto it = sample.phases.find(phase); it != sample.phases.end())
                values.push_back(it->second);
        return values.empty() ? -1 : median(values);
    }
};

} // namespace

int main(int argc, char **argv) {
    int runs = 15;
    int argument = 1;
    if (argc > 2 && std::strcmp(argv[1], "--runs") == 0) {
        runs = std::max(1, std::atoi(argv[2]));
        argument = 3;
    }
    if (argc - argument != 2 && argc - argument != 3) {
        std::fprintf(stderr, "usage: %s [--runs N] KELVORA BARE [BARE_LINKED]\n", argv[0]);
        return 2;
    }
    Series kelvora{"kelvora", argv[argument], {}};
    Series bare{"bare Qt window", argv[argument + 1], {}};
    Series linked{"bare + libs", argc - argument == 3 ? argv[argument + 2] : nullptr, {}};
    std::vector<Series *> all{&kelvora, &bare};
    if (linked.program)
        all.push_back(&linked);

    // One unmeasured start of each warms the file cache; then they take turns.
    for (Series *series : all) {
        Sample warmUp;
        if (!runOnce(series->program, warmUp))
            return 1;
    }
    for (int i = 0; i < runs; ++i) {
        for (Series *series : all) {
            Sample sample;
            if (!runOnce(series->program, sample))
                return 1;
            series->samples.push_back(sample);
        }
    }

    std::printf("runs: %d each, alternating\n", runs);
    for (const Series *series : all) {
        const double total = series->medianOf(&Sample::milliseconds);
        const double inProcess = series->medianPhase("first-frame");
        std::printf("%-15s first frame median %7.1f ms   peak RSS median %6.1f MiB\n", series->name,
                    total, series->medianPeakMegabytes());
        std::printf("%-15s   before main ~%.1f ms; after main: application object %.2f, "
                    "content %.2f, first frame %.2f ms\n",
                    "", total - inProcess, series->medianPhase("application"),
                    series->medianPhase("entry"), inProcess);
    }
    std::printf("ratio kelvora / bare: time %.2fx   memory %.2fx\n",
                kelvora.medianOf(&Sample::milliseconds) / bare.medianOf(&Sample::milliseconds),
                kelvora.medianPeakMegabytes() / bare.medianPeakMegabytes());
    const double kelvoraMs = kelvora.medianOf(&Sample::milliseconds);
    const double bareMs = bare.medianOf(&Sample::milliseconds);
    // The offscreen platform keeps its plain names; another platform is named after them.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    const std::string on = platform && std::strcmp(platform, "xcb") == 0 ? " on X11"
                           : platform && std::strcmp(platform, "offscreen") != 0
                               ? std::string(" on ") + platform
                               : std::string();
    auto figure = [&on](const char *name, double value, const char *unit,
                        double budget = BenchFigure::noBudget) {
        BenchFigure::print((name + on).c_str(), value, unit, budget);
    };
    figure("start-up to first frame: kelvora", kelvoraMs, "ms");
    figure("start-up to first frame: bare Qt window", bareMs, "ms");
    figure("start-up to first frame: kelvora / bare Qt window", kelvoraMs / bareMs, "x", 1.3);
    figure("peak memory at first frame: kelvora", kelvora.medianPeakMegabytes(), "MiB");
    figure("peak memory at first frame: bare Qt window", bare.medianPeakMegabytes(), "MiB");
    figure("peak memory at first frame: kelvora / bare Qt window",
           kelvora.medianPeakMegabytes() / bare.medianPeakMegabytes(), "x", 1.5);
    if (linked.program) {
        const double linkedMs = linked.medianOf(&Sample::milliseconds);
        std::printf("ratio bare + libs / bare: time %.2fx; kelvora / bare + libs: time %.2fx\n",
                    linkedMs / bareMs, kelvoraMs / linkedMs);
        figure("start-up to first frame: bare window linked with kelvora's libraries", linkedMs,
               "ms");
        figure("start-up to first frame: bare window linked with kelvora's libraries / bare Qt "
               "window",
               linkedMs / bareMs, "x");
        figure("start-up to first frame: kelvora / bare window linked with kelvora's libraries",
               kelvoraMs / linkedMs, "x");
    }
    return 0;
}
