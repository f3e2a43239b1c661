#include "ai/query/QueryRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LookupCase {
    const char* name;
    s32 id;
};

// The game's queries, and names near them; every other name finds nothing.
const LookupCase kLookupCases[] = {
    {"AICategory", 1}, {"AICategor", 1}, // one letter short: the similarity fallback
    {"aicategory", 1}, {"PlayerInTrigerZone", 7}, {"PlayerFacing", 8}, {"Invalid", 0}, {"Xyzzy", -1},
    {"", -1},
};

class QueryRegistryLookup : public testing::TestWithParam<LookupCase> {
protected:
    static void SetUpTestSuite() { registerQueryNames(); }
};

TEST_P(QueryRegistryLookup, FindsTheNameOrASimilarOne)
{
    EXPECT_EQ(QueryRegistry::findByName(GetParam().name), GetParam().id) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, QueryRegistryLookup, testing::ValuesIn(kLookupCases));

TEST(QueryRegistry, LongNamesMatchExactlyByTheirFirst39Characters)
{
    const std::string name = "TheQueryWhoseNameFillsTheWholeBuffer_39";
    ASSERT_EQ(name.size(), 39u);
    QueryRegistry::registerQuery(40, (name + "_and_more").c_str(), "kept whole in the docs only");
    EXPECT_EQ(QueryRegistry::findByName(name.c_str()), 40);
    EXPECT_EQ(QueryRegistry::findByName((name + "_and_anything").c_str()), 40) << "exact on the cut name";
    EXPECT_STREQ(QueryRegistry::findById(40), name.c_str());
    // Scored whole, a long name far from its first 39 characters is no near miss.
    EXPECT_EQ(QueryRegistry::findByName((name.substr(0, 38) + std::string(60, '#')).c_str()), -1);
    EXPECT_EQ(QueryRegistry::findById(41), nullptr);
}

} // namespace
