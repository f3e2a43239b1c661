/*
 * Checks how attack properties are stored, found and turned into typed payloads, and how throw
 * keys are read between their two ends. Script rows are loaded per character; a lookup then joins
 * the attack's character, name and property type into a key and falls back to a default entry for
 * that type. The type also decides which payload a row gets, so as<> has to name the matching one.
 * The throw tests fill a payload by hand and need no script.
 */
#include "combat/CombatAttackProperties.h"

#include "tests/combat/CombatDataFixture.h"

namespace {

using AttackPropertiesTest = CombatData;

// Builds a record by hand with just the fields that identify an attack, so properties can be
// looked up without loading attack data.
CombatAttackData attack(const char* character, const char* name, const char* type = "")
{
    CombatAttackData record;
    record.charKey = character;
    record.name = name;
    record.type = type;
    return record;
}

// Keys are plain concatenations: "a" with type 10 and "a1" with type 0 meet; the first stays.
TEST_F(AttackPropertiesTest, KeysDefaultsAndCollisions)
{
    run(R"(combatattackproperties_list = {
        { char = "knight", name = "punch", type = 19, chargelevel = 4 },
        { char = "", type = 19, chargelevel = 1 },
        { char = "k", name = "a", type = 10 },
        { char = "k", name = "a1", type = 0 },
        { char = "k", name = "t31", type = 31 },
        { char = "k", name = "t16", type = 16 },
    })");
    CombatAttackProperties::loadList("knight");
    CombatAttackProperties::loadList("");
    CombatAttackProperties::loadList("k");
    const CombatAttackProperties* own = findAttackProperties(attack("knight", "punch"), 19);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->as<ValuesPayload>()->values[0], 4.0f) << "knightpunch19";
    // The kick has no type 19 row of its own, so the row with the empty char answers. Type 18 has
    // neither, and the lookup gives null.
    const CombatAttackProperties* fallback = findAttackProperties(attack("knight", "kick"), 19);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->as<ValuesPayload>()->values[0], 1.0f) << "default19";
    EXPECT_EQ(findAttackProperties(attack("knight", "kick"), 18), nullptr);
    // Six rows are loaded, but k + a + 10 and k + a1 + 0 both make ka10, which leaves five.
    EXPECT_EQ(attackPropertiesCount(), 5) << "a10 is stored once";
    const CombatAttackProperties* collided = findAttackProperties(attack("k", "a"), 10);
    ASSERT_NE(collided, nullptr);
    EXPECT_EQ(collided->type, 10) << "the first entry in the list's order";
    const CombatAttackProperties* empty = findAttackProperties(attack("k", "t31"), 31);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->data, nullptr);
    EXPECT_TRUE(empty->as<EffectListPayload>()->entries.empty());
    // Type 31 without any keys still gets a payload with an empty list, while type 16 gets none;
    // data can therefore be null on a record that was found.
    const CombatAttackProperties* none = findAttackProperties(attack("k", "t16"), 16);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->data, nullptr);
}

TEST_F(AttackPropertiesTest, PayloadsReadTheirKeys)
{
    run(R"(combatattackproperties_list = {
        { char = "c", name = "spin", type = 12, spin_rate = 90, tap = { 1, 2.9 } },
        { char = "c", name = "push0", type = 58, dir = { 0, 0, 0 } },
        { char = "c", name = "push", type = 58, dir = { 0, 3, 4 }, force = 2 },
        { char = "c", name = "fx", type = 40, data = { { loc = 2, name = "spark", flag = 1 }, 7 } },
        { char = "c", name = "dive", type = 38 },
        { char = "c", name = "carry", type = 4, animname_run = "carry_run" },
    })");
    CombatAttackProperties::loadList("c");
    const auto* spin = findAttackProperties(attack("c", "spin"), 12)->as<InputPatternPayload>();
    // The rate is given in degrees and kept in radians, so 90 becomes pi / 2. The tap value 2.9 is
    // cut to 2, not rounded, and the absent release list reads as empty.
    EXPECT_EQ(spin->spinRate, 1.5707964f);
    EXPECT_EQ(spin->tap, (std::vector<s32>{1, 2}));
    EXPECT_TRUE(spin->release.empty());
    const auto* still = findAttackProperties(attack("c", "push0"), 58)->as<DirectionPayload>();
    // A zero direction has no length to divide by; it must stay zero instead of becoming NaN.
    EXPECT_EQ(still->dir.y, 0.0f);
    const auto* push = findAttackProperties(attack("c", "push"), 58)->as<DirectionPayload>();
    // (0, 3, 4) has length 5 and is stored as (0, 0.6, 0.8); force is kept apart as the magnitude.
    EXPECT_FLOAT_EQ(push->dir.y, 0.6f);
    EXPECT_FLOAT_EQ(push->dir.z, 0.8f);
    EXPECT_EQ(push->magnitude, 2.0f);
    const auto* fx = findAttackProperties(attack("c", "fx"), 40)->as<EffectListPayload>();
    ASSERT_EQ(fx->entries.size(), 2u);
    EXPECT_EQ(fx->entries[0].name, "spark");
    EXPECT_EQ(fx->entries[0].loc, 2);
    EXPECT_EQ(fx->entries[1].name, "") << "a row that is no table reads its defaults";
    // The row gives no values, so these are the defaults for type 38.
    const auto* dive = findAttackProperties(attack("c", "dive"), 38)->as<ValuesPayload>();
    EXPECT_EQ(dive->values[1], 0.1f);
    EXPECT_EQ(dive->values[2], 100.0f);
    EXPECT_NE(AnimNameTable::find("carry_run"), 0);
}

TEST(ThrowKeys, InterpolateByLevelAndDistance)
{
    ThrowKeysPayload p;
    p.minLvl = 1;
    p.maxLvl = 5;
    p.minDist = 2.0f;
    p.maxDist = 8.0f;
    p.minDir = {1.0f, 0.0f, 0.0f};
    p.maxDir = {0.0f, 1.0f, 0.0f};
    // The distance snaps to one end instead of blending. Level 3 is exactly halfway, (3 - 1) / (5
    // - 1) = 0.5, and still takes the near end; level 4, at 0.75, takes the far one.
    for (s32 level : {0, 1, 2, 3})
        EXPECT_EQ(interpolateByLevel(p, level).distance, 2.0f) << level;
    for (s32 level : {4, 5, 9})
        EXPECT_EQ(interpolateByLevel(p, level).distance, 8.0f) << level;
    EXPECT_EQ(interpolateByLevel(p, 9).level, 5);

    p.minDist = 0.0f;
    p.maxDist = 10.0f;
    const ThrowReading far = interpolateByDistance(p, 15.0f);
    EXPECT_EQ(far.distance, 10.0f);
    EXPECT_EQ(far.direction.y, 1.0f);
    EXPECT_EQ(far.level, 5);
    // Equal ends read as the near end, not as a level of no number.
    p.maxDist = 0.0f;
    // The distance 3 lies past both ends, yet the near end wins: the fraction would be 3 / 0, so
    // equal ends must be handled apart from the clamp that sent 15 to the far end.
    const ThrowReading flat = interpolateByDistance(p, 3.0f);
    EXPECT_EQ(flat.direction.x, 1.0f);
    EXPECT_EQ(flat.level, 1);
}

} // namespace
