// The closing table of `make bench`: each benchmark program hands over, per measured path, its
// ratio and the goal that ratio should stay at or under. When BROLKHAVEN_BENCH_RATIOS names a file
// the line "ratio<TAB>path<TAB>ratio<TAB>goal" is appended to it; tools/bench-table reads that
// file and prints the table. A program run by hand prints its own lines only.
#pragma once

#include <cstdio>
#include <cstdlib>

// The path's name must not hold a tab or a line break.
inline void reportRatio(const char* path, double ratio, double goal)
{
    const char* name = std::getenv("BROLKHAVEN_BENCH_RATIOS");
    if (!name || !*name)
        return;
    std::FILE* file = std::fopen(name, "a");
    if (!file) {
        std::fprintf(stderr, "bench: cannot append to %s\n", name);
        return;
    }
    std::fprintf(file, "ratio\t%s\t%.4f\t%.4f\n", path, ratio, goal);
    std::fclose(file);
}
