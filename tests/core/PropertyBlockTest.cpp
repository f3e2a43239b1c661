/*
 * Builds attribute blocks with the resource tool's writer and reads them back through
 * PropertyBlock, so writer and reader are checked against each other. Lookups go by name and type
 * together; the other tests cover typed reads, access by index and number conversion.
 */
#include "core/ObjectAttributeBlock.h"

#include "tools/resbuild/AttributeBlockWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using resbuild::AttributeBlockWriter;

// Property lookups on one block: the first of the name and type wins, names in any case.
struct Lookup {
    // The name to look for, its type, and whether the block from lookupBlock should hold such an
    // entry.
    const char* name;
    u8 type;
    bool found;
};

class PropertyLookup : public testing::TestWithParam<Lookup> {};

std::vector<u8> lookupBlock()
{
    // The order matters: entries are later read by index, and of the two "count" floats the first
    // must win. The text between them shares the name but not the type.
    AttributeBlockWriter block;
    block.addBool("Lit", true);
    block.addFloat("count", 2.75f);
    block.addText("count", "three");
    block.addFloat("count", 9.0f); // hidden by the first
    block.addRaw("odd", 7, {1, 2});
    return block.build();
}

TEST_P(PropertyLookup, FindsByNameAndType)
{
    const std::vector<u8> bytes = lookupBlock();
    const PropertyBlock block(bytes.data(), u32(bytes.size()));
    EXPECT_EQ(block.find(GetParam().name, GetParam().type) != nullptr, GetParam().found);
}

// "li" and "Lit2" show that a name must match in full, neither shorter nor longer. "COUNT" as text
// must pass over the float of the same name.
INSTANTIATE_TEST_SUITE_P(
    Names, PropertyLookup,
    testing::Values(Lookup{"lit", kAttributeBool, true}, Lookup{"LIT", kAttributeBool, true},
                    Lookup{"lit", kAttributeFloat, false}, Lookup{"li", kAttributeBool, false},
                    Lookup{"Lit2", kAttributeBool, false}, Lookup{"COUNT", kAttributeText, true},
                    Lookup{"count", kAttributeBool, false}, Lookup{"odd", 7, true},
                    Lookup{"", kAttributeBool, false}));

TEST(PropertyBlock, ReadsTypedValuesAndNames)
{
    const std::vector<u8> bytes = lookupBlock();
    const PropertyBlock block(bytes.data(), u32(bytes.size()));
    bool lit = false;
    s32 count = 0;
    const char* text = nullptr;
    u16 length = 0;
    EXPECT_TRUE(block.getBool("lit", lit));
    EXPECT_TRUE(lit);
    EXPECT_TRUE(block.getInt("Count", count));
    EXPECT_EQ(count, 2) << "the first number, truncated";
    EXPECT_TRUE(block.getString("count", text, length));
    EXPECT_EQ(std::string(text, length), "three");
    // A bool is not converted: getInt fails when the name exists only with another type.
    EXPECT_FALSE(block.getInt("lit", count));

    EXPECT_EQ(block.count(), 5);
    EXPECT_EQ(block.typeAt(4), 7);
    // The entries run from 0 to 4, so index 5 is one past the end and gives the marker for no
    // type.
    EXPECT_EQ(block.typeAt(5), PropertyBlock::kNoType);
    // Four bytes hold three characters and the terminator.
    char name[4];
    block.copyName(1, name, int(sizeof name));
    EXPECT_STREQ(name, "cou") << "cut to the buffer";
    // An index out of range leaves an empty string, so the buffer can still be printed.
    block.copyName(-1, name, int(sizeof name));
    EXPECT_STREQ(name, "");

    const PropertyBlock none(nullptr, 0);
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(none.getBool("lit", lit));
}

TEST(PropertyBlock, GetIntTruncatesTowardsZeroAndSaturates)
{
    // Values beyond the s32 range stop at its ends and NaN gives 0, since a plain C++ cast would
    // be undefined for them.
    const struct {
        f32 stored;
        s32 read;
    } cases[] = {{2.9f, 2},         {-2.9f, -2}, {0.5f, 0}, {1e10f, 0x7FFFFFFF}, {-1e10f, -0x7FFFFFFF - 1},
                 {std::nanf(""), 0}};
    for (const auto& c : cases) {
        AttributeBlockWriter writer;
        writer.addFloat("n", c.stored);
        const std::vector<u8> bytes = writer.build();
        // The preset value shows that getInt really writes, also where the answer is 0.
        s32 read = 12345;
        ASSERT_TRUE(PropertyBlock(bytes.data(), u32(bytes.size())).getInt("n", read));
        EXPECT_EQ(read, c.read) << c.stored;
    }
}

} // namespace
