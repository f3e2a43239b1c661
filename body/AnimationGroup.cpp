#include "body/AnimationGroup.h"

#include "core/Types.h"

namespace {

constexpr int kWalk = 2;
constexpr int kRun = 3;

struct GroupTable {
    u8 group[kGroupedAnimationIds] = {};
    constexpr GroupTable()
    {
        group[kWalk] = 1;
        group[kRun] = 1;
    }
};

constexpr GroupTable kGroups;

int groupOf(int id)
{
    return id >= 0 && id < kGroupedAnimationIds ? kGroups.group[id] : 0;
}

} // namespace

bool sameAnimationGroup(int a, int b)
{
    if (a == 0 || b == 0 || groupOf(a) == 0)
        return false;
    // An id past the table has no group; it never matches.
    return b >= 0 && b < kGroupedAnimationIds && groupOf(b) == groupOf(a);
}
