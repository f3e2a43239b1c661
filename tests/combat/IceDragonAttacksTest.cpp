// The ice dragon's attacks run through the fixed step: the swipes strike once per swing, the bite
// turns to the player first, the pound spares a player in the air, the spit waits for the second
// phase, the roar drops icicles only when asked, the breath strikes once per breath, and an attack
// without its data or without a player goes back to neutral.
#include "combat/CharacterCustomStates.h"
#include "combat/CombatHost.h"
#include "platform/os/Os.h"
#include "tests/combat/IceDragonArena.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace dragontest;

// Slots of the dragon's clips as currentAnimIndex holds them; playing() returns the slot on
// channel 0, so the tests compare it with these.
constexpr s32 kAnimSwipe = 80;
constexpr s32 kAnimDoubleSwipe = 81;
constexpr s32 kAnimBite = 85;
constexpr s32 kAnimRoar = 86;
// The spit's shot and the roar's icicles are both counted through this one group.
constexpr s32 kShotGroup = ProjectileSimple::kGroup;

// A seed of the run-time generator whose first draw picks the double swipe (r <= 0.35) or not.
u32 seedForSwipe(bool doubleSwipe)
{
    // Tries seeds from 1 upwards until the first draw falls on the wanted side of 0.35. The test
    // draw uses up that number, so the seed is set again before returning and the next caller of
    // crtRand gets the same draw.
    for (u32 seed = 1;; ++seed) {
        os::crtSrand(seed);
        const f32 r = f32(os::crtRand()) / f32(os::kCrtRandMax);
        if ((r <= 0.35f) == doubleSwipe) {
            os::crtSrand(seed);
            return seed;
        }
    }
}

// The recorders are plain functions, because the hooks take function pointers, so what they record
// lives in globals that outlast a test and must be cleared before each use.
std::vector<f32> g_shake;
void recordShake(f32 a, f32 b, f32 c, f32 d, f32, f32)
{
    g_shake = {a, b, c, d};
}

std::vector<std::string> g_scripts;
bool recordScript(const char* name)
{
    g_scripts.push_back(name);
    return true;
}

// Puts recorders in place of the camera shake and the level script, so that a test can read what
// an attack asked of them.
class IceDragonAttacks : public DragonArena {
protected:
    void SetUp() override
    {
        DragonArena::SetUp();
        g_shake.clear();
        g_scripts.clear();
        combatHost::setShake(recordShake);
        combatHost::hitHooks().runLevelScript = recordScript;
    }
    void TearDown() override
    {
        combatHost::setShake(nullptr);
        combatHost::hitHooks().runLevelScript = nullptr;
        // Seeds picked by seedForSwipe must not leak into the tests that run later.
        os::crtSrand(1);
        DragonArena::TearDown();
    }
    // A negative group size counts as no shots.
    static s32 shotsFlying() { return std::max(GameObjectManager::instance().groupSize(kShotGroup), 0); }
    static f32 channelSpeed(const IceDragonControl& d)
    {
        const BodyInstance* body = d.character->primaryInstance();
        // Without a body instance the speed reads 0, which fails a comparison with a real speed
        // instead of dereferencing null.
        return body ? const_cast<BodyInstance*>(body)->currentEntryOf(0).speed : 0.0f;
    }
    static std::set<u32> serialsOf(const std::vector<HitRecord>& hits)
    {
        // Equal ids collapse in the set, so its size is the number of distinct swings: two hits
        // sharing one id would give 1, not 2.
        std::set<u32> serials;
        for (const HitRecord& hit : hits)
            serials.insert(hit.hitId);
        return serials;
    }
};

struct SwipeCase {
    const char* name;
    bool doubleSwipe;
    s32 anim;
    size_t hits; // one per swing
};

class IceDragonSwipe : public IceDragonAttacks, public testing::WithParamInterface<SwipeCase> {};

// The marker sits 2 ahead with a reach of 1, which is why the player stands at 3. It stays on for
// 11 frames per swing, so a strike repeated each frame would show up as extra hits.
TEST_P(IceDragonSwipe, StrikesThePlayerOncePerSwing)
{
    const SwipeCase& c = GetParam();
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 3.0f);
    run(2);
    // Comes after the warm-up frames and directly before setState, since any draw in between would
    // use up the chosen number.
    seedForSwipe(c.doubleSwipe);
    d.setState(IceDragonControl::kStateSwipe, true);
    EXPECT_EQ(playing(d), c.anim);
    // The longer clip, the double swipe, lasts 1.5 s or 90 frames at speed 1, so 120 leaves some
    // slack; a state that never ends returns 301 and fails here.
    ASSERT_LE(runAttack(d), 120);

    ASSERT_EQ(hero.target.taken.size(), c.hits) << "each swing's window lasts several frames";
    EXPECT_EQ(serialsOf(hero.target.taken).size(), c.hits) << "a serial for each swing";
    const HitRecord& hit = hero.target.taken[0];
    // The cast drops the fraction: the table's damage of 10 at a scale of 1.25 would give 12.
    EXPECT_EQ(hit.damage, s32(d.attackDamageScale() * 10.0f));
    EXPECT_EQ(hit.attacker, nullptr);
    // The dragon is at y = 0 and the player at y = 3, so a positive y points away from the dragon
    // and a negative one back at it.
    EXPECT_GT(hit.knockback[1], 0.0f) << "pushed away from the dragon";
    EXPECT_LT(hit.facing[1], 0.0f) << "facing the dragon";
}

INSTANTIATE_TEST_SUITE_P(Swipes, IceDragonSwipe,
                         testing::Values(SwipeCase{"Single", false, kAnimSwipe, 1},
                                         SwipeCase{"Double", true, kAnimDoubleSwipe, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bystander stands exactly where the swipe tests put their player, but is neither the global
// player nor in the fighting group, so position alone must not earn a hit.
TEST_F(IceDragonAttacks, WithoutAPlayerTheSwipeStrikesNobody)
{
    IceDragonControl& d = dragon();
    Fighter& bystander = fighter(0.0f, 3.0f);
    run(2);
    seedForSwipe(false);
    d.setState(IceDragonControl::kStateSwipe, true);
    runAttack(d);
    EXPECT_TRUE(bystander.target.taken.empty());
}

struct SpawnedEffect {
    std::string name;
    Vec3 at;
    f32 life;
};
std::vector<SpawnedEffect> g_effects;
// Copies the name into a string, so the record does not depend on the caller's buffer.
void recordEffect(const char* name, zym::Cell*, const Vec3& position, const Quat&, f32 time, f32, f32, u32, bool)
{
    g_effects.push_back({name, position, time});
}

// Calls the effect methods directly and runs no frames, so the list holds just what these calls
// spawned.
TEST_F(IceDragonAttacks, AHitTakenFlashesWhereItStruckABlockSparksAtTheVictim)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 3.0f);
    combatWorld::hooks().spawnBasicEffect = recordEffect;
    g_effects.clear();
    d.hitTakenEffects(&hero.target, {0.0f, 2.2f, 1.0f});
    ASSERT_EQ(g_effects.size(), 1u);
    EXPECT_EQ(g_effects[0].name, "fx/fx_hit_trollpower");
    EXPECT_EQ(g_effects[0].at.y, 2.2f);

    g_effects.clear();
    d.blockEffects(&hero.target, kQuatIdentity);
    ASSERT_EQ(g_effects.size(), 2u);
    EXPECT_EQ(g_effects[0].name, "fx/fx_block");
    EXPECT_EQ(g_effects[1].name, "levels/corwys_quest/3_ice_cave/fx/fx_corwy_shield_sparks");
    EXPECT_EQ(g_effects[1].at.y, hero.body->getPosition().y);
    // With no victim nothing is spawned, so the count stays at the block's two.
    d.hitTakenEffects(nullptr, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(g_effects.size(), 2u);
}

TEST_F(IceDragonAttacks, TheBiteTurnsToThePlayerBeforeItBites)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(3.0f, 0.0f); // to the dragon's right
    run(2);
    d.setState(IceDragonControl::kStateBite, true);
    frame();
    // The attack data stays null while the dragon turns and is set when the bite begins, so the
    // wait below uses it as the sign that turning is over.
    EXPECT_EQ(d.attackData, nullptr) << "still turning";
    EXPECT_EQ(playing(d), 15) << "turn_right";
    const int turned = runUntil(240, [&] { return d.attackData != nullptr; });
    ASSERT_LE(turned, 240);
    EXPECT_EQ(playing(d), kAnimBite);
    ASSERT_LE(runAttack(d), 120);
    EXPECT_EQ(hero.target.taken.size(), 1u);
}

struct PoundCase {
    const char* name;
    // The player stands 6 ahead, beyond the marker's 2 + 1, so height is what separates the two
    // cases. From 4.0 it must still be in the air when the clip's window opens at frame 30.
    f32 height; // of the player's centre when the pound starts
    size_t hits;
};

class IceDragonPound : public IceDragonAttacks, public testing::WithParamInterface<PoundCase> {};

TEST_P(IceDragonPound, StrikesOnlyThoseOnTheGround)
{
    const PoundCase& c = GetParam();
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 6.0f);
    run(10);
    hero.body->warpTo({0.0f, 6.0f, c.height}, hero.body->getOrientation(), nullptr);
    d.setState(IceDragonControl::kStatePound, true);
    ASSERT_LE(runAttack(d), 120);

    EXPECT_EQ(hero.target.taken.size(), c.hits);
    // The stage reaches 1 even when the pound hits nobody.
    EXPECT_EQ(d.attackStage, 1);
    // The pound shakes the camera either way, a hundredth of a second later.
    const f32* asked = combatGlobals().shakeValues;
    EXPECT_EQ(std::vector<f32>(asked, asked + 4), (std::vector<f32>{0.125f, 0.1f, 0.015f, 0.03f}));
    // One step of 0.02 s is longer than the 0.01 s delay, so this single call delivers the stored
    // shake.
    combatGlobals().updateDelayedShake(0.02f);
    // The callback receives the second and fourth stored values swapped: 0.1 and 0.03 arrive as
    // 0.03 and 0.1.
    EXPECT_EQ(g_shake, (std::vector<f32>{0.125f, 0.03f, 0.015f, 0.1f}));
    // The jumping case has no hit, so taken[0] would not exist.
    if (c.hits) {
        const HitRecord& hit = hero.target.taken[0];
        EXPECT_EQ(hit.hitDirection[2], 1.0f);
        EXPECT_EQ(hit.knockback[0], 0.0f);
        EXPECT_EQ(hit.damage, s32(d.attackDamageScale() * 10.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, IceDragonPound,
                         testing::Values(PoundCase{"Standing", kStanding, 1}, PoundCase{"Jumping", 4.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IceDragonAttacks, ASpitInTheFirstPhaseEndsAtOnce)
{
    IceDragonControl& d = dragon();
    player(0.0f, 6.0f);
    d.phase = 0;
    d.setState(IceDragonControl::kStateSpit, true);
    frame();
    EXPECT_EQ(d.state, IceDragonControl::kStateNeutral);
    d.attackCooldown = 1000.0f; // no attack of its own choosing follows
    run(60);
    EXPECT_EQ(shotsFlying(), 0);
}

// At 6 ahead the player is out of the marker's reach, so the hit has to come from the shot, which
// moves in the arena's own part of frame().
TEST_F(IceDragonAttacks, ALaterSpitShootsOnceAtThePlayer)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 6.0f);
    d.phase = 1;
    d.setState(IceDragonControl::kStateSpit, true);
    int shotAt = 0;
    const int frames = runUntil(120, [&] {
        // A latch, not a frame number: it stays 1 once a shot has been seen, even if the shot is
        // gone before the attack ends.
        if (!shotAt && shotsFlying() > 0)
            shotAt = 1;
        return d.state == IceDragonControl::kStateNeutral;
    });
    ASSERT_LE(frames, 120);
    EXPECT_EQ(shotAt, 1);
    EXPECT_EQ(d.attackStage, 1);
    d.attackCooldown = 1000.0f;
    run(60);
    EXPECT_EQ(hero.target.taken.size(), 1u) << "the shot flies to the player";
}

TEST_F(IceDragonAttacks, AScriptedRoarWithoutIciclesPlaysAtSpeedOneAndDropsNothing)
{
    IceDragonControl& d = dragon();
    player(0.0f, 6.0f);
    d.phase = 2; // a phase whose attack speed is not 1
    // If this phase's scale were 1, the speed check below could not tell the scripted roar from an
    // ordinary one.
    ASSERT_NE(d.animSpeedScale(), 1.0f);
    const bool icicles = false;
    d.roar(&icicles);
    EXPECT_EQ(d.state, IceDragonControl::kStateRoar);
    EXPECT_EQ(playing(d), kAnimRoar);
    EXPECT_FLOAT_EQ(channelSpeed(d), 1.0f);
    int most = 0;
    const int frames = runUntil(240, [&] {
        // Keeps the highest count over all frames, so an icicle that landed before the roar ended
        // would still be noticed.
        most = std::max(most, shotsFlying());
        return d.state == IceDragonControl::kStateNeutral;
    });
    ASSERT_LE(frames, 240);
    EXPECT_EQ(most, 0);
}

TEST_F(IceDragonAttacks, ARoarWithIciclesDropsThemOnThePlayer)
{
    IceDragonControl& d = dragon();
    player(0.0f, 6.0f);
    const bool icicles = true;
    d.roar(&icicles);
    EXPECT_FLOAT_EQ(channelSpeed(d), d.animSpeedScale());
    int dropped = 0;
    s32 flying = 0;
    runUntil(240, [&] {
        const s32 now = shotsFlying();
        // Adds up the rises only: counts of 1, 2, 1, 2 give 3 drops. A landing and a drop within
        // one frame cancel out, so the sum can fall short of the true number but not exceed it.
        if (now > flying)
            dropped += now - flying;
        flying = now;
        return d.state == IceDragonControl::kStateNeutral;
    });
    // The window lasts 5/3 s and an icicle falls every 0.2 to 0.4 s.
    EXPECT_GE(dropped, 4);
    // 1.67 s at 0.4 s apart gives 4 drops; at 0.2 s apart it holds 8 intervals, so 9 drops if one
    // falls right at the start.
    EXPECT_LE(dropped, 9);
}

TEST_F(IceDragonAttacks, ABreathStrikesThePlayerOnceAndRunsItsScriptOnce)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 3.0f);
    run(2);
    bool blew = false;
    for (int breath = 1; breath <= 2; ++breath) {
        d.setState(IceDragonControl::kStateBreath, true);
        const int frames = runUntil(240, [&] {
            // Sampled every frame because the weak reference reads null again once the effect is
            // gone.
            blew = blew || d.breathEffect.target() != nullptr;
            return d.state == IceDragonControl::kStateNeutral;
        });
        ASSERT_LE(frames, 240);
        // The hits are not cleared between breaths, so the total must be 1 after the first and 2
        // after the second.
        EXPECT_EQ(hero.target.taken.size(), size_t(breath)) << "one hit per breath, however many puffs";
    }
    EXPECT_TRUE(blew) << "the breath's effect blew at the jaw";
    // One entry after two breaths: the script belongs to the first breath, not to each.
    EXPECT_EQ(g_scripts, std::vector<std::string>{"pvk_icecave_22"});
}

// Attacks whose attack data is missing go back to neutral at their first step.
class IceDragonWithoutData : public IceDragonAttacks, public testing::WithParamInterface<s32> {};

TEST_P(IceDragonWithoutData, ReturnsToNeutral)
{
    IceDragonControl& d = dragon();
    player(0.0f, 3.0f);
    run(2);
    // The arena's SetUp loaded the data, so it is freed here, just before the attack starts.
    freeAttackData();
    // In phase 0 the spit ends at once anyway, which would let its case pass without testing the
    // missing data.
    d.phase = 1;
    d.setState(GetParam(), true);
    EXPECT_LE(runUntil(3, [&] { return d.state == IceDragonControl::kStateNeutral; }), 3);
}

INSTANTIATE_TEST_SUITE_P(Attacks, IceDragonWithoutData,
                         testing::Values(IceDragonControl::kStateBreath, IceDragonControl::kStateSwipe,
                                         IceDragonControl::kStateBite, IceDragonControl::kStatePound,
                                         IceDragonControl::kStateSpit));

// The attack data is loaded here, so the missing player is what sends both attacks back.
TEST_F(IceDragonAttacks, AnAimedAttackWithoutAPlayerReturnsToNeutral)
{
    IceDragonControl& d = dragon();
    run(2);
    d.setState(IceDragonControl::kStateBreath, true);
    EXPECT_LE(runUntil(3, [&] { return d.state == IceDragonControl::kStateNeutral; }), 3);
    d.attackCooldown = 10.0f;
    d.setState(IceDragonControl::kStateBite, true);
    EXPECT_LE(runUntil(3, [&] { return d.state == IceDragonControl::kStateNeutral; }), 3);
}

TEST_F(IceDragonAttacks, TheWingBlastBlowsOnceAndEndsItsBrace)
{
    IceDragonControl& d = dragon();
    Fighter& hero = player(0.0f, 3.0f);
    d.battleProgress = 2;
    d.advanceCount = 2;
    d.wingBlastCharacterForces = {4.0f, 6.0f, 8.0f};
    run(5);
    d.setState(IceDragonControl::kStateWingBlast, true);
    // The stage turns 1 when the blow starts and 2 when it is over; the clip's window runs from
    // frame 20 to 70.
    const int opened = runUntil(60, [&] { return d.attackStage == 1; });
    ASSERT_LE(opened, 60);
    EXPECT_EQ(hero.ctl().customStateFn, customStateFlail);
    const int closed = runUntil(90, [&] { return d.attackStage == 2; });
    ASSERT_LE(closed, 90);
    // A frame ticks the fighters before the world's step, so a change made during the step can
    // reach the player's control a frame later.
    run(2);
    EXPECT_EQ(hero.ctl().customStateFn, nullptr) << "the brace ends with the blow";
    EXPECT_LE(runAttack(d), 60);
}

} // namespace
