// The console output of Google Benchmark, keeping one counter of each run by the run's name, so a
// benchmark program can print its ratio to its floor once the runs are done. With
// --benchmark_repetitions the least value of each run's repetitions is kept.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CounterReporter : public benchmark::ConsoleReporter {
public:
    explicit CounterReporter(const char* counter) : counter(counter) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto found = run.counters.find(counter);
            if (run.error_occurred || run.run_type != Run::RT_Iteration || found == run.counters.end())
                continue;
            // The counters kept are costs: over repetitions the cheapest run stands for the path.
            auto [kept, added] = values.emplace(run.benchmark_name(), found->second.value);
            if (!added && found->second.value < kept->second)
                kept->second = found->second.value;
        }
    }

    // The counter of the named run, the least over its repetitions; 0 when it did not run or failed.
    double value(const std::string& name) const
    {
        auto found = values.find(name);
        return found == values.end() ? 0.0 : found->second;
    }

private:
    std::string counter;
    std::map<std::string, double> values;
};
