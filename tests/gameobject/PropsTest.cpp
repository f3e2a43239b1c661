/*
 * Tests sets of named numbers, texts and flags, packed into memory blocks and looked up along a
 * chain of parents. Sets come from Lua tables, which scripts enter into lists by name, or from
 * entries built in C++ and held by the test. A lookup tries the set's own blocks, then its
 * parents, and hands out the caller's fallback on a miss. Setters leave table values alone and put
 * new ones into blocks with fixed text fields. An entry takes 4 bytes plus its name without
 * terminator plus its value, which explains the byte counts checked here.
 */
#include "gameobject/Props.h"

#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/support/PropSets.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Props = ZUvoGameObjectGenProps;

// Level scripts define the sets, which live to the end of the run; each test frees them.
class PropsScript : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        registerPropsScripts(g_luaState);
    }
    void TearDown() override
    {
        // The lists outlive a test and the first definition of a name wins, so without this a
        // "door" from one test would shadow the "door" of the next.
        Props::clearNamedSets(); // frees what the scripts made
        closeScriptState();
    }
    void define(const char* code)
    {
        // runScript answers an empty text on success. A failed ASSERT leaves only this helper, so
        // the test goes on and its own null checks have to stop it.
        ASSERT_EQ(runScript(g_luaState, code), "") << code;
    }
    // Shortens a lookup to one value: a miss gives the fallback, and -1 is no value the scripts
    // define, so it marks a miss.
    static f32 number(const Props* set, const char* name, f32 fallback = -1.0f)
    {
        f32 out = 0.0f;
        set->getFloat(name, out, fallback);
        return out;
    }
};

TEST_F(PropsScript, ATablePacksItsValuesIntoOneExactBlock)
{
    define("cNewGoProps{ name = 'door', goParent = 'base', speed = 2, label = 'x', open = true }"
           "cNewGoProps{ name = 'crate', count = '12', [1] = 'item', fn = print, sub = {}, [true] = 1 }");
    const Props* door = Props::findGoProps("door");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->noTable);
    EXPECT_STREQ(door->parentName.c_str(), "base");
    EXPECT_EQ(door->parent, nullptr) << "base is not defined yet";
    ASSERT_NE(door->blocks, nullptr);
    EXPECT_EQ(door->blocks->next, nullptr);
    EXPECT_FALSE(door->blocks->fixedStrings);
    EXPECT_EQ(door->blocks->count, 3) << "name and goParent are no entries";
    // speed takes 4 + 5 + 4 = 13 bytes, label 4 + 5 + 2 = 11 with the text's terminator, and open
    // 4 + 4 + 1 = 9: together 33, with nothing to spare.
    EXPECT_EQ(door->blocks->size, 33);
    EXPECT_EQ(door->blocks->free, 0);

    const char* label = nullptr;
    bool open = false;
    EXPECT_TRUE(door->getString("label", label, nullptr));
    EXPECT_STREQ(label, "x");
    EXPECT_TRUE(door->getBool("open", open, false));
    EXPECT_TRUE(open);
    EXPECT_EQ(number(door, "speed"), 2.0f);
    EXPECT_FALSE(door->getString("name", label, nullptr));

    const Props* crate = Props::findGoProps("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->blocks->count, 1) << "array items, functions and tables are skipped";
    EXPECT_EQ(number(crate, "count"), 12.0f);
    // The miss also overwrites label with the fallback, which the next line relies on.
    EXPECT_FALSE(crate->getString("count", label, "none")) << "a numeric text is a number";
    EXPECT_STREQ(label, "none");
}

TEST_F(PropsScript, LookupsFallBackAlongTheParentChain)
{
    define("cNewGoProps{ name = 'base', speed = 2, open = true, label = 'base' }"
           "cNewGoProps{ name = 'door', goParent = 'base', label = 'door' }");
    const Props* door = Props::findGoProps("door");
    const Props* base = Props::findGoProps("base");
    ASSERT_NE(door, nullptr);
    // base is defined first here, so the link is made at once, when door is defined.
    EXPECT_EQ(door->parent, base);
    f32 speed = 0.0f;
    EXPECT_TRUE(door->getFloat("speed", speed, 5.0f));
    EXPECT_EQ(speed, 2.0f);
    const char* label = nullptr;
    EXPECT_TRUE(door->getString("label", label, nullptr));
    EXPECT_STREQ(label, "door") << "the child's own value first";
    bool open = false;
    EXPECT_TRUE(door->getBool("open", open, false));
    EXPECT_TRUE(open);
    EXPECT_FALSE(base->getFloat("weight", speed, 5.0f));
    EXPECT_EQ(speed, 5.0f);
    // The name exists in base as a number, yet it must not be read as a flag.
    EXPECT_FALSE(door->getBool("speed", open, false)) << "a lookup wants its own type";
}

TEST_F(PropsScript, ASetDefinedBeforeItsParentGetsItLater)
{
    // goldChest keeps the name of its missing parent. The marker set called chest arrives first
    // and must not be linked; only the GoProps set of that name may be.
    define("cNewGoProps{ name = 'goldChest', goParent = 'chest' }"
           "cNewMkProps{ name = 'chest', size = 1 }");
    EXPECT_EQ(Props::findGoProps("goldChest")->parent, nullptr) << "a marker set adopts no children";
    define("cNewGoProps{ name = 'chest', size = 3 }");
    ASSERT_NE(Props::findGoProps("chest"), nullptr);
    EXPECT_EQ(Props::findGoProps("goldChest")->parent, Props::findGoProps("chest"));
    EXPECT_EQ(number(Props::findGoProps("goldChest"), "size"), 3.0f);
}

TEST_F(PropsScript, TheFirstDefinitionOfANameStays)
{
    // The order of these lines matters: door is taken by GoProps before the marker set asks for
    // it, while post goes the other way round and both sets are kept.
    define("cNewGoProps{ name = 'door', speed = 2 }"
           "cNewGoProps{ name = 'door', speed = 9 }"
           "cNewMkProps{ name = 'door', speed = 7 }"
           "cNewMkProps{ name = 'post', speed = 1 }"
           "cNewMkProps{ name = 'post', speed = 4 }"
           "cNewGoProps{ name = 'post', speed = 5 }"
           "cNewGoProps('not a table')");
    EXPECT_EQ(number(Props::findGoProps("door"), "speed"), 2.0f);
    EXPECT_EQ(Props::findMkProps("door"), nullptr) << "a marker set may not take a GoProps name";
    EXPECT_EQ(number(Props::findMkProps("post"), "speed"), 1.0f);
    EXPECT_EQ(number(Props::findGoProps("post"), "speed"), 5.0f) << "the lists are apart for GoProps";
}

TEST_F(PropsScript, SetsNamingEachOtherAsParentDoNotLoop)
{
    define("cNewGoProps{ name = 'loopA', goParent = 'loopB', a = 1 }"
           "cNewGoProps{ name = 'loopB', goParent = 'loopA', b = 2 }"
           "cNewGoProps{ name = 'self', goParent = 'self' }");
    const Props* a = Props::findGoProps("loopA");
    const Props* b = Props::findGoProps("loopB");
    // loopB finds loopA when it is defined and links to it. loopA was still waiting for loopB, but
    // that link would make a ring in which a lookup for a missing name never ends.
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(a->parent, nullptr) << "the closing link is refused";
    EXPECT_EQ(number(b, "a"), 1.0f);
    EXPECT_EQ(number(a, "missing"), -1.0f) << "a miss ends";
    EXPECT_EQ(number(b, "missing"), -1.0f);
    EXPECT_EQ(Props::findGoProps("self")->parent, nullptr);
}

TEST_F(PropsScript, ATablePastTheBlockSizeLimitKeepsEveryValue)
{
    // 1 000 entries of 4 + 32 + 65 bytes: 101 000 bytes, more than a 16-bit size can hold.
    define("local t = { name = 'huge' }\n"
           "for i = 1, 1000 do t[string.format('k%031d', i)] = string.rep('v', 63) .. (i % 10) end\n"
           "cNewGoProps(t)");
    const Props* huge = Props::findGoProps("huge");
    ASSERT_NE(huge, nullptr);
    int entries = 0;
    int bytes = 0;
    // 101 000 bytes exceed 65 535, so the values must spread over several blocks. The sums show
    // that none is lost or doubled, and each block is still an exact fit.
    for (const PropBlock* block = huge->blocks; block; block = block->next) {
        entries += block->count;
        bytes += block->size;
        EXPECT_EQ(block->free, 0);
    }
    EXPECT_EQ(entries, 1000);
    EXPECT_EQ(bytes, 101000);
    // Takes entries from both ends and the middle. The last character is the number's last digit,
    // so 999 ends in 9 and 1000 in 0, which tells a neighbour's text from the right one.
    for (int i : {1, 500, 999, 1000}) {
        char name[40];
        // One letter and 31 digits make 32 characters, the longest name that is stored whole.
        std::snprintf(name, sizeof name, "k%031d", i);
        const char* text = nullptr;
        ASSERT_TRUE(huge->getString(name, text, nullptr)) << name;
        EXPECT_EQ(std::string(text), std::string(63, 'v') + char('0' + i % 10));
    }
}

TEST_F(PropsScript, ATableReferenceBuildsAnUnlistedSet)
{
    ASSERT_EQ(runScript(g_luaState, "t = { name = 'tmpl', speed = 4 }"), "");
    const LuaRef table = LuaRef::fromGlobalPath("t");
    Props set;
    set.initFromTable(&table, nullptr, false, false);
    EXPECT_STREQ(set.name.c_str(), "tmpl");
    EXPECT_EQ(number(&set, "speed"), 4.0f);
    EXPECT_EQ(Props::findGoProps("tmpl"), nullptr);
    // Initialising again without a table must drop the blocks of the first call, or speed would
    // still be found.
    set.initFromTable(nullptr, nullptr, true, false);
    EXPECT_TRUE(set.noTable);
    EXPECT_EQ(set.blocks, nullptr);
    EXPECT_EQ(Props::findGoProps(""), nullptr) << "a set without a table is never listed";
}

TEST(Props, SettersChangeOnlyValuesTheirOwnBlocksCanHold)
{
    auto base = makePropSet("base", "", {{"speed", "2"}});
    EXPECT_FALSE(base->setFloat("speed", 3.0f)) << "a table's value stays";
    f32 speed = 0.0f;
    base->getFloat("speed", speed, 0.0f);
    EXPECT_EQ(speed, 2.0f);

    Props child;
    // Without a table the set starts with no blocks of its own, so the first setter has to make
    // one and speed is so far only base's.
    child.initFromEntries(nullptr, base.get(), false, false);
    EXPECT_TRUE(child.setFloat("speed", 3.0f));
    ASSERT_NE(child.blocks, nullptr);
    EXPECT_TRUE(child.blocks->fixedStrings);
    EXPECT_EQ(child.blocks->size, 256);
    // speed takes its 5 name characters and 8 more bytes, 13 in all, so 243 of the 256 remain.
    EXPECT_EQ(child.blocks->free, 256 - (5 + 8));
    EXPECT_TRUE(child.setFloat("speed", 4.0f));
    // A setter reserves 65 bytes for a text however short it is. That is why 80 characters can
    // replace "short" in place, cut to 64 and a terminator, and the count stays at 2.
    EXPECT_TRUE(child.setString("label", "short", 5));
    const std::string longText(80, 'z');
    EXPECT_TRUE(child.setString("label", longText.c_str(), 80)) << "a fixed field takes a longer text";
    EXPECT_EQ(child.blocks->count, 2);
    child.getFloat("speed", speed, 0.0f);
    EXPECT_EQ(speed, 4.0f);
    base->getFloat("speed", speed, 0.0f);
    EXPECT_EQ(speed, 2.0f);
    const char* label = nullptr;
    child.getString("label", label, nullptr);
    EXPECT_EQ(std::string(label), std::string(64, 'z'));
    // The length given wins over the terminator: three of the six characters are stored.
    EXPECT_TRUE(child.setString("tag", "abcdef", 3));
    child.getString("tag", label, nullptr);
    EXPECT_STREQ(label, "abc");
}

TEST(Props, NamesAreStoredCutTo32Characters)
{
    Props set;
    const std::string name(40, 'n');
    EXPECT_TRUE(set.setBool(name.c_str(), true));
    bool value = false;
    EXPECT_FALSE(set.getBool(name.c_str(), value, false)) << "the full name is never stored";
    EXPECT_TRUE(set.getBool(name.substr(0, 32).c_str(), value, false));
    EXPECT_TRUE(value);
    // The cut name's 32 characters, 4 bytes and 1 for the flag leave 219 of 256.
    EXPECT_EQ(set.blocks->free, 256 - (32 + 5));
}

TEST(Props, NewBlocksGrowToHoldAnEntryLargerThanTheLastBlock)
{
    // A table's block of 6 bytes: every later block would be made 6 bytes and never fit.
    auto small = makePropSet("small", "", {});
    PropTable table;
    // A flag with a one-letter name takes 4 + 1 + 1 = 6 bytes and fills the table's block
    // completely.
    table.entries.push_back({"a", kPropBool, true, 0.0f, nullptr});
    small->initFromEntries(&table, nullptr, false, false);
    ASSERT_EQ(small->blocks->size, 6);
    EXPECT_TRUE(small->setString("label", "text", 4));
    ASSERT_NE(small->blocks->next, nullptr);
    // The new block is made just large enough for label: 5 for the name, 4, and the 65-byte text
    // field. That leaves it full, so the 13 bytes of speed below need another block.
    EXPECT_EQ(small->blocks->next->size, 5 + 4 + 65);
    EXPECT_TRUE(small->setFloat("speed", 1.0f));
    const char* label = nullptr;
    EXPECT_TRUE(small->getString("label", label, nullptr));
    EXPECT_STREQ(label, "text");
    f32 speed = 0.0f;
    EXPECT_TRUE(small->getFloat("speed", speed, 0.0f));
    EXPECT_EQ(speed, 1.0f);
}

TEST(Props, NullNamesAndTextsReadAsEmpty)
{
    Props set;
    f32 number = 0.0f;
    EXPECT_FALSE(set.getFloat(nullptr, number, 7.0f));
    EXPECT_EQ(number, 7.0f);
    // The length of 10 must not lead to a read through the null text; the entry is stored under
    // the empty name.
    EXPECT_TRUE(set.setString(nullptr, nullptr, 10));
    const char* text = "unset";
    EXPECT_TRUE(set.getString("", text, nullptr));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(Props::findGoProps(nullptr), nullptr);
    PropTable table;
    table.name = nullptr;
    table.goParent = nullptr;
    set.initFromEntries(&table, nullptr, false, false);
    EXPECT_STREQ(set.name.c_str(), "");
}

TEST(Props, ACopyTakesTheTableBlocksAndANewParent)
{
    auto base = makePropSet("base", "", {{"speed", "2"}, {"weight", "8"}});
    auto templ = makePropSet("door", "base", {{"speed", "5"}, {"label", "oak"}});
    // Stands between the copy and base, so a lookup in the copy passes through three sets: the
    // template's values, then height here, then weight in base.
    Props object;
    object.initFromEntries(nullptr, base.get(), false, false);
    object.setFloat("height", 3.0f);

    Props* copy = Props::copy(*templ, &object);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->noTable);
    EXPECT_STREQ(copy->name.c_str(), "door");
    // The parent's name is copied from the template as it is, although the actual parent is now
    // the object passed in.
    EXPECT_STREQ(copy->parentName.c_str(), "base");
    EXPECT_EQ(copy->parent, &object);
    ASSERT_NE(copy->blocks, nullptr);
    // The copy needs its own data, since it is deleted further down while templ lives on.
    EXPECT_NE(copy->blocks->data, templ->blocks->data);
    f32 value = 0.0f;
    copy->getFloat("speed", value, 0.0f);
    EXPECT_EQ(value, 5.0f) << "the template's values first";
    copy->getFloat("height", value, 0.0f);
    EXPECT_EQ(value, 3.0f) << "then the object's";
    copy->getFloat("weight", value, 0.0f);
    EXPECT_EQ(value, 8.0f) << "then the object's parent";
    EXPECT_FALSE(copy->setFloat("speed", 1.0f)) << "the copy's values still came from a table";
    // The test owns what copy returns and must delete it, before object, its parent, goes away.
    delete copy;

    // A setter's later blocks stay behind.
    Props grown;
    // value0 to value9 take 14 bytes each and the later names 15. A block of 256 therefore ends
    // with value16, at 140 + 105 = 245 bytes, and value29 lands in a later one.
    for (int i = 0; i < 30; ++i) {
        const std::string name = "value" + std::to_string(i);
        grown.setFloat(name.c_str(), f32(i));
    }
    ASSERT_NE(grown.blocks->next, nullptr);
    Props* shallow = Props::copy(grown, nullptr);
    EXPECT_TRUE(shallow->noTable);
    EXPECT_EQ(shallow->blocks->next, nullptr);
    EXPECT_TRUE(shallow->getFloat("value0", value, -1.0f));
    // Only the first block is copied and there is no parent to ask, so value29 is missing while
    // value0 is found.
    EXPECT_FALSE(shallow->getFloat("value29", value, -1.0f));
    delete shallow;
}

} // namespace
