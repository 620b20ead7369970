#pragma once

// Console output as usual, and after the run one line per pair of benchmarks with the ratio of
// their real times per iteration. Machines differ a lot in memory speed and vector width, so the
// speed targets of the capture path are ratios to a baseline measured in the same run. With
// --benchmark_repetitions each side takes its best repetition, which keeps other load on a shared
// machine out of the ratio.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReport : public benchmark::ConsoleReporter {
public:
    // Reports `measured` / `baseline` after the run, beside the target the ratio should meet.
    void addRatio(std::string measured, std::string baseline, std::string target) {
        ratios.push_back({std::move(measured), std::move(baseline), std::move(target)});
    }

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            const auto known = secondsPerIteration.find(run.benchmark_name());
            if (known == secondsPerIteration.end() || seconds < known->second)
                secondsPerIteration[run.benchmark_name()] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const Ratio &ratio : ratios) {
            const auto measured = secondsPerIteration.find(ratio.measured);
            const auto baseline = secondsPerIteration.find(ratio.baseline);
            if (measured == secondsPerIteration.end() || baseline == secondsPerIteration.end())
                continue; // filtered out of this run
            std::printf("%-40s / %-40s = %7.3f   (target %s)\n", ratio.measured.c_str(),
                        ratio.baseline.c_str(), measured->second / baseline->second,
                        ratio.target.c_str());
        }
        std::fflush(stdout);
    }

private:
    struct Ratio {
        std::string measured;
        std::string baseline;
        std::string target;
    };
    std::vector<Ratio> ratios;
    std::map<std::string, double> secondsPerIteration;
};
