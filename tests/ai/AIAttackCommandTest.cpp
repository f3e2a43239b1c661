// The attack base on real fighting characters: the attack phases, cool-down and stagger, the
// melee and throwing ranges, the thrower's stand point, the leap's start and the special guard of
// the shield carriers.
#include "ai/AIAttackCommand.h"

#include "ai/AttackCommands.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/CombatState.h"
#include "tests/ai/AttackWorld.h"

#include <string>

namespace {

using aitest::FixedDraw;
using aitest::kStanding;
using aitest::kStep;

// Fixture for the attack tests. The world's helpers place a player and computer-driven enemies and
// hand an enemy a command; this class adds only the Lua data of the two leaps. Tests that loop
// over a table call fresh() at the top of each pass and set species, data and characters up after
// it.
class AttackBase : public aitest::AttackWorld {
protected:
    // The two leaps' distances and crowd limit; `withCrowdLimit` false leaves property 51 off the
    // attack data, so the leaps count as having no data.
    void useLeaps(f32 minimum, f32 maximum, s32 crowd, bool withCrowdLimit = true)
    {
        // The rows of type 51 are written to the properties list in either case; `withCrowdLimit`
        // changes only the hit types on the attack rows. Leaving 51 out of that list is therefore
        // enough to make a leap count as having no data.
        std::string script = "combatattackdata_list = {\n";
        const char* hitTypes = withCrowdLimit ? "{ 18, 51 }" : "{ 18 }";
        for (const char* name : {"attack_leap_antic", "superjump_antic"})
            script += std::string("{ char = \"ctl_fighter\", name = \"") + name +
                      "\", hittype = " + hitTypes + " },\n";
        // The script assigns the whole list anew, so the ordinary attack has to be listed again
        // beside the leaps. This row also closes the table.
        script += "{ char = \"ctl_fighter\", name = \"attack_1\", atklvl = 1, damage = 1.0 } }\n";
        script += "combatattackproperties_list = {\n";
        for (const char* name : {"attack_leap_antic", "superjump_antic"}) {
            // std::to_string writes a float with six decimals, so a minimum of 2 reaches Lua as
            // 2.000000, while the integer crowd limit is written as it stands.
            script += std::string("{ char = \"ctl_fighter\", name = \"") + name +
                      "\", type = 18, minrange = " + std::to_string(minimum) +
                      ", maxrange = " + std::to_string(maximum) + " },\n";
            script += std::string("{ char = \"ctl_fighter\", name = \"") + name +
                      "\", type = 51, maxattackers = " + std::to_string(crowd) + " },\n";
        }
        script += "}\n";
        // A failing ASSERT leaves only this helper, not the test that called it; the test then
        // runs on with the data loaded earlier.
        ASSERT_EQ(runScript(g_luaState, script.c_str()), "");
        // The script has to run before this point because the loaders below take up the new lists.
        // The earlier records are freed first, so one case's limits do not mix with those of the
        // case before.
        freeAttackData();
        freeAttackProperties();
        CombatAttackData::loadList(controltest::kBodyName, 0);
        CombatAttackProperties::loadList(controltest::kBodyName);
    }
};

TEST_F(AttackBase, PhasesPassInOneCallWithoutAStaggerAndWaitForOne)
{
    player(0.0f, 1.0f);
    Combat& c = enemy(0.0f, 0.0f);
    auto& command = give<AIAttackCommand>(c, AICOMMAND_ATTACK_WHEN_APPROACHED, "{ attackInterval = 2 }");
    EXPECT_EQ(command.attackPhase, 2) << "the first attack needs no stagger";

    // Phase 0 with a stagger of half the stagger time: the draw, then nothing yet.
    command.attackPhase = 0;
    // The stagger is the draw times this value: half of 1.0 gives the 0.5 expected below.
    command.attackRandomStaggerTime = 1.0f;
    {
        FixedDraw half(aitest::kDrawHalf);
        // One call makes the draw in phase 0 and goes on to phase 1, which then holds the attack
        // back. No timer is stepped here, so the stagger still has its full value afterwards.
        EXPECT_FALSE(command.tryAttack());
    }
    EXPECT_EQ(command.attackPhase, 1);
    EXPECT_FLOAT_EQ(command.stagger, 0.5f);
    EXPECT_FALSE(c.control()->isAttacking());

    // Without a stagger time the three phases pass in one call and the attack starts.
    command.attackPhase = 0;
    // Any draw times 0 is 0, so phase 1 has nothing to wait for and no fixed draw is needed.
    command.attackRandomStaggerTime = 0.0f;
    EXPECT_TRUE(command.tryAttack());
    EXPECT_TRUE(c.control()->isAttacking());
    // A started attack puts the phase back to 0 and loads the cool-down from attackInterval, so
    // the next attack has to draw its stagger again.
    EXPECT_EQ(command.attackPhase, 0);
    EXPECT_FLOAT_EQ(command.cooldown, 2.0f);
    EXPECT_FALSE(command.tryAttack()) << "not while the attack runs";
}

TEST_F(AttackBase, TheAttackIntervalAndTheStaggerSpaceTheAttacks)
{
    struct Case {
        const char* table;
        // Both bounds count steps from one start to the next. The upper ones leave three frames of
        // slack: 120 + 3 without a stagger, 120 + 60 + 3 with the longest one.
        int shortest; // frames between the first two attacks, inclusive
        int longest;
    };
    // 2 s of cool-down is 120 frames; a stagger of up to 1 s adds up to 60 more.
    const Case cases[] = {
        {"{ attackInterval = 2 }", 120, 123},
        {"{ attackInterval = 2, attackRandomStaggerTime = 1 }", 120, 183},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.table);
        fresh();
        player(0.0f, 1.0f);
        Combat& c = enemy(0.0f, 0.0f);
        give(c, AICOMMAND_ATTACK_WHEN_APPROACHED, k.table);
        // 200 steps are enough for the slowest case: a first attack on frame 1 and a second at
        // most 183 frames later, on frame 184.
        const std::vector<int> starts = attackStarts(c, 200);
        // This must be an ASSERT, since the lines below read the second element and a shorter
        // vector would be read out of bounds.
        ASSERT_GE(starts.size(), 2u);
        EXPECT_EQ(starts[0], 1) << "the first attack starts at once";
        EXPECT_GE(starts[1] - starts[0], k.shortest);
        EXPECT_LE(starts[1] - starts[0], k.longest);
    }
}

// The table pins which end of each range is included. A thrower is in range from 3.0 inclusive up
// to 10.0 exclusive, and a melee fighter below 1.5 exclusive.
struct RangeCase {
    const char* name;
    bool thrower;
    f32 distance; // along x
    bool inRange;
};

// A melee attack radius of 1.5; a thrower's range of 10 with a minimum distance of 3.
const RangeCase kRangeCases[] = {
    {"melee just inside", false, 1.49f, true},
    {"melee at the radius", false, 1.5f, false},
    {"thrower short of the minimum", true, 2.99f, false},
    {"thrower at the minimum", true, 3.0f, true},
    {"thrower just inside the range", true, 9.99f, true},
    {"thrower at the range", true, 10.0f, false},
};

TEST_F(AttackBase, InAttackRangeByRadiusOrBetweenTheThrowersMinimumAndRange)
{
    // Set once ahead of the loop, so the cases rely on fresh() leaving this setting alone.
    AIGeneralSettings::instance().rangedAttackMinimumDistanceFromTarget = 3.0f;
    for (const RangeCase& k : kRangeCases) {
        SCOPED_TRACE(k.name);
        fresh();
        // The command takes its throwing flag from the species, so the species is set before the
        // character and its command are made.
        species->isProjectile = k.thrower;
        Combat& target = player(k.distance, 0.0f);
        Combat& c = enemy(0.0f, 0.0f);
        c.aiStats.projectileTargetRange.set(10.0f);
        auto& command = give<AIAttackCommand>(c, AICOMMAND_ATTACK_WHEN_APPROACHED);
        EXPECT_EQ(command.isProjectile, k.thrower);
        // For a melee fighter `range` is not the distance tested by inAttackRange(): it is 5 here,
        // yet a target at 1.5 is already out of reach.
        EXPECT_FLOAT_EQ(command.range, k.thrower ? 10.0f : 5.0f);
        EXPECT_EQ(command.inAttackRange(), k.inRange);
        // The checks below expect a refusal for another reason, which proves something only where
        // the distance itself is accepted.
        if (!k.inRange)
            continue;
        // Even a small rest of cool-down blocks the attack. It goes back to 0 afterwards so that
        // the next refusal can come only from the flag.
        command.cooldown = 0.1f;
        EXPECT_FALSE(command.inAttackRange()) << "not while cooling down";
        command.cooldown = 0.0f;
        // A target busy in its special move with flag 23 up is out of reach.
        target.control()->setState(CS_SPECIAL, false);
        // Lowering the flag again leaves the target in CS_SPECIAL, so the last check shows that
        // the state alone does not put it out of reach.
        target.gameObject()->setFlag(23, true);
        EXPECT_FALSE(command.inAttackRange());
        target.gameObject()->setFlag(23, false);
        EXPECT_TRUE(command.inAttackRange());
    }
}

TEST_F(AttackBase, AThrowersTargetPositionLiesBeyondItsTargetThenTheLeashApplies)
{
    struct Case {
        const char* name;
        bool thrower;
        Vec3 self;
        Vec3 target;
        f32 leash;
        Vec3 expected; // x and y; z is the target's
    };
    // From (0,0) to (3,4) is 5 units along (0.6, 0.8); ten more beyond the target add (6, 8) and
    // give (9, 12). With no distance there is no direction, so +x is used: 2 + 10 = 12. The leash
    // is compared with those 5 units: 6 lets the point stand, 4 sends the thrower home. The target
    // is about 6.4 from the home point, so measuring from there would fail the leash of 6. A leash
    // of 0 is no limit.
    const Case cases[] = {
        {"melee: the target itself", false, {0, 0, 0}, {3, 4, 0}, 0.0f, {3, 4, 0}},
        {"beyond the target along the line", true, {0, 0, 0}, {3, 4, 0}, 0.0f, {9, 12, 0}},
        {"on the target: along +x", true, {2, 2, 0}, {2, 2, 0}, 0.0f, {12, 2, 0}},
        {"target within the leash", true, {0, 0, 0}, {3, 4, 0}, 6.0f, {9, 12, 0}},
        {"target beyond the leash: home", true, {0, 0, 0}, {3, 4, 0}, 4.0f, {-1, -1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        species->isProjectile = k.thrower;
        player(k.target.x, k.target.y);
        Combat& c = enemy(k.self.x, k.self.y);
        // Home differs from the start position in every case, so going home cannot be mistaken for
        // standing still.
        c.homePoint = {-1.0f, -1.0f, kStanding};
        c.aiStats.projectileTargetRange.set(10.0f);
        c.aiStats.doNotGoFurtherThan.set(k.leash);
        auto& command = give<AIAttackCommand>(c, AICOMMAND_PROJECTILE_ATTACK);
        Vec3 out{};
        command.getTargetPosition(out);
        EXPECT_NEAR(out.x, k.expected.x, 1e-4f);
        EXPECT_NEAR(out.y, k.expected.y, 1e-4f);
        EXPECT_NEAR(out.z, kStanding, 1e-4f);
    }
}

// One call of startLeap: the leap data, the scene and the status expected. Each refused case
// breaks a single condition, so its status names that condition. Both distance limits are
// exclusive, and the facing limit lies between 19 and 21 degrees.
struct LeapCase {
    const char* name;
    f32 minimum, maximum;
    s32 crowd;
    bool withCrowdLimit;
    f32 distance;     // the target along +y
    f32 heading;      // degrees the leaper is turned from +y
    bool busy;        // the leaper is in its hit reaction
    bool crowdAround; // a second AI character stands beside the target
    s32 status;
};

// The leaps reach from 2 to 8 unless a case says otherwise; the crowd is counted within 3 of the
// target, the leaper among it when it stands that near.
const LeapCase kLeapCases[] = {
    {"started", 2, 8, 0, true, 5, 0, false, false, LEAP_STARTED},
    {"the control busy", 2, 8, 0, true, 5, 0, true, false, LEAP_NOT_ACCEPTED},
    {"no crowd limit on the data", 2, 8, 0, false, 5, 0, false, false, LEAP_NO_DATA},
    {"at the minimum", 2, 8, 0, true, 2, 0, false, false, LEAP_TOO_CLOSE},
    {"at the maximum", 2, 8, 0, true, 8, 0, false, false, LEAP_TOO_FAR},
    {"a maximum of 0 is no limit", 2, 0, 0, true, 20, 0, false, false, LEAP_STARTED},
    {"turned 19 degrees away", 2, 8, 0, true, 5, 19, false, false, LEAP_STARTED},
    {"turned 21 degrees away", 2, 8, 0, true, 5, 21, false, false, LEAP_NOT_FACING},
    {"one near the target, limit 1", 2, 8, 1, true, 3.5f, 0, false, true, LEAP_STARTED},
    {"two near the target, limit 1", 2, 8, 1, true, 2.5f, 0, false, true, LEAP_CROWDED},
    {"a crowd without a limit", 2, 8, 0, true, 2.5f, 0, false, true, LEAP_STARTED},
};

TEST_F(AttackBase, StartLeapChecksInOrderAndStartsTheLeapsCustomState)
{
    AIGeneralSettings::instance().leapAttackEnemySearchRange = 3.0f;
    for (const LeapCase& k : kLeapCases) {
        SCOPED_TRACE(k.name);
        fresh();
        useLeaps(k.minimum, k.maximum, k.crowd, k.withCrowdLimit);
        Combat& target = player(0.0f, 0.0f);
        // The target stands at the origin and the leaper straight below it, so a heading of 0
        // looks directly at the target.
        Combat& c = enemy(0.0f, -k.distance);
        face(c, k.heading);
        // This one stands about 1.12 from the target and so is counted within 3. A leaper at 2.5
        // makes it two, above the limit of 1; a leaper at 3.5 is not counted and leaves one, which
        // the limit allows.
        if (k.crowdAround)
            enemy(1.0f, 0.5f);
        if (k.busy)
            c.control()->setState(CS_HIT, false);
        const Vec3 d = target.position() - c.position();
        s32 status = LEAP_UNTRIED;
        // startLeap takes the squared distance in the plane, while the limits in the data are
        // plain distances: a target 5 away is passed as 25.
        const bool started = startLeap(c, target, d.x * d.x + d.y * d.y, status);
        EXPECT_EQ(status, k.status);
        EXPECT_EQ(started, k.status == LEAP_STARTED);
        if (!started)
            continue;
        CombatControl& control = *c.control();
        EXPECT_EQ(control.customStateFn, &customStateLeapAttack);
        EXPECT_EQ(control.customMove.kind, 2u);
        EXPECT_EQ(control.customMove.firstFrame, 1);
        EXPECT_EQ(control.thrownLink.target(), target.gameObject()) << "the leap's target";
    }
}

TEST_F(AttackBase, WithBothLeapsARollOfExactlyFiftyPicksTheLeapAttack)
{
    struct Case {
        bool canDoSpecialAttack;
        u32 draw;
        CustomStateFn expected;
    };
    // The special attack needs both the character's permission and a roll strictly above 50;
    // without the permission a high roll still gives the leap attack.
    const Case cases[] = {
        {true, aitest::kDrawHalf, &customStateLeapAttack},
        {true, aitest::kDrawJustAboveHalf, &customStateSuperJump},
        {false, aitest::kDrawJustAboveHalf, &customStateLeapAttack},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.canDoSpecialAttack << " " << k.draw);
        fresh();
        Combat& target = player(0.0f, 0.0f);
        Combat& c = enemy(0.0f, -5.0f);
        c.aiStats.canDoSpecialAttack = k.canDoSpecialAttack;
        s32 status = LEAP_UNTRIED;
        // Installed after the characters are in place, so that the fixed value serves startLeap's
        // roll and not their set-up.
        FixedDraw draw(k.draw);
        ASSERT_TRUE(startLeap(c, target, 25.0f, status));
        EXPECT_EQ(c.control()->customStateFn, k.expected);
    }
}

TEST_F(AttackBase, ALeapPendsUntilItStartsAndTurnsTheLeaperToward)
{
    Combat& target = player(0.0f, 0.0f);
    Combat& c = enemy(0.0f, -5.0f);
    c.aiStats.leapAttackAnimCrouchTime.set(0.4f);
    // The flag has to be up before the command is given: the new command takes it over as its own
    // pending leap and clears it on the brain, so a later command does not leap again.
    brainOf(c).leapAtPlayer = true;
    auto& command = give<AIAttackCommand>(c, AICOMMAND_SEEK_AND_DESTROY);
    EXPECT_TRUE(command.leap) << "the brain's one-shot leap";
    EXPECT_FALSE(brainOf(c).leapAtPlayer);

    AIGeneralSettings::instance().leapAttackEnabled = false;
    // The setting only suspends the leap: the request is still pending and is used further down.
    EXPECT_FALSE(command.tryLeap());
    AIGeneralSettings::instance().leapAttackEnabled = true;

    face(c, 90.0f);
    // True means that the leap has claimed this step, not that it has begun. The pending flag and
    // the absent custom state tell the two apart.
    EXPECT_TRUE(command.tryLeap()) << "not facing: it turns and the leap stays pending";
    EXPECT_TRUE(command.leap);
    EXPECT_EQ(c.control()->customStateFn, nullptr);

    face(c, 0.0f);
    EXPECT_TRUE(command.tryLeap());
    EXPECT_FALSE(command.leap);
    // The crouch time from the character's stats becomes the time for which the leaper goes on
    // turning toward its target.
    EXPECT_FLOAT_EQ(command.turnTimer, 0.4f);
    EXPECT_EQ(c.control()->thrownLink.target(), target.gameObject());
}

// Which name counts depends on the carrier: knight and prince are matched by the name on the
// character data, pirate and witch by the character's own key. The witch's name on the data
// therefore raises no guard even at a distance of 1.
struct GuardCase {
    const char* name;
    const char* dataName;
    const char* key; // the character's own name; null keeps the fixture's
    bool shield;
    f32 distance;
    CustomStateFn machine; // null: no guard
};

// The shield radii: knight 4, witch 3, prince 2.
const GuardCase kGuardCases[] = {
    {"knight inside", "evil_knight", nullptr, true, 3.5f, &guardStateMiniBoss},
    {"knight without shield", "evil_knight", nullptr, false, 3.5f, nullptr},
    {"knight outside", "evil_knight", nullptr, true, 4.0f, nullptr},
    {"pirate by its own name", "other", "pirate_03", true, 3.5f, &guardStateMiniBoss},
    {"witch", "other", "witch_05", true, 2.5f, &guardStateWitch},
    {"witch outside", "other", "witch_05", true, 3.5f, nullptr},
    {"prince", "prince_aldric", nullptr, true, 1.5f, &guardStateAttacker},
    {"the witch's name on the data", "witch_05", nullptr, true, 1.0f, nullptr},
    {"anyone else", "ctl_fighter", nullptr, true, 1.0f, nullptr},
};

TEST_F(AttackBase, ShieldCarriersOfFourNamesRaiseTheirGuardWhenTheTargetComesNear)
{
    AIGeneralSettings& settings = AIGeneralSettings::instance();
    settings.specialGuardRadiusShieldKnight = 4.0f;
    settings.specialGuardRadiusShieldWitch = 3.0f;
    settings.specialGuardRadiusPrinceAldric = 2.0f;
    for (const GuardCase& k : kGuardCases) {
        SCOPED_TRACE(k.name);
        fresh();
        player(0.0f, k.distance);
        Combat& c = enemy(0.0f, 0.0f);
        CharacterData data;
        data.name = k.dataName;
        data.attributes = 1u << 3;
        c.characterData_ = &data;
        c.hasShield_ = k.shield;
        if (k.key)
            c.AttackerObject::characterKey = k.key;
        auto& command = give<AIAttackCommand>(c, AICOMMAND_STAND_GROUND);
        // The guard is raised from the timer step, so no attack has to be tried for it. A distance
        // equal to the radius, 4.0 for the knight, is already outside.
        command.updateTimers(kStep);
        CombatControl& control = *c.control();
        EXPECT_EQ(control.customStateFn, k.machine);
        if (k.machine) {
            EXPECT_EQ(control.customMove.kind, 3u);
            EXPECT_EQ(control.customMove.firstFrame, k.machine == &guardStateWitch ? 1 : 0);
        } else {
            EXPECT_NE(control.getEffectiveState(), CS_GUARD);
        }
        // `data` is a local of this pass, so the character must let go of it before the pass ends.
        // The brains are dropped here too, before the next pass builds its own.
        c.characterData_ = nullptr;
        brains.clear();
    }
}

} // namespace
