/*
 * Turns hits into knockback and checks the level, velocity and facing written for the struck
 * target and for splash targets around it. The fixture loads a strength table and three attack
 * properties, and a test picks one by attack name and hit type. The result for the struck target
 * is written into the caller's record, while splash targets receive their own copies through
 * onHit. The last test passes a launch record on to the in-flight catch check.
 */
#include "combat/CombatKnockback.h"

#include "combat/CombatControl.h"
#include "combat/CombatMaths.h"
#include "tests/combat/CombatDataFixture.h"
#include "tests/combat/CombatFighters.h"
#include "tests/support/GameObjects.h"

#include <cmath>
#include <vector>

namespace {

// An object standing where the test puts it.
class Placed : public objecttest::PlainObject {
public:
    explicit Placed(const Vec3& where) : at(where) {}
    void getPosition(Vec3& out) const override { out = at; }
    Vec3 at;
};

// A target that keeps every record delivered to it.
class Catcher : public CombatTarget {
public:
    // The owner member is constructed before the body runs, so attach gets the address of a
    // finished object whose position is already set.
    explicit Catcher(const Vec3& where) : owner(where) { attach(&owner, "catcher", 1); }
    bool isTargetable() override { return true; }
    bool isCatchable() override { return true; }
    bool onHit(HitRecord* record) override
    {
        // Keeps a copy, so a test can read the record after the knockback call has returned.
        received.push_back(*record);
        return true;
    }
    Placed owner;
    std::vector<HitRecord> received;
};

void expectVector(const f32* v, Vec3 expected, const char* what)
{
    EXPECT_NEAR(v[0], expected.x, 1e-4f) << what;
    EXPECT_NEAR(v[1], expected.y, 1e-4f) << what;
    EXPECT_NEAR(v[2], expected.z, 1e-4f) << what;
}

class Knockback : public CombatData {
protected:
    void SetUp() override
    {
        CombatData::SetUp();
        run(R"(
pushback_strength_table = { lvl1 = 1, launch_lvl1 = 10, launch_lvl2 = 20, launch_lvl3 = 30, launch_lvl4 = 40,
                            launch_lvl5 = 50 }
combatattackproperties_list = {
    { char = "hero", name = "push", type = 3, min_dist = 0, max_dist = 4, min_dir = { 0, 1, 0 }, min_lvl = 1,
      max_dir = { 0, 1, 0 }, max_lvl = 5 },
    { char = "hero", name = "lift", type = 6, min_dist = 0, max_dist = 4, min_dir = { 0, 1, 1 }, min_lvl = 2,
      max_dir = { 0, 1, 1 }, max_lvl = 2, timeperlvl = 0.5, distperlvl = 1, gravity = 10, catch_mintime = 0.4 },
    { char = "hero", name = "dud", type = 6, min_dist = 0, max_dist = 4, min_dir = { 0, 1, 1 }, min_lvl = 0,
      max_dir = { 0, 1, 1 }, max_lvl = 0, timeperlvl = 0, distperlvl = 1 },
}
)");
        // Both loaders read the script tables defined just above, so they have to come after the
        // run call.
        readPushbackTable();
        CombatAttackProperties::loadList("hero");
        // Takes part in the distance: a target 2.5 units away counts as 2 units away.
        source.bodyRadius = 0.5f;
    }
    static CombatAttackData attack(const char* name, std::initializer_list<int> hitTypes)
    {
        CombatAttackData record;
        record.charKey = "hero";
        record.name = name;
        // Each listed type becomes one bit, so {3, 25} sets bits 3 and 25. The one is widened to
        // 64 bits first, which keeps shifts of 32 and more valid.
        for (int type : hitTypes)
            record.hittype |= u64(1) << type;
        return record;
    }
    HitRecord recordOf(const CombatAttackData& data, CombatTarget* target)
    {
        HitRecord record;
        // Only the address is kept, so the attack must outlive the record. The tests hold it in a
        // local variable for this reason and don't pass a temporary.
        record.attack = &data;
        record.target = target;
        return record;
    }

    KnockbackSource source;
};

TEST_F(Knockback, DistanceSetsLevelStrengthAndFacing)
{
    const CombatAttackData push = attack("push", {3});
    Catcher struck({0.0f, 2.5f, 0.0f});
    HitRecord record = recordOf(push, &struck);
    applyDistanceKnockback(source, record, struck.owner.at, {}, {});
    EXPECT_EQ(record.knockbackType, 3u);
    ASSERT_NE(record.knockbackData, nullptr);
    // Halfway through the range 0 to 4 gives the level halfway from 1 to 5: 1 + 0.5 * 4 = 3. The
    // strength is then launch_lvl3, which is 30.
    EXPECT_EQ(record.attackLevel, 3) << "2 of 4 units past the attacker's body: level 3";
    expectVector(record.knockback, {0.0f, 30.0f, 0.0f}, "along where the attacker faces");
    EXPECT_EQ(record.facing[0], 0.0f);
    // The facing points against the knockback and keeps its length, so 30 along y gives -30.
    EXPECT_FLOAT_EQ(record.facing[1], -30.0f) << "facing is not normalised";
    EXPECT_TRUE(struck.received.empty()) << "the caller delivers the struck target's record";

    // Beside the attacker: without hit type 25 still where the attacker faces, with it away from it.
    Catcher beside({2.5f, 0.0f, 0.0f});
    // The target is again 2.5 units away, only along x, so level and strength stay the same and
    // only the direction can differ between the two records.
    HitRecord facing = recordOf(push, &beside);
    applyDistanceKnockback(source, facing, beside.owner.at, {}, {});
    expectVector(facing.knockback, {0.0f, 30.0f, 0.0f}, "the attacker's frame");
    const CombatAttackData measured = attack("push", {3, 25});
    HitRecord away = recordOf(measured, &beside);
    applyDistanceKnockback(source, away, beside.owner.at, {}, {});
    expectVector(away.knockback, {30.0f, 0.0f, 0.0f}, "the line from attacker to target");

    // No property of type 3: nothing changes.
    const CombatAttackData plain = attack("jab", {3});
    HitRecord untouched = recordOf(plain, &struck);
    // A preset value shows whether the call writes to the vector; a zero could hide an overwrite
    // with zero.
    untouched.knockback[1] = 7.0f;
    applyDistanceKnockback(source, untouched, struck.owner.at, {}, {});
    EXPECT_EQ(untouched.knockbackType, 0u);
    EXPECT_EQ(untouched.knockback[1], 7.0f);
}

TEST_F(Knockback, SplashTargetsGetCopiesMeasuredFromTheStruckTarget)
{
    const CombatAttackData push = attack("push", {3, 9});
    const Vec3 at = {0.0f, 2.5f, 0.0f};
    Catcher struck(at);
    Catcher coincident(at);
    Catcher left({-2.5f, 2.5f, 0.0f});
    const std::vector<CombatTarget*> targets = {&left, &coincident};
    // The second number of a pair is an index into targets: 1 is the coincident one and 0 the left
    // one. Index 7 lies past the end of the two entries and must be skipped.
    const std::vector<SplashPair> pairs = {{0.0f, 1}, {1.0f, 0}, {2.0f, 7}};
    HitRecord record = recordOf(push, &struck);
    applyDistanceKnockback(source, record, at, targets, pairs);

    ASSERT_EQ(coincident.received.size(), 1u);
    const HitRecord& near = coincident.received[0];
    EXPECT_EQ(near.target, &coincident);
    // No distance from the struck target gives the minimum level 1, and so the strength 10.
    EXPECT_EQ(near.attackLevel, 1);
    expectVector(near.knockback, {0.0f, 10.0f, 0.0f}, "a coincident target turns by yaw and pitch 0");
    // The offset between the two is a zero vector, which has no direction; normalising it by its
    // length would give NaN.
    EXPECT_FALSE(std::isnan(near.facing[0]));

    ASSERT_EQ(left.received.size(), 1u);
    // Graded on the 2.5 units between the two targets and not on the 1.0 in the pair, which would
    // give a lower level.
    EXPECT_EQ(left.received[0].attackLevel, 3);
    expectVector(left.received[0].knockback, {-30.0f, 0.0f, 0.0f}, "outwards from the struck target");

    EXPECT_EQ(record.target, &struck) << "the struck target's record is not the splash copy";
    expectVector(record.knockback, {0.0f, 30.0f, 0.0f}, "the struck target's own");
    EXPECT_TRUE(struck.received.empty());
}

TEST_F(Knockback, LaunchFliesToItsPointInItsTime)
{
    const CombatAttackData lift = attack("lift", {6, 9});
    const Vec3 at = {0.0f, 2.5f, 0.0f};
    Catcher struck(at);
    Catcher behind({0.0f, 4.5f, 0.0f});
    HitRecord record = recordOf(lift, &struck);
    applyLaunchKnockback(source, at, {&behind}, record, {{0.0f, 0}});
    EXPECT_EQ(record.knockbackType, 6u);
    // Minimum and maximum level are both 2 for this attack, so distance has no say in it.
    EXPECT_EQ(record.attackLevel, 2);
    // Level 2: one second of flight to a point 2 units out; the lift's along-path share gives the
    // horizontal speed, the part across the path the 0.5 g t upward one.
    expectVector(record.knockback, {0.0f, 2.0f, 5.0f}, "launch velocity");
    EXPECT_FLOAT_EQ(record.facing[1], -1.0f) << "normalised for the struck target";
    ASSERT_EQ(behind.received.size(), 1u);
    expectVector(behind.received[0].knockback, {0.0f, 2.0f, 5.0f}, "from the struck target outwards");
    EXPECT_FLOAT_EQ(behind.received[0].facing[1], -2.0f) << "not normalised in the copies";
}

TEST_F(Knockback, ALaunchWithoutFlightTimeLaunchesNothing)
{
    const CombatAttackData dud = attack("dud", {6, 9});
    const Vec3 at = {0.0f, 2.5f, 0.0f};
    Catcher struck(at);
    Catcher behind({0.0f, 4.5f, 0.0f});
    HitRecord record = recordOf(dud, &struck);
    // Only y is preset, so the checks below show that the launch neither clears this value nor
    // adds to the other two.
    record.knockback[1] = 4.0f;
    applyLaunchKnockback(source, at, {&behind}, record, {{0.0f, 0}});
    EXPECT_EQ(record.knockback[0], 0.0f);
    EXPECT_EQ(record.knockback[1], 4.0f) << "the knockback it had";
    EXPECT_EQ(record.knockback[2], 0.0f);
    EXPECT_TRUE(behind.received.empty());

    // Nor can it be caught in a flight that never happens.
    FighterControlObject fighter;
    // State and time are chosen so that they would allow a catch, which leaves the record as the
    // reason for the refusal.
    fighter.control.state = CS_AIRHIT;
    fighter.control.stateTime = 5.0f;
    Catcher flying({0.0f, 0.0f, 0.0f});
    // Attaching again replaces the placed owner with the fighter, whose control supplies the
    // state. The fighter is declared first and so outlives the target.
    flying.attach(&fighter, "flying", 1);
    flying.current = record;
    flying.current.attackLevel = 0;
    EXPECT_FALSE(isCatchableInFlight(flying));
}

} // namespace
