// Level and character scripts are outside data: every loader meets wrong types, NaN, huge numbers,
// long digit texts and missing keys with its defaults or a saturated integer, never a crash.
#include "combat/CharacterData.h"
#include "combat/CombatTables.h"
#include "tests/combat/CombatDataFixture.h"

#include <functional>

namespace {

using OutsideData = CombatData;

// The script only fills the Lua state; check then calls the loader and tests what it made of the
// data.
struct Case {
    const char* name;
    const char* script;
    std::function<void()> check;
};

TEST_F(OutsideData, EveryLoaderTakesDefaultsOrSaturates)
{
    const Case cases[] = {
        {"attack data",
         R"(combatattackdata_list = { 5, "x", { char = "c", name = "a", texgroup = "99999999999999999999",
             atklvl = 0/0, hits = 1e30, hitstop = -1e30, damage = "lots", hittype = "3", right_arm = 1 },
             { char = "c", name = "b" } })",
         [] {
             // The twenty digits saturate to 2147483647, so the first record belongs to that
             // group. Its key joins char, name and group: "c", "a" and "2147483647".
             CombatAttackData::loadList("c", 0x7fffffff);
             const CombatAttackData* a = findAttackDataByKey("ca2147483647");
             ASSERT_NE(a, nullptr) << "the digits saturate";
             // A NaN that is present reads 0, while a missing atklvl takes the default 1, as
             // record b shows below.
             EXPECT_EQ(a->atklvl, 0);
             EXPECT_EQ(a->hits, 0x7fffffff);
             EXPECT_EQ(a->hitstop, s32(0x80000000));
             EXPECT_EQ(a->damage, 0.0f);
             EXPECT_EQ(a->hittype, 0u);
             // Record b names no texgroup and is loaded under group 0, so its values are the
             // defaults for missing keys.
             CombatAttackData::loadList("c", 0);
             const CombatAttackData* b = findAttackData("c", "b", nullptr, 0);
             ASSERT_NE(b, nullptr);
             EXPECT_EQ(b->atklvl, 1);
             EXPECT_EQ(b->critdmg, 1.2f);
             EXPECT_EQ(b->hits, 1);
         }},
        {"attack data list not a table", "combatattackdata_list = 3",
         [] {
             CombatAttackData::loadList("c", 0);
             EXPECT_EQ(attackDataCount(), 0);
         }},
        {"properties", R"(combatattackproperties_list = { true, { char = "c", type = 1e30 },
             { char = "c", type = 3, min_lvl = 0/0, max_dir = "up", min_dir = { "a" } },
             { char = "c", type = 12, tap = "x", spin_rate = 0/0 }, { char = "c", type = 40, data = 4 } })",
         [] {
             CombatAttackProperties::loadList("c");
             // The bare true is skipped and the four tables count, even the one with type 1e30.
             // That type saturates to 0x7fffffff, under which the last check of this row looks it
             // up.
             EXPECT_EQ(attackPropertiesCount(), 4);
             CombatAttackData record;
             record.charKey = "c";
             record.name = "default";
             const auto* keys = findAttackProperties(record, 3)->as<ThrowKeysPayload>();
             EXPECT_EQ(keys->minLvl, 0);
             EXPECT_EQ(keys->maxDir.x, 0.0f);
             // The distance is NaN, which fails every ordered comparison, so a clamp can let it
             // through. The reading must still give a level from 1 to 5.
             const ThrowReading reading = interpolateByDistance(*keys, 0.0f / 0.0f);
             EXPECT_GE(reading.level, 1);
             EXPECT_LE(reading.level, 5);
             EXPECT_TRUE(findAttackProperties(record, 12)->as<InputPatternPayload>()->tap.empty());
             EXPECT_TRUE(findAttackProperties(record, 40)->as<EffectListPayload>()->entries.empty());
             EXPECT_NE(findAttackProperties(record, 0x7fffffff), nullptr);
         }},
        {"combos and moves", R"(combatattackdata_list = { { char = "c", name = "a" } }
             combodefs = { 1, { characters = "c" }, { characters = { "c", 4 }, texgroup = 0/0, strings = { "a", {} }, mode = 1e30 } }
             combat_special_moves = { c = { 7, { attack = "a", inputs = { "z", 1e30, -5, 0/0 }, targets = 3, prereqs = { 64, 1e30 } } } })",
         [] {
             CombatAttackData::loadList("c", 0);
             CharacterComboSet set;
             buildCharacterComboSet(set, "c", 0);
             // The number is skipped, and the entry whose characters is a text gives no combo. The
             // third entry's NaN texgroup reads 0 and so matches the group asked for.
             ASSERT_EQ(set.combos.size(), 1u) << "NaN texgroup reads 0";
             EXPECT_EQ(set.combos[0].combo->mode, 0x7fffffff);
             ASSERT_EQ(set.combos[0].combo->strings.size(), 2u);
             EXPECT_EQ(set.combos[0].combo->strings[1].name, "");
             ASSERT_EQ(movesOfKindList(set, 0).size(), 0u);
             ASSERT_EQ(loadSpecialMoves("c").size(), 1u);
             const SpecialMove& move = *loadSpecialMoves("c")[0];
             // Of the four inputs one value is left, the 0 from NaN; 1e30 and -5 are dropped, not
             // saturated into the list.
             EXPECT_EQ(move.inputs, (std::vector<s32>{0})) << "\"z\" reads 7 and NaN 0";
             EXPECT_TRUE(move.targets.empty());
             EXPECT_EQ(move.prereqs, 0u);
         }},
        {"globals and character rows", R"(combat_data_stuff = { base_hp = 1e30, base_impulse = "x" }
             combat_linked_chars = { 4, { base = 5, list = { 6, {} } }, { list = "x" } }
             troll_power_levels = { "x", { count = -5 }, { count = 0/0 } }
             characterdata_list = { "x", [true] = { hp = 1 }, c = { hp = 0/0, attributes = { "x", 1e30, -1 }, texgroup = {} } })",
         [] {
             loadCombatData();
             EXPECT_EQ(combatGlobals().tuning.baseHp, 0x7fffffff);
             EXPECT_EQ(combatGlobals().tuning.baseImpulse, 20000.0f);
             ASSERT_EQ(linkedCharacterTable().size(), 2u);
             // A number is taken as its text, so base 5 becomes "5" and the list's 6 is found as
             // "6".
             EXPECT_EQ(linkedCharacterTable()[0].base, "5");
             EXPECT_EQ(resolveLinkedCharacter(std::string("6")), "5");
             ASSERT_EQ(combatGlobals().trollPowerLevels.size(), 2u);
             const CharacterData* c = CharacterData::find("c", 0);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->hp, 0);
             EXPECT_EQ(c->texgroup, 0);
             // The text sets bit 1. The other two both land on bit 31, since only the low five
             // bits of the number choose the bit.
             EXPECT_EQ(c->attributes, (1u << 1) | (1u << 31)) << "1, 2147483647 & 31, -1 & 31";
             // Rows that are not tables count here, unlike in the attack lists above.
             EXPECT_EQ(CharacterData::count(), 3) << "the string row, the boolean key's row, c";
         }},
        {"species",
         R"(cNewSpecies({ name = {}, contactType = 1 }) cNewSpecies({ name = "s", contactType = 1e30, flightHeight = "x", aiStats = 3 }))",
         [] {
             // The first species has a table for a name and is not entered, so only "s" remains.
             EXPECT_EQ(Species::tableCount(), 1);
             const Species* s = Species::create("s");
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->contactType, 0x7fffffff);
             EXPECT_EQ(s->flightHeight, 0.0f);
         }},
    };
    // An ASSERT inside check returns from that lambda alone, so the state is still renewed and the
    // later rows still run; the trace names the row that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        run(c.script);
        c.check();
        // A new Lua state drops the row's globals, which the next row's loaders could otherwise
        // read. The species command lives in the state too, so it must be registered again or
        // cNewSpecies would be nil.
        closeScriptState();
        createScriptState();
        registerSpeciesCommand(g_luaState);
    }
}

TEST(DecimalText, LeadingDigitsSaturating)
{
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit, so " 12abc" gives 12 and "2.9" gives 2. Text without leading digits gives 0.
    const struct {
        const char* text;
        s32 value;
    } cases[] = {{"0", 0},
                 {"3", 3},
                 {" 12abc", 12},
                 {"-7", -7},
                 {"abc", 0},
                 {"", 0},
                 {"99999999999999999999", 0x7fffffff},
                 {"-99999999999999999999", s32(0x80000000)},
                 {"2.9", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(combat::decimalInteger(c.text), c.value) << c.text;
    EXPECT_EQ(combat::decimalInteger(nullptr), 0);
}

} // namespace
