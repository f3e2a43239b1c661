// What every benchmark program does around its runs: the registered benchmarks run once through
// the program's reporter, and each run counts its seconds per iteration or per item.
#pragma once

#include <benchmark/benchmark.h>

// Runs the registered benchmarks with the reporter and shuts the library down; false when the
// arguments were not understood.
inline bool runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

// A counter of the run's seconds per item, `count` items in all.
inline benchmark::Counter secondsPer(double count)
{
    return benchmark::Counter(count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A counter of the run's seconds per iteration.
inline benchmark::Counter perIteration(const benchmark::State& state)
{
    return secondsPer(double(state.iterations()));
}
