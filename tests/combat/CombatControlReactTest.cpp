// The fighting control's answer to accepted hits and its reaction states: the hit reaction as a
// table of attacks and characters, the charm record, sleep, knock-down, float and juggle falls,
// guard break, being thrown and death, frame by frame on the fixed step.
#include "combat/CombatControl.h"

#include "combat/AttackerObject.h"
#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatHost.h"
#include "combat/CombatWorld.h"
#include "combat/HitEffects.h"
#include "gameobject/GameObjectFactory.h"
#include "tests/combat/ControlFixture.h"
#include "world/GOBCombatIcon.h"
#include "world/pickups/PickupHooks.h"
#include "world/smashables/GOBSmashable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using controltest::Fighter;

// Character-data attributes.
constexpr u32 kHeavy = 1u << 0;
constexpr u32 kNoStunIcons = 1u << 1;
// Used for more than lying down: with this bit a sleep attack gives a plain recoil, a charm adds
// no record, and a knock-down goes straight to CS_WAKEUP.
constexpr u32 kNoLyingDown = 1u << 9;

// Standard slots the reactions play.
constexpr int kRecoilHeavy = 56;
constexpr int kRecoilLight = 57;
constexpr int kRecoilStun = 58;
constexpr int kIdleStun = 20;
constexpr int kYawn = 69;
constexpr int kKnockdown = 61;
constexpr int kDeath = 68;
constexpr int kIdle = 18;
constexpr int kUnchanged = -1; // the body goes on with what it played before

// The status properties of the tests' attacks: a charm of 3 s (7 s when it makes the brain drop
// the player) and a sleep of 2 s.
constexpr const char* kProperties = R"(
    combatattackproperties_list = {
        { char = "react", name = "charm", type = 45, time = 3, helpPlayerTime = 7 },
        { char = "react", name = "charm_drop", type = 45, time = 3, helpPlayerTime = 7 },
        { char = "react", name = "sleep", type = 53, time = 2 },
    }
)";

// The owner face with the answers the reactions ask beyond the shared test owner's.
class ReactOwner final : public combattest::TestOwner {
public:
    // Starts as a copy of the shared owner, so plain values the fixture has set carry over. From
    // then on the two are separate objects.
    explicit ReactOwner(const combattest::TestOwner& base) : TestOwner(base) {}
    bool hasSuperArmour() const override { return armour; }
    bool brainHasTarget() const override { return brainTarget; }
    void setBrainHasTarget(bool value) override { brainTarget = value; }
    bool brainKeepsBody() const override { return keepsBody; }
    // Folds both arguments into one flag: it reads true after a call that raised both, and false
    // after a call that raised just one.
    void setCollisionFlags(bool first, bool second) override { collisionFlags = first && second; }
    // As the fighting character answers it: the time its knock-down wrote into the last hit.
    f32 knockOutTime() const override { return target ? target->current.downTime : 0.0f; }

    bool armour = false;
    // The control writes this through setBrainHasTarget: a charm with hit type 47 sets it, and the
    // end of that charm clears it.
    bool brainTarget = false;
    bool keepsBody = false;
    bool collisionFlags = false;
};

// The fixture owns the attacks and the owners because hit records and controls hold plain pointers
// to them, which have to stay good for the whole test body.
class Reactions : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below already use the script state and the
        // species.
        ControlWorld::SetUp();
        ASSERT_EQ(runScript(g_luaState, kProperties), "");
        // The key has to match both the char field in the script and the charKey that attack()
        // sets. An attack gets its time by its own name as well: "charm" finds 3 s, "unlisted"
        // finds nothing.
        CombatAttackProperties::loadList("react");
        GOBSmashable::installCombatHooks();
        installPickupHooks();
        combatIcons::install();
        // Registers the creator under the icon's type id, so that the icons counted by iconCount
        // can be made.
        GameObjectFactory::registerType(GOBCombatIcon::kTypeId, GOBCombatIcon::create);
        // The body has the stun recoil, the stunned idle and the yawn (borrowing other clips).
        species->anims[kRecoilStun].animation = species->anims[kRecoilLight].animation;
        species->anims[kIdleStun].animation = species->anims[kIdle].animation;
        species->anims[kYawn].animation = species->anims[ANIM_FALLING_ASLEEP].animation;
    }
    void TearDown() override
    {
        // Only the last test installs an input callback. Clearing it here, not there, means an
        // early exit from that test cannot leave player control off for the next one.
        combatHost::setCombatInput(nullptr);
        combatGlobals().resetForLevel();
        GameObjectManager::instance().destroyAll();
        // The hook table is global and outlives the fixture, so an empty one replaces what SetUp
        // installed.
        combatWorld::hooks() = combatWorld::Hooks{};
        ControlWorld::TearDown();
    }

    // A computer fighter standing at (x, y) whose control answers to a ReactOwner.
    Fighter& victim(f32 x = 0.0f, f32 y = 0.0f)
    {
        Fighter& f = fighter(x, y, 1);
        owners.push_back(std::make_unique<ReactOwner>(f.owner));
        // From here on the control asks the copy, and f.owner no longer sees its calls. The vector
        // stores unique_ptrs, so adding a second victim may move the pointers but not the
        // ReactOwner itself, and this address stays valid.
        f.ctl().owner = owners.back().get();
        return f;
    }
    // The cast holds only for a fighter made by victim(). One taken straight from fighter() has a
    // different owner type, and casting that would be undefined behaviour.
    ReactOwner& ownerOf(Fighter& f) { return *static_cast<ReactOwner*>(f.ctl().owner); }

    // Builds an attack that lives until the fixture goes. The result can be kept in records across
    // later calls, since adding to the end of a deque leaves references to its elements valid.
    const CombatAttackData* attack(const char* name, s32 level, std::initializer_list<int> hitTypes,
                                   f32 damage = 1.0f)
    {
        CombatAttackData& a = attacks.emplace_back();
        a.charKey = "react";
        a.name = name;
        a.atklvl = level;
        a.damage = damage;
        // The numbers are bit positions, not masks: {2, 48} sets bits 2 and 48. The one is widened
        // to 64 bits before the shift because positions such as 45, 53 and 55 do not fit in 32.
        for (int bit : hitTypes)
            a.hittype |= u64(1) << bit;
        return &a;
    }

    // Builds a record as the hit detection would hand it over, without running any detection. A
    // null attack gives level 0, and a null attacker stands for a hit from nobody.
    static HitRecord hitRecord(const CombatAttackData* a, AttackerObject* from, Fighter& to)
    {
        HitRecord r;
        // Each record built here takes a fresh id, whereas striking twice with one record repeats
        // the same id.
        r.hitId = nextHitId();
        r.attack = a;
        r.attackLevel = a ? a->atklvl : 0;
        r.attacker = from;
        r.target = &to.target;
        // One unit sideways and four upwards. The float test reads the same numbers back as the
        // mover's velocity, and the heavy test checks that the 4 is cleared while the 1 stays.
        r.knockback[0] = 1.0f;
        r.knockback[2] = 4.0f;
        return r;
    }
    // As the fighting character hands on an accepted hit.
    static void strike(Fighter& to, const HitRecord& r)
    {
        // The reaction reads its hit from target.current, so the copy has to come first. It also
        // writes its changes there (height, level, down time), which leaves the caller's record
        // untouched for a second strike.
        to.target.current = r;
        to.ctl().enterHitReaction();
    }
    static void strike(Fighter& to, const CombatAttackData* a, AttackerObject* from)
    {
        strike(to, hitRecord(a, from, to));
    }

    // Counts icons in the global list, not per fighter, so a count of 1 identifies the victim's
    // icon only while no other fighter shows that icon.
    static int iconCount(s32 id)
    {
        int n = 0;
        for (const StatusIconEntry& entry : combatGlobals().statusIcons)
            n += entry.icon->iconId() == id ? 1 : 0;
        return n;
    }
    // The charm keeps its two times as float bits inside integer words: scratch1 is the time
    // passed, scratch2 the full length. Copying the bytes reads them back; an ordinary conversion
    // would turn the bit pattern itself into a huge number.
    static f32 charmSeconds(const CombatStateRecord& charm, bool elapsed)
    {
        f32 value;
        const u32 word = elapsed ? charm.scratch1 : charm.scratch2;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }

    // A deque and not a vector, because growing a vector could move the attacks and break every
    // pointer that attack() has returned.
    std::deque<CombatAttackData> attacks;
    std::vector<std::unique_ptr<ReactOwner>> owners;
};

// ---- the reaction table ----

struct ReactionCase {
    const char* name;
    // An initializer_list only views its array. These arrays last as long as the static table they
    // are written in, so the copies made by ValuesIn stay good; a case built inside a function and
    // returned would dangle.
    std::initializer_list<int> hitTypes;
    s32 level;
    // Strikes with a null attack, so name, hitTypes and level have no effect on the record in such
    // a row.
    bool noAttack;
    bool forced;
    u32 attributes;
    bool armour;
    bool dizzy;
    s32 state;      // the control's state after the hit
    // Equal to state in every row but FloatFloats, where the control reports CS_AIRHIT while its
    // last record is CS_FLOAT.
    s32 lastRecord; // the id of its last record
    int anim;       // the slot the body plays after it
};
// GoogleTest finds this by argument type and prints the case name on a failure; without it the
// report would show the raw bytes of the struct.
void PrintTo(const ReactionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Rows are meant to be read against each other. Levels 3 and 4 with nothing else set show where
// the light recoil turns heavy, and the forced row stays at level 1 so that only its flag can
// explain the heavy recoil. Values are positional, so a new field belongs at the end or in every
// row.
const ReactionCase kReactionCases[] = {
    {"LevelThreeRecoilsLight", {}, 3, false, false, 0, false, false, CS_HIT, CS_HIT, kRecoilLight},
    {"LevelFourRecoilsHeavy", {}, 4, false, false, 0, false, false, CS_HIT, CS_HIT, kRecoilHeavy},
    {"ForcedHitRecoilsHeavy", {}, 1, false, true, 0, false, false, CS_HIT, CS_HIT, kRecoilHeavy},
    {"DizzyRecoilsStunnedAtAnyLevel", {}, 4, false, false, 0, false, true, CS_HIT, CS_HIT, kRecoilStun},
    {"NoAttackDataRecoilsLight", {}, 0, true, false, 0, false, false, CS_HIT, CS_HIT, kRecoilLight},
    {"NoRecoilAnimationKeepsTheState",
     {55},
     4,
     false,
     false,
     0,
     false,
     false,
     CS_GROUND,
     CS_GROUND,
     kUnchanged},
    {"LaunchGoesUp", {3}, 2, false, false, 0, false, false, CS_AIRHIT, CS_AIRHIT, kUnchanged},
    {"HeavyIsNotLaunched", {3}, 2, false, false, kHeavy, false, false, CS_HIT, CS_HIT, kRecoilLight},
    {"FloatFloats", {6}, 2, false, false, 0, false, false, CS_AIRHIT, CS_FLOAT, kRecoilHeavy},
    {"HeavyDoesNotFloat", {6}, 2, false, false, kHeavy, false, false, CS_HIT, CS_HIT, kRecoilLight},
    {"KnockDownLiesDown", {2}, 2, false, false, 0, false, false, CS_DOWN, CS_DOWN, kKnockdown},
    {"HeavyIsNotKnockedDown", {2}, 2, false, false, kHeavy, false, false, CS_HIT, CS_HIT, kRecoilLight},
    {"SuperArmourTakesNoReaction", {2}, 2, false, false, 0, true, false, CS_GROUND, CS_GROUND, kUnchanged},
    {"ArmourBreakerReactsThroughArmour",
     {2, 48},
     2,
     false,
     false,
     0,
     true,
     false,
     CS_DOWN,
     CS_DOWN,
     kKnockdown},
    {"ForcedHitReactsThroughArmour", {}, 2, false, true, 0, true, false, CS_HIT, CS_HIT, kRecoilHeavy},
    {"SleepAttackSleeps", {53}, 1, false, false, 0, false, false, CS_SLEEP, CS_SLEEP, kYawn},
    {"SleepImmuneRecoils", {53}, 1, false, false, kNoLyingDown, false, false, CS_HIT, CS_HIT, kRecoilLight},
};

// Joins the fixture with the parameter, so each row runs as its own test with its own SetUp and
// TearDown.
class HitReaction : public Reactions, public testing::WithParamInterface<ReactionCase> {};

TEST_P(HitReaction, PicksTheStateAndAnimation)
{
    const ReactionCase& c = GetParam();
    Fighter& hitter = fighter(0.0f, -1.5f, 0);
    Fighter& target = victim();
    target.data.attributes = c.attributes;
    ownerOf(target).armour = c.armour;
    if (c.dizzy)
        target.target.dizzyMeter = 1.0f;
    // Lets the fighter settle before its slot is noted, so kUnchanged compares with what it plays
    // while standing.
    run(5);
    ASSERT_EQ(target.ctl().state, CS_GROUND);
    const int before = target.playing();

    // The attack is named after its row, and no row name is in the property list.
    // SleepAttackSleeps still passes because a sleep without a listed time ends at its next
    // update, and no step runs between the strike and the checks.
    HitRecord r =
        hitRecord(c.noAttack ? nullptr : attack(c.name, c.level, c.hitTypes), &hitter.attacker, target);
    r.flags = c.forced ? kHitCritical : 0u;
    strike(target, r);
    EXPECT_EQ(target.ctl().state, c.state);
    ASSERT_FALSE(target.ctl().records.empty());
    // Records are added at the back, so this is the newest one, which for a float is not the
    // record that gives the control its state.
    EXPECT_EQ(target.ctl().records.back().id, c.lastRecord);
    EXPECT_EQ(target.playing(), c.anim == kUnchanged ? before : c.anim);
}

// The row name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, HitReaction, testing::ValuesIn(kReactionCases),
                         [](const testing::TestParamInfo<ReactionCase>& info) { return info.param.name; });

TEST_F(Reactions, SuperArmourPushesTheAttackerBackInsteadOfReacting)
{
    Fighter& hitter = fighter(0.0f, -1.5f, 0);
    Fighter& target = victim();
    ownerOf(target).armour = true;
    run(5);
    const Vec3 before = hitter.frame()->velocity;
    HitRecord r = hitRecord(attack("armour", 2, {}), &hitter.attacker, target);
    // With no sideways part the horizontal knockback runs purely along +y, so pushing the attacker
    // the other way shows as a falling y velocity.
    r.knockback[0] = 0.0f;
    r.knockback[1] = 6.0f;
    strike(target, r);
    EXPECT_EQ(target.ctl().state, CS_GROUND);
    EXPECT_LT(hitter.frame()->velocity.y, before.y) << "pushed against the knockback";

    // A new baseline after the first push. The same record strikes again with only ranged changed
    // and no step in between, so the velocity can be compared exactly.
    const Vec3 pushed = hitter.frame()->velocity;
    r.ranged = 1;
    strike(target, r);
    EXPECT_EQ(hitter.frame()->velocity.y, pushed.y) << "a ranged hit pushes no attacker";
}

TEST_F(Reactions, AHeavyCharacterKeepsItsHeightAndTheHitTurnsItToFaceTheAttacker)
{
    Fighter& hitter = fighter(0.0f, -1.5f, 0);
    Fighter& target = victim();
    target.data.attributes = kHeavy;
    run(5);
    HitRecord r = hitRecord(attack("launch", 2, {3}), &hitter.attacker, target);
    // Length 2 on purpose: the direction counts, not the size, and the forward vector must come
    // out as (0, -1). A half turn is also the awkward case for a rotation, as opposite directions
    // do not settle its axis.
    r.facing[0] = 0.0f;
    r.facing[1] = -2.0f;
    strike(target, r);
    // Read from target.current and not from r, because the reaction changes the control's copy and
    // r still holds 4.
    EXPECT_EQ(target.target.current.knockback[2], 0.0f);
    EXPECT_EQ(target.target.current.knockback[0], 1.0f) << "only the vertical part goes";
    Vec3 forward{};
    quatAxisY(forward, target.body->getOrientation());
    EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.y, -1.0f, 1e-5f) << "turned right round, to the attacker behind";

    r.facing[0] = -3.0f;
    r.facing[1] = 0.0f;
    strike(target, r);
    quatAxisY(forward, target.body->getOrientation());
    EXPECT_NEAR(forward.x, -1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
}

TEST_F(Reactions, ARecoilStartsSomewhereInItsFirstHalfAtThreeQuartersToFiveQuartersItsSpeed)
{
    Fighter& target = victim();
    run(5);
    // Casting const away is allowed here, since the object in the deque was never const; attack()
    // merely returns it as such.
    CombatAttackData* a = const_cast<CombatAttackData*>(attack("slow", 1, {}));
    a->stun = 0.5f;
    // Start and speed are drawn again for every recoil, so one strike proves little. The checks
    // are bounds that hold for any draw, which keeps the test from failing by chance.
    for (int i = 0; i < 8; ++i) {
        strike(target, a, nullptr);
        ASSERT_EQ(target.playing(), kRecoilLight);
        const f32 t = target.body->getNormalizedTime(0, 0);
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 0.5f);
        // With a stun of 0.5 the allowed speeds run from 0.375 to 0.625.
        const f32 speed = target.body->findById(0)->currentEntryOf(0).speed;
        EXPECT_GE(speed, 0.75f * 0.5f) << "the attack's stun is the recoil's speed";
        EXPECT_LE(speed, 1.25f * 0.5f);
        // Leaves the recoil, so the next round again enters it from the ground.
        target.ctl().setState(CS_GROUND, false, 0);
    }
}

TEST_F(Reactions, ACarrierHitWhileItsCarriedCharacterIsThrownLetsGoAndRecoilsWhatever)
{
    Fighter& carried = fighter(0.0f, 1.0f, 0);
    Fighter& target = victim();
    run(5);
    // The carry is set up by hand: the target's own current attack carries hit types 4 and 16, and
    // its owner names the character it holds.
    target.attacker.attack = attack("carry", 1, {4, 16});
    ownerOf(target).held = &carried;
    // Hit type 55 normally gives no recoil animation, so a recoil seen below can come only from
    // the lost carry.
    const CombatAttackData* tap = attack("tap", 1, {55});

    const int before = target.playing();
    carried.ctl().setState(CS_GROUND, false, 0);
    strike(target, tap, nullptr);
    EXPECT_EQ(target.playing(), before) << "still held fast: no recoil animation for hit type 55";

    carried.ctl().setState(CS_THROW, false, 0);
    const HitRecord r = hitRecord(tap, nullptr, target);
    // Read after the record is built, because building it takes an id of its own. The difference
    // checked below is then due to the strike alone.
    const u32 serial = combatGlobals().hitSerialCounter;
    strike(target, r);
    EXPECT_EQ(combatGlobals().hitSerialCounter, serial + 1) << "the drop takes a hit serial of its own";
    EXPECT_EQ(target.ctl().state, CS_HIT) << "a lost carry always recoils";
    EXPECT_EQ(target.playing(), kRecoilLight);
    target.attacker.attack = nullptr;
}

TEST_F(Reactions, ALaunchRestartsTheAirTime)
{
    Fighter& target = victim();
    run(5);
    // Any value other than zero would do; it makes the reset visible.
    target.ctl().airTime = 3.0f;
    strike(target, attack("launch", 2, {3}), nullptr);
    EXPECT_EQ(target.ctl().state, CS_AIRHIT);
    EXPECT_EQ(target.ctl().airTime, 0.0f);
}

TEST_F(Reactions, TheHitStopStartsForAnAttackWithHitStopFrames)
{
    Fighter& hitter = fighter(0.0f, -1.5f, 0);
    Fighter& target = victim();
    run(5);
    CombatAttackData* a = const_cast<CombatAttackData*>(attack("stop", 1, {}));
    a->hitstop = 4;
    strike(target, a, &hitter.attacker);
    EXPECT_EQ(combatGlobals().hitStopAttack, a);
}

// ---- the charm ----

TEST_F(Reactions, ACharmAddsItsRecordBesideTheReactionAndRenewsWithoutASecondIcon)
{
    Fighter& target = victim();
    run(5);
    // Hit type 45 is the bit that asks for the charm, and the name "charm" leads to the listed 3
    // s.
    const CombatAttackData* charm = attack("charm", 1, {45});
    strike(target, charm, nullptr);
    EXPECT_EQ(target.ctl().state, CS_HIT) << "the reaction goes on after the charm";
    const CombatStateRecord* record = target.ctl().findStateRecord(CS_CHARMED);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(charmSeconds(*record, false), 3.0f);
    EXPECT_EQ(iconCount(ICON_CHARMED), 1);
    // Without hit type 47 the charm leaves the brain's target alone.
    EXPECT_FALSE(ownerOf(target).brainTarget);

    run(60);
    // Looked up again, because the control may have changed its records during the 60 steps and
    // the old pointer could be stale.
    record = target.ctl().findStateRecord(CS_CHARMED);
    ASSERT_NE(record, nullptr);
    const f32 elapsed = charmSeconds(*record, true);
    EXPECT_NEAR(elapsed, 1.0f, 0.02f);
    // Renewing replaces the length and keeps the time passed: about 1 s is already used of the new
    // 5 s, so about 4 s, or 240 steps, remain for the wait below.
    target.ctl().applyCharm(5.0f);
    EXPECT_EQ(charmSeconds(*target.ctl().findStateRecord(CS_CHARMED), false), 5.0f);
    EXPECT_EQ(charmSeconds(*target.ctl().findStateRecord(CS_CHARMED), true), elapsed)
        << "the time so far stays";
    EXPECT_EQ(iconCount(ICON_CHARMED), 1);

    int frames = runUntil(400, [&] { return target.ctl().findStateRecord(CS_CHARMED) == nullptr; });
    EXPECT_NEAR(f32(frames) / 60.0f, 4.0f, 0.05f) << "the 5 s run from the charm's first second";
}

TEST_F(Reactions, ACharmThatDropsThePlayerUsesItsSecondTimeAndGivesTheTargetBack)
{
    Fighter& target = victim();
    run(5);
    // Hit type 47 is what selects helpPlayerTime. The two charm entries in the script hold the
    // same times, so the 7 s here against 3 s in the test above comes from the hit type, not from
    // the name.
    strike(target, attack("charm_drop", 1, {45, 47}), nullptr);
    const CombatStateRecord* record = target.ctl().findStateRecord(CS_CHARMED);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(charmSeconds(*record, false), 7.0f);
    EXPECT_TRUE(ownerOf(target).brainTarget);
    // Seven seconds are 420 steps; the limit of 600 merely stops the wait if the charm never ends.
    const int frames = runUntil(600, [&] { return target.ctl().findStateRecord(CS_CHARMED) == nullptr; });
    EXPECT_NEAR(f32(frames) / 60.0f, 7.0f, 0.05f);
    EXPECT_FALSE(ownerOf(target).brainTarget) << "the brain targets the player again";
}

TEST_F(Reactions, AHitFromTheCharmsSourceEndsItAtItsNextUpdateAndGivesTheBrainItsTarget)
{
    Fighter& source = fighter(0.0f, -1.5f, 0);
    Fighter& other = fighter(1.5f, 0.0f, 0);
    Fighter& target = victim();
    run(5);
    strike(target, attack("charm_drop", 1, {45, 47}), &source.attacker);
    target.target.stored.attacker = &source.attacker; // the source the character keeps
    // A hit without a recoil animation leaves the state alone, so what happens to the charm
    // depends on who struck and on nothing else.
    const CombatAttackData* tap = attack("tap", 1, {55});
    strike(target, tap, &other.attacker);
    run(2);
    EXPECT_NE(target.ctl().findStateRecord(CS_CHARMED), nullptr) << "another's hit ends no charm";
    strike(target, tap, &source.attacker);
    // Only a few steps of the 7 s have passed, so the charm cannot have run out by itself.
    run(1);
    EXPECT_EQ(target.ctl().findStateRecord(CS_CHARMED), nullptr);
    EXPECT_FALSE(ownerOf(target).brainTarget);
}

TEST_F(Reactions, NoCharmWithoutItsPropertyOrForACharmImmuneCharacter)
{
    Fighter& target = victim();
    run(5);
    strike(target, attack("unlisted", 1, {45}), nullptr);
    EXPECT_EQ(target.ctl().findStateRecord(CS_CHARMED), nullptr);
    EXPECT_EQ(target.ctl().state, CS_HIT) << "the rest of the reaction runs";

    // This time the charm's name is listed, which leaves the attribute as the only reason for no
    // charm.
    target.data.attributes = kNoLyingDown;
    strike(target, attack("charm", 1, {45}), nullptr);
    EXPECT_EQ(target.ctl().findStateRecord(CS_CHARMED), nullptr);
}

TEST_F(Reactions, SleepEndsTheCharm)
{
    Fighter& target = victim();
    run(5);
    strike(target, attack("charm_drop", 1, {45, 47}), nullptr);
    // Entering sleep does not remove the charm record by itself; the charm goes at its next
    // update, hence the single step before the checks.
    strike(target, attack("sleep", 1, {53}), nullptr);
    EXPECT_EQ(target.ctl().state, CS_SLEEP);
    run(1);
    EXPECT_EQ(target.ctl().findStateRecord(CS_CHARMED), nullptr);
    EXPECT_FALSE(ownerOf(target).brainTarget);
}

// ---- sleep ----

TEST_F(Reactions, ASleepYawnsKeepsItsSourceAndLastsItsPropertyTime)
{
    Fighter& hitter = fighter(0.0f, -1.5f, 0);
    Fighter& target = victim();
    run(5);
    strike(target, attack("sleep", 1, {53}), &hitter.attacker);
    EXPECT_EQ(target.ctl().state, CS_SLEEP);
    EXPECT_EQ(target.playing(), kYawn);
    EXPECT_EQ(target.target.stored.attacker, &hitter.attacker) << "the sleep's source";
    EXPECT_EQ(iconCount(ICON_ASLEEP), 1);
    // Two seconds are 120 steps, measured from the strike; the tolerance of 0.05 s allows three
    // steps either way.
    const int frames = runUntil(300, [&] { return target.ctl().state != CS_SLEEP; });
    EXPECT_NEAR(f32(frames) / 60.0f, 2.0f, 0.05f);
    EXPECT_EQ(target.ctl().state, CS_GROUND);
}

TEST_F(Reactions, ASleepWithoutItsPropertyEndsAtItsNextUpdate)
{
    Fighter& target = victim();
    run(5);
    strike(target, attack("unlisted_sleep", 1, {53}), nullptr);
    EXPECT_EQ(target.ctl().state, CS_SLEEP);
    // With no listed time there is nothing to wait for, so one update is enough to bring the
    // sleeper back to the ground state.
    run(1);
    EXPECT_EQ(target.ctl().state, CS_GROUND);
}

TEST_F(Reactions, ASleeperWithoutAYawnShowsTheStunnedIdleAtOnce)
{
    // With the yawn's clip gone, the sleeper falls back to the stunned idle, which SetUp gave a
    // clip.
    species->anims[kYawn].animation = nullptr;
    Fighter& target = victim();
    run(5);
    strike(target, attack("sleep", 1, {53}), nullptr);
    EXPECT_EQ(target.ctl().state, CS_SLEEP);
    EXPECT_EQ(target.playing(), kIdleStun);
}

TEST_F(Reactions, OnlyItsSourceWakesASleeperThatTakesNoOtherReaction)
{
    Fighter& source = fighter(0.0f, -1.5f, 0);
    Fighter& other = fighter(1.5f, 0.0f, 0);
    Fighter& target = victim();
    run(5);
    strike(target, attack("sleep", 1, {53}), &source.attacker);
    // Hits whose recoil plays no animation leave the state as it is.
    const CombatAttackData* tap = attack("tap", 1, {55});
    strike(target, tap, &other.attacker);
    // A wake-up takes effect at an update, so the sleeper must be given steps before its staying
    // asleep means anything.
    run(2);
    EXPECT_EQ(target.ctl().state, CS_SLEEP) << "another's hit wakes nobody";
    strike(target, tap, &source.attacker);
    EXPECT_EQ(target.ctl().state, CS_SLEEP);
    run(1);
    EXPECT_EQ(target.ctl().state, CS_GROUND) << "the source's hit ends the sleep at its next update";
}

// ---- in the air ----

// The airborne reactions: CS_AIR counts as in the air.
class InTheAir : public Reactions {
protected:
    // Changes the state and not the height: the body stays where it stands. The assertion returns
    // from this helper alone, so a failure is reported but the calling test goes on.
    static void lift(Fighter& f)
    {
        f.ctl().setState(CS_AIR, false, 0);
        ASSERT_TRUE(f.ctl().isAirborne());
    }
};

TEST_F(InTheAir, AnEnemyHitInTheAirIsJuggledAndItsAttackersChainStartsAgain)
{
    Fighter& hitter = fighter(0.0f, -1.5f, 0);
    Fighter& target = victim();
    run(5);
    lift(target);
    // Not zero, so that the restart of the chain can be seen.
    hitter.attacker.chainHits = 4;
    strike(target, attack("jab", 1, {}), &hitter.attacker);
    EXPECT_EQ(target.ctl().state, CS_AIRHIT);
    // One hit leaves two records: the one at index 0, and the float behind it that carries the
    // fall.
    ASSERT_EQ(target.ctl().records.size(), 2u);
    EXPECT_EQ(target.ctl().records[1].id, CS_FLOAT);
    EXPECT_EQ(ownerOf(target).juggles, 1);
    EXPECT_EQ(hitter.attacker.chainHits, 0);

    lift(target);
    strike(target, attack("jab", 1, {}), nullptr);
    EXPECT_EQ(target.ctl().state, CS_AIRHIT) << "a hit from no attacker juggles too";
    EXPECT_EQ(ownerOf(target).juggles, 2);
    // Leaving the fall by way of the ground state stops the mover, so the test does not end with a
    // body still held by it.
    target.ctl().setState(CS_GROUND, false, 0);
}

TEST_F(InTheAir, APlayerTypeOrAHeavyCharacterRecoilsInsteadOfAJuggle)
{
    Fighter& heavy = victim(-2.0f, 0.0f);
    heavy.data.attributes = kHeavy;
    run(5);
    lift(heavy);
    strike(heavy, attack("jab", 1, {}), nullptr);
    EXPECT_EQ(heavy.ctl().state, CS_HIT);

    // The flag sits in the species that all fighters share, so it is set only after the heavy
    // fighter has been checked. Set earlier, either cause could have explained that recoil.
    species->isPlayerCharType = true;
    Fighter& hero = victim(2.0f, 0.0f);
    run(1);
    lift(hero);
    strike(hero, attack("jab", 1, {}), nullptr);
    EXPECT_EQ(hero.ctl().state, CS_HIT);
    EXPECT_EQ(ownerOf(hero).juggles, 0);
}

TEST_F(InTheAir, AGuardBreakMeetingTheCharacterInTheAirJugglesItAtLevelFive)
{
    Fighter& target = victim();
    run(5);
    lift(target);
    // The hit starts at level 2, so the 5 read below must have been written on the way into the
    // juggle.
    target.target.current = hitRecord(attack("breaker", 2, {27}), nullptr, target);
    target.ctl().enterGuardBreak(); // as a blocked shield breaker calls it
    EXPECT_EQ(target.ctl().state, CS_AIRHIT);
    EXPECT_EQ(target.target.current.attackLevel, 5) << "a knock-down from it lasts five times as long";
    EXPECT_EQ(ownerOf(target).juggles, 1);
    target.ctl().setState(CS_GROUND, false, 0);
}

TEST_F(InTheAir, ASleepWhileTheMoverCarriesTheCharacterJugglesItAtLevelFive)
{
    Fighter& target = victim();
    run(5);
    // Started by hand, since it is the running mover together with the airborne state that turns
    // the sleep into a juggle.
    target.ctl().mover.start(target.body.get(), KM_COLLIDE);
    lift(target);
    // The hit is placed and the state entered directly, which tests the entry into CS_SLEEP itself
    // without the choice made by enterHitReaction.
    target.target.current = hitRecord(attack("sleep", 1, {53}), nullptr, target);
    target.ctl().setState(CS_SLEEP, true, 0);
    EXPECT_EQ(target.ctl().state, CS_AIRHIT);
    EXPECT_EQ(target.target.current.attackLevel, 5);
    EXPECT_EQ(target.target.stored.attack, nullptr) << "no sleep source kept";
    target.ctl().setState(CS_GROUND, false, 0);
}

// ---- knock-down ----

TEST_F(Reactions, AKnockDownLastsItsLevelTimesTheBaseTimeAndShowsTheStunIcons)
{
    combatGlobals().tuning.baseKoTime = 1.5f;
    combatGlobals().tuning.randKoTime = 0.25f;
    Fighter& target = victim();
    run(5);
    strike(target, attack("down", 3, {2}), nullptr);
    EXPECT_EQ(target.ctl().state, CS_DOWN);
    // Base time plus or minus the random part, times the level: with 1.5, 0.25 and level 3 the
    // down time lies between 3.75 s and 5.25 s.
    EXPECT_GE(target.target.current.downTime, (1.5f - 0.25f) * 3.0f);
    EXPECT_LE(target.target.current.downTime, (1.5f + 0.25f) * 3.0f);
    EXPECT_EQ(iconCount(ICON_STUN), 1);
    EXPECT_EQ(iconCount(ICON_TRIANGLE), 1);
}

TEST_F(Reactions, ARecoilEndsOnTheGroundOnceItsAnimationIsDone)
{
    Fighter& target = victim();
    run(5);
    strike(target, attack("jab", 1, {}), nullptr);
    ASSERT_EQ(target.ctl().state, CS_HIT);
    const int frames = runUntil(120, [&] { return target.ctl().state != CS_HIT; });
    EXPECT_EQ(target.ctl().state, CS_GROUND);
    // A 0.4 s clip at three quarters speed takes about 0.53 s, which is 32 steps; 36 leaves four
    // to spare.
    EXPECT_LE(frames, 36) << "at most the 0.4 s clip, at three quarters of its speed";
}

TEST_F(Reactions, AKnockedDownCharacterGetsUpAfterItsKnockOutTime)
{
    combatGlobals().tuning.baseKoTime = 1.0f;
    // Without the random part the time is exact: 1.0 times level 2 gives 2.0, so the check below
    // can use equality.
    combatGlobals().tuning.randKoTime = 0.0f;
    Fighter& target = victim();
    run(5);
    strike(target, attack("down", 2, {2}), nullptr);
    ASSERT_EQ(target.ctl().state, CS_DOWN);
    EXPECT_EQ(target.target.current.downTime, 2.0f);
    // The control gets the length from its owner, and ReactOwner::knockOutTime answers with the
    // downTime just written into the hit.
    const int frames = runUntil(300, [&] { return target.ctl().state != CS_DOWN; });
    EXPECT_EQ(target.ctl().state, CS_WAKEUP);
    EXPECT_NEAR(f32(frames) / 60.0f, 2.0f, 0.05f);
}

struct DownCase {
    const char* name;
    u32 attributes;
    bool knockdownClip;
    bool noAttack;
    s32 state;
};
void PrintTo(const DownCase& c, std::ostream* os)
{
    *os << c.name;
}

// These rows enter CS_DOWN directly and so show what the state does when it cannot be held. A
// heavy character ends in CS_GROUND here, whereas struck through the reaction it recoils into
// CS_HIT.
const DownCase kDownCases[] = {
    {"LiesDown", 0, true, false, CS_DOWN},
    {"HeavyStaysUp", kHeavy, true, false, CS_GROUND},
    {"NeverLyingGetsUpAtOnce", kNoLyingDown, true, false, CS_WAKEUP},
    {"WithoutTheClipStaysUp", 0, false, false, CS_GROUND},
    {"WithoutAttackDataStaysUp", 0, true, true, CS_GROUND},
};

class KnockDown : public Reactions, public testing::WithParamInterface<DownCase> {};

TEST_P(KnockDown, EntersItsState)
{
    const DownCase& c = GetParam();
    if (!c.knockdownClip)
        species->anims[kKnockdown].animation = nullptr;
    Fighter& target = victim();
    target.data.attributes = c.attributes;
    run(5);
    target.target.current = hitRecord(c.noAttack ? nullptr : attack("down", 2, {2}), nullptr, target);
    // Bypasses enterHitReaction, which would already have turned a heavy character away before the
    // knock-down.
    target.ctl().setState(CS_DOWN, true, 0);
    EXPECT_EQ(target.ctl().state, c.state);
    ASSERT_FALSE(target.ctl().records.empty());
    // The first record must agree with the state, so a refused knock-down may not leave its own
    // record in front.
    EXPECT_EQ(target.ctl().records.front().id, c.state);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnockDown, testing::ValuesIn(kDownCases),
                         [](const testing::TestParamInfo<DownCase>& info) { return info.param.name; });

TEST_F(Reactions, ACharacterWithoutStunIconsLiesDownWithoutThem)
{
    Fighter& target = victim();
    target.data.attributes = kNoStunIcons;
    run(5);
    strike(target, attack("down", 2, {2}), nullptr);
    EXPECT_EQ(target.ctl().state, CS_DOWN);
    EXPECT_EQ(iconCount(ICON_STUN), 0);
    EXPECT_EQ(iconCount(ICON_TRIANGLE), 0);
}

// ---- float and juggle ----

TEST_F(Reactions, AFloatFallsUnderItsRecordsGravityAndAFloatWithoutOneStaysPut)
{
    Fighter& target = victim();
    run(5);
    ThrowCarriedPayload launch;
    // Given as a positive pull; the mover takes it as a downward acceleration of -4.
    launch.gravity = 4.0f;
    CombatAttackProperties floatRecord;
    floatRecord.type = 6;
    floatRecord.data = std::make_unique<ThrowCarriedPayload>(launch);

    // Hit type 6 asks for the float and 39 for the catch markers. The record has no knockback data
    // yet, so the first strike floats without starting the mover.
    HitRecord r = hitRecord(attack("float", 2, {6, 39}), nullptr, target);
    strike(target, r);
    EXPECT_EQ(target.ctl().state, CS_AIRHIT);
    EXPECT_FALSE(target.ctl().mover.active) << "no float record: the body stays where the hit left it";

    // Type and data go together: the type tells what kind of payload the property record holds.
    r.knockbackType = 6;
    r.knockbackData = &floatRecord;
    target.ctl().setState(CS_GROUND, false, 0);
    strike(target, r);
    const KnockbackMover& mover = target.ctl().mover;
    ASSERT_TRUE(mover.active);
    EXPECT_EQ(mover.acceleration.z, -4.0f);
    EXPECT_EQ(mover.timeLimit, 0.45f);
    EXPECT_EQ(mover.velocity.x, 1.0f);
    EXPECT_EQ(mover.velocity.z, 4.0f);
    EXPECT_EQ(iconCount(ICON_AIR_HIT), 1) << "the catch markers of hit type 39";
    // Ends the float while floatRecord still exists; it is local to this test and the hit refers
    // to it by plain pointer.
    target.ctl().setState(CS_GROUND, false, 0);
}

TEST_F(Reactions, ASecondFloatOnAFloatStartsTheMoverAfreshAndLeavesTheBodyItsGravity)
{
    Fighter& target = victim();
    run(5);
    // Kept from before any float, as the mover sets the body's own coefficient to zero while it
    // holds it.
    const f32 gravity = target.frame()->settings.gravityCoefficient;
    ASSERT_NE(gravity, 0.0f);
    CombatAttackProperties floatRecord;
    floatRecord.type = 6;
    floatRecord.data = std::make_unique<ThrowCarriedPayload>();
    HitRecord r = hitRecord(attack("float", 2, {6}), nullptr, target);
    r.knockbackType = 6;
    r.knockbackData = &floatRecord;
    strike(target, r);
    EXPECT_EQ(target.frame()->settings.gravityCoefficient, 0.0f) << "the mover holds the body";
    const std::size_t steps = target.ctl().mover.steps.size();
    // Forced to true so that the second start has something to clear.
    target.ctl().mover.onGround = true;
    strike(target, r); // a float's exit into another float keeps the mover going
    EXPECT_EQ(target.ctl().mover.steps.size(), steps) << "no step runs twice";
    EXPECT_FALSE(target.ctl().mover.onGround) << "the new fall has not landed";
    // The exit hands back the gravity saved at the start. Had the second float saved it again, it
    // would have stored the zero set by the first, and the body would be left weightless.
    target.ctl().setState(CS_GROUND, false, 0);
    EXPECT_FALSE(target.ctl().mover.active);
    EXPECT_EQ(target.frame()->settings.gravityCoefficient, gravity);
}

struct JuggleCase {
    const char* name;
    s32 jugglesBefore;
    bool powered;
    bool playerType;
    // The size of the pull; the test compares it with the mover's z acceleration under a minus
    // sign.
    f32 gravity;
};
void PrintTo(const JuggleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Three earlier juggles add 0.45 to the base of 9.8, and a powered player doubles that to 0.9. The
// last row has both and still gives 12.5, so a player type ignores them.
const JuggleCase kJuggleCases[] = {
    {"FirstJuggle", 0, false, false, 9.8f},
    {"ThirdJuggle", 3, false, false, 9.8f + 0.45f},
    {"ThirdJugglePowered", 3, true, false, 9.8f + 0.9f},
    {"PlayerTypeAlways", 3, true, true, 12.5f},
};

class JuggleFall : public Reactions, public testing::WithParamInterface<JuggleCase> {};

TEST_P(JuggleFall, FallsWithItsGravity)
{
    const JuggleCase& c = GetParam();
    Species* kind = species.get();
    kind->isPlayerCharType = c.playerType;
    Fighter& player = fighter(3.0f, 0.0f, 0);
    // Powered means that the globals know a player whose attack level is above zero; in the other
    // rows no player is set.
    if (c.powered) {
        player.attacker.attackLevel = 1;
        combatGlobals().player.set(&player);
    }
    Fighter& target = victim();
    run(5);
    ownerOf(target).juggles = c.jugglesBefore;
    target.target.current = hitRecord(attack("juggle", 2, {}), nullptr, target);
    // CS_JUGGLE is what is asked for, but the control then reports CS_AIRHIT, as it does for a
    // float.
    target.ctl().setState(CS_JUGGLE, true, 0);
    EXPECT_EQ(target.ctl().state, CS_AIRHIT);
    ASSERT_TRUE(target.ctl().mover.active);
    EXPECT_NEAR(target.ctl().mover.acceleration.z, -c.gravity, 1e-5f);
    EXPECT_EQ(target.playing(), ANIM_FALL_UP);
    target.ctl().setState(CS_GROUND, false, 0);
    // The global entry refers to a fighter of this test, so it is dropped before that fighter
    // goes.
    combatGlobals().player.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, JuggleFall, testing::ValuesIn(kJuggleCases),
                         [](const testing::TestParamInfo<JuggleCase>& info) { return info.param.name; });

// ---- guard break ----

TEST_F(Reactions, AGuardBreakOnTheGroundRecoilsByTheAttacksLevel)
{
    Fighter& target = victim();
    run(5);
    target.target.current = hitRecord(attack("breaker", 4, {27}), nullptr, target);
    target.ctl().setState(CS_GUARDBREAK, true, 0);
    EXPECT_EQ(target.ctl().state, CS_GUARDBREAK);
    // One record means the guard break took its recoil animation without adding a hit state beside
    // it.
    ASSERT_EQ(target.ctl().records.size(), 1u);
    EXPECT_EQ(target.playing(), kRecoilHeavy);

    // All three recoils go, so no other one can step in for the heavy one.
    species->anims[kRecoilHeavy].animation = nullptr;
    species->anims[kRecoilLight].animation = nullptr;
    species->anims[kRecoilStun].animation = nullptr;
    // Back to the ground first, so that the second guard break is a real entry and not a leftover
    // of the first.
    target.ctl().setState(CS_GROUND, false, 0);
    target.ctl().setState(CS_GUARDBREAK, true, 0);
    EXPECT_EQ(target.ctl().state, CS_GUARDBREAK) << "a missing recoil stops no guard break";
}

// ---- being thrown ----

TEST_F(Reactions, AThrowPlaysTheVictimsAnimationOfTheMoveAndHoldsBothCollisionFlags)
{
    Fighter& thrower = fighter(0.0f, -1.0f, 0);
    Fighter& target = victim();
    run(5);
    SpecialMove move;
    // The attack names the move, and the hit at the same place in the other list names the
    // victim's animation: "toss" leads to "knockdown_1", which is the slot kKnockdown.
    move.attacks = {{"toss", -1}};
    move.hits = {{"knockdown_1", -1}};
    move.kind = kMoveKindSpecial;
    // The move set keeps the address of the local move, which is why the list is emptied at the
    // end of the test.
    thrower.attacker.moveSet.specialMoves = {{&move, 0}};

    const int before = target.playing();
    target.target.current = hitRecord(attack("toss", 2, {4}), &thrower.attacker, target);
    target.ctl().setState(CS_THROW, true, 0);
    EXPECT_EQ(target.playing(), before) << "a grab that is no throw (hit type 10) does nothing";
    EXPECT_FALSE(ownerOf(target).collisionFlags);

    target.target.current = hitRecord(attack("unknown", 2, {4, 10}), &thrower.attacker, target);
    // The attempt before asked for CS_THROW as well; going through the ground makes each attempt
    // start alike.
    target.ctl().setState(CS_GROUND, false, 0);
    target.ctl().setState(CS_THROW, true, 0);
    EXPECT_EQ(target.playing(), before) << "no move of that name";

    // Now both conditions hold: hit type 10 marks a throw, and the thrower has a move with this
    // attack's name.
    target.target.current = hitRecord(attack("toss", 2, {4, 10}), &thrower.attacker, target);
    target.ctl().setState(CS_GROUND, false, 0);
    target.ctl().setState(CS_THROW, true, 0);
    EXPECT_EQ(target.ctl().state, CS_THROW);
    EXPECT_EQ(target.playing(), kKnockdown) << "the victim's animation named by the move";
    EXPECT_TRUE(ownerOf(target).collisionFlags);
    thrower.attacker.moveSet.specialMoves.clear();
}

// ---- death ----

TEST_F(Reactions, DeathWhileLaunchedWaitsForTheCharacterToLieDown)
{
    Fighter& target = victim();
    run(5);
    target.target.current = hitRecord(attack("launch", 2, {3}), nullptr, target);
    target.ctl().setState(CS_AIRHIT, false, 0);
    target.target.hitPoints = 0;

    target.ctl().enterDead(0, 0);
    EXPECT_EQ(target.ctl().state, CS_AIRHIT) << "no death in the air";
    // The death is put off: deathState holds the state to wait for.
    EXPECT_EQ(target.ctl().deathState, CS_DOWN);

    // In this test the death call only counts, it does not kill. That is why enterDead is called
    // again below, in the place of the fighting character.
    target.ctl().setState(CS_DOWN, true, 0);
    EXPECT_EQ(target.target.deaths, 1) << "arriving in CS_DOWN makes the death call";
    // The fighting character's death call dies at once now that it lies down.
    target.ctl().enterDead(0, 0);
    EXPECT_EQ(target.ctl().state, CS_DEAD);
    EXPECT_EQ(target.ctl().deathState, 0);
    EXPECT_EQ(target.playing(), kKnockdown) << "an enemy dying down stays in its knock-down";
    EXPECT_TRUE(ownerOf(target).collisionFlags);
}

TEST_F(Reactions, AHitOnTheGroundCallsOffADeathWaitingForTheKnockDown)
{
    Fighter& target = victim();
    run(5);
    // No hit is needed to get there; being in CS_AIRHIT is enough to put the death off.
    target.ctl().setState(CS_AIRHIT, false, 0);
    target.ctl().enterDead(0, 0);
    ASSERT_EQ(target.ctl().deathState, CS_DOWN);
    target.ctl().setState(CS_GROUND, false, 0);
    // The knock-down the death waited for will not come now, so the reaction clears the wait.
    strike(target, attack("jab", 1, {}), nullptr);
    EXPECT_EQ(target.ctl().deathState, 0);
}

TEST_F(Reactions, ADelayedDeathOnlyStoresItsDelayAndState)
{
    Fighter& target = victim();
    run(5);
    // The first argument is a delay in frames, the second a state to wait for. With either one set
    // the call stores it and returns; no step runs in this test, so the delay does not count down.
    target.ctl().enterDead(5, 0);
    EXPECT_EQ(target.ctl().deathDelay, 5);
    target.ctl().enterDead(0, CS_HIT);
    EXPECT_EQ(target.ctl().deathState, CS_HIT);
    EXPECT_EQ(target.ctl().state, CS_GROUND);
    target.ctl().enterDead(0, 0);
    EXPECT_EQ(target.ctl().state, CS_GROUND) << "waiting for CS_HIT, it is not dying in CS_GROUND";
}

TEST_F(Reactions, ADeathDelayedFiveFramesIsCalledOnTheFifthTick)
{
    Fighter& target = victim();
    run(5);
    target.target.hitPoints = 0;
    target.ctl().enterDead(5, 0); // as a guard break that emptied the hit points asks
    // Four steps must leave the count at zero and the fifth must raise it, which pins the delay to
    // the exact tick.
    run(4);
    EXPECT_EQ(target.target.deaths, 0);
    run(1);
    EXPECT_EQ(target.target.deaths, 1);
}

struct DeathAnimCase {
    const char* name;
    std::initializer_list<int> hitTypes;
    bool playerType;
    int anim;
};
void PrintTo(const DeathAnimCase& c, std::ostream* os)
{
    *os << c.name;
}

// Hit type 4 alone means the victim dies held, and it goes on with what it was playing. Adding 3
// puts it back on the death clip, and a player type plays that clip even when held.
const DeathAnimCase kDeathAnimCases[] = {
    {"Plain", {}, false, kDeath},
    {"InItsThrowersHands", {4}, false, kUnchanged},
    {"ThrownThenLaunched", {4, 3}, false, kDeath},
    {"PlayerTypeInHands", {4}, true, kDeath},
};

class DeathAnim : public Reactions, public testing::WithParamInterface<DeathAnimCase> {};

TEST_P(DeathAnim, PlaysItsClip)
{
    const DeathAnimCase& c = GetParam();
    species->isPlayerCharType = c.playerType;
    Fighter& target = victim();
    run(5);
    const int before = target.playing();
    // Placed without a reaction, so the fighter still plays its standing slot when it dies and an
    // unchanged slot can be recognised.
    target.target.current = hitRecord(attack("kill", 2, c.hitTypes), nullptr, target);
    target.ctl().enterDead(0, 0);
    EXPECT_EQ(target.ctl().state, CS_DEAD);
    EXPECT_EQ(target.playing(), c.anim == kUnchanged ? before : c.anim);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeathAnim, testing::ValuesIn(kDeathAnimCases),
                         [](const testing::TestParamInfo<DeathAnimCase>& info) { return info.param.name; });

TEST_F(Reactions, ADeadEnemyLiesTwoSecondsFadesOverThreeAndGoes)
{
    Fighter& target = victim();
    run(5);
    target.ctl().enterDead(0, 0);
    // One step short of the 120 that make two seconds, so the fade must not have begun.
    run(119);
    EXPECT_EQ(target.body->alpha, 1.0f);
    // That is 209 steps since death, about 89 of them in a fade of 180, which leaves an alpha
    // close to 0.5.
    run(90);
    EXPECT_NEAR(target.body->alpha, 0.5f, 0.02f);
    EXPECT_EQ(ownerOf(target).removals, 0);
    const int frames = runUntil(120, [&] { return ownerOf(target).removals > 0; });
    // Both sides include the five settling steps, so the comparison comes down to 300 steps from
    // death to removal: 120 lying and 180 fading.
    EXPECT_NEAR(f32(5 + 119 + 90 + frames) / 60.0f, 5.0f + 5.0f / 60.0f, 0.05f);
    EXPECT_NEAR(target.body->alpha, 0.0f, 0.02f);
}

TEST_F(Reactions, TheDeadPlayerNeitherFadesNorGoes)
{
    Fighter& target = victim();
    ownerOf(target).player = true;
    run(5);
    target.ctl().enterDead(0, 0);
    // About 6.7 s, well past the 5 s after which an enemy would be gone.
    run(400);
    EXPECT_EQ(target.body->alpha, 1.0f);
    EXPECT_EQ(ownerOf(target).removals, 0);
}

TEST_F(Reactions, ADeadEnemyGoesAtOnceWhilePlayerControlIsOffUnlessItsBrainKeepsIt)
{
    // The callback answering false is what turns player control off.
    combatHost::setCombatInput([] { return false; });
    Fighter& gone = victim(-2.0f, 0.0f);
    Fighter& kept = victim(2.0f, 0.0f);
    ownerOf(kept).keepsBody = true;
    run(5);
    gone.ctl().enterDead(0, 0);
    kept.ctl().enterDead(0, 0);
    // A single step, where a dead enemy otherwise stays for 300. Both fighters die in the same
    // step and differ in keepsBody, so that flag alone explains the result.
    run(1);
    EXPECT_EQ(ownerOf(gone).removals, 1);
    EXPECT_EQ(ownerOf(kept).removals, 0);
}

} // namespace
