#include "gameobject/SharedFlag.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedFlag, ACellLivesUntilItsLastHolderReleasesIt)
{
    const int before = SharedFlag::liveCount();
    SharedFlag* first = nullptr;
    SharedFlag* second = nullptr;
    SharedFlag* third = nullptr;
    SharedFlag::create(first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->set, 0);
    EXPECT_EQ(first->references, 1u);
    SharedFlag::share(second, first);
    SharedFlag::share(third, second);
    EXPECT_EQ(third, first);
    EXPECT_EQ(first->references, 3u);

    third->set = 1; // one holder tells the others
    EXPECT_EQ(first->set, 1);
    EXPECT_EQ(second->set, 1);

    SharedFlag::release(first);
    SharedFlag::release(second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third->references, 1u);
    EXPECT_EQ(SharedFlag::liveCount(), before + 1);
    SharedFlag::release(third);
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(SharedFlag::liveCount(), before);
    SharedFlag::release(third); // an empty holder has nothing to release
    SharedFlag::share(third, nullptr);
    EXPECT_EQ(third, nullptr);
}

TEST(SharedFlag, AssignMovesTheHolderToAnotherCellAndKeepsItsOwn)
{
    const int before = SharedFlag::liveCount();
    SharedFlag* mine = nullptr;
    SharedFlag* theirs = nullptr;
    SharedFlag::create(mine);
    SharedFlag::create(theirs);
    SharedFlag::assign(mine, theirs); // mine was the only holder of its cell
    EXPECT_EQ(mine, theirs);
    EXPECT_EQ(theirs->references, 2u);
    EXPECT_EQ(SharedFlag::liveCount(), before + 1);
    SharedFlag::assign(mine, theirs); // to the cell it already holds
    EXPECT_EQ(mine, theirs);
    EXPECT_EQ(theirs->references, 2u);
    SharedFlag::release(mine);
    SharedFlag::assign(theirs, theirs); // its only holder: the cell must not be freed
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->references, 1u);
    SharedFlag::release(theirs);
    EXPECT_EQ(SharedFlag::liveCount(), before);
}

} // namespace
