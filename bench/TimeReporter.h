// The console output of Google Benchmark, keeping each run's real time per iteration by the run's
// name, so a benchmark program can print its ratio to its floor once the runs are done. With
// --benchmark_repetitions the least time of each run's repetitions is kept.
#pragma once

#include "bench/RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            // Over repetitions the fastest run stands for the path.
            const double perIteration = run.real_accumulated_time / double(run.iterations);
            auto [kept, added] = seconds.emplace(run.benchmark_name(), perIteration);
            if (!added && perIteration < kept->second)
                kept->second = perIteration;
        }
    }

    // Seconds per iteration of the named run, the least over its repetitions; 0 when it did not run
    // or failed.
    double secondsPerIteration(const std::string& name) const
    {
        auto found = seconds.find(name);
        return found == seconds.end() ? 0.0 : found->second;
    }

    // Runs the registered benchmarks with this reporter; false when the arguments were not
    // understood.
    bool runAll(int argc, char** argv) { return runBenchmarks(argc, argv, *this); }

private:
    std::map<std::string, double> seconds;
};
