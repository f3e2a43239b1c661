/*
 * Exercises a pool that hands out blocks from one stretch of memory and can slide them down to
 * close gaps. Most tests build a small pool, allocate and free a few blocks, then compare
 * addresses or layout(), a text picture of the blocks, with values worked out by hand. A Watcher
 * linked to a block logs when its data goes live or is released, and CountingPool counts the calls
 * to onExhausted. The default pool is process-wide state, so the tests that set it leave it
 * cleared.
 */
#include "core/ResourcePool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what the pool tells the users of one block.
class Watcher : public ReleaseObserver {
public:
    void onLive(ReleaseHandle& handle) override
    {
        events.push_back("live@" + std::to_string(offsetOf(handle)));
    }
    void onReleased(ReleaseHandle& handle) override
    {
        events.push_back("released@" + std::to_string(offsetOf(handle)));
    }

    // Must be set before the first event, as logged offsets are measured from it; expected texts
    // then hold wherever the pool lands in memory.
    const u8* base = nullptr;
    std::vector<std::string> events;

private:
    // Reads the address at the moment of the call, so a move logs the old offset on release and
    // the new one on going live.
    long offsetOf(const ReleaseHandle& handle) const
    {
        return long(static_cast<const u8*>(handle.address) - base);
    }
};

class CountingPool : public CompactingPool {
public:
    using CompactingPool::CompactingPool;
    // Only counts, so a request that finds no room still comes back to the test as null.
    void onExhausted() override { ++exhausted; }
    int exhausted = 0;
};

u32 offsetIn(const CompactingPool& pool, const PoolBlock* block)
{
    return u32(static_cast<const u8*>(block->address) - pool.base);
}

// Blocks in address order as "offset:size" with a star on those in use.
std::string layout(const CompactingPool& pool)
{
    std::string text;
    // Each entry ends in a space, the last one too, so expected texts must keep it.
    for (const PoolBlock* block = pool.first(); block; block = pool.next(block))
        text += std::to_string(offsetIn(pool, block)) + ":" + std::to_string(block->size) +
                (block->inUse ? "* " : " ");
    return text;
}

TEST(ResourcePool, SizesGoUpToThirtyTwoBytes)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(100, 4));
    // 100 rounds up to the next multiple of 32, 4 * 32 = 128.
    EXPECT_EQ(pool->capacity, 128u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pool->base) % 32, 0u);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(pool->base), std::uintptr_t(1) << 31);
    PoolBlock* block = pool->alloc(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->size, 32u);
    EXPECT_EQ(block->state, kReleased);
    EXPECT_EQ(pool->used, 32u);
    u32 capacity = 0;
    u32 records = 0;
    pool->getStats(&capacity, &records);
    EXPECT_EQ(capacity, 128u);
    // One record more than the 4 asked for.
    EXPECT_EQ(records, 5u);
}

TEST(ResourcePool, OneBlockRecordLeftMeansNoSecondBlock)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(1024, 1));
    EXPECT_NE(pool->alloc(32), nullptr);
    // Fails for want of a record, not of space: the used block and the free rest take one each,
    // and splitting the 992 free bytes would need a third.
    EXPECT_EQ(pool->alloc(32), nullptr);
    EXPECT_EQ(layout(*pool), "0:32* 32:992 ");
}

TEST(ResourcePool, CompactionMovesBlocksDownAndTellsTheirObservers)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(1024, 8));
    PoolBlock* first = pool->alloc(64);
    PoolBlock* middle = pool->alloc(64);
    PoolBlock* third = pool->alloc(64);
    // A known fill lets the check of byte 63 below prove that the move carried the data along to
    // its end.
    std::memset(third->address, 0x5A, 64);
    Watcher watcher;
    watcher.base = pool->base;
    third->addObserver(&watcher);
    third->makeLive();
    pool->free(middle);
    EXPECT_EQ(layout(*pool), "0:64* 64:64 128:64* 192:832 ");
    pool->compact();
    // The third block drops from 128 to 64, and the 64 freed bytes join the 832 at the end: 896.
    EXPECT_EQ(layout(*pool), "0:64* 64:64* 128:896 ");
    EXPECT_EQ(third->address, pool->base + 64);
    EXPECT_EQ(static_cast<u8*>(third->address)[63], 0x5A);
    // The release must come before the move and the second live event after it, so that users
    // never hold the old address.
    EXPECT_EQ(watcher.events, (std::vector<std::string>{"live@128", "released@128", "live@64"}));
    EXPECT_EQ(third->state, kReleaseLive);
    EXPECT_EQ(first->state, kReleased); // never made live, never moved
}

TEST(ResourcePool, DataOnItsWayToReleaseEndsReleasedWhenMoved)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(1024, 8));
    PoolBlock* gap = pool->alloc(32);
    PoolBlock* leaving = pool->alloc(32);
    leaving->makeLive();
    leaving->requestRelease(kReleaseAsk);
    ASSERT_EQ(leaving->state, kReleaseAgreed);
    pool->free(gap);
    pool->compact();
    EXPECT_EQ(leaving->address, pool->base);
    // Unlike a live block, which goes live again after the move, one that has agreed to release is
    // not revived.
    EXPECT_EQ(leaving->state, kReleased);
}

TEST(ResourcePool, FreeingTheLastBlockLeavesOneFreeBlock)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(1024, 8));
    PoolBlock* a = pool->alloc(100);
    PoolBlock* b = pool->alloc(200);
    pool->free(a);
    // Sizes round to 128 and 224, so b starts at 128 and the free rest at 352: 1024 - 352 = 672.
    EXPECT_EQ(layout(*pool), "0:128 128:224* 352:672 ");
    Watcher watcher;
    watcher.base = pool->base;
    b->addObserver(&watcher);
    b->makeLive();
    pool->free(b);
    // b has free space on both sides, and all three parts must merge: 128 + 224 + 672 = 1024.
    EXPECT_EQ(layout(*pool), "0:1024 ");
    EXPECT_EQ(pool->used, 0u);
    // The peak keeps the highest use, 128 + 224, after everything is freed.
    EXPECT_EQ(pool->peak, 352u);
    EXPECT_EQ(watcher.events, (std::vector<std::string>{"live@128", "released@128"}));
    EXPECT_FALSE(watcher.isLinked()); // a later block in the same record tells it nothing
}

TEST(ResourcePool, PinnedSpaceStacksDownFromTheTop)
{
    CountingPool pool(nullptr, 0, 4);
    std::unique_ptr<CountingPool> owned(new CountingPool(1024, 8));
    EXPECT_EQ(owned->allocPinned(64), owned->base + 960);
    EXPECT_EQ(owned->limit, 960u);
    // 10 bytes take 32, so the next pinned space starts at 960 - 32 = 928.
    EXPECT_EQ(owned->allocPinned(10), owned->base + 928);
    // Pinned space lowers the limit for blocks: only 928 bytes remain, so 992 cannot fit even
    // after compaction.
    EXPECT_EQ(owned->alloc(992), nullptr);
    EXPECT_EQ(owned->exhausted, 1);
    EXPECT_NE(owned->alloc(928), nullptr);
    EXPECT_EQ(owned->allocPinned(32), nullptr);
    EXPECT_EQ(pool.alloc(32), nullptr); // a pool over no memory has no room
}

TEST(ResourcePool, PinnedSpaceCompactsFirstWhenTheTopIsTaken)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(256, 8));
    PoolBlock* a = pool->alloc(64);
    PoolBlock* b = pool->alloc(192);
    pool->free(a);
    // b fills 64 to 256, so the top is taken; sliding it to 0 frees the last 64 bytes, from 192.
    void* pinned = pool->allocPinned(64);
    EXPECT_EQ(pinned, pool->base + 192);
    EXPECT_EQ(b->address, pool->base);
}

TEST(ResourcePool, RequestThatFitsOnlyAfterCompactionSucceeds)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(256, 8));
    PoolBlock* a = pool->alloc(64);
    PoolBlock* b = pool->alloc(64);
    PoolBlock* c = pool->alloc(64);
    pool->alloc(64);
    pool->free(a);
    pool->free(c);
    EXPECT_EQ(layout(*pool), "0:64 64:64* 128:64 192:64* ");
    // The free 128 bytes lie in two gaps of 64; compaction packs the two used blocks into 0 to 128
    // and joins the gaps behind them.
    PoolBlock* big = pool->alloc(128);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(b->address, pool->base);
    EXPECT_EQ(offsetIn(*pool, big), 128u);
}

TEST(ResourcePool, NextFitStartsAfterTheLastBlockTaken)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(320, 8));
    PoolBlock* a = pool->alloc(64);
    pool->alloc(64);
    PoolBlock* c = pool->alloc(64);
    pool->alloc(64);
    pool->free(a); // the rover goes back to the first block
    pool->free(c);
    PoolBlock* d = pool->alloc(32);
    EXPECT_EQ(offsetIn(*pool, d), 0u);
    // Free now are 32 bytes at 32, 64 at 128 and 64 at 256.
    PoolBlock* e = pool->alloc(64);
    EXPECT_EQ(offsetIn(*pool, e), 128u); // after d, past the 32 bytes left at 32
}

TEST(ResourcePool, DestructionReleasesLiveBlocks)
{
    // Declared outside the inner scope so that it outlives the pool and can log the release made
    // by the pool's destructor.
    Watcher watcher;
    {
        std::unique_ptr<CompactingPool> pool(createResourcePool(256, 4));
        watcher.base = pool->base;
        PoolBlock* block = pool->alloc(64);
        block->addObserver(&watcher);
        block->makeLive();
    }
    EXPECT_EQ(watcher.events, (std::vector<std::string>{"live@0", "released@0"}));
    EXPECT_FALSE(watcher.isLinked());
}

TEST(ResourcePool, DefaultPoolIsSetByTheApplication)
{
    EXPECT_EQ(defaultResourcePool(), nullptr);
    std::unique_ptr<CompactingPool> pool(createResourcePool(256, 4));
    setDefaultResourcePool(pool.get());
    EXPECT_EQ(defaultResourcePool(), pool.get());
    // Cleared while the pool still exists, since the unique_ptr is about to delete it and the
    // default would dangle.
    setDefaultResourcePool(nullptr);
}

TEST(ResourcePool, DefaultPoolConveniences)
{
    compactDefaultResourcePool(); // no default pool: nothing happens
    exhaustDefaultResourcePool();
    destroyDefaultResourcePool();
    ResourcePool* pool = createDefaultResourcePool(512, 4);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(defaultResourcePool(), pool);
    u32 capacity = 0, records = 0;
    pool->getStats(&capacity, &records);
    EXPECT_EQ(capacity, 512u);
    PoolBlock* first = pool->alloc(64);
    PoolBlock* second = pool->alloc(64);
    pool->free(first);
    compactDefaultResourcePool();
    EXPECT_EQ(second->address, static_cast<CompactingPool*>(pool)->base); // slid down over the gap
    destroyDefaultResourcePool();
    EXPECT_EQ(defaultResourcePool(), nullptr);

    // A counting pool as default shows that the call reaches the override of whichever pool is
    // set.
    auto* counting = new CountingPool(256, 4);
    setDefaultResourcePool(counting);
    exhaustDefaultResourcePool();
    EXPECT_EQ(counting->exhausted, 1);
    destroyDefaultResourcePool();
}

} // namespace
