#pragma once

// Interleaved timing: in every round each case runs in turn (A B C … A B C
// …), so a change in the machine's load during the run reaches a figure and
// its baseline alike. Each case's time per round is printed as one line of
// JSON; bench/report.py pairs a figure's rounds with its baseline's and
// reports the median and the range of the ratios.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Case {
    std::string name;
    // One operation; only this is timed.
    std::function<void()> run;
    // Puts things back after each operation, untimed (may be empty).
    std::function<void()> after;
    // The time is reported per this many units (lines, texts).
    double per = 1;
    // Operations per round, when known: the case then runs no warm-up of
    // its own (one of a million rows, already run once, takes a minute).
    // 0: learnt from the warm-up.
    int repeat = 0;
};

inline double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void printJson(const std::string &name, const char *key, const std::vector<double> &values)
{
    std::printf("{\"case\": \"%s\", \"%s\": [", name.c_str(), key);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::printf("%s%.9g", i ? ", " : "", values[i]);
    std::printf("]}\n");
    std::fflush(stdout);
}

// A measured value that is no time (bytes per line, counts).
inline void printValue(const std::string &name, double value) { printJson(name, "value", {value}); }

// Runs every case once to warm up and to learn how many operations make a
// round of at least minRoundSeconds (unless the case gives its repeat),
// then `rounds` interleaved rounds.
inline void interleave(std::vector<Case> cases, int rounds, double minRoundSeconds = 0.02)
{
    std::vector<int> repeat(cases.size(), 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].repeat > 0) {
            repeat[i] = cases[i].repeat;
            continue;
        }
        const double start = seconds();
        cases[i].run();
        const double once = std::max(seconds() - start, 1e-9);
        if (cases[i].after)
            cases[i].after();
        repeat[i] = static_cast<int>(std::clamp(std::ceil(minRoundSeconds / once), 1.0, 1e7));
    }
    std::vector<std::vector<double>> times(cases.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            double total = 0;
            if (!cases[i].after) {
                const double start = seconds();
                for (int k = 0; k < repeat[i]; ++k)
                    cases[i].run();
                total = seconds() - start;
            } else {
                for (int k = 0; k < repeat[i]; ++k) {
                    const double start = seconds();
                    cases[i].run();
                    total += seconds() - start;
                    cases[i].after();
                }
            }
            times[i].push_back(total / repeat[i] / cases[i].per);
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        printJson(cases[i].name, "seconds", times[i]);
}

} // namespace bench
