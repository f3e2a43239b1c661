#include "combat/TextKeyTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keys stay findable across growth; a second record under a key is dropped; the walk keeps the
// order of insertion.
TEST(TextKeyTable, FindsEveryKeyAcrossGrowthFirstInsertWins)
{
    TextKeyTable<int> table;
    EXPECT_EQ(table.find("a"), nullptr);
    for (int i = 0; i < 500; ++i)
        table.insert("key" + std::to_string(i), std::make_unique<int>(i));
    EXPECT_EQ(*table.insert("key7", std::make_unique<int>(-1)), 7);
    ASSERT_EQ(table.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        const int* found = table.find("key" + std::to_string(i));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i);
    }
    EXPECT_EQ(table.find("key500"), nullptr);
    EXPECT_EQ(table.find("key"), nullptr) << "a prefix is another key";
    EXPECT_EQ(*table.all()[3], 3);
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find("key1"), nullptr);
}

} // namespace
