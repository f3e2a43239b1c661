/*
 * Pins down how a ByteBuffer grows, what it does when it can't, and how exactly copyByteSwapped
 * and copyWordBlock move bytes. Most buffer tests plug in an allocator that logs requests and
 * releases, so growth is judged by the blocks asked for as well as by the stored bytes. That
 * allocator has to be declared before the buffer, because the buffer gives its block back in its
 * destructor. The copy tests fill the destination with 0xEE first, so a stray write shows up.
 */
#include "core/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Hands out heap blocks until told to fail, and remembers every request and release.
class RecordingAllocator : public ByteBufferAllocator {
public:
    // Runs after the buffer is gone. A block released twice or a null pointer released would push
    // the count below zero and fail here too.
    ~RecordingAllocator() override { EXPECT_EQ(live, 0) << "blocks not released"; }

    void* allocate(u32 size) override
    {
        // Logged before the failure check, so refused requests count as well; the failed growth
        // test relies on this.
        requests.push_back(size);
        if (failing)
            return nullptr;
        ++live;
        return std::malloc(size);
    }
    void release(void* storage) override
    {
        ++releases;
        --live;
        std::free(storage);
    }

    bool failing = false;
    std::vector<u32> requests;
    int releases = 0;
    int live = 0;
};

// Values count up from first, so bytes(20, 100) holds 100 to 119 and can't be mistaken for the 1
// to 16 of an earlier bytes(16).
std::vector<u8> bytes(u32 count, u8 first = 1)
{
    std::vector<u8> v(count);
    std::iota(v.begin(), v.end(), first);
    return v;
}

std::vector<u8> contents(const ByteBuffer& buffer)
{
    return std::vector<u8>(buffer.begin, buffer.writePos);
}

TEST(ByteBuffer, FirstWriteAllocatesSixteenBytes)
{
    RecordingAllocator allocator;
    {
        ByteBuffer buffer(allocator);
        const u8 one = 0x5A;
        EXPECT_EQ(buffer.write(&one, 1), 1u);
        EXPECT_EQ(allocator.requests, std::vector<u32>{16});
        EXPECT_EQ(buffer.capacity(), 16u);
        EXPECT_EQ(contents(buffer), std::vector<u8>{0x5A});
        EXPECT_EQ(buffer.overflow, 0u);
    }
    // The inner scope has ended the buffer by now, so the single release is the one made by its
    // destructor.
    EXPECT_EQ(allocator.releases, 1);
}

TEST(ByteBuffer, GrowsByDoublingAndKeepsWhatWasWritten)
{
    RecordingAllocator allocator;
    ByteBuffer buffer(allocator);
    const std::vector<u8> first = bytes(16);
    buffer.write(first.data(), 16); // fills the first block exactly
    EXPECT_EQ(buffer.capacity(), 16u);

    // 20 more than a 16-byte block: 16 doubled until it holds 36.
    const std::vector<u8> second = bytes(20, 100);
    EXPECT_EQ(buffer.write(second.data(), 20), 20u);
    EXPECT_EQ(allocator.requests, (std::vector<u32>{16, 64}));
    EXPECT_EQ(buffer.capacity(), 64u);
    // The first block goes back once its bytes have moved to the new one.
    EXPECT_EQ(allocator.releases, 1);

    std::vector<u8> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(contents(buffer), expected);

    // A write that fits asks for nothing.
    const std::vector<u8> third = bytes(28);
    // 36 + 28 = 64 fills the block to its last byte, the largest write that still needs no growth.
    buffer.write(third.data(), 28);
    EXPECT_EQ(allocator.requests.size(), 2u);
    EXPECT_EQ(buffer.size(), 64u);
}

TEST(ByteBuffer, FailedGrowthStoresWhatFitsAndCountsTheRest)
{
    RecordingAllocator allocator;
    ByteBuffer buffer(allocator);
    const std::vector<u8> data = bytes(12);
    buffer.write(data.data(), 12); // 4 bytes of room left
    allocator.failing = true;

    const std::vector<u8> more = bytes(10, 50);
    // The return value is the full count even though only 4 bytes were stored. The loss shows in
    // overflow alone: 10 - 4 = 6.
    EXPECT_EQ(buffer.write(more.data(), 10), 10u);
    EXPECT_EQ(buffer.size(), 16u);
    EXPECT_EQ(buffer.overflow, 6u);
    EXPECT_EQ(std::vector<u8>(buffer.begin + 12, buffer.writePos), (std::vector<u8>{50, 51, 52, 53}));
    EXPECT_EQ(allocator.requests.size(), 2u);

    // Once cut, the buffer stops asking, even when the allocator would now succeed.
    allocator.failing = false;
    EXPECT_EQ(buffer.write(more.data(), 5), 5u);
    // The whole second write is lost and added to the count: 6 + 5 = 11.
    EXPECT_EQ(buffer.overflow, 11u);
    EXPECT_EQ(buffer.size(), 16u);
    EXPECT_EQ(allocator.requests.size(), 2u);
}

TEST(ByteBuffer, EmptyBufferThatCannotGrowStoresNothing)
{
    RecordingAllocator allocator;
    allocator.failing = true;
    {
        ByteBuffer buffer(allocator);
        const std::vector<u8> data = bytes(3);
        EXPECT_EQ(buffer.write(data.data(), 3), 3u);
        EXPECT_EQ(buffer.begin, nullptr);
        EXPECT_EQ(buffer.overflow, 3u);
        // A write of nothing on a buffer that is already cut must leave the overflow count as it
        // was.
        EXPECT_EQ(buffer.write(data.data(), 0), 0u);
        EXPECT_EQ(buffer.overflow, 3u);
    }
    // With no block ever obtained, the destructor must not call release at all.
    EXPECT_EQ(allocator.releases, 0);
}

TEST(ByteBuffer, GrowthBeyondThirtyTwoBitsFailsWithoutChange)
{
    RecordingAllocator allocator;
    ByteBuffer buffer(allocator);
    const std::vector<u8> data = bytes(20);
    buffer.write(data.data(), 20);
    u8* const storage = buffer.begin;

    // Doubling 16 reaches 0x80000000 and then wraps to 0, so no capacity can hold this size. The
    // failure has to come before the allocator is asked, which is why the log still shows just the
    // 32-byte block.
    EXPECT_EQ(buffer.grow(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(allocator.requests, std::vector<u32>{32});
    EXPECT_EQ(buffer.begin, storage);
    EXPECT_EQ(buffer.capacity(), 32u);
    EXPECT_EQ(contents(buffer), data);
}

TEST(ByteBuffer, HeapAllocatorBacksTheDefault)
{
    ByteBuffer buffer;
    const std::vector<u8> data = bytes(100);
    for (int i = 0; i < 50; ++i)
        buffer.write(data.data(), 100);
    EXPECT_EQ(buffer.size(), 5000u);
    // 16 doubled until it holds 5000 bytes: 4096 is too small, 8192 fits.
    EXPECT_EQ(buffer.capacity(), 8192u);
    EXPECT_EQ(buffer.overflow, 0u);
    // The last of the 50 writes starts at 49 * 100 = 4900.
    EXPECT_EQ(std::memcmp(buffer.begin + 4900, data.data(), 100), 0);
}

struct SwapCase {
    u32 size;
    // Sizes 0 and 1 both mean a plain copy in source order.
    u32 elementSize;
    std::vector<u8> expected; // of the source 1, 2, 3, ...
};

const SwapCase kSwapCases[] = {
    {8, 4, {4, 3, 2, 1, 8, 7, 6, 5}},
    {8, 2, {2, 1, 4, 3, 6, 5, 8, 7}},
    {8, 8, {8, 7, 6, 5, 4, 3, 2, 1}},
    {5, 1, {1, 2, 3, 4, 5}},
    {3, 0, {1, 2, 3}},
    {6, 4, {4, 3, 2, 1}}, // the part element after the last whole one is not copied
    {0, 4, {}},
};

class CopyByteSwapped : public testing::TestWithParam<SwapCase> {};

TEST_P(CopyByteSwapped, ReversesEachElement)
{
    const SwapCase& c = GetParam();
    const std::vector<u8> source = bytes(16);
    std::vector<u8> destination(16, 0xEE);
    copyByteSwapped(c.size, c.elementSize, source.data(), destination.data());
    std::vector<u8> expected = c.expected;
    // Padding with the fill value makes the comparison cover bytes that must stay untouched. For
    // size 6 and element size 4, positions 4 to 15 must still be 0xEE.
    expected.resize(16, 0xEE);
    EXPECT_EQ(destination, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyByteSwapped, testing::ValuesIn(kSwapCases));

TEST(CopyWordBlock, CopiesEverySizeAndAlignmentExactly)
{
    // The furthest copy ends at 12 + 64 = 76, which leaves 20 bytes behind it to reveal an
    // overrun.
    alignas(16) u8 source[96];
    // Multiplying by 7 gives 96 different byte values, none of them 0xEE, so neither a shifted
    // copy nor a skipped byte can pass by chance.
    for (int i = 0; i < 96; ++i)
        source[i] = u8(i * 7 + 3);
    // The offsets pair each word position within 16 bytes with each other one, so source and
    // destination are tried both equally and differently aligned.
    for (u32 fromOffset : {0u, 4u, 8u, 12u}) {
        for (u32 toOffset : {0u, 4u, 8u, 12u}) {
            for (u32 size = 0; size <= 64; size += 4) {
                alignas(16) u8 destination[96];
                std::memset(destination, 0xEE, sizeof destination);
                copyWordBlock(source + fromOffset, size, destination + toOffset);
                for (u32 i = 0; i < 96; ++i) {
                    const bool inside = i >= toOffset && i < toOffset + size;
                    ASSERT_EQ(destination[i], inside ? source[fromOffset + i - toOffset] : 0xEE)
                        << "from +" << fromOffset << " to +" << toOffset << " size " << size << " at " << i;
                }
            }
        }
    }
}

} // namespace
