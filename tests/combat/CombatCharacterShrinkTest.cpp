/*
 * Drives a shrinking behaviour by hand, one tick at a time, and checks the body scale, the phase
 * and the spawned effects after each stage. The fixture swaps the world's effect hook for a
 * recorder, and make() builds the behaviour through the registry from a command's floats. step()
 * then plays the framework's part, starting the behaviour once before its first update. The hook
 * table and the recorded list are shared by the whole process, so both are reset around each test.
 */
#include "combat/CombatCharacterShrink.h"

#include "combat/CombatWorld.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace controltest;

struct SpawnedEffect {
    std::string name;
    Vec3 position;
    f32 time;
    f32 fade;
    f32 extra;
};

// recordEffect is a free function with no context argument, so what it records has to live outside
// the fixture.
std::vector<SpawnedEffect> g_effects;

void recordEffect(const char* name, zym::Cell*, const Vec3& position, const Quat&, f32 time, f32 fade,
                  f32 extra, u32, bool)
{
    g_effects.push_back({name, position, time, fade, extra});
}

class ShrinkTest : public ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        g_effects.clear();
        // Copied before the recorder goes in; saving afterwards would make TearDown restore the
        // recorder itself.
        savedHooks = combatWorld::hooks();
        combatWorld::hooks().spawnBasicEffect = recordEffect;
        combat::registerCombatBehaviors();
    }
    void TearDown() override
    {
        combatWorld::hooks() = savedHooks;
        g_effects.clear();
        ControlWorld::TearDown();
    }

    // The shrink the registry makes for id 64 on the fighter, with these float parameters.
    std::unique_ptr<CombatCharacterShrink> make(Fighter& who, std::vector<f32> floats)
    {
        BehaviorCommand command(CombatCharacterShrink::kBehaviorId, nullptr, 1);
        for (f32 value : floats)
            command.addFloat(value);
        BehaviorCreateFunction create = BehaviorFactory::registry().find(CombatCharacterShrink::kBehaviorId);
        // EXPECT is used because an ASSERT macro does not compile in a function that returns a
        // value. A null creator yields a null pointer here, which the next check reports.
        EXPECT_NE(create, nullptr);
        BehaviorBase* made = create ? create(&who, command) : nullptr;
        auto* shrink = dynamic_cast<CombatCharacterShrink*>(made);
        EXPECT_NE(shrink, nullptr);
        return std::unique_ptr<CombatCharacterShrink>(shrink);
    }

    // One framework tick of the given length: the first one begins the behaviour.
    static void step(CombatCharacterShrink& shrink, f32 elapsed)
    {
        if (shrink.firstUpdatePending) {
            // Cleared before the call so that later ticks go straight to update(); the first tick
            // runs both, with its full elapsed time.
            shrink.firstUpdatePending = 0;
            shrink.onFirstUpdate();
        }
        shrink.update(elapsed);
    }

    combatWorld::Hooks savedHooks;
};

TEST_F(ShrinkTest, ReadsItsParametersAndNamesItsFamily)
{
    Fighter& hero = fighter();
    auto both = make(hero, {2.0f, 0.5f});
    EXPECT_FLOAT_EQ(both->holdTime, 2.0f);
    EXPECT_FLOAT_EQ(both->targetScale, 0.5f);
    EXPECT_EQ(&both->getClassRecord(), &CombatCharacterShrink::classRecord());
    EXPECT_STREQ(both->getClassRecord().name, "CombatCharacterShrink");
    EXPECT_TRUE(fw::RTTI::isKindOf(&both->getClassRecord(), nullptr, nullptr, "GameObjectBehavior", false));

    auto none = make(hero, {});
    EXPECT_EQ(none->holdTime, 0.0f);
    EXPECT_EQ(none->targetScale, 0.0f);

    // A value of another type ends the reading.
    BehaviorCommand mixed(CombatCharacterShrink::kBehaviorId, nullptr, 1);
    // The first float fills holdTime with 1.5, the integer stops the reading, and 0.25 is not
    // reached, so targetScale stays 0.
    mixed.addFloat(1.5f);
    mixed.addInt(3);
    mixed.addFloat(0.25f);
    CombatCharacterShrink stopped(mixed, &hero);
    EXPECT_FLOAT_EQ(stopped.holdTime, 1.5f);
    EXPECT_EQ(stopped.targetScale, 0.0f);
}

TEST_F(ShrinkTest, EasesDownHoldsAndGrowsBackWithTheEffectAtBothEnds)
{
    Fighter& hero = fighter(1.0f, 2.0f);
    auto shrink = make(hero, {2.0f, 0.5f});
    // An eighth of a second is exact in binary, so sixteen ticks add up to exactly 2 s and the
    // hold's end falls on a predictable tick.
    constexpr f32 kTick = 0.125f;

    step(*shrink, kTick);
    EXPECT_FLOAT_EQ(hero.body->scale, 1.0f);
    ASSERT_EQ(g_effects.size(), 1u);
    EXPECT_EQ(g_effects[0].name, "fx/fx_witch_xform");
    EXPECT_FLOAT_EQ(g_effects[0].position.x, 1.0f);
    EXPECT_FLOAT_EQ(g_effects[0].position.y, 2.0f);
    EXPECT_FLOAT_EQ(g_effects[0].position.z, hero.body->getPosition().z + hero.body->getAnchorZ());
    EXPECT_EQ(g_effects[0].time, 3.0f);
    EXPECT_EQ(g_effects[0].fade, 3.0f);
    EXPECT_EQ(g_effects[0].extra, 1.0f);

    // The first tick left the scale at 1. This one is 5/12 of the way to 0.5, and the third lands
    // exactly on the target instead of at 10/12.
    step(*shrink, kTick);
    EXPECT_NEAR(hero.body->scale, 1.0f - 5.0f / 12.0f * 0.5f, 1e-5f); // 0.792
    step(*shrink, kTick);
    EXPECT_EQ(hero.body->scale, 0.5f);
    EXPECT_EQ(shrink->phase, 1);

    // The hold ends on the tick that brings its timer to 2 s.
    for (int i = 0; i < 15; ++i)
        step(*shrink, kTick);
    // Fifteen ticks make 1.875 s, still short of the hold; the sixteenth reaches 2 s and spawns
    // the second effect.
    EXPECT_EQ(shrink->phase, 1);
    EXPECT_EQ(g_effects.size(), 1u);
    step(*shrink, kTick);
    EXPECT_EQ(shrink->phase, 2);
    EXPECT_EQ(g_effects.size(), 2u);
    EXPECT_EQ(hero.body->scale, 0.5f);

    step(*shrink, kTick);
    EXPECT_FLOAT_EQ(hero.body->scale, 0.5f);
    step(*shrink, kTick);
    EXPECT_NEAR(hero.body->scale, 0.5f + 5.0f / 12.0f * 0.5f, 1e-5f); // 0.708
    EXPECT_EQ(shrink->state, FRAME_RUNNING);
    step(*shrink, kTick);
    EXPECT_EQ(hero.body->scale, 1.0f);
    EXPECT_EQ(shrink->state, FRAME_DONE);
    EXPECT_TRUE(shrink->stopped);
}

TEST_F(ShrinkTest, ALongTickEndsAnEaseAtOnceWithItsExactScale)
{
    Fighter& hero = fighter();
    auto shrink = make(hero, {0.0f, 0.25f});
    // A tick moves on by one phase at most: although the hold is zero, this one stops at phase 1,
    // so the whole run takes three ticks.
    step(*shrink, 0.5f);
    EXPECT_EQ(hero.body->scale, 0.25f);
    EXPECT_EQ(shrink->phase, 1);
    step(*shrink, 0.5f); // a zero hold ends on its first tick
    EXPECT_EQ(shrink->phase, 2);
    step(*shrink, 0.5f);
    EXPECT_EQ(hero.body->scale, 1.0f);
    EXPECT_EQ(shrink->state, FRAME_DONE);
}

TEST_F(ShrinkTest, StopsAndKeepsTheScaleWhenTheOwnerStopsBeingAFighter)
{
    Fighter& hero = fighter();
    auto shrink = make(hero, {2.0f, 0.5f});
    step(*shrink, 0.125f);
    // Two ticks are needed, since the first leaves the scale at 1 and there would be no partial
    // shrink to keep.
    step(*shrink, 0.125f);
    const f32 midway = hero.body->scale;
    ASSERT_LT(midway, 1.0f);

    hero.owner.fighting = false;
    step(*shrink, 0.125f);
    EXPECT_EQ(hero.body->scale, midway);
    EXPECT_EQ(shrink->state, FRAME_DONE);
    EXPECT_TRUE(shrink->stopped);
}

} // namespace
