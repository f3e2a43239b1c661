/*
 * Runs pairs of animation ids through sameAnimationGroup, one test per table row, and expects a
 * match only for walk and run in either order or walk with itself.
 */
#include "body/AnimationGroup.h"

#include <gtest/gtest.h>

namespace {

constexpr int kIdle = 1;
constexpr int kWalk = 2;
constexpr int kRun = 3;
constexpr int kJump = 4;

struct GroupCase {
    int a;
    int b;
    bool same;
};

// Equal ids are not enough: idle with idle and 0 with 0 are both false. The values 98, 200 and -1
// check ids beyond the named ones.
const GroupCase kGroupCases[] = {
    {kWalk, kRun, true},  {kRun, kWalk, true}, {kWalk, kWalk, true}, {kIdle, kIdle, false},
    {0, kWalk, false},    {kWalk, 0, false},   {0, 0, false},        {kWalk, kJump, false},
    {kJump, kRun, false}, {kWalk, 98, false},  {200, kWalk, false},  {kWalk, -1, false},
};

class AnimationGroup : public testing::TestWithParam<GroupCase> {};

TEST_P(AnimationGroup, OnlyWalkAndRunShareAGroup)
{
    EXPECT_EQ(sameAnimationGroup(GetParam().a, GetParam().b), GetParam().same)
        << GetParam().a << " " << GetParam().b;
}

INSTANTIATE_TEST_SUITE_P(Ids, AnimationGroup, testing::ValuesIn(kGroupCases));

} // namespace
