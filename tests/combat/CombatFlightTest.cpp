// The fighter's flight, swoops, foot dust, movement step and timed ragdoll, on real fighting
// characters in the control tests' world, one fixed 1/60 s step at a time.
#include "body/Ragdoll.h"
#include "combat/CharacterCustomStates.h"
#include "combat/Combat.h"
#include "combat/CombatKind.h"
#include "combat/CombatWorld.h"
#include "physics/PhysicsWorld.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/combat/CombatCharacterFixture.h"
#include "tests/support/BasicEffects.h"
#include "world/pickups/PickupHooks.h"
#include "world/smashables/GOBSmashable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using controltest::kStep;

// Drives a fighter's flight, foot dust, late update and ragdoll timer by hand and checks what each
// leaves behind. The flight tests put a character in the air, call flightStep directly and read
// the velocity it writes to the physics frame, so the expected numbers are rates and not distances
// covered. The dust tests instead update every game object, because the effects must age along
// with the character that started them. Expected frame counts come from the 1/60 s step, with a
// frame of slack where added-up time may round either way.
constexpr f32 kSpeciesFlightHeight = 1.0f;

class CombatFlight : public combattest::CharacterWorld {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the species changed on the next line has to exist by
        // then.
        CharacterWorld::SetUp();
        species->flightHeight = kSpeciesFlightHeight;
    }

    // A flier at the point holding flightHeight, in CS_GROUND (it can move) or attacking.
    Combat& flier(const Vec3& at, f32 height, bool attacking = false)
    {
        Combat& c = character(at);
        // Flight is switched on directly on the finished character, so the tests do not depend on
        // species data to make it a flier.
        c.flies_ = true;
        c.flightHeight = height;
        if (attacking) {
            // The attack is in place before the control enters CS_ATTACK, so the state never runs
            // without one. A flier in this state is attacking and cannot move, which several tests
            // below rely on.
            c.AttackerObject::attack = attackNamed("swoop_dive");
            c.control()->setState(CS_ATTACK, false, 0);
        }
        return c;
    }
    static PhysicsFrame& frameOf(Combat& c) { return *c.body()->getPhysicsFrame(); }
    static f32 horizontalSpeed(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
};

// The swoop moves the flier toward its target over the time left, no faster than the swoop's
// largest speed.
struct SwoopCase {
    const char* name;
    f32 maxSpeed;
    f32 expectedSpeed;
};

// The prey stands 3 units away horizontally and 1.5 s are left, so the needed speed is 3 / 1.5 =
// 2. A limit of 100 leaves that alone, while a limit of 1.2 cuts it to 1.2.
const SwoopCase kSwoopCases[] = {
    {"CoversTheDistanceInTheTimeLeft", 100.0f, 2.0f},
    {"NoFasterThanItsLargestSpeed", 1.2f, 1.2f},
};

class CombatSwoop : public CombatFlight, public testing::WithParamInterface<SwoopCase> {};

TEST_P(CombatSwoop, MovesTowardTheBrainsTarget)
{
    Combat& c = flier({0.0f, 0.0f, 2.0f}, 1.5f, true);
    Combat& prey = character({0.0f, 3.0f, controltest::kStanding}, 1);
    // The control mode decides where the swoop's target comes from: a computer fighter takes it
    // from its brain, a player from the automatic target search tested further down.
    c.controlMode_ = kControlModeAI;
    giveBrain(c, prey.gameObject());
    ASSERT_TRUE(c.control()->isAttacking());
    c.startSwoop(attackNamed("swoop_dive"));
    // Phase 2 is the dive itself. Setting it by hand skips the delay of phase 1, and the timer and
    // speed limit written next replace those startSwoop took from the attack.
    c.swoopPhase = 2;
    c.swoopTimer = 1.5f + kStep; // 1.5 s left once this frame's time is taken
    c.swoopMaxSpeed = GetParam().maxSpeed;
    physics.runSimulationStep(kStep); // the frames learn the step their motion requests cover

    c.flightStep(kStep);
    const Vec3 v = frameOf(c).velocity;
    EXPECT_NEAR(horizontalSpeed(v), GetParam().expectedSpeed, 1e-3f);
    EXPECT_GT(v.y, 0.0f) << "toward the target";
    // The height of 1.5 is spread over the 1.5 s left, which is 1 unit per second, so one step
    // takes off 1/60 whatever the speed limit is.
    EXPECT_NEAR(c.flightHeight, 1.5f - kStep, 1e-5f) << "sinks toward the target over the time left";
    EXPECT_EQ(c.swoopPhase, 2);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CombatSwoop, testing::ValuesIn(kSwoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatFlight, ThePlayerSwoopsAtItsAutomaticTargetAhead)
{
    // The radius has to reach the other fighter, 3 units ahead, or the search would find nothing
    // to dive at.
    combatGlobals().tuning.autoTargetRadius = 10.0f;
    Combat& c = flier({0.0f, 0.0f, 2.0f}, 1.5f, true);
    fighter(0.0f, 3.0f, 1); // a fighter of the other side, in the fighters' group
    c.controlMode_ = kControlModePlayer;
    c.startSwoop(attackNamed("swoop_dive"));
    c.swoopPhase = 2;
    c.swoopTimer = 1.5f + kStep;
    physics.runSimulationStep(kStep);
    c.flightStep(kStep);
    // Again 3 units in 1.5 s. The attack's own limit of 3, set by startSwoop, is above the needed
    // 2 and does not cut it.
    EXPECT_NEAR(frameOf(c).velocity.y, 2.0f, 1e-3f);
}

TEST_F(CombatFlight, ASwoopWithoutATargetRunsOut)
{
    Combat& c = flier({0.0f, 0.0f, 2.0f}, 1.5f, true);
    c.controlMode_ = kControlModeAI;
    giveBrain(c, nullptr);
    c.startSwoop(attackNamed("swoop_dive"));
    c.swoopPhase = 2;
    c.swoopTimer = 1.0f;
    c.flightStep(kStep);
    // One step would only bring the timer from 1.0 to about 0.983, so an exact zero shows that a
    // dive without a target is cut short and not left to count down.
    EXPECT_EQ(c.swoopTimer, 0.0f);
    EXPECT_EQ(horizontalSpeed(frameOf(c).velocity), 0.0f);
    EXPECT_EQ(c.flightHeight, 1.5f);
}

TEST_F(CombatFlight, ASwoopWaitsDivesThenClimbsBackToTheSpeciesHeight)
{
    Combat& c = flier({0.0f, 0.0f, 2.0f}, kSpeciesFlightHeight, true);
    c.controlMode_ = kControlModeAI;
    giveBrain(c, nullptr);
    // The first start must leave the phase at 0, otherwise the checks after the second start could
    // pass on what the first one left.
    c.startSwoop(attackNamed("plain"));
    EXPECT_EQ(c.swoopPhase, 0) << "an attack without swoop properties starts none";

    c.startSwoop(attackNamed("swoop_dive"));
    EXPECT_EQ(c.swoopPhase, 1);
    EXPECT_FLOAT_EQ(c.swoopTimer, 0.2f);
    EXPECT_FLOAT_EQ(c.swoopMaxSpeed, 3.0f);
    int frames = 0;
    // The loop stops at the step that enters phase 2, before any dive time is used, so the timer
    // checked below is still the full dive. The limit of 60 keeps a stuck phase from hanging the
    // test.
    while (c.swoopPhase == 1 && frames < 60) {
        c.flightStep(kStep);
        ++frames;
    }
    // 0.2 s is 12 steps of 1/60 s. A thirteenth is allowed because the summed steps may fall just
    // short of the delay.
    EXPECT_GE(frames, 12) << "the 0.2 s delay";
    EXPECT_LE(frames, 13);
    EXPECT_EQ(c.swoopPhase, 2);
    // The attack's swoop runs from 0.2 s to 1.7 s, which leaves 1.7 - 0.2 = 1.5 s for the dive.
    EXPECT_NEAR(c.swoopTimer, 1.5f, 1e-4f) << "the swoop lasts to 1.7 s";

    c.flightHeight = 0.25f; // sunk during the dive
    // Leaving CS_ATTACK is what ends the dive here: almost all of its 1.5 s are still left when
    // the next step moves to phase 3.
    c.control()->setState(CS_GROUND, false, 0);
    c.flightStep(kStep);
    EXPECT_EQ(c.swoopPhase, 3) << "the attack is over";
    EXPECT_FLOAT_EQ(c.swoopTimer, 1.0f);
    frames = 0;
    while (c.swoopPhase == 3 && frames < 120) {
        c.flightStep(kStep);
        ++frames;
    }
    // The climb is timed at 1 s, so it takes about 60 steps to go from 0.25 back to 1.0, whatever
    // the height lost.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 61);
    EXPECT_NEAR(c.flightHeight, kSpeciesFlightHeight, 1e-4f);
}

TEST_F(CombatFlight, SwoopPhasesStandStillWhileTheControlCanNeitherMoveNorAttack)
{
    Combat& c = flier({0.0f, 0.0f, 2.0f}, 1.0f);
    c.startSwoop(attackNamed("swoop_dive"));
    // CS_HIT allows neither moving nor attacking. The delay of 0.2 s must therefore be untouched
    // after a step, so a fighter that is hit does not use up its swoop time.
    c.control()->setState(CS_HIT, false, 0);
    ASSERT_FALSE(c.control()->canMove());
    c.flightStep(kStep);
    EXPECT_FLOAT_EQ(c.swoopTimer, 0.2f);
}

// Height control over the fixture's floor (its top at z = 0): the flier heads for the ground plus
// its flight height at no more than 5 per second, keeps its height with no ground within 6 below,
// and follows a supported player's height instead when the ground is not above it.
struct HeightCase {
    const char* name;
    f32 z;
    f32 frameTime;
    bool supportedPlayer;
    f32 expectedVertical;
};

// The goal is 1.0 above a floor at 0. From 3.0 the gap is -2: in 1/60 s that would need -120 per
// second and is held to -5, but in a 1 s frame -2 is enough. From 0.5 the gap of 0.5 would need 30
// and is held to 5. The supported player raises the goal to 1.5, so from 1.55 the rate is -0.05 *
// 60 = -3; with the floor's goal of 1.0 it would be the capped -5.
const HeightCase kHeightCases[] = {
    {"SinksAtFivePerSecondAtMost", 3.0f, kStep, false, -5.0f},
    {"SinksTheWholeWayInALongFrame", 3.0f, 1.0f, false, -2.0f},
    {"ClimbsAtFivePerSecondAtMost", 0.5f, kStep, false, 5.0f},
    {"KeepsItsHeightWithoutGroundBelow", 8.0f, kStep, false, 0.0f},
    {"FollowsASupportedPlayer", 1.55f, kStep, true, -3.0f},
    {"DoesNotMoveWithoutFrameTime", 3.0f, 0.0f, false, 0.0f},
};

class CombatFlightHeight : public CombatFlight, public testing::WithParamInterface<HeightCase> {};

TEST_P(CombatFlightHeight, HeadsForItsHeight)
{
    const HeightCase& h = GetParam();
    Combat& c = flier({0.0f, 0.0f, h.z}, kSpeciesFlightHeight);
    if (h.supportedPlayer) {
        Combat& player = character({4.0f, 0.0f, controltest::kStanding});
        // The player counts as supported only through this flag, and the flier finds that player
        // through the shared combat globals, so both must be set before the step.
        frameOf(player).onGround = 1;
        combatGlobals().player.set(player.gameObject());
    }
    frameOf(c).velocity = {1.0f, 0.5f, 0.0f};
    c.flightStep(h.frameTime);
    const Vec3 v = frameOf(c).velocity;
    // The case with no frame time would divide the gap by zero. Checking for a finite value
    // reports that apart from a merely wrong speed.
    EXPECT_TRUE(std::isfinite(v.z));
    EXPECT_NEAR(v.z, h.expectedVertical, 1e-3f);
    EXPECT_EQ(v.x, 1.0f) << "a flier that can move keeps its horizontal velocity";
    EXPECT_EQ(v.y, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Heights, CombatFlightHeight, testing::ValuesIn(kHeightCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatFlight, AFlierThatCannotMoveLosesItsHorizontalVelocity)
{
    Combat& c = flier({0.0f, 0.0f, 3.0f}, kSpeciesFlightHeight, true);
    // CS_ATTACK rules out moving, and that alone makes the difference to the height cases above,
    // where x and y are kept. The vertical speed is still steered, with the same limit of 5.
    ASSERT_FALSE(c.control()->canMove());
    frameOf(c).velocity = {1.0f, 0.5f, 0.0f};
    c.flightStep(kStep);
    EXPECT_EQ(frameOf(c).velocity.x, 0.0f);
    EXPECT_EQ(frameOf(c).velocity.y, 0.0f);
    EXPECT_NEAR(frameOf(c).velocity.z, -5.0f, 1e-3f);
}

// While the hit stop runs the flier is held: no horizontal velocity, and the vertical one one
// less than before when the control can move, else -1; nothing while the frame is not driven.
struct HitStopCase {
    const char* name;
    bool attacking;
    bool notDriven;
    Vec3 expected;
};

// All start at a vertical speed of -2. A flier that can move gets -2 - 1 = -3, an attacking one a
// fixed -1, and a frame that is not driven keeps all three components.
const HitStopCase kHitStopCases[] = {
    {"CanMove", false, false, {0.0f, 0.0f, -3.0f}},
    {"Attacking", true, false, {0.0f, 0.0f, -1.0f}},
    {"NotDriven", false, true, {1.0f, 0.5f, -2.0f}},
};

class CombatFlightHitStop : public CombatFlight, public testing::WithParamInterface<HitStopCase> {};

TEST_P(CombatFlightHitStop, HoldsTheFlier)
{
    const HitStopCase& h = GetParam();
    Combat& c = flier({0.0f, 0.0f, 3.0f}, kSpeciesFlightHeight, h.attacking);
    frameOf(c).velocity = {1.0f, 0.5f, -2.0f};
    frameOf(c).kinematic = h.notDriven;
    const CombatAttackData* stop = attackNamed("plain");
    // Having an attack stored here is what puts flightStep into the hit stop.
    combatGlobals().hitStopAttack = stop;
    c.flightStep(kStep);
    const Vec3 v = frameOf(c).velocity;
    EXPECT_FLOAT_EQ(v.x, h.expected.x);
    EXPECT_FLOAT_EQ(v.y, h.expected.y);
    EXPECT_FLOAT_EQ(v.z, h.expected.z);
}

INSTANTIATE_TEST_SUITE_P(States, CombatFlightHitStop, testing::ValuesIn(kHitStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatFlight, ACharacterThatDoesNotFlyIsLeftAlone)
{
    Combat& c = character({0.0f, 0.0f, 3.0f});
    frameOf(c).velocity = {1.0f, 0.5f, -2.0f};
    c.flightStep(kStep);
    // A flier at this height would have been steered to -5, so the unchanged -2 shows that the
    // step returned without touching the velocity.
    EXPECT_FLOAT_EQ(frameOf(c).velocity.z, -2.0f);
}

// ---- foot dust ----

class CombatFootDust : public CombatFlight {
protected:
    void SetUp() override
    {
        // The combat world comes first, then the hooks and the basic effects that the dust is
        // created through.
        CombatFlight::SetUp();
        GOBSmashable::installCombatHooks();
        installPickupHooks();
        effecttest::useBasicEffects();
    }
    // The floor's sound material, as the level data sets it.
    void setFloorSurface(u64 surface)
    {
        RayHit hit;
        // The ray starts above the floor and points straight down to find its body. A miss ends
        // only this helper, so the test would go on with the old surface.
        ASSERT_TRUE(physics.castRay({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, 0x2010, nullptr, hit));
        setBodyProperty(*const_cast<phys::RigidBody*>(hit.collidable->asRigidBody()), PROPERTY_SOUND_MATERIAL,
                        surface);
    }
    Combat& runner(bool activePlayer)
    {
        Combat& c = character({0.0f, 0.0f, controltest::kStanding});
        c.isActivePlayer = activePlayer;
        // The dust step looks at the animation index in slot 0, so writing the index is enough and
        // no animation has to be played.
        c.body()->currentAnimIndex[0] = AnimNameTable::find("bp_run");
        c.control()->speed = 1.0f;
        return c;
    }
    // Frames of every object's update: the character's runs its dust step, the effects their own.
    static void step(Combat& c, int frames)
    {
        (void)c;
        for (int i = 0; i < frames; ++i)
            GameObjectManager::instance().updateAll(kStep);
    }
    static EffectBasic* effect(const WeakObjectRef<fw::GameObjectBase>& link)
    {
        return EffectBasic::of(link.target());
    }
    // The names of the live basic effects, oldest first.
    static std::vector<std::string> dust()
    {
        std::vector<std::string> names;
        for (const EffectBasic* effect : effecttest::liveBasicEffects())
            names.emplace_back(effect->effectName.c_str());
        return names;
    }
};

TEST_F(CombatFootDust, StartsForTheActivePlayerAfterHalfASecondOfRunning)
{
    Combat& c = runner(true);
    // Half a second is 30 steps. The test looks after 29 and after 31, so rounding in the summed
    // time cannot decide the result.
    step(c, 29);
    EXPECT_TRUE(dust().empty()) << "not yet half a second";
    step(c, 2);
    EXPECT_EQ(dust(), std::vector<std::string>{"fx/fx_footdust_dirt"});
    ASSERT_NE(effect(c.dustEffect), nullptr);
    EXPECT_EQ(effect(c.dustEffect)->life, 0.0f) << "no lifetime limit while it runs";
    EXPECT_EQ(c.groundSurface, 1) << "ground without a material counts as dirt";
}

TEST_F(CombatFootDust, OnlyTheActivePlayerRaisesDust)
{
    Combat& c = runner(false);
    step(c, 60);
    EXPECT_TRUE(dust().empty());
    EXPECT_EQ(c.groundSurface, 0);
}

TEST_F(CombatFootDust, ChangesWithTheSurfaceAndStopsWithTheRun)
{
    Combat& c = runner(true);
    step(c, 31);
    ASSERT_NE(effect(c.dustEffect), nullptr);
    // Kept to show that the same effect object moves from the current link to the previous one,
    // and is not replaced by a new one.
    fw::GameObjectBase* dirt = c.dustEffect.target();

    setFloorSurface(5);
    step(c, 1);
    EXPECT_EQ(dust(), (std::vector<std::string>{"fx/fx_footdust_dirt", "fx/fx_footdust_water"}));
    EXPECT_EQ(c.previousDustEffect.target(), dirt);
    // The stopped effect has already lost one step, because the update that stopped it also
    // updated the effects.
    EXPECT_FLOAT_EQ(effect(c.previousDustEffect)->life, 0.25f - kStep) << "stopped: it lives 0.25 s more";
    // With the step above this makes 16 steps, or about 0.267 s, just past the 0.25 s. It also
    // frees the previous link, which the next change needs for the water dust.
    step(c, 15);
    EXPECT_EQ(c.previousDustEffect.target(), nullptr) << "the stopped dust is gone after 0.25 s";

    c.body()->currentAnimIndex[0] = AnimNameTable::find("bp_idle");
    step(c, 1);
    EXPECT_EQ(c.groundSurface, 0);
    EXPECT_EQ(c.dustEffect.target(), nullptr);
    EXPECT_NE(c.previousDustEffect.target(), nullptr) << "the water dust fades out";
    EXPECT_EQ(dust(), std::vector<std::string>{"fx/fx_footdust_water"}) << "and no other starts";
}

TEST_F(CombatFootDust, AThirdChangeWhileTwoEffectsLiveIsIgnored)
{
    Combat& c = character({0.0f, 0.0f, controltest::kStanding});
    // Calling the setter directly skips the running time and the active player check. No update
    // runs between the calls, so neither effect can expire.
    c.setFootDust(1);
    c.setFootDust(5);
    c.setFootDust(2);
    // With both links taken, the change to 2 is dropped as a whole: the surface stays 5 as well,
    // so surface and running effect still agree.
    EXPECT_EQ(c.groundSurface, 5);
    EXPECT_EQ(dust().size(), 2u);
    c.setFootDust(5);
    EXPECT_EQ(dust().size(), 2u) << "the same surface changes nothing";
}

TEST_F(CombatFootDust, ARunAttacksOwnAnimationCountsAsMoving)
{
    ASSERT_EQ(runScript(g_luaState, R"(
        combatattackdata_list = { { char = "ctl_fighter", name = "charge", atklvl = 1, hittype = { 4, 16 } } }
        combatattackproperties_list = {
            { char = "ctl_fighter", name = "charge", type = 4, animname_run = "guard_run" } }
    )"),
              "");
    AnimNameTable::clearRunTimeNames(); // they point into the records about to go
    freeAttackData();
    freeAttackProperties();
    // The lists just set by the script are read here. The old records had to be freed first, and
    // the species is loaded again once both new tables are there.
    CombatAttackData::loadList(controltest::kBodyName, 0);
    CombatAttackProperties::loadList(controltest::kBodyName);
    species->load();
    Combat& c = runner(true);
    c.AttackerObject::attack = attackNamed("charge");
    ASSERT_NE(c.AttackerObject::attack, nullptr);
    // This is the animation the attack's properties name for its run, not the ordinary bp_run set
    // by the helper, so dust can only start if the attack's name is taken into account.
    c.body()->currentAnimIndex[0] = c.body()->findAnimIndex("guard_run");
    step(c, 31);
    EXPECT_EQ(dust().size(), 1u);
    // The record belongs to the loaded tables, so the fighter lets go of it before they are torn
    // down.
    c.AttackerObject::attack = nullptr;
}

// ---- movement step and timed ragdoll ----

TEST_F(CombatFlight, TheMovementStepKeepsThePhysicsOutForTenFramesAndTheLastPosition)
{
    // Static so that the hook below can reach it without a capture. It outlives the test body, so
    // it is emptied first in case the test is run again in the same process.
    static std::vector<std::pair<s32, bool>> requests;
    requests.clear();
    const combatWorld::Hooks saved = combatWorld::hooks();
    combatWorld::hooks().setObjectPhysicsInWorld = [](fw::GameObjectBase* object, bool inWorld, bool) {
        requests.emplace_back(fw::GameObjectBase::idOf(object), inWorld);
    };
    Combat& c = character({1.0f, 2.0f, controltest::kStanding});
    // Two updates more than the ten expected, to show that the requests stop.
    for (int i = 0; i < 12; ++i)
        c.lateUpdate(kStep);
    // Restored before the first assertion that can leave the test, so a failure cannot leave the
    // recording hook in place for later tests.
    combatWorld::hooks() = saved;
    EXPECT_EQ(c.physicsWarmupFrames, 10);
    ASSERT_EQ(requests.size(), 10u);
    for (const auto& [ownerId, inWorld] : requests) {
        EXPECT_FALSE(inWorld);
        EXPECT_EQ(ownerId, fw::GameObjectBase::idOf(c.gameObject()));
    }
    EXPECT_FLOAT_EQ(c.lastPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(c.lastPosition.y, 2.0f);
}

class CombatRagdoll : public CombatFlight {
protected:
    // A character whose body has a ragdoll of a box per bone.
    Combat& ragdollCharacter()
    {
        Combat& c = character({0.0f, 0.0f, controltest::kStanding});
        resbuild::BodyDescription description =
            ragdolltest::rig({bodytest::bone("hips", -1, 0, 0, 0.5f), bodytest::bone("head", 0, 0, 0, 0.6f)},
                             {"hips_body", "head_body"});
        description.markers = controltest::fighterBody().markers;
        // The fixture owns the block because the body is created from a reference into it. Fixture
        // members live until after TearDown, which a local in this helper would not.
        block = std::make_unique<bodytest::Block>(resbuild::writeBody(description));
        c.body()->create(0, &block->body(), -1, nullptr);
        return c;
    }
    std::unique_ptr<bodytest::Block> block;
};

TEST_F(CombatRagdoll, RunsForItsTimeAndIsNotRestartedWhileActive)
{
    Combat& c = ragdollCharacter();
    Ragdoll* ragdoll = c.body()->getPhysicsObject();
    ASSERT_NE(ragdoll, nullptr);
    c.setRagdoll(2.0f);
    EXPECT_EQ(ragdoll->currentState(), RAGDOLL_ACTIVE);
    EXPECT_FLOAT_EQ(*c.ragdollTimer(), 2.0f);
    c.ragdollStep(1.5f);
    // 1.5 of the 2.0 s are used by now. A restart would put the timer back to 2.0, so 0.5 shows
    // that the second request was ignored.
    c.setRagdoll(2.0f);
    EXPECT_FLOAT_EQ(*c.ragdollTimer(), 0.5f) << "an active ragdoll keeps its time";
    c.ragdollStep(0.25f);
    EXPECT_EQ(ragdoll->currentState(), RAGDOLL_ACTIVE);
    // The two quarters use up the remaining 0.5 exactly, since these values have no rounding error
    // in binary, and the ragdoll leaves its active state on reaching zero.
    c.ragdollStep(0.25f);
    EXPECT_NE(ragdoll->currentState(), RAGDOLL_ACTIVE) << "the time ran out";
}

TEST_F(CombatRagdoll, WithoutARagdollNothingStarts)
{
    Combat& c = character({0.0f, 0.0f, controltest::kStanding});
    ASSERT_EQ(c.body()->getPhysicsObject(), nullptr);
    c.setRagdoll(2.0f);
    EXPECT_EQ(*c.ragdollTimer(), 0.0f);
}

TEST_F(CombatRagdoll, TheSleepingMaidenLiesDownThroughHerCustomState)
{
    species->setName("sleeping_maiden");
    // This body has no ragdoll, as the test above asserts for the same kind of character. The
    // species name alone therefore selects the custom state, where another fighter would get
    // nothing.
    Combat& c = character({0.0f, 0.0f, controltest::kStanding});
    c.setRagdoll(1.5f);
    const CombatControl& control = *c.control();
    EXPECT_EQ(control.state, CS_CUSTOMSTATE);
    EXPECT_EQ(control.customStateFn, customStateRagdoll);
    EXPECT_EQ(control.customMove.function, customStateRagdoll);
    // The custom move gets the address of the fighter's own timer, not a copy, so the state
    // function and ragdollStep work on the same value.
    EXPECT_EQ(control.customMove.param.pointer, c.ragdollTimer());
    // The time is stored negated: its size is the requested 1.5 s and its sign marks the lead-in.
    EXPECT_FLOAT_EQ(*c.ragdollTimer(), -1.5f);
    c.ragdollStep(kStep);
    EXPECT_FLOAT_EQ(*c.ragdollTimer(), -1.5f) << "the lead-in's negative time is not counted here";
}

} // namespace
