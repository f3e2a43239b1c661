/*
 * Checks how ThingCategory::parseMask turns a text of space-separated names into a bit mask, and
 * how IntMap::lookupOrKey answers with the key itself when the map has no value for it. Registered
 * names outlive a single test, so each test that parses calls registerNames() first to get the
 * standard masks back.
 */
#include "scene/ThingCategory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MaskCase {
    const char* text;
    u32 mask;
};

const MaskCase kMaskCases[] = {
    {"player camera", 0x3000000},           {"none", 0}, {"all obstacle", 0x7fffffff},
    {"player sparrow", 0x81000000}, // an unknown word adds the top bit to the others
    {"   thing    obstacle  ", 0x24000000}, {"", 0},     {"Player", 0x80000000}, // names are case-sensitive
    {"camera\tplayer", 0x80000000}, // only the space separates words
};

class ThingCategoryMask : public testing::TestWithParam<MaskCase> {
protected:
    void SetUp() override { ThingCategory::registerNames(); }
};

TEST_P(ThingCategoryMask, ParsesSpaceSeparatedWords)
{
    EXPECT_EQ(ThingCategory::parseMask(GetParam().text), GetParam().mask) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Words, ThingCategoryMask, testing::ValuesIn(kMaskCases));

TEST(ThingCategory, NullTextAndRegistrationsThatOverwrite)
{
    ThingCategory::registerNames();
    EXPECT_EQ(ThingCategory::parseMask(nullptr), 0u);
    ThingCategory::registerName("player", 0x10);
    EXPECT_EQ(ThingCategory::parseMask("player"), 0x10u);
    ThingCategory::registerNames(); // back to the standard mask
    EXPECT_EQ(ThingCategory::parseMask("player"), 0x1000000u);
}

TEST(ThingCategory, LongWordsAreCutBeforeTheLookup)
{
    ThingCategory::registerNames();
    const std::string name(259, 'q');
    ThingCategory::registerName(name.c_str(), 0x40);
    // The text's first word has 263 characters and still finds the 259-character name, so the
    // result is 0x40 | 0x1000000 for "player". Uncut, it would count as an unknown word and bring
    // in 0x80000000.
    EXPECT_EQ(ThingCategory::parseMask((name + "tail player").c_str()), 0x1000040u);
}

TEST(IntMap, LookupOrKey)
{
    IntMap map;
    EXPECT_EQ(IntMap::lookupOrKey(map, 7), 7u);
    map.values[7] = 70;
    EXPECT_EQ(IntMap::lookupOrKey(map, 7), 70u);
    EXPECT_EQ(IntMap::lookupOrKey(map, 8), 8u);
}

} // namespace
