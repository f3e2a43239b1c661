// The console output of Google Benchmark, keeping each run's real time per iteration by the run's
// name, so a benchmark program can print its ratio to its floor once the runs are done.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }

    // Seconds per iteration of the named run; 0 when it did not run or failed.
    double secondsPerIteration(const std::string& name) const
    {
        auto found = seconds.find(name);
        return found == seconds.end() ? 0.0 : found->second;
    }

    // Runs the registered benchmarks with this reporter; false when the arguments were not
    // understood.
    bool runAll(int argc, char** argv)
    {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return false;
        benchmark::RunSpecifiedBenchmarks(this);
        return true;
    }

private:
    std::map<std::string, double> seconds;
};
