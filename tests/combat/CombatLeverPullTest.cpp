/*
 * Drives the lever pull behaviour tick by tick and checks where the character stands, what it
 * plays and what it asks of the lever, the player control and the physics. The pull is made
 * through the behaviour registry from a command, as an id with its arguments. Phase 0 walks to the
 * point, phases 1 to 3 play one animation each, and phase 4 is the end. Recording hooks write into
 * one shared list, so tests can compare both counts and order.
 */
#include "combat/CombatLeverPull.h"

#include "combat/CombatCharacterShrink.h"
#include "combat/CombatHost.h"
#include "combat/CombatState.h"
#include "combat/CombatWorld.h"
#include "combat/TriggerButtonHooks.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace controltest;

// What the lever pull asked of the trigger, the application and the physics, in order.
std::vector<std::string> g_calls;

// The recorders ignore the object they are given, so the list shows that a call was made and not
// for which object.
void recordFire(fw::GameObjectBase*)
{
    g_calls.push_back("fire");
}
void recordReset(fw::GameObjectBase*)
{
    g_calls.push_back("reset");
}
void recordParam(fw::GameObjectBase*, f32 value)
{
    // std::to_string prints six decimals, so a value of 1 is recorded as "param 1.000000", the
    // text the tests compare with.
    g_calls.push_back("param " + std::to_string(value));
}
void recordPlayerControl(bool on)
{
    g_calls.push_back(on ? "control on" : "control off");
}
void recordPhysics(fw::GameObjectBase*, bool inWorld, bool activate)
{
    g_calls.push_back(std::string(inWorld ? "physics in" : "physics out") + (activate ? " active" : ""));
}

// Compares whole entries, so "physics out" would not count "physics out active".
int countOf(const char* call)
{
    int n = 0;
    for (const std::string& c : g_calls)
        n += c == call ? 1 : 0;
    return n;
}

class LeverPullTest : public ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        g_calls.clear();
        // The hooks are global, so they are saved before being replaced and put back in TearDown;
        // otherwise later tests would call these recorders.
        savedWorld = combatWorld::hooks();
        savedLever = triggerButtonHooks::hooks();
        combatWorld::hooks().setObjectPhysicsInWorld = recordPhysics;
        triggerButtonHooks::hooks() = {recordFire, recordReset, recordParam};
        combatHost::setPlayerControlSetter(recordPlayerControl);
        // Has to run before make, which looks the behaviour up in the registry by its id.
        combat::registerCombatBehaviors();
    }
    void TearDown() override
    {
        combatWorld::hooks() = savedWorld;
        triggerButtonHooks::hooks() = savedLever;
        combatHost::setPlayerControlSetter(nullptr);
        g_calls.clear();
        ControlWorld::TearDown();
    }

    // The pull the registry makes for id 59 on the character, with the pose and the lever.
    std::unique_ptr<CombatLeverPull> make(Fighter& who, const Vec3& at, const Quat& facing,
                                          fw::GameObjectBase* leverObject)
    {
        BehaviorCommand command(CombatLeverPull::kBehaviorId, nullptr, 1);
        const f32 position[3] = {at.x, at.y, at.z};
        const f32 orientation[4] = {facing.x, facing.y, facing.z, facing.w};
        command.addVector(position);
        command.addVector4(orientation);
        // Without a lever the command carries no object argument at all, and the pull has to cope
        // with that.
        if (leverObject)
            command.addObject(leverObject);
        BehaviorCreateFunction create = BehaviorFactory::registry().find(CombatLeverPull::kBehaviorId);
        // ASSERT macros need a function returning void, so a missing creator is only reported here
        // and the next line must handle the null itself.
        EXPECT_NE(create, nullptr);
        auto* pull = dynamic_cast<CombatLeverPull*>(create ? create(&who, command) : nullptr);
        EXPECT_NE(pull, nullptr);
        return std::unique_ptr<CombatLeverPull>(pull);
    }

    // One framework tick of the behaviour (the first begins it), then a world frame.
    void step(CombatLeverPull& pull)
    {
        // A finished pull is not ticked any more, but the world frame below still runs.
        if (pull.state == FRAME_RUNNING) {
            if (pull.firstUpdatePending) {
                pull.firstUpdatePending = 0;
                pull.onFirstUpdate();
            }
            // The first update may already end the pull, so the state is checked again before the
            // ordinary update, which otherwise follows in the same tick.
            if (pull.state == FRAME_RUNNING)
                pull.update(kStep);
        }
        frame();
    }
    int runUntilDone(CombatLeverPull& pull, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            step(pull);
            if (pull.state != FRAME_RUNNING)
                return i;
        }
        // One more than the limit means it never finished, so callers can test the result with "at
        // most limit".
        return limit + 1;
    }

    combatWorld::Hooks savedWorld;
    triggerButtonHooks::Hooks savedLever;
};

Quat yaw(f32 degrees)
{
    // A quaternion holds half the angle, hence 360 and not 180: yaw(90) gives a half angle of
    // 0.785 and z = w = 0.707.
    const f32 half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

TEST_F(LeverPullTest, TheTwoLargeCharactersStandTurnedAndOffset)
{
    struct Case {
        const char* baseCharacter;
        bool turned;
    };
    // The last entry differs from the first only in its capital letter and is not turned, so the
    // match is case-sensitive.
    const Case cases[] = {{"brolk", true}, {"vesk", true}, {"ctl_fighter", false}, {"Brolk", false}};
    const Vec3 at = {2.0f, 3.0f, 0.5f};
    const Quat facing = yaw(30.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseCharacter);
        Fighter& who = fighter();
        who.owner.baseKey = c.baseCharacter;
        auto pull = make(who, at, facing, nullptr);
        if (!c.turned) {
            EXPECT_EQ(pull->targetPosition.x, at.x);
            EXPECT_EQ(pull->targetPosition.y, at.y);
            EXPECT_FLOAT_EQ(pull->targetOrientation.z, facing.z);
            EXPECT_FLOAT_EQ(pull->targetOrientation.w, facing.w);
            continue;
        }
        // The 30 degrees asked for plus a quarter turn.
        const Quat turned = yaw(120.0f);
        EXPECT_NEAR(pull->targetOrientation.z, turned.z, 1e-5f);
        EXPECT_NEAR(pull->targetOrientation.w, turned.w, 1e-5f);
        // (0.108, -0.469) in the frame turned by 120 degrees.
        const f32 a = 120.0f * 3.14159265f / 180.0f;
        // With cos = -0.5 and sin = 0.866 the point moves from (2, 3) to about (2.352, 3.328).
        EXPECT_NEAR(pull->targetPosition.x, at.x + 0.108f * std::cos(a) + 0.469f * std::sin(a), 1e-4f);
        EXPECT_NEAR(pull->targetPosition.y, at.y + 0.108f * std::sin(a) - 0.469f * std::cos(a), 1e-4f);
        EXPECT_NEAR(pull->targetPosition.z, at.z, 1e-5f);
    }
}

TEST_F(LeverPullTest, ACharacterAtThePointPullsThroughTheThreeAnimationsAndFiresTheLever)
{
    Fighter& hero = fighter();
    Fighter& lever = fighter(5.0f, 0.0f);
    auto pull = make(hero, {0.3f, 0.2f, 0.0f}, yaw(90.0f), &lever);

    step(*pull); // within about 0.45 of the point: pulling at once
    EXPECT_EQ(pull->phase, 1);
    EXPECT_EQ(hero.ctl().frozen, 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"control off", "physics out active"}));

    // Each pull animation plays in its own phase, one after the other.
    std::vector<s32> played;
    for (int i = 0; i < 600 && pull->state == FRAME_RUNNING; ++i) {
        step(*pull);
        // Notes an animation only when it changes, and nothing once the pull is done, when the
        // character may already be playing something else.
        if (pull->state == FRAME_RUNNING && (played.empty() || played.back() != hero.playing()))
            played.push_back(hero.playing());
    }
    ASSERT_EQ(pull->state, FRAME_DONE);
    EXPECT_EQ(played, (std::vector<s32>{41, 42, 43}));
    EXPECT_EQ(pull->phase, 4);
    EXPECT_TRUE(pull->released);
    EXPECT_NEAR(hero.body->getPosition().x, 0.3f, 1e-3f);
    EXPECT_NEAR(hero.body->getPosition().y, 0.2f, 1e-3f);
    EXPECT_EQ(countOf("fire"), 1);
    EXPECT_EQ(countOf("reset"), 0);
    EXPECT_EQ(countOf("param 1.000000"), 1);
    // The end order matters to this check: control comes back first, then the lever's physics.
    EXPECT_EQ(g_calls.back(), "physics in");
    EXPECT_EQ(g_calls[g_calls.size() - 2], "control on");
    EXPECT_EQ(hero.ctl().frozen, 0);
}

TEST_F(LeverPullTest, AHitWhilePullingResetsTheLeverWithoutFiringIt)
{
    Fighter& hero = fighter();
    Fighter& lever = fighter(5.0f, 0.0f);
    auto pull = make(hero, {0.0f, 0.0f, 0.0f}, kQuatIdentity, &lever);
    step(*pull);
    step(*pull);
    ASSERT_EQ(pull->phase, 1);
    // Puts the character into a hit in the middle of phase 1; the very next step has to notice it
    // and end the pull.
    hero.ctl().setHitState();
    step(*pull);
    EXPECT_EQ(pull->state, FRAME_DONE);
    EXPECT_EQ(countOf("reset"), 1);
    EXPECT_EQ(countOf("fire"), 0);
    EXPECT_FALSE(pull->released);
    EXPECT_EQ(countOf("control on"), 1);
    EXPECT_EQ(hero.ctl().frozen, 0);
}

TEST_F(LeverPullTest, ACharacterThatCannotReachThePointFiresTheLeverAfterThreeSeconds)
{
    Fighter& hero = fighter();
    Fighter& lever = fighter(5.0f, 0.0f);
    // So far away that the walk must run out of time.
    auto pull = make(hero, {0.0f, 200.0f, 0.0f}, kQuatIdentity, &lever);
    const int frames = runUntilDone(*pull, 400);
    EXPECT_NEAR(frames, 180, 1);
    // The pull never left the walking phase, and the lever fires all the same.
    EXPECT_EQ(pull->phase, 0);
    EXPECT_EQ(countOf("fire"), 1);
    EXPECT_EQ(countOf("control on"), 1);
    EXPECT_EQ(hero.ctl().frozen, 0);
}

TEST_F(LeverPullTest, WithoutALeverTheCharacterStillPullsAndNothingFires)
{
    Fighter& hero = fighter();
    auto pull = make(hero, {0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    ASSERT_LE(runUntilDone(*pull, 600), 600);
    EXPECT_EQ(pull->phase, 4);
    // The exact list also shows that no physics call is made without a lever.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"control off", "control on"}));
}

TEST_F(LeverPullTest, TheLeverLinkClearsWhenTheLeverGoes)
{
    Fighter& hero = fighter();
    // The test owns this fighter itself, so it can destroy it while the pull still refers to it.
    auto lever = std::make_unique<Fighter>(*species, clock, Vec3{5.0f, 0.0f, kStanding}, 0u);
    auto pull = make(hero, {0.0f, 0.0f, 0.0f}, kQuatIdentity, lever.get());
    step(*pull);
    lever.reset();
    EXPECT_EQ(pull->lever.target(), nullptr);
    ASSERT_LE(runUntilDone(*pull, 600), 600);
    EXPECT_EQ(countOf("fire"), 0);
    EXPECT_EQ(countOf("param 1.000000"), 0);
}

TEST_F(LeverPullTest, TheStopRunsOnceAndReleasesOnlyAHoldItRaised)
{
    Fighter& hero = fighter();
    auto pull = make(hero, {0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    hero.ctl().frozen = 1; // held by someone else
    step(*pull);
    // The hold is a count: the pull adds one to the existing one and must later take back only its
    // own.
    EXPECT_EQ(hero.ctl().frozen, 2);
    pull->stop();
    // Three endings in a row must release once; a second release would drop the count to 0 and
    // free a character someone else holds.
    pull->finish();
    pull->stop();
    EXPECT_EQ(hero.ctl().frozen, 1);

    // Stopped by the framework before it began: it raised nothing, so it releases nothing.
    auto early = make(hero, {0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    early->stop();
    EXPECT_EQ(hero.ctl().frozen, 1);
}

TEST_F(LeverPullTest, AnOwnerThatIsNoFighterEndsThePullAndGivesControlBack)
{
    Fighter& hero = fighter();
    auto pull = make(hero, {0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    // Changed after the pull is made but before its first tick, so the refusal happens while
    // ticking, after control was already taken.
    hero.owner.fighting = false;
    step(*pull);
    EXPECT_EQ(pull->state, FRAME_DONE);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"control off", "control on"}));
    EXPECT_EQ(hero.ctl().frozen, 0);
}

TEST_F(LeverPullTest, ACharacterAwayFromThePointWalksThereFacingItBeforeItPulls)
{
    Fighter& hero = fighter();
    auto pull = make(hero, {1.5f, 1.5f, 0.0f}, kQuatIdentity, nullptr);
    step(*pull);
    EXPECT_EQ(pull->phase, 0);
    Vec3 facing{};
    quatAxisY(facing, hero.body->getOrientation());
    // The local y axis is forward; towards (1.5, 1.5) from the origin it is (0.707, 0.707).
    EXPECT_NEAR(facing.x, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(facing.y, std::sqrt(0.5f), 1e-3f);

    int frames = 0;
    while (pull->phase == 0 && pull->state == FRAME_RUNNING && frames < 400) {
        step(*pull);
        ++frames;
    }
    EXPECT_EQ(pull->phase, 1);
    // Phase 1 was reached by arriving, since the walking time had not run out. The loop's own
    // limit of 400 only stops a pull that never gets there.
    EXPECT_LT(pull->approachTimer, CombatLeverPull::kApproachLimit);
}

} // namespace
