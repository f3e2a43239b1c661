/*
 * Checks how combat targets are gathered around a place, looked up by the object they belong to
 * and picked automatically for an attacker. The tests put fixture objects at chosen positions in
 * group 9 or group 10 and compare the results with lists of their targets. Gathering takes group 9
 * before group 10 and keeps the order of declaration within a group, so that order also settles
 * ties and decides who is dropped at the maximum count. The automatic choice scores gathered
 * candidates by their distance from the aiming line and falls back to the nearest one when none
 * qualifies.
 */
#include "combat/CombatTargeting.h"
#include "combat/CombatGlobals.h"
#include "tests/combat/CombatTargetFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using combattest::Fighter;
using combattest::TargetObject;

CombatTarget* of(TargetObject& object)
{
    return &object.target;
}

TEST(CombatTargeting, GathersWithinTheRadiusInGroupOrderEdgeIncluded)
{
    // The centre joins the character group itself, so its absence from the first two lists comes
    // from the exclusion and not from the grouping.
    Fighter centre({0.0f, 0.0f, 0.0f}, 0, kCharacterTargetGroup);
    TargetObject prop({0.0f, 1.0f, 0.0f}, "crate", 2, kOtherTargetGroup);
    TargetObject edge({3.0f, 0.0f, 0.0f}, "edge", 1);
    TargetObject high({0.0f, 0.0f, 5.0f}, "high", 1);
    // Its flat distance is the root of 9.01, about 3.002, just past the radius, while the edge
    // target at exactly 3.0 is still inside.
    TargetObject far({3.0f, 0.1f, 0.0f}, "far", 1);

    CombatTargetList flat;
    EXPECT_EQ(gatherCombatTargets(flat, &centre.object, 3.0f, false, 8, false), 3u);
    EXPECT_EQ(flat, (CombatTargetList{of(edge), of(high), of(prop)})) << "the centre's own target never";

    CombatTargetList solid;
    gatherCombatTargets(solid, &centre.object, 3.0f, false, 8, true);
    EXPECT_EQ(solid, (CombatTargetList{of(edge), of(prop)})) << "height counts in 3D";

    CombatTargetList around;
    // With a radius of 0.5 only the centre remains: the crate is 1 away and the high target 5 away
    // in 3D.
    gatherCombatTargetsAt(around, {0.0f, 0.0f, 0.0f}, 0.5f, false, 8, true);
    EXPECT_EQ(around, (CombatTargetList{of(centre.object)})) << "a point excludes nothing";
}

TEST(CombatTargeting, StopsAtMaxCountAndSkipsTheDeadOfBothGroups)
{
    Fighter centre;
    TargetObject a({1.0f, 0.0f, 0.0f}, "a", 1);
    TargetObject dead({1.0f, 1.0f, 0.0f}, "dead", 1);
    TargetObject b({0.0f, 1.0f, 0.0f}, "b", 1);
    TargetObject deadProp({0.0f, -1.0f, 0.0f}, "deadprop", 2, kOtherTargetGroup);
    TargetObject prop({-1.0f, 0.0f, 0.0f}, "prop", 2, kOtherTargetGroup);
    dead.target.hitPoints = 0;
    deadProp.target.hitPoints = -3;

    // The list starts with one entry to show that gathering appends. The returned 3 counts the
    // additions, not the list's size of 4.
    CombatTargetList out = {nullptr};
    EXPECT_EQ(gatherCombatTargets(out, &centre.object, 5.0f, true, 8, true), 3u);
    EXPECT_EQ(out, (CombatTargetList{nullptr, of(a), of(b), of(prop)})) << "appended after what was there";

    CombatTargetList crowded;
    // The dead are admitted here and use up the count: a and dead fill both places, so b is
    // dropped as well as the props.
    EXPECT_EQ(gatherCombatTargets(crowded, &centre.object, 5.0f, false, 2, true), 2u);
    EXPECT_EQ(crowded, (CombatTargetList{of(a), of(dead)})) << "group 10 crowded out";

    CombatTargetList all;
    EXPECT_EQ(gatherCombatTargets(all, &centre.object, 5.0f, false, ~0u, true), 5u) << "no count is reserved ahead";
}

TEST(CombatTargeting, FindsTheTargetThatBelongsToOrIsHeldByAnObject)
{
    objecttest::PlainGameObject rock;
    objecttest::PlainGameObject hand;
    TargetObject first({0, 0, 0}, "first", 1);
    TargetObject claimer({0, 0, 0}, "claimer", 1);
    TargetObject heldInGroup9({0, 0, 0}, "nine", 2);
    TargetObject held({0, 0, 0}, "held", 2, kOtherTargetGroup);
    claimer.target.claimed = &rock;
    // Declared before the other held target and given the same holder, so a scan that included
    // group 9 would return this one.
    heldInGroup9.target.holder = &hand;
    held.target.holder = &hand;
    EXPECT_EQ(findCharacterTargetOf(&rock), of(claimer));
    EXPECT_EQ(findHolderTargetOf(&hand), of(held)) << "the holder lookup scans group 10 only";
    EXPECT_EQ(findCharacterTargetOf(&hand), nullptr);
    EXPECT_EQ(findCharacterTargetOf(nullptr), nullptr);
    EXPECT_EQ(findHolderTargetOf(nullptr), nullptr);
}

// A radius of 0 in find stands for the tuning's autoTargetRadius, here 10, and a positive one
// replaces it.
class AutoTarget : public testing::Test {
protected:
    AutoTarget() { settings.autoTargetRadius = 10.0f; }
    CombatTarget* find(const Vec3& direction, f32 radius = 0.0f)
    {
        return findAutoTarget(direction, settings, hero.attacker, hero.body.position, radius);
    }

    CombatTuning settings;
    Fighter hero; // at the origin, facing +Y, team 0, outside the groups
};

// The score is the sideways distance: along +Y it is 1.5 against 0.2, along +X it is 1.0 against
// 8.0.
TEST_F(AutoTarget, PrefersTheTargetNearestTheAimingLineHoweverFar)
{
    TargetObject near({1.5f, 1.0f, 0.0f}, "near", 1);
    TargetObject alongLine({0.2f, 8.0f, 0.0f}, "along", 1);
    EXPECT_EQ(find({0.0f, 1.0f, 0.0f}), of(alongLine));
    EXPECT_EQ(find({1.0f, 0.0f, 0.0f}), of(near)) << "aiming along +X";
}

// The squared length of the direction is compared with 0.1. Below it the facing +Y is used, where
// the target ahead is 0 off the line and the right one 3.0.
TEST_F(AutoTarget, AShortDirectionAimsAlongTheAttackersFacing)
{
    TargetObject right({3.0f, 0.5f, 0.0f}, "right", 1);
    TargetObject ahead({0.0f, 3.0f, 0.0f}, "ahead", 1);
    EXPECT_EQ(find({0.3f, 0.0f, 0.0f}), of(ahead)) << "0.09 is below 0.1";
    EXPECT_EQ(find({0.0f, 0.0f, 0.0f}), of(ahead));
    EXPECT_EQ(find({0.32f, 0.0f, 0.0f}), of(right)) << "0.1024 is long enough";
}

// The friend, the one behind and the ghost lie closest to the line, so the enemy wins only if all
// three are filtered out.
TEST_F(AutoTarget, FiltersTeamFacingAndTargetabilityAndPenalisesProps)
{
    TargetObject friendOnLine({0.0f, 2.0f, 0.0f}, "friend", 0);
    TargetObject behind({0.0f, -1.0f, 0.0f}, "behind", 1);
    TargetObject untargetable({0.1f, 4.0f, 0.0f}, "ghost", 1);
    TargetObject prop({0.5f, 3.0f, 0.0f}, "crate", 2, kOtherTargetGroup);
    TargetObject enemy({4.0f, 4.0f, 0.0f}, "enemy", 1);
    untargetable.target.targetable = false;
    prop.target.character = false;
    EXPECT_EQ(find({0.0f, 1.0f, 0.0f}), of(enemy)) << "side 4.0 beats the prop's 0.5 + 5.0";
    untargetable.target.catchable = true;
    EXPECT_EQ(find({0.0f, 1.0f, 0.0f}), of(untargetable)) << "catchable is enough";
}

// The friend fails on its team and the other two lie behind, so the fallback compares squared
// distances. The prop keeps its penalty of 5 there, giving 6 against the friend's 4.
TEST_F(AutoTarget, WithNothingQualifyingTheNearestOfAllIsChosen)
{
    TargetObject friendNear({0.0f, 2.0f, 0.0f}, "friend", 0);
    TargetObject propBehind({0.0f, -1.0f, 0.0f}, "crate", 1, kOtherTargetGroup);
    TargetObject enemyBehind({0.0f, -2.5f, 0.0f}, "enemy", 1);
    propBehind.target.character = false;
    EXPECT_EQ(find({0.0f, 1.0f, 0.0f}), of(friendNear)) << "4 beats the enemy's 6.25 and the prop's 1 + 5";
}

TEST_F(AutoTarget, EqualScoresGoToTheFirstGatheredAndOneCandidateToTheNearestFinder)
{
    TargetObject prop({-1.0f, 3.0f, 0.0f}, "crate", 1, kOtherTargetGroup);
    TargetObject left({-1.0f, 2.0f, 0.0f}, "left", 1);
    TargetObject right({1.0f, 2.0f, 0.0f}, "right", 1);
    // Marked as a character the crate carries no penalty, so all three candidates are 1.0 off the
    // line and the order of gathering decides.
    prop.target.character = true;
    EXPECT_EQ(find({0.0f, 1.0f, 0.0f}), of(left)) << "group 9 before group 10, then list order";

    TargetObject* outOfReach[] = {&prop, &right};
    for (TargetObject* object : outOfReach)
        object->at = {50.0f, 50.0f, 0.0f};
    // Behind the hero and on his team, this target would fail both filters, yet it is the one
    // candidate left within 10. It stands 2 away, so the radius of 1 below excludes it.
    left.at = {0.0f, -2.0f, 0.0f};
    left.target.team = 0;
    EXPECT_EQ(find({0.0f, 1.0f, 0.0f}), of(left)) << "a single candidate is the nearest, whatever its side";
    EXPECT_EQ(find({0.0f, 1.0f, 0.0f}, 1.0f), nullptr) << "the given radius holds";
}

} // namespace
