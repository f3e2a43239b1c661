/*
 * Checks two kinds of allocator: the default heap allocators, whose blocks must come back zeroed,
 * and the budget allocator, which returns null when a request would pass its byte limit. The bytes
 * in use sit in one global counter shared by the budget allocators, so the fixture saves it before
 * each test and puts it back afterwards.
 */
#include "core/Allocator.h"

#include "core/Memory.h"

#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

namespace {

TEST(HeapAllocator, BlocksAreZeroFilled)
{
    for (Allocator* allocator : {static_cast<Allocator*>(&defaultHeapAllocators[0]),
                                 static_cast<Allocator*>(&defaultHeapAllocators[1])}) {
        void* tagged = allocator->allocateTagged(300, 1, 2);
        void* plain = allocator->allocate(77);
        ASSERT_TRUE(tagged && plain);
        EXPECT_TRUE(allZero(tagged, 300));
        EXPECT_TRUE(allZero(plain, 77));
        allocator->release(tagged);
        allocator->release(plain);
        allocator->release(nullptr);
    }
}

class BudgetAllocatorTest : public testing::Test {
protected:
    void SetUp() override { saved = allocatorBytesInUse; }
    void TearDown() override { allocatorBytesInUse = saved; }
    u32 saved = 0;
};

TEST_F(BudgetAllocatorTest, BudgetIsInclusive)
{
    allocatorBytesInUse = 1000;
    BudgetAllocator exact(1000 + 64);
    void* block = exact.allocate(64);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allZero(block, 64));
    // The limit is compared with the requested size, 1000 + 64, while the counter grows by the
    // block's real size plus 32 bytes, so it can end above the budget.
    EXPECT_EQ(allocatorBytesInUse, 1000 + memSize(block) + 32);
    exact.release(block);
    EXPECT_EQ(allocatorBytesInUse, 1000u);

    BudgetAllocator tight(1000 + 63);
    EXPECT_EQ(tight.allocate(64), nullptr);
    EXPECT_EQ(tight.allocateTagged(64, 5, 6), nullptr);
    EXPECT_EQ(allocatorBytesInUse, 1000u);
}

TEST_F(BudgetAllocatorTest, InstancesShareOneCounter)
{
    allocatorBytesInUse = 0;
    BudgetAllocator first(1 << 20);
    BudgetAllocator second(1 << 20);
    void* a = first.allocateTagged(100, 0, 0);
    void* b = second.allocate(200);
    EXPECT_EQ(allocatorBytesInUse, memSize(a) + memSize(b) + 64);
    second.release(a);
    first.release(b);
    second.release(nullptr);
    EXPECT_EQ(allocatorBytesInUse, 0u);
}

TEST_F(BudgetAllocatorTest, NearlyFullCounterDoesNotWrapPastTheBudget)
{
    // In 32 bits 0xfffffff0 + 0x20 wraps to 0x10, which would look well within the budget.
    allocatorBytesInUse = 0xfffffff0u;
    BudgetAllocator allocator(0xffffffffu);
    EXPECT_EQ(allocator.allocate(0x20), nullptr);
}

} // namespace
