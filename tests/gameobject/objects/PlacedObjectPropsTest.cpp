/*
 * Checks how a placed object's properties are put together and read back. A test writes an
 * attribute block, wraps it in a definition node, then either calls buildProperties or constructs
 * the object from a record, and reads the result through the typed getters. Lookups go from a
 * template's copy to the definition's attributes and on to a named set, while propsOwned tells an
 * object's own set from a shared one. Named sets are listed outside any object, so the fixture
 * that lists one also clears the list. The block tests feed in damaged bytes and compare the exact
 * message.
 */
#include "gameobject/ZUvoGameObject.h"

#include "GameObjectFixtures.h"
#include "core/ObjectAttributeBlock.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "tests/support/PropSets.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using placedtest::PlacedObject;
using resbuild::AttributeBlockWriter;

// The node points into the caller's vector instead of copying it, so the block has to be a named
// variable that outlives the node and is not resized meanwhile. A temporary would leave
// attributeBlock dangling.
ObjectDefinitionNode nodeOf(const std::vector<u8>& block, const char* name = "door_node")
{
    ObjectDefinitionNode node;
    node.attributeBlock = block.data();
    node.attributeBlockSize = u32(block.size());
    node.name = name;
    return node;
}

TEST(PlacedObjectProperties, TheAttributeBlockOfTheDefinitionBecomesTheObjectsProperties)
{
    AttributeBlockWriter writer;
    writer.addFloat("speed", 2.0f);
    writer.addText("label", "hello");
    const std::vector<u8> block = writer.build();
    // Pins the layout that the damaged blocks further down rely on: the first record begins at 6,
    // after a two-byte count and two two-byte offsets, and the second at 6 + 12 = 18.
    ASSERT_EQ(block.size(), 33u) << "2 + 2 * 2 offsets + 12 + 15";
    const ObjectDefinitionNode node = nodeOf(block);

    PlacedObject object;
    EXPECT_TRUE(object.buildProperties(&node, nullptr, nullptr));
    ASSERT_NE(object.props, nullptr);
    EXPECT_EQ(object.propsOwned, 1);
    EXPECT_EQ(object.getPropFloat("speed", 0.0f), 2.0f);
    EXPECT_STREQ(object.getPropString("label", ""), "hello");
    EXPECT_EQ(object.getPropBool("open", true), true) << "a missing name gives the default";
    EXPECT_EQ(object.getPropFloat("label", -1.0f), -1.0f) << "a name of another type is missing too";
}

// The bool getter has to stop at the first "open", which is true, and not take the later false.
// The float getter has to pass both bools and the raw attribute under another name before it
// reaches 4.
TEST(PlacedObjectProperties, TheFirstAttributeOfANameAndTypeWinsAndOtherTypesAreSkipped)
{
    AttributeBlockWriter writer;
    writer.addBool("open", true);
    writer.addRaw("odd", 7, {1, 2, 3});
    writer.addBool("open", false);
    writer.addFloat("open", 4.0f);
    const std::vector<u8> block = writer.build();
    const ObjectDefinitionNode node = nodeOf(block);

    PlacedObject object;
    object.buildProperties(&node, nullptr, nullptr);
    EXPECT_TRUE(object.getPropBool("open", false));
    EXPECT_EQ(object.getPropFloat("open", 0.0f), 4.0f) << "another type under the same name";
}

TEST(PlacedObjectProperties, GettersAnswerTheDefaultWithoutAPropertySet)
{
    PlacedObject object;
    EXPECT_EQ(object.props, nullptr);
    EXPECT_STREQ(object.getPropString("name", "none"), "none");
    EXPECT_EQ(object.getPropFloat("speed", 1.5f), 1.5f);
    EXPECT_FALSE(object.getPropBool("open", false));
    object.setPropFloat("speed", 3.0f);
    ASSERT_NE(object.props, nullptr) << "a setter makes a set of the object's own";
    EXPECT_EQ(object.propsOwned, 1);
    EXPECT_EQ(object.getPropFloat("speed", 0.0f), 3.0f);
}

TEST(PlacedObjectProperties, ARecordWithADefinitionNodeBuildsThemAtConstruction)
{
    AttributeBlockWriter writer;
    writer.addBool("open", true);
    const std::vector<u8> block = writer.build();
    const ObjectDefinitionNode node = nodeOf(block);
    fw::GameObjectInitData record;
    record.typeId = 12345; // no registered name: no named set can match
    record.definition = &node;
    // Construction alone has to build the set, as this test makes no call to buildProperties.
    PlacedObject object(ZUvoGameObjectInit(record, nullptr));
    EXPECT_EQ(object.typeId, 12345);
    EXPECT_TRUE(object.getPropBool("open", false));
}

// A named set as a level script defines it, listed for the test's length.
class NamedSets : public testing::Test {
protected:
    // The list is emptied in the destructor's body, which runs before the members are destroyed,
    // so it no longer refers to doorSet when that is freed. A "door" left listed would also reach
    // later tests.
    ~NamedSets() override { ZUvoGameObjectGenProps::clearNamedSets(); }

    std::unique_ptr<ZUvoGameObjectGenProps> doorSet =
        makePropSet("door", "", {{"speed", "2"}, {"label", "door"}}, true);
    // Has to stay below doorSet, because members are initialised in the order of their declaration
    // and this one binds to what doorSet points at.
    ZUvoGameObjectGenProps& door = *doorSet;
};

// A write to a shared set goes into a new child set whose parent is the named one. "speed" then
// reads 5 through the object and still 2 in the named set, so other objects that share it see no
// change.
TEST_F(NamedSets, SettingAPropertyOverANamedSetLeavesTheNamedSetUnchanged)
{
    PlacedObject object;
    object.buildProperties(nullptr, "door", nullptr);
    EXPECT_EQ(object.props, &door) << "shared";
    EXPECT_EQ(object.propsOwned, 0);

    object.setPropFloat("speed", 5.0f);
    ASSERT_NE(object.props, &door);
    EXPECT_EQ(object.propsOwned, 1);
    EXPECT_EQ(object.props->parent, &door) << "the child falls back to the named set";
    EXPECT_EQ(object.getPropFloat("speed", 0.0f), 5.0f);
    EXPECT_STREQ(object.getPropString("label", ""), "door") << "every other name from the named set";
    f32 named = 0.0f;
    door.getFloat("speed", named, 0.0f);
    EXPECT_EQ(named, 2.0f);

    // Remembered to show that a second write reuses the child and does not stack another one on
    // top of it.
    ZUvoGameObjectGenProps* child = object.props;
    object.setPropBool("open", true);
    EXPECT_EQ(object.props, child) << "the object's own set takes further values";
}

// Each layer answers one name: "speed" is 7 from the template's copy and hides the named set's 2,
// "open" comes from the definition, and "label" is found only at the end of the chain.
TEST_F(NamedSets, ATemplateCopyComesFirstAndFallsBackToTheObjectsSet)
{
    GameObjTempl templ;
    // The type name doubles as the name of the set to look up, which is how "door" is found
    // without being passed as a set name.
    templ.typeName = "door";
    ZUvoGameObjectGenProps& templateSet = templ.props;
    templateSet.initFromTable(nullptr, nullptr, false, false);
    templateSet.setFloat("speed", 7.0f);

    AttributeBlockWriter writer;
    writer.addBool("open", true);
    const std::vector<u8> block = writer.build();
    const ObjectDefinitionNode node = nodeOf(block);
    fw::GameObjectInitData record;
    record.definition = &node;
    record.objectTemplate = &templ;
    PlacedObject object{ZUvoGameObjectInit(record, nullptr)};

    EXPECT_EQ(object.propsOwned, 1);
    EXPECT_EQ(object.getPropFloat("speed", 0.0f), 7.0f) << "the template's value first";
    EXPECT_TRUE(object.getPropBool("open", false)) << "then the definition's";
    EXPECT_STREQ(object.getPropString("label", ""), "door") << "then the named set of the template's type";
    EXPECT_EQ(templateSet.parent, nullptr) << "the template's own set is copied, not changed";
}

// One object is rebuilt three times, and each result depends on that call's arguments alone. A
// null and an empty name both mean no set, so the last call has to drop the shared pointer left by
// the one before it.
TEST_F(NamedSets, WithoutASetNameNoNamedSetIsLookedUp)
{
    PlacedObject object;
    object.buildProperties(nullptr, nullptr, nullptr);
    EXPECT_EQ(object.props, nullptr);
    object.buildProperties(nullptr, "door", nullptr);
    EXPECT_EQ(object.props, &door);
    object.buildProperties(nullptr, "", nullptr);
    EXPECT_EQ(object.props, nullptr) << "rebuilt from scratch";
}

TEST(PlacedObject, JoinsGroupOneOfTheManagerWhenMade)
{
    GameObjectManager& manager = GameObjectManager::instance();
    const s32 before = manager.groupSize(1);
    {
        PlacedObject object;
        // A negative size is counted as zero, so a group that reports -1 beforehand is expected to
        // hold 1 now.
        EXPECT_EQ(manager.groupSize(1), (before < 0 ? 0 : before) + 1);
        GameObjectManager::ObjectList members;
        ASSERT_TRUE(manager.copyGroup(1, members));
        // New members go to the end of the group, so the latest object is the last one.
        EXPECT_EQ(members.back(), &object);
    }
}

struct BadBlock {
    const char* what;
    std::vector<u8> block;
    const char* message;
};

// Takes the block by value, so cutting it leaves the caller's copy whole for the next case. The
// size has to be smaller than the block's, or resize would append zeros instead.
std::vector<u8> truncated(std::vector<u8> block, std::size_t size)
{
    block.resize(size);
    return block;
}

// Offsets count from the end of the offset table, so 200 in a block of one attribute means 2 + 2 +
// 200 = 204. Of the 33 good bytes, 20 leave just two of the second record, 16 drop the last two of
// the first, 32 drop the final byte of the text, and 26 end eight bytes into the second record.
std::vector<BadBlock> badBlocks()
{
    AttributeBlockWriter two;
    two.addFloat("speed", 2.0f);
    two.addText("label", "hello");
    const std::vector<u8> good = two.build();
    AttributeBlockWriter one;
    one.addBool("open", true);
    return {
        {"empty", {}, "0 bytes hold no attribute count"},
        {"count past the offsets", {9, 0, 0, 0}, "9 attributes need 20 bytes of offsets, the block has 4"},
        {"offset past the end", one.build({200}), "attribute 0 (at 204) runs past the block's 12 bytes"},
        {"name past the end", truncated(good, 20), "attribute 1 (at 18) runs past the block's 20 bytes"},
        {"float cut", truncated(good, 16), "the value of attribute 0 runs past the block's 16 bytes"},
        {"text cut", truncated(good, 32), "the value of attribute 1 runs past the block's 32 bytes"},
        {"text length cut", truncated(good, 26), "the value of attribute 1 runs past the block's 26 bytes"},
    };
}

TEST(ObjectAttributeBlock, ChecksEveryCountOffsetAndLengthAgainstItsSize)
{
    for (const BadBlock& bad : badBlocks()) {
        SCOPED_TRACE(bad.what);
        const ObjectAttributeBlock block(bad.block.data(), u32(bad.block.size()));
        char reason[160];
        const char* found = block.check(reason, int(sizeof reason));
        // A null result means that the block was accepted, which is a failure for every entry of
        // this list.
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found, bad.message);
    }
    // A count of zero needs no offsets and passes, unlike the block of zero bytes in the list
    // above, which lacks even the count.
    AttributeBlockWriter none;
    const std::vector<u8> empty = none.build();
    char reason[160];
    EXPECT_EQ(ObjectAttributeBlock(empty.data(), u32(empty.size())).check(reason, 160), nullptr)
        << "a block of no attributes";
}

// The statement runs in a child process, so the exit does not end the test run. The parent checks
// the exit code and matches the text against the child's error output. A count of 3 needs 2 + 2 *
// 3 = 8 bytes, and the block has 4.
TEST(PlacedObjectPropertiesDeathTest, ABadBlockEndsTheLoadNamingTheNode)
{
    const std::vector<u8> block = {3, 0, 0, 0};
    const ObjectDefinitionNode node = nodeOf(block, "gate_node");
    EXPECT_EXIT(
        {
            PlacedObject object;
            object.buildProperties(&node, nullptr, nullptr);
        },
        testing::ExitedWithCode(3),
        "load of \"gate_node\" failed: object attribute block: 3 attributes need 8 bytes of offsets, the "
        "block has 4");
}

} // namespace

TEST(PlacedObjectProperties, AComplexObjectKeepsItselfFromTheFarAwayKillByItsIgnoreKillCullProperty)
{
    // Both values are tried, so a flag stuck at either 0 or 1 fails one of the rounds.
    for (const bool kept : {false, true}) {
        AttributeBlockWriter writer;
        writer.addBool("ignoreKillCullCmd", kept);
        const std::vector<u8> block = writer.build();
        const ObjectDefinitionNode node = nodeOf(block, "guard_node");
        fw::GameObjectInitData record;
        record.definition = &node;
        ComplexObject object{ZUvoGameObjectInit(record, nullptr)};
        EXPECT_EQ(object.keepFlag, kept ? 1 : 0) << kept;
    }
}
