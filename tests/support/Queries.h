// Query objects for tests: one that answers every boolean question yes and records the extra
// value of each.
#pragma once

#include "ai/query/QuerySet.h"

#include <vector>

namespace querytest {

class RecordingQuery : public AIQuery {
public:
    explicit RecordingQuery(std::vector<s32>& extras) : extras(extras) {}
    bool answerBool(bool& out, s32 extra) override
    {
        extras.push_back(extra);
        out = true;
        return true;
    }
    std::vector<s32>& extras; // the test's
};

} // namespace querytest
