/*
 * Checks the heap functions, aligned blocks, linear arena, scratch area and link node pool by the
 * sizes, addresses and failure results they give. The heap limit, the shared ScratchArea instance
 * and the node pool outlive a single test, so tests that change them in this process restore them
 * before they end. Fatal allocation failures run inside death tests, whose child process exits
 * with code 3 and takes its heap limit with it.
 */
#include "core/Memory.h"

#include "platform/os/Os.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(Heap, ZeroedBlocks)
{
    // Size 0 is included: it must still return a real block that can be measured and freed.
    for (u32 size : {0u, 1u, 33u, 4096u, 100000u}) {
        void* block = memAllocZeroed(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(allZero(block, size)) << size;
        EXPECT_GE(memSize(block), size);
        memFree(block);
    }
    memFree(nullptr);
    // Null has no size, so the answer is the largest u32 rather than 0.
    EXPECT_EQ(memSize(nullptr), 0xffffffffu);
}

TEST(Heap, ReallocRules)
{
    void* block = memRealloc(nullptr, 16);
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, 16);
    block = memRealloc(block, 64);
    ASSERT_NE(block, nullptr);
    // Byte 15 is the last of the old block, so it shows that the whole content moved along.
    EXPECT_EQ(static_cast<u8*>(block)[15], 7);
    EXPECT_EQ(memRealloc(block, 0), nullptr); // freed: ASan would report a leak otherwise
}

TEST(Heap, UncheckedFailuresAnswerNull)
{
    os::setHeapLimit(1000);
    EXPECT_EQ(memAllocZeroedNoCheck(2000), nullptr);
    EXPECT_EQ(memAlloc(2000), nullptr);
    void* block = memAlloc(100);
    // A failed resize leaves the old block valid and still owned by the caller, which is why it is
    // freed below.
    EXPECT_EQ(memRealloc(block, 2000), nullptr);
    // 0 lifts the limit again; later tests allocate more than 1000 bytes.
    os::setHeapLimit(0);
    memFree(block);
}

TEST(Heap, AlignedBlocks)
{
    for (u32 alignment : {4u, 8u, 16u, 32u, 128u, 4096u}) {
        void* block = memAllocAligned(alignment, 100);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::uintptr_t(block) % alignment, 0u) << alignment;
        EXPECT_TRUE(allZero(block, 100));
        void* raw = nullptr;
        // The word just below the aligned address holds the pointer the heap returned, which is
        // needed to free the block. It is read with memcpy because an alignment of 4 does not
        // guarantee a pointer-aligned slot.
        std::memcpy(&raw, static_cast<u8*>(block) - sizeof raw, sizeof raw);
        EXPECT_LE(std::uintptr_t(raw) + sizeof raw, std::uintptr_t(block));
        EXPECT_GE(memSize(raw), 100u + alignment);
        memFreeAligned(block);
    }
    memFreeAligned(nullptr);
}

TEST(MemoryFigures, UsedIsTotalLessAvailable)
{
    const u32 total = totalVirtualMemory();
    EXPECT_GT(total, 0u);
    EXPECT_LE(availableVirtualMemory(), total);
    // The figures are unsigned, so if available exceeded total the difference would wrap to a huge
    // value and fail this bound.
    EXPECT_LE(usedVirtualMemory(), total);
}

TEST(LinearArena, AllocatesInFourByteSteps)
{
    alignas(64) u8 block[256];
    LinearArena arena;
    // The block is misaligned on purpose: from block + 1 the start must move up to block + 32.
    arena.init(block + 1, 200);
    EXPECT_EQ(std::uintptr_t(arena.start) % 32, 0u);
    u8* a = static_cast<u8*>(arena.alloc(1));
    u8* b = static_cast<u8*>(arena.alloc(1));
    EXPECT_EQ(a, arena.start);
    EXPECT_EQ(b - a, 4);
    // Five bytes take 8: this allocation begins at b + 4 and leaves current at b + 12.
    EXPECT_EQ(static_cast<u8*>(arena.alloc(5)) - b, 4);
    EXPECT_EQ(arena.current - b, 12);
    // reset rewinds to the start and keeps the block, so the first address is handed out again;
    // clear lets go of the block.
    arena.reset();
    EXPECT_EQ(arena.alloc(8), a);
    arena.clear();
    EXPECT_EQ(arena.start, nullptr);
}

TEST(LinearArena, OwnedBlock)
{
    LinearArena arena;
    arena.initOwned(1024);
    ASSERT_NE(arena.raw, nullptr);
    EXPECT_TRUE(allZero(arena.alloc(512), 512));
    arena.release();
    EXPECT_EQ(arena.raw, nullptr);
}

// Gives each test its own 256-byte area. The alignment matches the 32-byte grant step, so no bytes
// are lost at the start and the grants add up exactly.
class Scratch : public testing::Test {
protected:
    void SetUp() override { area.init(block, sizeof block); }
    alignas(32) u8 block[256];
    ScratchArea area;
};

TEST_F(Scratch, MarksNestInThirtyTwoByteSteps)
{
    ScratchMark outer(area, 1);
    EXPECT_EQ(outer.granted(), 32u);
    EXPECT_EQ(outer.base, area.start);
    {
        ScratchMark inner(area, 40);
        EXPECT_EQ(inner.base, outer.base + 32);
        EXPECT_EQ(inner.granted(), 64u);
        EXPECT_EQ(area.top, &inner);
    }
    // Leaving the scope removed the inner mark and made the outer one the top again. Marks
    // therefore have to end in reverse order.
    EXPECT_EQ(area.top, &outer);
}

TEST_F(Scratch, GrantsAreCutAtTheEnd)
{
    ScratchMark first(area, 216); // 224 granted, 32 left
    ScratchMark second(area, 100);
    // 216 rounds up to 224, so 32 of the 256 bytes remain. A mark that asks for too much gets the
    // rest, possibly 0, without failing, so callers must check granted().
    EXPECT_EQ(second.granted(), 32u);
    ScratchMark third(area, 1);
    EXPECT_EQ(third.granted(), 0u);
}

TEST(ScratchCut, FortyBytesLeftGrantsForty)
{
    alignas(32) u8 block[296];
    ScratchArea area;
    area.init(block, 296); // 256 + 40
    ScratchMark first(area, 256);
    ScratchMark second(area, 64);
    // The remainder is granted as it is, not rounded down to 32.
    EXPECT_EQ(second.granted(), 40u);
}

TEST_F(Scratch, InnermostMarkResizes)
{
    ScratchMark mark(area, 10);
    // 70 rounds up to 96, and 1000 is cut to the whole area because this mark begins at its start.
    EXPECT_EQ(mark.resize(70), 96u);
    EXPECT_EQ(mark.resize(1000), 256u);
    EXPECT_EQ(mark.resize(0), 0u);
}

TEST_F(Scratch, ArrayGrowsWithFillInsideItsGrant)
{
    // ScratchArray draws from the shared instance, so that is pointed at the fixture's block for
    // this test.
    ScratchArea::instance().init(block, sizeof block);
    {
        ScratchArray<u32> values;
        values.resize(3, 7u);
        EXPECT_EQ(values.size(), 3u);
        // Three elements need 12 bytes, the grant is 32, and 32 / 4 = 8 fit.
        EXPECT_EQ(values.capacity(), 8u);
        values[0] = 1;
        values.resize(5, 9u);
        EXPECT_EQ(values[0], 1u);
        EXPECT_EQ(values[2], 7u);
        EXPECT_EQ(values[4], 9u);
        values.resize(100, 0u); // the area holds 64 four-byte elements
        // The size itself is cut along with the grant, so it can be smaller than requested.
        EXPECT_EQ(values.size(), 64u);
    }
    {
        struct Twelve {
            u32 a, b, c;
        };
        ScratchArray<Twelve> triples;
        triples.resize(3, Twelve{1, 2, 3});
        EXPECT_EQ(triples.capacity(), 5u); // 36 bytes take a 64-byte grant
        EXPECT_EQ(triples[2].c, 3u);
    }
    ScratchArea::instance().init(nullptr, 0); // the block dies with the fixture
}

TEST(LinkNodePool, TakesFromTheTailAndResets)
{
    resetLinkNodePool();
    EXPECT_EQ(freeLinkNodeCount(), kLinkNodePoolSize);
    LinkNode head;
    linkListInit(&head);
    LinkNode* a = takeLinkNode();
    LinkNode* b = takeLinkNode();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b + 1, a); // the tail is the highest address after a reset
    linkListAppend(&head, a);
    linkListAppend(&head, b);
    EXPECT_EQ(freeLinkNodeCount(), kLinkNodePoolSize - 2);
    // Giving a node back also unlinks it from the list it is in, so head is followed directly by
    // b.
    giveLinkNode(a);
    EXPECT_EQ(head.next, b);
    EXPECT_EQ(b->next, &head);
    resetLinkNodePool(); // pulls b out of the user's list as well
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(freeLinkNodeCount(), kLinkNodePoolSize);
}

TEST(LinkNodePool, EmptyPoolAnswersNull)
{
    resetLinkNodePool();
    for (int i = 0; i < kLinkNodePoolSize; ++i)
        ASSERT_NE(takeLinkNode(), nullptr);
    EXPECT_EQ(takeLinkNode(), nullptr);
    resetLinkNodePool();
}

TEST(MemoryDeathTest, ExhaustedHeapIsFatal)
{
    EXPECT_EXIT(
        {
            os::setHeapLimit(1000);
            memAllocZeroed(4096);
        },
        testing::ExitedWithCode(3), "Out of memory -- allocation of 4096 bytes failed.");
    EXPECT_EXIT(
        {
            os::setHeapLimit(1000);
            memAllocZeroedAt(5000, "a.cpp", 9);
        },
        testing::ExitedWithCode(3), "Out of memory -- allocation of 5000 bytes at a.cpp:9 failed.");
    // Only the start of the message is matched, because an aligned block asks the heap for more
    // than the 2000 bytes requested.
    EXPECT_EXIT(
        {
            os::setHeapLimit(1000);
            memAllocAligned(32, 2000);
        },
        testing::ExitedWithCode(3), "Out of memory");
}

TEST(MemoryDeathTest, ArenaOverrunIsFatal)
{
    alignas(32) u8 block[64];
    LinearArena arena;
    arena.init(block, sizeof block);
    // This leaves 4 of the 64 bytes, so the next 8 cannot fit.
    arena.alloc(60);
    EXPECT_EXIT(arena.alloc(8), testing::ExitedWithCode(3), "LinearArena::alloc - arena exhausted");
}

} // namespace
