/*
 * Checks a registry of resource types, kept sorted by four-character tag, each with a version and
 * an alignment. The first tests use registries of their own for order, lookup and duplicates. The
 * last two go through the process-wide functions, whose registry already holds the standard set
 * and outlives a single test.
 */
#include "core/ResourceType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct OrderCase {
    const char* first; // must sort before `second`
    const char* second;
};

// Tags order by their 32-bit value, where the last character weighs most; a sort by text
// fails every row.
const OrderCase kOrderCases[] = {
    {"xmb ", "lua!"},
    {"xms ", "raw "},
    {"rvbx", "indx"},
    {"indx", "body"},
};

class ResourceTypeOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(ResourceTypeOrder, SortsByTagValue)
{
    ResourceTypeRegistry registry;
    registry.add(makeResourceTag(GetParam().second), 1, 4); // later one first: appending fails
    registry.add(makeResourceTag(GetParam().first), 1, 4);
    ASSERT_EQ(registry.count(), 2);
    EXPECT_EQ(registry.at(0)->tag, makeResourceTag(GetParam().first)) << GetParam().first;
    // With two entries, index 2 is one past the end and must give null.
    EXPECT_EQ(registry.at(2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tags, ResourceTypeOrder, testing::ValuesIn(kOrderCases));

std::string tagText(ResourceTag tag)
{
    // Copies the tag's bytes in memory order, which spells the text where the lowest byte comes
    // first.
    return std::string(reinterpret_cast<const char*>(&tag), 4);
}

TEST(ResourceTypeRegistry, StandardSetRunsFromBlankCodesToBody)
{
    ResourceTypeRegistry registry;
    registerStandardResourceTypes(registry);
    ASSERT_EQ(registry.count(), 31);
    const char* const first[] = {"xmb ", "xmh ", "xms ", "raw ", "hkx ", "lua!"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tagText(registry.at(i)->tag), first[i]) << i;
    const char* const last[] = {"rvbw", "rvbx", "indx", "body"};
    // Indices 27 to 30 are the last four of the 31 entries.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tagText(registry.at(27 + i)->tag), last[i]) << i;
    EXPECT_EQ(registry.at(31), nullptr);
    EXPECT_EQ(registry.at(-1), nullptr);
    EXPECT_EQ(registry.find(makeResourceTag("mdat"))->alignment, 4096u);
}

TEST(ResourceTypeRegistry, FirstRegistrationWins)
{
    ResourceTypeRegistry registry;
    registry.add(makeResourceTag("surf"), 60, 128);
    registry.add(makeResourceTag("surf"), 61, 64);
    EXPECT_EQ(registry.find(makeResourceTag("surf"))->version, 60u);
    EXPECT_EQ(registry.count(), 1);
}

TEST(ResourceTypeRegistry, ProcessWideRegistryKnowsTheStandardSet)
{
    // The standard set already has this tag at version 60, so the later 61 is ignored.
    registerResourceType(makeResourceTag("surf"), 61, 64);
    EXPECT_EQ(getResourceType(makeResourceTag("surf")).version, 60u);
    EXPECT_EQ(findResourceType(makeResourceTag("tabl"))->alignment, 32u);
}

TEST(ResourceTypeDeathTest, UnknownTagIsFatal)
{
    // Runs in a child process, as the lookup ends it with code 3; the message must show the tag as
    // text.
    EXPECT_EXIT(getResourceType(makeResourceTag("zzzz")), testing::ExitedWithCode(3),
                "unknown resource typecode: zzzz");
}

} // namespace
