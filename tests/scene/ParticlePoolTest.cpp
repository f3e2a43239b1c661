// The shared particle pool: blocks grow, slide and move without ever overlapping or losing a
// record, the rebalance cuts a block back to half again its peak, and the compaction gathers the
// free room at the pool's end. Records carry a tag in their last word so that every move can be
// checked against a plain model of each block's contents.
#include "scene/ParticlePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kBlocks = 6;

class PoolModel {
public:
    explicit PoolModel(s32 records, s32 maxPerBlock) : pool(records)
    {
        for (ParticleBlock& b : blocks)
            b.max = maxPerBlock;
    }

    void allocate(int k, s32 n)
    {
        const ParticleRange range = pool.allocate(blocks[k], n);
        for (ParticleRecord* p = range.first; p != range.last; ++p) {
            p->pad = f32(++lastTag);
            contents[k].push_back(p->pad);
        }
    }

    void resize(int k, s32 wanted)
    {
        pool.resize(blocks[k], wanted);
        if (wanted <= 0)
            contents[k].clear();
        else if (std::size_t(wanted) < contents[k].size())
            contents[k].resize(std::size_t(wanted));
    }

    void release(int k) { resize(k, 0); }

    // A sink's kill: every record whose tag has this remainder, the rest keeping their order.
    void kill(int k, int modulus, int remainder)
    {
        compactParticles(blocks[k],
                         [&](const ParticleRecord& p) { return s32(p.pad) % modulus == remainder; });
        std::erase_if(contents[k], [&](f32 tag) { return s32(tag) % modulus == remainder; });
    }

    testing::AssertionResult consistent() const
    {
        s32 capacities = 0;
        const ParticleRecord* floor = pool.begin;
        for (const ParticleBlock* b = pool.firstBlock(); b; b = pool.nextBlock(b)) {
            if (b->begin < floor || b->capacityEnd > pool.end || b->end > b->capacityEnd ||
                b->begin >= b->capacityEnd)
                return testing::AssertionFailure()
                       << "a block overlaps another, leaves the pool or is empty in the list";
            if (b->capacity() > b->max)
                return testing::AssertionFailure() << "a block holds more than its max";
            floor = b->capacityEnd;
            capacities += b->capacity();
        }
        if (capacities != pool.reserved)
            return testing::AssertionFailure()
                   << "reserved " << pool.reserved << ", capacities " << capacities;
        for (int k = 0; k < kBlocks; ++k) {
            const ParticleBlock& b = blocks[k];
            if (b.used() != s32(contents[k].size()))
                return testing::AssertionFailure()
                       << "block " << k << " holds " << b.used() << " of " << contents[k].size();
            for (s32 i = 0; i < b.used(); ++i)
                if (b.begin[i].pad != contents[k][std::size_t(i)])
                    return testing::AssertionFailure() << "block " << k << " record " << i << " lost";
        }
        return testing::AssertionSuccess();
    }

    ParticlePool pool;
    ParticleBlock blocks[kBlocks];
    std::vector<f32> contents[kBlocks];
    int lastTag = 0;
};

TEST(ParticlePool, HoldsOneRecordArrayOfAQuarterMegabyte)
{
    EXPECT_EQ(kParticlePoolRecords, 5461);
    EXPECT_EQ(ParticlePool::instance().size(), 5461);
}

TEST(ParticlePool, AllocatesFreshRecordsUpToTheBlocksMax)
{
    ParticlePool pool(100);
    ParticleBlock block;
    block.max = 10;
    ParticleRange range = pool.allocate(block, 4);
    ASSERT_EQ(range.count(), 4);
    EXPECT_EQ(block.capacity(), 10) << "min(max(0, 0 + 16), 10)";
    EXPECT_EQ(range.first->age, 0.0f);
    EXPECT_EQ(range.first->scale, 1.0f);
    EXPECT_EQ(pool.allocate(block, 20).count(), 6) << "cut at the max";
    EXPECT_EQ(pool.allocate(block, 1).count(), 0) << "a full system receives nothing";
    EXPECT_EQ(block.peak, 10);
    EXPECT_EQ(pool.allocate(block, 0).count(), 0);
    pool.release(block);
    EXPECT_EQ(pool.firstBlock(), nullptr);
    EXPECT_EQ(pool.reserved, 0);
}

// Blocks 0, 1 and 2 of capacity 20 (5 records each) side by side from the pool's start: new
// blocks take the end of the free room, and the compaction brings them down in that order.
void layOutThree(PoolModel& m)
{
    for (int k = 0; k < 3; ++k)
        m.allocate(k, 5);
    m.pool.compact();
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(m.blocks[k].begin, m.pool.begin + 20 * k);
    ASSERT_TRUE(m.consistent());
}

s32 at(const PoolModel& m, int k)
{
    return s32(m.blocks[k].begin - m.pool.begin);
}

TEST(ParticlePool, GrowsInPlaceThenBySlidingThenByMoving)
{
    PoolModel m(100, 100);
    layOutThree(m);
    m.resize(2, 30);
    EXPECT_EQ(at(m, 2), 40) << "room up to the pool's end: in place";
    EXPECT_EQ(m.blocks[2].capacity(), 30);

    m.resize(0, 10); // 10 free before the middle block
    m.resize(1, 25);
    EXPECT_EQ(at(m, 1), 15) << "slid down so that it still ends at the next block";
    EXPECT_EQ(m.blocks[1].capacityEnd, m.blocks[2].begin);
    EXPECT_TRUE(m.consistent());

    m.resize(1, 60); // no gap holds 60; the largest (30, after the last block) is more than 25
    EXPECT_EQ(at(m, 1), 70);
    EXPECT_EQ(m.blocks[1].capacity(), 30);
    EXPECT_EQ(m.pool.nextBlock(&m.blocks[2]), &m.blocks[1]) << "relinked in address order";
    EXPECT_TRUE(m.consistent());

    m.release(2);
    m.resize(1, 60);
    EXPECT_EQ(at(m, 1), 40);
    EXPECT_EQ(m.blocks[1].capacity(), 60);
    EXPECT_TRUE(m.consistent());
}

TEST(ParticlePool, MovesToTheEndOfAGapThatHoldsTheWantedCapacity)
{
    PoolModel m(100, 100);
    layOutThree(m);
    m.resize(0, 30); // 20 in place; the gap after the last block (40) holds 30
    EXPECT_EQ(at(m, 0), 70);
    EXPECT_EQ(m.blocks[0].capacity(), 30);
    EXPECT_EQ(m.pool.firstBlock(), &m.blocks[1]);
    EXPECT_TRUE(m.consistent());

    m.resize(1, 50); // only 10 free elsewhere: it keeps what it has
    EXPECT_EQ(at(m, 1), 20);
    EXPECT_EQ(m.blocks[1].capacity(), 20);
    EXPECT_TRUE(m.consistent());
}

// A burst that peaked at 100 and went quiet: the next rebalance cuts the block to 150.
TEST(ParticlePool, RebalanceCutsABlockToHalfAgainItsPeak)
{
    ParticlePool pool;
    ParticleBlock block;
    block.max = 1000;
    ASSERT_EQ(pool.allocate(block, 100).count(), 100);
    ASSERT_EQ(block.capacity(), 400);
    block.end = block.begin; // every particle died
    pool.tick(1.0f);
    EXPECT_EQ(block.capacity(), 400) << "not yet";
    pool.tick(2.5f);
    EXPECT_EQ(block.capacity(), 150);
    EXPECT_EQ(block.peak, 0) << "the peak starts again from the count";
    EXPECT_EQ(pool.reserved, 150);
    pool.tick(3.4f);
    EXPECT_EQ(block.capacity(), 0) << "a quiet block gives its room back";
    EXPECT_EQ(pool.firstBlock(), nullptr);
}

TEST(ParticlePool, CompactionSlidesBlocksDownOncePastTheMiddle)
{
    PoolModel m(100, 100);
    layOutThree(m);
    m.resize(2, 30); // too big for the gap the first block leaves
    m.release(0);
    m.pool.compact();
    EXPECT_EQ(at(m, 1), 0);
    EXPECT_EQ(at(m, 2), 20);
    EXPECT_TRUE(m.consistent());

    PoolModel low(200, 200);
    layOutThree(low);
    low.release(0);
    low.pool.compact();
    EXPECT_EQ(at(low, 1), 20) << "below the middle nothing moves";
}

TEST(ParticlePool, CompactionMovesTheLastBlockIntoAGapItFits)
{
    PoolModel m(100, 100);
    layOutThree(m);
    m.resize(2, 10);
    m.release(0);
    m.pool.compact();
    EXPECT_EQ(m.pool.firstBlock(), &m.blocks[2]);
    EXPECT_EQ(at(m, 2), 0);
    EXPECT_EQ(at(m, 1), 10);
    EXPECT_TRUE(m.consistent());
}

// Random growth, kills, shrinking, releases, rebalances and compactions against the model.
TEST(ParticlePool, BlocksNeverOverlapOrLoseRecords)
{
    PoolModel m(600, 250);
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const int k = int(random() % kBlocks);
        switch (random() % 8) {
        case 0:
        case 1:
        case 2:
            m.allocate(k, s32(random() % 40));
            break;
        case 3:
            m.kill(k, 2 + int(random() % 3), int(random() % 2));
            break;
        case 4:
            m.resize(k, s32(random() % 120));
            break;
        case 5:
            if (random() % 4 == 0)
                m.resize(k, 0);
            break;
        case 6:
            m.pool.tick(0.5f);
            break;
        case 7:
            m.pool.rebalance();
            break;
        }
        ASSERT_TRUE(m.consistent()) << "after step " << step;
    }
}

} // namespace
