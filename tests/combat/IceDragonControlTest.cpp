// The ice dragon's control through the fixed 1/60 s step of the control tests' world: a dragon on
// the floor with a body whose ragdoll holds its ten collision parts, and a player fighter. The
// attack states' own steps are left out: these tests watch the state machine, the plan, the
// battle's progress and the script interface.
#include "combat/IceDragonControl.h"

#include "body/CollisionParts.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHitList.h"
#include "combat/CombatHost.h"
#include "combat/CombatTargeting.h"
#include "gameobject/Cameraman.h"
#include "platform/physics/RigidBody.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/combat/CombatLifeFixture.h"
#include "tests/combat/ControlFixture.h"
#include "tests/combat/IceDragonOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using controltest::Fighter;
using controltest::kStep;

// Every component of the three wing blast vectors differs, so a test can tell from one number
// which vector and axis was read. hp = 1000 makes a plain hit of 1 a thousandth of the health and
// puts four fifths at 800. levelVariableChange appends "name=value;" to one string, so the tests
// can check the order of the changes as well as their values.
constexpr const char* kDragonTables = R"(
    icedragon = {
        name = "icedragon",
        resourceName = "icedragon",
        controlType = "IceDragonControl",
        baseCollisionRadius = 1.0,
        turnSpeed = 90,
        walkSpeed = 1,
        runSpeed = 2,
        physics = { mass = 500, groundProbeLength = 0.1 },
    }
    characterdata_list = { icedragon = { hp = 1000 } }
    bossIceDragon = {
        combatSpeedScalesFacingDragonDuringWingBlast = { 0.2, 0.3, 0.4 },
        combatSpeedScalesWithBackToDragonDuringWingBlast = { 1.1, 1.2, 1.3 },
        wingBlastCharacterForces = { 5, 6, 7 },
    }
    variableLog = ""
    levelVariableChange = function(name, value) variableLog = variableLog .. name .. "=" .. value .. ";" end
)";

// Expected values of currentAnimIndex[0] after a hit: the light recoil when the hit ends no stage,
// the heavy one when it ends stage 0, and the roar for hits taken at the last stage with no health
// left.
constexpr s32 kAnimRecoilLight = 57;
constexpr s32 kAnimRecoilHeavy = 56;
constexpr s32 kAnimDefeatRoar = 87;

// The dragon's clips; "roar_sees_gnome" carries the attack marker's window (frames 9 to 18).
const controltest::ClipEntry kDragonClips[] = {
    {"bp_idle", 2.0f, false},         {"turn_left", 1.0f, false},    {"turn_right", 1.0f, false},
    {"bp_recoil_01", 0.4f, false},    {"bp_recoil_02", 0.4f, false}, {"attack_wingblast", 1.0f, false},
    {"roar", 1.0f, false},            {"defeat_roar", 1.0f, false},  {"roar_sees_gnome", 0.5f, true},
};

// The ten parts as a chain of bones from the body's origin, each with a box of its own, and the
// markers the dragon reads.
resbuild::BodyDescription dragonBody()
{
    // The names come from the control's own array and keep its order. The activation test relies
    // on that: it expects part i of the ragdoll to carry name i and index i.
    std::vector<std::string> names(IceDragonControl::kCollisionPartNames,
                                   IceDragonControl::kCollisionPartNames + IceDragonControl::kCollisionPartCount);
    resbuild::BodyDescription body = ragdolltest::chain(names, 0.0f, 0.3f);
    // m_attack lies 1.5 along y from the body's origin, so a dragon still facing +y must report an
    // attack point at its own y plus 1.5. The marker test checks that sum, so the two numbers have
    // to change together.
    body.markers = {bodytest::marker("m_attack", 0, 1.5f, 0), bodytest::marker("head", 0, 0.5f, 2.0f),
                    bodytest::marker("head_jaw", 0, 0.8f, 2.0f)};
    return body;
}

using dragontest::DragonOwner;

// Exact on purpose, with no tolerance: it serves checks that a dragon has not moved or turned at
// all, where even a tiny drift is a failure.
bool same(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// These stand at namespace scope so that the hook lambdas can reach them without capturing the
// fixture. They outlive a single test, so SetUp empties the two lists and TearDown clears the
// pointer.
Cameraman* testCameraman = nullptr;
std::vector<std::string> levelScripts;
std::vector<std::pair<s32, s32>> hudMessages;

// The dragon's world on either of the control tests' worlds (the plain one, or the one whose
// fighters are real fighting characters).
template <typename Base> class DragonWorldOf : public Base {
protected:
    // The order counts. The script tables must be in the Lua state before CharacterData::load and
    // the species look up their entries, and the control type and the resource file are in place
    // before the species loads.
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_EQ(runScript(g_luaState, kDragonTables), "");
        CharacterData::load();
        registerIceDragonControlType();
        writeDragon();
        dragonSpecies = std::make_unique<Species>(LuaRef::fromGlobalPath("icedragon"));
        dragonSpecies->load();
        // The defeat count survives resetForLevel, so nothing but an explicit zero keeps one
        // test's defeats from scaling the cool-downs, speeds and damage of the next.
        combatGlobals().bossStage = 0;
        dragonBattleActive = false;
        levelScripts.clear();
        hudMessages.clear();
        // Records the script's name instead of running anything, so a test can check which level
        // scripts the dragon asked for, in which order and how often.
        combatHost::hitHooks().runLevelScript = [](const char* name) {
            levelScripts.push_back(name);
            return true;
        };
        combatHost::setHudMessage([](s32 kind, s32 value) { hudMessages.push_back({kind, value}); });
    }
    void TearDown() override
    {
        // The dragons go first, while the species they were built from and the camera-man still
        // exist. The hooks are then emptied because they are global and would otherwise still be
        // set for the next test.
        owners.clear();
        cameraman.reset();
        testCameraman = nullptr;
        combatHost::characterRows().cameraman = nullptr;
        combatHost::hitHooks().runLevelScript = nullptr;
        combatHost::setHudMessage(nullptr);
        combatGlobals().player.reset();
        combatGlobals().bossStage = 0;
        dragonBattleActive = false;
        dragonSpecies.reset();
        Base::TearDown();
        // The group is null when SetUp stopped at its assertion before writeDragon ran. It is
        // unloaded last, after the dragons, the species and the base world that may use its
        // resources.
        if (dragonGroup) {
            dragonGroup->unloadAll();
            destroyResourceGroup(dragonGroup);
        }
    }

    // Each call adds a dragon and makes it the current one. The owners are held by pointer, so a
    // returned reference stays valid when the vector grows and ends only when its entry is erased
    // or the vector cleared.
    DragonOwner& makeDragon(const Vec3& at = {0.0f, 0.0f, controltest::kStanding})
    {
        owners.push_back(std::make_unique<DragonOwner>(*dragonSpecies, this->clock, at));
        return *owners.back();
    }
    // The player: a fighter the combat globals name.
    Fighter& player(f32 x, f32 y)
    {
        // Calling this again names the new fighter as the player; the earlier one stays in the
        // world but is no longer the dragon's opponent.
        Fighter& f = this->fighter(x, y);
        combatGlobals().player.set(&f);
        return f;
    }
    // The script command's activation, with a camera-man for the application.
    void activate(IceDragonControl* dragon)
    {
        // Built on first use rather than in SetUp, so a test can call IceDragonControl::activate
        // directly and see what happens without a camera-man. After cameraman.reset() the next
        // call builds a new one and points the hook's variable at it.
        if (!cameraman) {
            cameraman = std::make_unique<Cameraman>();
            testCameraman = cameraman.get();
            combatHost::characterRows().cameraman = [] { return testCameraman; };
        }
        IceDragonControl::activate(dragon);
    }
    // Reads the whole log since the tables were run. It only grows during a test, so a comparison
    // has to list the earlier entries too, starting with the two that activation writes.
    static std::string variableLog()
    {
        LuaRef globals;
        globals.setGlobals();
        const std::string log = globals.getString("variableLog", "");
        return log;
    }
    // Only the id is set, and it is new for each record, so two plain hits are never the same hit.
    // Everything else keeps the record's defaults; tests that need an attack or an attacker fill
    // those in.
    static HitRecord plainHit()
    {
        HitRecord hit;
        hit.hitId = nextHitId();
        return hit;
    }

    // Declared before the owners because each owner is built from a reference to it; members are
    // destroyed in reverse order, so the species would outlive the dragons even without TearDown.
    std::unique_ptr<Species> dragonSpecies;
    std::vector<std::unique_ptr<DragonOwner>> owners;
    std::unique_ptr<Cameraman> cameraman;

private:
    void writeDragon()
    {
        resbuild::ResourceFileWriter writer;
        // The paths must agree with resourceName in the script table: the body sits at
        // characters/icedragon and each clip one level below it, under its own name.
        writer.add("characters/icedragon", makeResourceTag("body"), resbuild::writeBody(dragonBody()));
        for (const controltest::ClipEntry& clip : kDragonClips) {
            resbuild::AnimationDescription description;
            // Only the clip flagged with a swing gets a marker track, so in these tests a hit
            // window can come from "roar_sees_gnome" and from no other clip.
            description.length = clip.length;
            if (clip.swing)
                description.markerTracks.push_back(controltest::swingMarkerTrack());
            writer.add((std::string("characters/icedragon/") + clip.name).c_str(), makeResourceTag("banm"),
                       resbuild::writeAnimation(description));
        }
        writeResourceFile("icedragon.res", writer);
        dragonGroup = createResourceGroup(1 << 20, 64);
        dragonGroup->load("icedragon.res", false, true);
    }

    // Stays null until writeDragon has created the group, which is how TearDown knows whether
    // there is anything to unload.
    ResourceGroup* dragonGroup = nullptr;
};

using DragonWorld = DragonWorldOf<controltest::ControlWorld>;
using DragonLifeWorld = DragonWorldOf<lifetest::LifeWorld>;

// ---- the control and its lifetime ----

TEST_F(DragonWorld, TheSpeciesMakesTheDragonWhichReadsItsScriptVectorsAndBecomesCurrent)
{
    // Set beforehand, because SetUp leaves the flag false and the check below would then pass even
    // if a new dragon did not touch it.
    dragonBattleActive = true;
    DragonOwner& owner = makeDragon();
    IceDragonControl* dragon = owner.dragon();
    ASSERT_NE(dragon, nullptr);
    EXPECT_EQ(IceDragonControl::current, dragon);
    EXPECT_FALSE(dragonBattleActive) << "every new dragon clears the battle";
    EXPECT_EQ(dragon->ownerObject(), &owner);
    EXPECT_EQ(dragon->state, IceDragonControl::kStateNeutral);
    EXPECT_NE(dragon->attackMarker, nullptr);
    EXPECT_TRUE(owner.body->physicsFrame->characterCollisionOff);
    // The species table asks for a radius of 1.0, yet the body ends at 0: the dragon is struck
    // through its ragdoll's parts and not through one character shape.
    EXPECT_EQ(owner.body->getRadius(), 0.0f);
    // One component of each vector is enough, since 0.3, 1.3 and 5 each occur once in the three
    // vectors; a swapped table or axis would give another number.
    EXPECT_EQ(dragon->wingBlastFacingScales.y, 0.3f);
    EXPECT_EQ(dragon->wingBlastBackScales.z, 1.3f);
    EXPECT_EQ(dragon->wingBlastCharacterForces.x, 5.0f);
    EXPECT_NE(dragon->hitList, nullptr);
}

TEST_F(DragonWorld, ARestartKeepsTheNewDragonCurrentWhenTheOldOneGoes)
{
    makeDragon();
    DragonOwner& second = makeDragon({5.0f, 0.0f, controltest::kStanding});
    // Destroys the older dragon after the newer one has taken over. A destructor that cleared the
    // current pointer without comparing it to itself would leave null here; only the loss of the
    // current dragon may do that.
    owners.erase(owners.begin());
    EXPECT_EQ(IceDragonControl::current, second.dragon());
    owners.clear();
    EXPECT_EQ(IceDragonControl::current, nullptr);
}

TEST_F(DragonWorld, NothingMovesBeforeActivation)
{
    player(3.0f, 0.0f); // to the dragon's right, within the near band
    DragonOwner& owner = makeDragon();
    IceDragonControl& dragon = *owner.dragon();
    const Vec3 place = owner.body->getPosition();
    const Vec3 facing = owner.forward();
    // One and a half seconds, far longer than the single frame that an active dragon needs below
    // to pick an attack from the same position.
    run(90);
    EXPECT_EQ(dragon.state, IceDragonControl::kStateNeutral);
    EXPECT_TRUE(dragon.attackPlan.empty());
    EXPECT_TRUE(same(owner.body->getPosition(), place));
    EXPECT_TRUE(same(owner.forward(), facing));
    EXPECT_TRUE(hudMessages.empty());

    // Active, with no cool-down: it turns toward the player and chooses an attack in the first frame.
    activate(&dragon);
    ASSERT_TRUE(dragonBattleActive);
    frame();
    EXPECT_TRUE(IceDragonControl::isAttackState(dragon.state)) << dragon.state;
    run(10);
    // The dragon starts out facing +y and the player stands at +x, so a turn to the right shows as
    // a growing x of the forward vector.
    EXPECT_GT(owner.forward().x, facing.x) << "turned toward the player on its right";
    EXPECT_FALSE(hudMessages.empty());
    // The message may come more than once, so the test fixes its content and not its count.
    for (const auto& message : hudMessages)
        EXPECT_EQ(message, (std::pair<s32, s32>{2, 0}));
}

TEST_F(DragonWorld, WithoutAPlayerTheActiveDragonWaitsInNeutral)
{
    DragonOwner& owner = makeDragon();
    IceDragonControl& dragon = *owner.dragon();
    activate(&dragon);
    const Quat before = owner.body->getOrientation();
    run(60);
    EXPECT_EQ(dragon.state, IceDragonControl::kStateNeutral);
    EXPECT_TRUE(dragon.attackPlan.empty());
    // Zero is the answer for "no attack" here, just as band 0 below means that there is no player
    // to measure. Neither is a state or band that the dragon can act on.
    EXPECT_EQ(dragon.chooseNextAttack(), 0);
    EXPECT_EQ(owner.body->getOrientation().z, before.z);
    EXPECT_EQ(dragon.distanceBand(nullptr), 0);
}

// ---- the state machine and the plan ----

TEST_F(DragonWorld, EachStateEntersAndStepsThroughItsOwnAction)
{
    using D = IceDragonControl;
    // The numbers are written out instead of the named constants, so renumbering a state shows up
    // here. State 3 has an action on entry but no step, while 1, 2, 13 and 14 have neither; a
    // caller must expect null from both lookups.
    const struct {
        s32 state;
        D::Action enter;
        D::StepAction step;
    } cases[] = {
        {1, nullptr, nullptr},
        {3, &D::hitReaction, nullptr},
        {6, &D::startBreath, &D::stepBreath},
        {7, &D::startSwipe, &D::stepSwipe},
        {8, &D::startWingBlast, &D::stepWingBlast},
        {9, &D::roarWithIcicles, &D::stepRoar},
        {10, &D::startBite, &D::stepBite},
        {11, &D::startPound, &D::stepPound},
        {12, &D::startSpit, &D::stepSpit},
        {14, nullptr, nullptr},
        {2, nullptr, nullptr},
        {13, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_TRUE(D::enterActionOf(c.state) == c.enter);
        EXPECT_TRUE(D::attackStepOf(c.state) == c.step);
    }
}

TEST_F(DragonWorld, LeavingAnAttackSetsTheCooldownAndEnteringOneStartsASwing)
{
    DragonOwner& owner = makeDragon();
    IceDragonControl& dragon = *owner.dragon();
    // The cool-down is drawn from a range chosen by the phase and the number of defeats. With no
    // defeats, phase 2 gives the shortest waits, 0.2 to 0.5 s, and phase 3 shares phase 0's range.
    // The row with nine defeats shows that a count beyond four still yields a proper range.
    const struct {
        s32 phase;
        s32 defeats;
        f32 low;
        f32 high;
    } cases[] = {
        {0, 0, 0.6f, 0.8f}, {1, 0, 0.5f, 0.7f}, {2, 0, 0.2f, 0.5f}, {3, 0, 0.6f, 0.8f},
        {0, 2, 0.9f, 1.2f}, {2, 4, 0.4f, 1.0f}, {1, 9, 1.0f, 1.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " defeats " << c.defeats);
        dragon.phase = c.phase;
        combatGlobals().bossStage = c.defeats;
        // The cool-down is random, so one draw could fall inside the limits by luck; forty draws
        // for each row make a wrong range likely to show.
        for (int i = 0; i < 40; ++i) {
            // A made-up entry whose only purpose is to make the list non-empty, so that its
            // clearing on entry to the swipe can be seen.
            dragon.hitList->add(reinterpret_cast<CombatTarget*>(&dragon.hitList));
            const u32 serial = dragon.attackSerial;
            dragon.setState(IceDragonControl::kStateSwipe, false);
            EXPECT_NE(dragon.attackSerial, serial);
            EXPECT_TRUE(dragon.hitList->targets.empty());
            // Lies outside all of the ranges, so if leaving the attack failed to set the
            // cool-down, the lower limit below would catch it.
            dragon.attackCooldown = -1.0f;
            dragon.setState(IceDragonControl::kStateNeutral, false);
            EXPECT_GE(dragon.attackCooldown, c.low);
            EXPECT_LE(dragon.attackCooldown, c.high);
        }
    }
    // Neutral to neutral draws nothing.
    dragon.attackCooldown = 0.25f;
    dragon.setState(IceDragonControl::kStateNeutral, true);
    EXPECT_EQ(dragon.attackCooldown, 0.25f);
}

TEST_F(DragonWorld, NeutralWithAPlannedAttackGoesStraightIntoIt)
{
    IceDragonControl& dragon = *makeDragon().dragon();
    // queueAttack has to drop these silently. Were neutral or the hit reaction accepted, the next
    // pop would send the dragon into a state that is no attack.
    for (s32 ignored : {0, 1, 3, 5, 13, 14})
        dragon.queueAttack(&ignored);
    EXPECT_TRUE(dragon.attackPlan.empty()) << "only attack states are planned";
    const s32 pound = IceDragonControl::kStatePound;
    dragon.queueAttack(&pound);
    // Asking for neutral while something is planned pops the entry and enters it in the same call,
    // so the state read afterwards is the pound and not neutral. Code that calls setState must not
    // assume that it ends in the state it asked for.
    EXPECT_TRUE(dragon.setState(IceDragonControl::kStateNeutral, true));
    EXPECT_EQ(dragon.state, pound);
    EXPECT_TRUE(dragon.attackPlan.empty());
    EXPECT_EQ(dragon.popAttack(), 0);
}

// Consecutive choices from neutral come in the plan's pairs: a row is queued only when the plan
// is empty, and its second entry is the next choice.
std::set<std::pair<s32, s32>> rowsBetween(int first, int last)
{
    // Rows 0 to 7 serve the near and middle bands, rows 8 to 12 the far one. Some pairs stand in
    // both parts, such as {9, 11}, but none repeats within one part, so the sets hold eight and
    // five pairs.
    static const s32 rows[13][2] = {{7, 10}, {12, 6}, {9, 11}, {12, 7},  {6, 7},  {10, 12}, {12, 11},
                                    {12, 12}, {11, 10}, {9, 11}, {6, 7}, {12, 10}, {12, 12}};
    std::set<std::pair<s32, s32>> pairs;
    for (int r = first; r <= last; ++r)
        pairs.insert({rows[r][0], rows[r][1]});
    return pairs;
}

TEST_F(DragonWorld, ThePlanRefillsOnlyWhenEmptyAndKeepsEachRowsPair)
{
    // The distances fall in bands 1, 2 and 3. The phase stays 0, where the near band's extra swipe
    // does not come up, so each choice here is drawn from the plan.
    const struct {
        f32 distance;
        std::set<std::pair<s32, s32>> rows;
    } cases[] = {{3.0f, rowsBetween(0, 7)}, {5.0f, rowsBetween(0, 7)}, {12.0f, rowsBetween(8, 12)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        Fighter& hero = player(0.0f, c.distance);
        IceDragonControl& dragon = *makeDragon().dragon();
        std::set<std::pair<s32, s32>> seen;
        // Two hundred pairs are meant to bring up every row. If the eight rows are equally likely,
        // the chance that a given one never appears is (7/8)^200, about 2.5e-12.
        for (int i = 0; i < 200; ++i) {
            // The first choice finds the plan empty, queues a row of two and takes its first
            // entry, which leaves one. The second choice takes that one and empties the plan
            // again, so the two results always belong to the same row.
            const s32 first = dragon.chooseNextAttack();
            ASSERT_EQ(dragon.attackPlan.size(), 1u);
            EXPECT_EQ(dragon.refillAttackPlan(), 0) << "not while anything is planned";
            ASSERT_EQ(dragon.attackPlan.size(), 1u);
            const s32 second = dragon.chooseNextAttack();
            EXPECT_TRUE(dragon.attackPlan.empty());
            EXPECT_EQ(c.rows.count({first, second}), 1u) << first << "," << second;
            seen.insert({first, second});
        }
        EXPECT_EQ(seen, c.rows) << "every row comes up";
        // During an attack nothing is chosen.
        dragon.setState(IceDragonControl::kStateBite, false);
        EXPECT_EQ(dragon.chooseNextAttack(), 0);
        // Each distance gets a dragon of its own, with an empty plan and back in neutral, since
        // this one was left in the bite.
        owners.clear();
        (void)hero;
    }
}

TEST_F(DragonWorld, TheFinalStageNeverRefillsThePlan)
{
    player(0.0f, 5.0f); // the middle band: no swipe of the near band
    IceDragonControl& dragon = *makeDragon().dragon();
    // At progress 3 refilling is refused whatever the phase is, so with the player outside the
    // near band the dragon has nothing left to choose.
    dragon.battleProgress = 3;
    for (s32 phase : {0, 1, 2, 3}) {
        dragon.phase = phase;
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(dragon.chooseNextAttack(), 0);
        EXPECT_EQ(dragon.refillAttackPlan(), 0);
        EXPECT_TRUE(dragon.attackPlan.empty());
    }
    const s32 spit = IceDragonControl::kStateSpit;
    // The final stage stops the refill but not the queue: the spit is handed out once, and after
    // it the choice is 0 again.
    dragon.queueAttack(&spit);
    EXPECT_EQ(dragon.chooseNextAttack(), spit) << "an entry already queued still comes";
    EXPECT_EQ(dragon.chooseNextAttack(), 0);
}

TEST_F(DragonWorld, TheNearBandSwipesByPhaseAndAFrozenPlayerDecidesByBand)
{
    Fighter& hero = player(0.0f, 3.0f);
    IceDragonControl& dragon = *makeDragon().dragon();
    dragon.battleProgress = 3; // no plan: a choice is the near band's swipe or nothing
    // The limits are wide around what a random choice gives. At odds of 0.4, a thousand draws
    // average 400 with a deviation of about 15, so 300 to 500 leaves over six deviations; at odds
    // of 0.9, 850 to 950 leaves about five. Phase 0 must give none at all.
    const struct {
        s32 phase;
        int lowSwipes;
        int highSwipes;
    } cases[] = {{0, 0, 0}, {1, 300, 500}, {2, 850, 950}, {3, 300, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        dragon.phase = c.phase;
        int swipes = 0;
        for (int i = 0; i < 1000; ++i) {
            const s32 choice = dragon.chooseNextAttack();
            EXPECT_TRUE(choice == 0 || choice == IceDragonControl::kStateSwipe) << choice;
            swipes += choice == IceDragonControl::kStateSwipe ? 1 : 0;
        }
        EXPECT_GE(swipes, c.lowSwipes);
        EXPECT_LE(swipes, c.highSwipes);
    }
    (void)hero;
}

TEST_F(DragonWorld, DistanceBandsDifficultyAndPhaseScales)
{
    IceDragonControl& dragon = *makeDragon({0.0f, 0.0f, controltest::kStanding}).dragon();
    Fighter& hero = player(0.0f, 0.0f);
    // The near band includes its limit (4.0 is still 1), while the middle band excludes its own
    // (5.49 is 2, 5.5 is already 3). Dragon and player stand at the same height, so y alone is the
    // distance.
    const struct {
        f32 y;
        s32 band;
    } bands[] = {{0.0f, 1}, {4.0f, 1}, {4.05f, 2}, {5.49f, 2}, {5.5f, 3}, {40.0f, 3}};
    for (const auto& b : bands) {
        hero.body->setPositionOrientation({0.0f, b.y, controltest::kStanding}, kQuatIdentity);
        EXPECT_EQ(dragon.distanceBand(&hero), b.band) << b.y;
    }
    // A control without an owner has no position to measure from and answers 0, the same as for a
    // missing player.
    IceDragonControl ownerless;
    EXPECT_EQ(ownerless.distanceBand(&hero), 0);

    // Each scale is a factor for the defeats times a factor for the phase. One defeat in phase 2
    // gives 1.0 * 1.1 = 1.1 for the animation and 0.9 * 1.0 = 0.9 for the damage. Phases outside 0
    // to 3, here 7 and -1, take phase 1's factors, and six defeats count as four.
    const struct {
        s32 defeats;
        s32 phase;
        f32 anim;
        f32 damage;
    } scales[] = {
        {0, 0, 1.2f * 0.75f, 1.2f * 0.5f},     {0, 1, 1.2f * 0.9f, 1.2f * 0.85f},
        {1, 2, 1.0f * 1.1f, 0.9f * 1.0f},      {2, 3, 0.985f * 1.0f, 0.6f * 0.5f},
        {3, 7, 0.975f * 0.9f, 0.35f * 0.85f},  {4, -1, 0.95f * 0.9f, 0.15f * 0.85f},
        {6, 2, 0.95f * 1.1f, 0.15f * 1.0f},
    };
    for (const auto& s : scales) {
        SCOPED_TRACE(testing::Message() << "defeats " << s.defeats << " phase " << s.phase);
        combatGlobals().bossStage = s.defeats;
        dragon.phase = s.phase;
        EXPECT_FLOAT_EQ(dragon.animSpeedScale(), s.anim);
        EXPECT_FLOAT_EQ(dragon.attackDamageScale(), s.damage);
    }
}

TEST_F(DragonWorld, TheAttackMarkersWindowStartsASwingOfItsOwn)
{
    player(0.0f, 30.0f);
    DragonOwner& owner = makeDragon();
    IceDragonControl& dragon = *owner.dragon();
    activate(&dragon);
    // Long enough that the dragon cannot choose an attack during the test; an attack would start a
    // swing of its own and change the serial for another reason.
    dragon.attackCooldown = 100.0f;
    dragon.lookSee(); // its clip carries the marker's window
    ASSERT_EQ(dragon.state, IceDragonControl::kStateLookAround);
    // Taken after the look-around has begun, so the change seen later comes from the window
    // opening and not from entering the state.
    const u32 serial = dragon.attackSerial;
    dragon.hitList->add(reinterpret_cast<CombatTarget*>(&dragon.hitList));
    const int opened = runUntil(20, [&] { return dragon.hitWindowOpen; });
    ASSERT_LE(opened, 20);
    EXPECT_NE(dragon.attackSerial, serial);
    EXPECT_TRUE(dragon.hitList->targets.empty());
    const u32 swing = dragon.attackSerial;
    run(3);
    EXPECT_EQ(dragon.attackSerial, swing) << "one serial for the whole window";
    const Vec3 at = owner.body->getPosition();
    // The attack point follows the m_attack marker, which lies 1.5 ahead of the body along y. The
    // sum holds because the player stands straight ahead and the dragon has not turned.
    EXPECT_NEAR(dragon.attackPoint.x, at.x, 1e-4f);
    EXPECT_NEAR(dragon.attackPoint.y, at.y + 1.5f, 1e-4f);
    // The look-around ends with its clip and the dragon is neutral again.
    EXPECT_LE(runUntil(40, [&] { return dragon.state == IceDragonControl::kStateNeutral; }), 40);
}

// ---- the battle ----

TEST_F(DragonWorld, ActivationStartsTheCameraTagsThePartsAndFillsTheHealth)
{
    Fighter& hero = player(0.0f, 3.0f);
    DragonOwner& owner = makeDragon();
    IceDragonControl& dragon = *owner.dragon();
    // Calls the control directly, because the fixture's helper would install a camera-man first.
    // The refusal must leave the battle unstarted, so that the proper activation below can still
    // do the whole setup.
    IceDragonControl::activate(&dragon);
    EXPECT_FALSE(dragonBattleActive) << "without a camera-man nothing happens";
    EXPECT_FALSE(dragon.battleStarted);

    activate(&dragon);
    EXPECT_TRUE(dragonBattleActive);
    EXPECT_TRUE(dragon.battleStarted);
    EXPECT_EQ(cameraman->getTarget(), &hero);
    EXPECT_EQ(dragon.health, 1000.0f);
    EXPECT_EQ(dragon.phase, 0);
    EXPECT_EQ(dragon.healthFraction(), 1.0f);
    ASSERT_NE(dragon.characterData, nullptr);
    EXPECT_EQ(dragon.getOwner(), &owner);
    EXPECT_EQ(dragon.team, 2u);
    EXPECT_EQ(dragon.name, "icedragon");
    // Both variables are reported at the start, the progress before the head hits. The exact
    // string also shows that the refused activation above reported nothing.
    EXPECT_EQ(variableLog(), "icedragonBattleProgress=0;icedragonHeadHits=0;");

    ASSERT_TRUE(dragon.partsTagged);
    const std::vector<CollisionPart> parts = collisionPartsOf(*owner.body->primaryInstance());
    ASSERT_EQ(parts.size(), 10u);
    for (s32 i = 0; i < 10; ++i) {
        SCOPED_TRACE(parts[std::size_t(i)].name);
        EXPECT_STREQ(parts[std::size_t(i)].name, IceDragonControl::kCollisionPartNames[i]);
        // The index and the target stored on each body are what lead from a struck part back to
        // the dragon. Without the target, a swing that touches a part would have nobody to deliver
        // its hit to.
        EXPECT_EQ(collisionPartIndex(*parts[std::size_t(i)].body, PROPERTY_COLLISION_PART), i);
        EXPECT_EQ(collisionPartTarget(parts[std::size_t(i)].body), &dragon);
    }
    EXPECT_EQ(owner.body->primaryInstance()->ragdoll->currentState(), RAGDOLL_KEYFRAMED);

    // A second activation only makes the battle active again.
    dragon.health = 10.0f;
    // Health and flag are changed by hand to tell the two halves of activation apart: the flag
    // must come back, while the health must stay at 10 and not be filled to 1000 again.
    dragonBattleActive = false;
    activate(&dragon);
    EXPECT_TRUE(dragonBattleActive);
    EXPECT_EQ(dragon.health, 10.0f);
}

TEST_F(DragonWorld, WithoutItsCharacterDataOrHealthTheBattleStartsEmpty)
{
    // Three ways to have no health: no row at all, a row of zero and a negative row. Each must
    // give 0, not a negative health.
    for (const char* tables : {"characterdata_list = {}", "characterdata_list = { icedragon = { hp = 0 } }",
                               "characterdata_list = { icedragon = { hp = -5 } }"}) {
        SCOPED_TRACE(tables);
        ASSERT_EQ(runScript(g_luaState, tables), "");
        // The rows loaded in SetUp are dropped first, so the row with hp = 1000 cannot linger when
        // the new list has no icedragon entry.
        CharacterData::clear();
        CharacterData::load();
        IceDragonControl& dragon = *makeDragon().dragon();
        activate(&dragon);
        EXPECT_TRUE(dragonBattleActive);
        EXPECT_EQ(dragon.health, 0.0f);
        EXPECT_EQ(dragon.healthFraction(), 0.0f);
        // A fraction of 0 means the last phase, even though no hit has landed yet and the battle
        // has only just begun.
        EXPECT_EQ(dragon.computePhase(), 3);
        EXPECT_TRUE(dragon.isDead());
        HitRecord hit = plainHit();
        dragon.deliverHit(hit); // no division by the missing health
        EXPECT_EQ(dragon.phase, 3);
        owners.clear();
    }
}

TEST_F(DragonWorld, APlainHitTakesOneInNeutralAndHalfDuringAnAttack)
{
    player(0.0f, 30.0f);
    IceDragonControl& dragon = *makeDragon().dragon();
    activate(&dragon);
    ASSERT_EQ(dragon.health, 1000.0f);

    // In neutral the hit takes the full 1 and moves the dragon into its reaction. No stage ends at
    // 999, so the recoil is the light one and no wing blast is to follow.
    dragon.deliverHit(plainHit());
    EXPECT_FLOAT_EQ(dragon.health, 999.0f);
    EXPECT_EQ(dragon.headHits, 1);
    EXPECT_EQ(dragon.state, IceDragonControl::kStateHit) << "neutral shows the reaction";
    EXPECT_EQ(dragon.character->currentAnimIndex[0], kAnimRecoilLight);
    EXPECT_FALSE(dragon.wingBlastAfterHit);
    EXPECT_FALSE(dragon.isTargetable());
    EXPECT_EQ(dragon.hitInvulnerableTime, 0.5f);
    // The invulnerable time does not run down while the dragon is in "hit".
    run(5);
    EXPECT_EQ(dragon.hitInvulnerableTime, 0.5f);

    dragon.setState(IceDragonControl::kStateSwipe, false);
    // The time would not have run out by itself, as it stood still in the hit state; zeroing it by
    // hand makes the dragon targetable again for the second hit.
    dragon.hitInvulnerableTime = 0.0f;
    EXPECT_TRUE(dragon.isTargetable());
    dragon.deliverHit(plainHit());
    // 999 less half a point. Phase 0 and no defeats add no scaling, so the attack state alone
    // accounts for the halving.
    EXPECT_FLOAT_EQ(dragon.health, 998.5f);
    EXPECT_EQ(dragon.headHits, 2);
    EXPECT_EQ(dragon.state, IceDragonControl::kStateSwipe) << "the attack goes on";
    EXPECT_EQ(variableLog(), "icedragonBattleProgress=0;icedragonHeadHits=0;icedragonHeadHits=1;icedragonHeadHits=2;");
}

TEST_F(DragonWorld, TheHitsFlagsTheDefeatsAndPhaseTwoScaleTheDamage)
{
    CombatAttackData heavy;
    heavy.hittype = u64(1) << 11;
    CombatAttackData special;
    special.hittype = u64(1) << 36;
    CombatAttackData both;
    both.hittype = u64(1) << 11 | u64(1) << 36;
    // The factors multiply: bit 11 gives 1.25, bit 36 gives 1.75, and bit 11 wins when both are
    // set. Two, three and four defeats give 1.1, 1.2 and 1.5, and phase 2 gives 0.325. The last
    // row is therefore 0.325 * 1.25 * 1.2 = 0.4875.
    const struct {
        const CombatAttackData* attack;
        s32 defeats;
        bool phaseTwo;
        f32 damage;
    } cases[] = {
        {nullptr, 0, false, 1.0f},      {&heavy, 0, false, 1.25f},     {&special, 0, false, 1.75f},
        {&both, 0, false, 1.25f},       {nullptr, 4, false, 1.5f},     {&special, 2, false, 1.75f * 1.1f},
        {nullptr, 0, true, 0.325f},     {&heavy, 3, true, 0.325f * 1.25f * 1.2f},
    };
    player(0.0f, 30.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.defeats << (c.phaseTwo ? " phase 2" : ""));
        IceDragonControl& dragon = *makeDragon().dragon();
        activate(&dragon);
        combatGlobals().bossStage = c.defeats;
        if (c.phaseTwo) {
            // 200 of 1000 at progress 2 gives phase 2, which the assertion confirms before the
            // damage is measured. No frame runs in between, so the dragon is still neutral and the
            // halving during attacks plays no part.
            dragon.health = 200.0f;
            dragon.battleProgress = 2;
            dragon.phase = dragon.computePhase();
            ASSERT_EQ(dragon.phase, 2);
        }
        const f32 before = dragon.health;
        HitRecord hit = plainHit();
        hit.attack = c.attack;
        dragon.deliverHit(hit);
        // A float near 1000 has steps of about 6e-5, so the difference of two healths cannot be
        // exact; the tolerance lies just above that step.
        EXPECT_NEAR(before - dragon.health, c.damage, 1e-4f);
        owners.clear();
        cameraman.reset();
    }
}

TEST_F(DragonWorld, StageZeroEndsAtFourFifthsWithTheHeavyRecoilThenTheWingBlast)
{
    player(0.0f, 30.0f);
    IceDragonControl& dragon = *makeDragon().dragon();
    activate(&dragon);
    // Stage 0 ends at 800. Starting at 801.5, the first hit leaves 800.5 and ends nothing, and the
    // second leaves 799.5 and does, so the two hits stand on either side of the limit.
    dragon.health = 801.5f;
    dragon.deliverHit(plainHit()); // 800.5: above four fifths
    EXPECT_EQ(dragon.battleProgress, 0);
    EXPECT_EQ(dragon.character->currentAnimIndex[0], kAnimRecoilLight);
    // The light recoil returns to neutral by itself. That is the contrast to the heavy one below,
    // which leads into the wing blast.
    EXPECT_LE(runUntil(60, [&] { return dragon.state == IceDragonControl::kStateNeutral; }), 60);
    EXPECT_TRUE(levelScripts.empty());

    dragon.hitInvulnerableTime = 0.0f;
    dragon.deliverHit(plainHit()); // 799.5
    EXPECT_EQ(dragon.battleProgress, 1);
    EXPECT_EQ(dragon.advanceCount, 1);
    EXPECT_EQ(dragon.phase, 1);
    EXPECT_EQ(dragon.state, IceDragonControl::kStateHit);
    EXPECT_EQ(dragon.character->currentAnimIndex[0], kAnimRecoilHeavy);
    EXPECT_TRUE(dragon.wingBlastAfterHit);
    EXPECT_EQ(levelScripts, std::vector<std::string>{"pvk_icecave_21"}) << "the first reaction in phase 1";
    EXPECT_NE(variableLog().find("icedragonBattleProgress=1;"), std::string::npos);
    // The recoil's clip (0.4 s) ends in the wing blast.
    const int frames = runUntil(60, [&] { return dragon.state != IceDragonControl::kStateHit; });
    // 0.4 s are 24 steps of 1/60 s; the limits leave room for the clip's speed and for the frame
    // in which the change of state is noticed.
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 30);
    EXPECT_EQ(dragon.state, IceDragonControl::kStateWingBlast);

    // One hit advances one stage at most, and each script runs once.
    dragon.setState(IceDragonControl::kStateNeutral, false);
    // Almost no health is left, so this hit passes the remaining limits at once. The progress
    // still goes only from 1 to 2, while the phase follows the health and jumps from 1 to 3.
    dragon.health = 1.0f;
    dragon.hitInvulnerableTime = 0.0f;
    dragon.deliverHit(plainHit());
    EXPECT_EQ(dragon.battleProgress, 2);
    EXPECT_EQ(dragon.phase, 3);
    EXPECT_EQ(levelScripts, (std::vector<std::string>{"pvk_icecave_21", "pvk_icecave_20"}));
    // The first hit moves the progress from 2 to 3, and the other two find it at its end and leave
    // it there. The invulnerable time is not reset between them, so deliverHit takes these hits
    // regardless of it.
    for (s32 expected : {3, 3, 3}) {
        dragon.setState(IceDragonControl::kStateSpit, false);
        dragon.deliverHit(plainHit());
        EXPECT_EQ(dragon.battleProgress, expected);
        EXPECT_EQ(dragon.state, IceDragonControl::kStateHit) << "at no health every hit reacts";
        EXPECT_EQ(dragon.character->currentAnimIndex[0], kAnimDefeatRoar);
        EXPECT_TRUE(dragon.wingBlastAfterHit);
    }
    // Three advances but only two scripts: the step to the last stage runs none.
    EXPECT_EQ(dragon.advanceCount, 3);
    EXPECT_EQ(levelScripts.size(), 2u);
}

TEST_F(DragonWorld, EachDragonCountsThePlayersDefeatOnceUpToFour)
{
    Fighter& hero = player(0.0f, 30.0f);
    s32 before = 0;
    // The fifth dragon finds the count at four and leaves it there. A new dragon is needed for
    // each defeat, because each one counts only once.
    for (s32 expected : {1, 2, 3, 4, 4}) {
        hero.target.hitPoints = 100;
        IceDragonControl& dragon = *makeDragon().dragon();
        activate(&dragon);
        dragon.attackCooldown = 100.0f;
        // Frames with a living player come first, to show that the count changes because of the
        // defeat and not because of the activation.
        run(3);
        EXPECT_EQ(combatGlobals().bossStage, before);
        hero.target.hitPoints = 0;
        // The player stays at zero for three frames, yet the count rises by one: the pending flag
        // is cleared when the defeat is counted.
        run(3);
        EXPECT_EQ(combatGlobals().bossStage, expected);
        EXPECT_FALSE(dragon.countDefeatPending);
        combatGlobals().resetForLevel();
        EXPECT_EQ(combatGlobals().bossStage, expected) << "the level reset leaves it";
        before = expected;
        owners.clear();
        cameraman.reset();
    }
}

TEST_F(DragonWorld, TurningToItsOwnPlaceKeepsTheFacingAndTheKillDefeats)
{
    DragonOwner& owner = makeDragon();
    IceDragonControl& dragon = *owner.dragon();
    const Vec3 facing = owner.forward();
    // The direction to its own position has no length, and normalising it would fill the
    // orientation with values that are not numbers. The facing must stay as it was.
    dragon.turnToPoint(owner.body->getPosition());
    EXPECT_TRUE(same(owner.forward(), facing));
    EXPECT_TRUE(quatIsFinite(owner.body->getOrientation()));
    // The turn is complete when the call returns; no frame runs before the facing is checked, so
    // turnSpeed does not limit it.
    dragon.turnToPoint(owner.body->getPosition() + Vec3{-4.0f, 0.0f, 0.0f});
    EXPECT_NEAR(owner.forward().x, -1.0f, 1e-5f);

    player(0.0f, 30.0f);
    activate(&dragon);
    // The kill goes through the same reaction as a hit. The battle is still in stage 0, so the
    // dragon shows the heavy recoil although its health is gone; the defeat roar belongs to the
    // last stage.
    dragon.kill();
    EXPECT_EQ(dragon.health, 0.0f);
    EXPECT_TRUE(dragon.isDead());
    EXPECT_EQ(dragon.state, IceDragonControl::kStateHit);
    EXPECT_EQ(dragon.character->currentAnimIndex[0], kAnimRecoilHeavy) << "stage 0's rule: f is 0";
}

TEST_F(DragonWorld, APlayersSwingStrikesTheDragonThroughACollisionPart)
{
    // The player faces +y; the dragon's root part stands 1 ahead at the height of the swing.
    Fighter& hero = player(0.0f, 0.0f);
    DragonOwner& owner = makeDragon({0.0f, 1.0f, controltest::kStanding});
    IceDragonControl& dragon = *owner.dragon();
    activate(&dragon);
    // Keeps the dragon in neutral, so that the hit counts in full and no attack of its own
    // disturbs the player's swing.
    dragon.attackCooldown = 100.0f;
    run(5);
    ASSERT_EQ(dragon.headHits, 0);
    // Unlike the tests that call deliverHit, this one goes the whole way: the swing has to touch a
    // tagged body, find the control through it and deliver the hit.
    ASSERT_TRUE(hero.attacker.startAttack("attack_1", nullptr, hero.body->findAnimIndex("attack_1"), PLAY_RESTART,
                                          hero.body.get()));
    runUntil(60, [&] { return dragon.headHits > 0; });
    EXPECT_EQ(dragon.headHits, 1) << "one swing, one hit";
    EXPECT_FLOAT_EQ(dragon.health, 999.0f);
    // Half a second more, in which the swing may go on touching this or another of the ten parts;
    // the count must not rise again.
    run(30);
    EXPECT_EQ(dragon.headHits, 1);
}

// The head hit of a player's heavy or flagged attack pulses the first pad; a plain one, or one of
// a computer-driven character, does not.
TEST_F(DragonLifeWorld, APlayersHeavyOrFlaggedHitRumblesTheFirstPad)
{
    Combat* hero = character("ctl_fighter", {0.0f, 30.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    combatGlobals().player.set(hero->gameObject());
    IceDragonControl& dragon = *makeDragon().dragon();
    activate(&dragon);
    CombatAttackData plain;
    CombatAttackData heavy;
    heavy.hittype = u64(1) << 11;
    CombatAttackData flagged;
    flagged.hittype = u64(1) << 3;
    const struct {
        // The same character plays every row and only its control mode changes, so the last row
        // differs from the first in nothing but who drives it.
        s32 mode;
        const CombatAttackData* attack;
        bool rumbles;
    } cases[] = {
        {kControlModePlayer, &heavy, true}, {kControlModePlayer, &flagged, true},
        {kControlModePlayer, &plain, false}, {kControlModeAI, &heavy, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " hit types " << c.attack->hittype);
        hero->setControlMode(c.mode, true);
        // The last pulse is remembered from row to row; without clearing it, the rows that expect
        // none would read the one before.
        combatHost::clearLastRumble();
        HitRecord hit = plainHit();
        hit.attack = c.attack;
        hit.attacker = static_cast<AttackerObject*>(hero);
        // The previous hit left the dragon in its reaction and invulnerable. Both are undone so
        // that each row starts from the same condition.
        dragon.setState(IceDragonControl::kStateNeutral, false);
        dragon.hitInvulnerableTime = 0.0f;
        dragon.deliverHit(hit);
        const combatHost::RumblePulse pulse = combatHost::lastRumble(0);
        if (c.rumbles) {
            EXPECT_EQ(pulse.low, 0.0f);
            EXPECT_EQ(pulse.high, 1.0f);
            EXPECT_FLOAT_EQ(pulse.hold, 0.2f);
            EXPECT_FLOAT_EQ(pulse.fade, 0.05f);
        } else {
            EXPECT_EQ(pulse.high, 0.0f);
        }
    }
    // All four hits were counted, so whether a hit rumbles has no bearing on whether it lands.
    EXPECT_EQ(dragon.headHits, 4);
}

} // namespace
