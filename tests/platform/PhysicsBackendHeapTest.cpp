// The physics backend's own region: its blocks keep the order they were asked for, whatever the
// process heap does between the requests, so that the backend's address comparisons come out
// the same on every run.
#include "platform/physics/BackendHeap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::intptr_t gap(const void* from, const void* to)
{
    return reinterpret_cast<std::intptr_t>(to) - reinterpret_cast<std::intptr_t>(from);
}

// Blocks of the sizes asked one after another, with process-heap blocks of the same sizes between
// them when noisy; answers where each lies from the first.
std::vector<std::intptr_t> layout(const std::vector<std::size_t>& sizes, bool noisy)
{
    std::vector<void*> blocks;
    std::vector<void*> heap;
    for (std::size_t size : sizes) {
        if (noisy)
            heap.push_back(std::malloc(size + 1));
        void* block = phys::backendHeapAlloc(size);
        EXPECT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
        std::memset(block, 0x5a, size);
        blocks.push_back(block);
    }
    // Every other block freed and asked for again: the region hands back the newest first.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        phys::backendHeapFree(blocks[i]);
    for (std::size_t i = blocks.size() - (blocks.size() % 2 ? 1 : 2);; i -= 2) {
        blocks[i] = phys::backendHeapAlloc(sizes[i]);
        if (i < 2)
            break;
    }
    std::vector<std::intptr_t> offsets;
    for (void* block : blocks)
        offsets.push_back(gap(blocks[0], block));
    for (void* block : blocks)
        phys::backendHeapFree(block);
    for (void* block : heap)
        std::free(block);
    return offsets;
}

// The layout, made in a child process that starts from this one's state of the region.
std::vector<std::intptr_t> layoutInChild(const std::vector<std::size_t>& sizes, bool noisy)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const std::vector<std::intptr_t> offsets = layout(sizes, noisy);
        const ssize_t bytes = ssize_t(offsets.size() * sizeof(std::intptr_t));
        _exit(write(ends[1], offsets.data(), size_t(bytes)) == bytes ? 0 : 1);
    }
    close(ends[1]);
    std::vector<std::intptr_t> offsets(sizes.size());
    const ssize_t bytes = ssize_t(offsets.size() * sizeof(std::intptr_t));
    ssize_t got = 0;
    while (got < bytes) {
        const ssize_t n = read(ends[0], reinterpret_cast<char*>(offsets.data()) + got, size_t(bytes - got));
        if (n <= 0)
            break;
        got += n;
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, bytes);
    return offsets;
}

TEST(PhysicsBackendHeap, BlocksKeepTheirOrderWhateverTheProcessHeapDoes)
{
    const std::vector<std::size_t> sizes = {48, 48, 200, 48, 5000, 200, 48, 16, 0, 48};
    const std::vector<std::intptr_t> first = layoutInChild(sizes, false);
    const std::vector<std::intptr_t> second = layoutInChild(sizes, true);
    EXPECT_EQ(first, second);
    // Blocks of one size lie in the order they were asked for.
    EXPECT_LT(first[0], first[1]);
    EXPECT_LT(first[1], first[3]);
    EXPECT_LT(first[3], first[6]);
}

TEST(PhysicsBackendHeap, BlocksKeepTheirBytesAndHeapBlocksGoBackToTheHeap)
{
    auto* a = static_cast<unsigned char*>(phys::backendHeapAlloc(100));
    auto* b = static_cast<unsigned char*>(phys::backendHeapAlloc(100));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 1, 100);
    std::memset(b, 2, 100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a[i], 1);
        ASSERT_EQ(b[i], 2);
    }
    phys::backendHeapFree(a);
    phys::backendHeapFree(b);
    // Made before the region was installed: freed on the process heap (the sanitizers check it).
    phys::backendHeapFree(std::malloc(64));
    phys::backendHeapFree(nullptr);
}

} // namespace
