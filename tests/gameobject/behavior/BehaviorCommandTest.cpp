/*
 * Pins down a behaviour command as an ordered list of tagged values with one read cursor. Values
 * go in through the typed adds or are parsed from text, and come out through typed reads that move
 * on only when the tag at the cursor matches. Reads must therefore follow the order of the adds,
 * and adding or rewinding takes the reader back to the first value. Further tests follow the
 * cursor and the host down a tree of child commands, and use Lua's collector to see when script
 * values are let go.
 */
#include "gameobject/behavior/BehaviorCommand.h"

#include "core/IntrusiveList.h"
#include "gameobject/ScriptNames.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The command's values as text, one word per value: b:1, i:12, f:0.5, v:1,2,0, v4:1,2,3,4, s:text.
std::string describe(const BehaviorCommand& command)
{
    // Walks the value list directly instead of using the typed reads, so the command's cursor
    // stays where it was and a test can still check it afterwards.
    std::string text;
    for (const BehaviorParamValue* value : command.values) {
        char word[64] = {};
        f32 v[4] = {};
        switch (value->getTag()) {
        case kParamBool:
            std::snprintf(word, sizeof word, "b:%d", int(value->getBool()));
            break;
        case kParamInt:
            std::snprintf(word, sizeof word, "i:%d", value->getInt());
            break;
        case kParamFloat:
            std::snprintf(word, sizeof word, "f:%g", double(value->getFloat()));
            break;
        case kParamVector:
            value->getVector(v);
            std::snprintf(word, sizeof word, "v:%g,%g,%g", double(v[0]), double(v[1]), double(v[2]));
            break;
        case kParamVector4:
            value->getVector4(v);
            std::snprintf(word, sizeof word, "v4:%g,%g,%g,%g", double(v[0]), double(v[1]), double(v[2]),
                          double(v[3]));
            break;
        case kParamString:
            // Appended without passing through the 64-byte buffer, which would cut a long string.
            // The continue skips the shared append below, which would add an empty word.
            text += std::string(text.empty() ? "" : " ") + "s:" + value->getString();
            continue;
        default:
            // A tag without a case still leaves a visible word, so an unexpected value makes the
            // comparison fail instead of vanishing from the text.
            std::snprintf(word, sizeof word, "tag:%d", value->getTag());
        }
        text += std::string(text.empty() ? "" : " ") + word;
    }
    return text;
}

// With the int 7 and the float 2.5 queued, asking for the float first must fail and change
// nothing. The int can then still be read, and the float after it.
TEST(BehaviorCommand, AWrongTagLeavesTheCursorAndTheOutputAlone)
{
    BehaviorCommand command(17, nullptr, 1);
    EXPECT_EQ(command.peekTag(), kParamEnd);
    EXPECT_TRUE(command.atEnd());
    command.addInt(7);
    command.addFloat(2.5f);
    // Starts at a value that is never added, so a failed read that wrote to its output would show.
    f32 number = -1.0f;
    EXPECT_FALSE(command.readFloat(number));
    EXPECT_EQ(number, -1.0f);
    EXPECT_EQ(command.peekTag(), kParamInt);
    s32 integer = 0;
    EXPECT_TRUE(command.readInt(integer));
    EXPECT_EQ(integer, 7);
    EXPECT_FALSE(command.readInt(integer)) << "a float is next";
    EXPECT_TRUE(command.readFloat(number));
    EXPECT_EQ(number, 2.5f);
    EXPECT_TRUE(command.atEnd());
    EXPECT_EQ(command.peekTag(), kParamEnd);
    EXPECT_FALSE(command.readFloat(number));
    command.rewind();
    EXPECT_EQ(command.peekTag(), kParamInt);
}

// Reading "walk" puts the cursor at the end. Adding the bool brings it back to the string, not to
// the new value, so the string has to be read a second time before the bool is reached.
TEST(BehaviorCommand, EveryAddRewindsToTheFirstValue)
{
    BehaviorCommand command(17, nullptr, 1);
    command.addString("walk");
    std::string text;
    ASSERT_TRUE(command.readString(text));
    EXPECT_EQ(text, "walk");
    command.addBool(true);
    EXPECT_EQ(command.peekTag(), kParamString);
    ASSERT_TRUE(command.readString(text));
    bool flag = false;
    EXPECT_TRUE(command.readBool(flag));
    EXPECT_TRUE(flag);
}

// The adds must stay in tag order: the loop expects the value at index tag - 1 to carry that tag,
// beginning with the bool at index 0.
TEST(BehaviorCommand, EachKindComesBackWithItsOwnTag)
{
    HandleTarget object;
    int nodeStandIn = 0;
    Node* node = reinterpret_cast<Node*>(&nodeStandIn); // only its address travels
    const f32 vector[3] = {1, 2, 3};
    const f32 four[4] = {4, 5, 6, 7};
    BehaviorCommand command(10, nullptr, 1);
    command.addBool(true);
    command.addInt(-3);
    command.addFloat(0.25f);
    command.addVector(vector);
    command.addVector4(four);
    command.addTag6(0xfeedu);
    command.addString("x");
    command.addNode(node);
    command.addObject(&object);
    for (int tag = kParamBool; tag <= kParamObject; ++tag)
        EXPECT_EQ(command.values[std::size_t(tag - 1)]->getTag(), tag);

    bool flag = false;
    s32 integer = 0;
    f32 number = 0, v3[3] = {}, v4[4] = {};
    u32 word = 0;
    std::string text;
    Node* nodeOut = nullptr;
    HandleTarget* objectOut = nullptr;
    // The reads repeat the order of the adds, since a mismatched tag would not advance the cursor.
    // The && chain stops at the first read that fails.
    EXPECT_TRUE(command.readBool(flag) && command.readInt(integer) && command.readFloat(number) &&
                command.readVector(v3) && command.readVector4(v4) && command.readTag6(word) &&
                command.readString(text) && command.readNode(nodeOut) && command.readObject(objectOut));
    EXPECT_TRUE(flag);
    EXPECT_EQ(integer, -3);
    EXPECT_EQ(number, 0.25f);
    EXPECT_EQ(v3[2], 3.0f);
    EXPECT_EQ(v4[3], 7.0f);
    EXPECT_EQ(word, 0xfeedu);
    EXPECT_EQ(text, "x");
    EXPECT_EQ(nodeOut, node);
    EXPECT_EQ(objectOut, &object);
    EXPECT_TRUE(command.atEnd());
}

TEST(BehaviorParamValue, OtherKindsAnswerTheDefaults)
{
    BehaviorCommand command(10, nullptr, 1);
    command.addInt(5);
    const BehaviorParamValue& value = *command.values[0];
    // Filled with 9s so that the defaults are seen to be written by the getter: 0, 0, 0 and 1 for
    // four components, zeros for three.
    f32 four[4] = {9, 9, 9, 9};
    value.getVector4(four);
    EXPECT_EQ(four[0], 0.0f);
    EXPECT_EQ(four[2], 0.0f);
    EXPECT_EQ(four[3], 1.0f);
    f32 three[3] = {9, 9, 9};
    value.getVector(three);
    EXPECT_EQ(three[0] + three[1] + three[2], 0.0f);
    EXPECT_EQ(value.getString(), nullptr);
    EXPECT_EQ(value.getFloat(), 0.0f);
    EXPECT_TRUE(value.getTable().empty());
}

// Uses two levels of nesting, so that resetting the cursor, setting the host and deleting are seen
// to reach a grandchild and not just direct children.
TEST(BehaviorCommand, ChildrenShareTheHostAndRewindWithTheParent)
{
    BehaviorCommand parent(10, nullptr, 1);
    // Both come from new because deleteChildren on the parent ends them, the grandchild through
    // its own parent. Neither pointer may be used after that call.
    auto* child = new BehaviorCommand(17, nullptr, 1);
    auto* grandchild = new BehaviorCommand(18, nullptr, 1);
    child->addChild(grandchild);
    parent.addChild(child);
    grandchild->addInt(1);
    s32 value = 0;
    ASSERT_TRUE(grandchild->readInt(value));
    EXPECT_TRUE(grandchild->atEnd());
    parent.resetCursor();
    EXPECT_FALSE(grandchild->atEnd());
    auto* set = reinterpret_cast<BehaviorSet*>(&value); // only its address travels
    parent.setHost(set);
    EXPECT_EQ(grandchild->host, set);
    EXPECT_EQ(child->host, set);
    parent.deleteChildren(); // the sanitizer catches what is left behind
    EXPECT_TRUE(parent.children.empty());
}

class BehaviorCommandScript : public testing::Test {
protected:
    void SetUp() override { createScriptState(); }
    void TearDown() override { closeScriptState(); }
};

// The script keeps only weak references to its table and function; once the command is gone and
// the collector has run, nothing holds them.
TEST_F(BehaviorCommandScript, DestroyingACommandReleasesItsScriptValues)
{
    // The locals end with the chunk, and the weak keys of seen keep nothing alive, so held is the
    // only strong reference until the command takes its own.
    ASSERT_EQ(runScript(g_luaState, "seen = setmetatable({}, {__mode = 'k'})\n"
                                    "local t, f = {}, function() end\n"
                                    "seen[t] = true; seen[f] = true; held = {t, f}"),
              "");
    {
        // The inner scope ends the command and the local table reference before the last
        // collection. Either one, still alive, would keep the table in seen.
        BehaviorCommand command(55, nullptr, 1);
        command.addString("onDone");
        // The references have to be taken while held still exists; the script below clears it and
        // collects at once.
        command.addTable(LuaRef::fromGlobalPath("held[1]"));
        command.addFunction(LuaRef::fromGlobalPath("held[2]"));
        ASSERT_EQ(runScript(g_luaState, "held = nil; collectgarbage('collect')"), "");
        EXPECT_EQ(scriptValue(g_luaState, "next(seen) ~= nil"), "true") << "the command holds them";
        LuaRef table;
        command.rewind();
        std::string text;
        ASSERT_TRUE(command.readString(text));
        ASSERT_TRUE(command.readTable(table));
        EXPECT_FALSE(table.empty());
    }
    ASSERT_EQ(runScript(g_luaState, "collectgarbage('collect')"), "");
    // Stricter than the check inside the scope: there one surviving key was enough, here both the
    // table and the function must be gone.
    EXPECT_EQ(scriptValue(g_luaState, "next(seen) == nil"), "true");
}

struct TextCase {
    const char* what;
    const char* text;
    const char* values; // as describe writes them
};

// A bracketed list makes a vector of up to three numbers, padded with zeros, and four make a
// vector4; with five, the first three are kept as a vector. Signs count inside brackets, yet a
// bare "-1" yields nothing. A point makes a number a float, so "12." differs from "12". Bare words
// are matched without regard to case as booleans or query names, and an unknown one adds no value.
const TextCase kTextCases[] = {
    {"capital boolean", "TRUE", "b:1"},
    {"false", "False", "b:0"},
    {"integer", "12", "i:12"},
    {"trailing point", "12.", "f:12"},
    {"digits then letters", "12abc", "i:12"},
    {"integer past the largest", "99999999999", "i:2147483647"},
    {"two numbers", "(1, 2)", "v:1,2,0"},
    {"four numbers", "(1,2,3,4)", "v4:1,2,3,4"},
    {"five numbers", "(1 2 3 4 5)", "v:1,2,3"},
    {"signs and exponents", "(-1.5e1, +2)", "v:-15,2,0"},
    {"a piece with no number", "(x 2)", "v:0,2,0"},
    {"empty list", "()", "v:0,0,0"},
    {"leading minus", "-1", ""},
    {"query name", "NoTarget", "i:2"},
    {"query name misspelt", "notarget", "i:2"},
    {"unknown word", "jump", ""},
    {"everything", "\"idle\" (1, 2, 3) true 4 0.5", "s:idle v:1,2,3 b:1 i:4 f:0.5"},
    {"empty string and spaces", "   \"\"   7  ", "s: i:7"},
    {"brackets in a string", "\"a (b\" 3", "s:a (b i:3"},
    {"open quote", "\"open quote 7", "s:open quote 7"},
    {"open list", "(1, 2 true", "v:1,2,0"},
    {"empty text", "", ""},
};

class BehaviorCommandText : public testing::TestWithParam<TextCase> {
protected:
    // Runs once before the first row. The rows that expect "NoTarget" to become 2 depend on these
    // names being registered.
    static void SetUpTestSuite() { registerQueryNames(); }
};

TEST_P(BehaviorCommandText, MakesTheValuesTheTextDescribes)
{
    const TextCase& c = GetParam();
    BehaviorCommand command(17, nullptr, 1);
    command.addFromText(c.text);
    EXPECT_EQ(describe(command), c.values) << c.what;
    // Parsing leaves the command ready to be read from its first value.
    EXPECT_EQ(command.cursor, 0u);
}

// Turns each row into a test of its own, so one failing row does not hide the others. The
// generated names carry only an index, which is why the check prints the row's description.
INSTANTIATE_TEST_SUITE_P(Texts, BehaviorCommandText, testing::ValuesIn(kTextCases));

TEST(BehaviorCommandLongText, IsCutAtTheScratchBuffer)
{
    BehaviorCommand command(17, nullptr, 1);
    // The opening quote and 1022 letters are the 1023 characters that survive. The closing quote
    // and the 7 lie beyond them, so the string ends as an unclosed one does and no integer
    // follows.
    command.addFromText(("\"" + std::string(5000, 'a') + "\" 7").c_str());
    ASSERT_EQ(command.values.size(), 1u) << "what follows the cut is gone";
    EXPECT_EQ(std::string(command.values[0]->getString()), std::string(1022, 'a'));

    // One bracket and 600 three-character pieces make 1801 characters, so the list is cut as well.
    // Hundreds of numbers remain, and as with five, the first three become the vector.
    std::string list = "(";
    for (int i = 0; i < 600; ++i)
        list += "1, ";
    BehaviorCommand numbers(17, nullptr, 1);
    numbers.addFromText(list.c_str());
    EXPECT_EQ(describe(numbers), "v:1,1,1");
    // Null text adds nothing and leaves the earlier vector in place.
    numbers.addFromText(nullptr);
    EXPECT_EQ(numbers.values.size(), 1u);
}

} // namespace
