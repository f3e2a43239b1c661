// The live counts of what a level makes and its end must take down again, taken as each level has
// started and written to the log as one line: "level counts: <level> objects N voices N ...", a
// fixed list of names, each followed by its whole number. Whatever a level leaves behind shows in
// the next level's line, so two starts of one level, other levels played in between, log the same
// counts.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <vector>

struct LevelCount {
    FixedString<24> name; // one word, as the log line spells it
    s64 value = 0;
};

// The counts now, in the log line's order.
std::vector<LevelCount> takeLevelCounts();
// "level counts: <level>" and each count's " name value", one line.
FixedString<1024> formatLevelCounts(const char* levelName, const std::vector<LevelCount>& counts);
// Logs the line of the counts now.
void logLevelCounts(const char* levelName);
