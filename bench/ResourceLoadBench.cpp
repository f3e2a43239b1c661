// Loading a 64 MiB ".res" file of many resources through the loader (disk slots, 2 MiB pieces seen
// by the poll task, the checks, the fixups, the load hooks, a pool block) against reading the same
// bytes with plain pread into a page-aligned buffer, the floor: the faster of one pread of the
// whole file and preads of 2 MiB pieces. The file stays in the page cache for all of them. The
// buffer is aligned as the loader's pool blocks are: into a buffer from malloc, which starts 16
// bytes past a page, the kernel copies at well under half the speed, and such a floor is beaten.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "core/Disk.h"
#include "core/ResourceFile.h"
#include "core/ResourcePool.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr u32 kResourceCount = 16384;
constexpr u32 kResourceSize = 4096; // 16384 x 4 KiB = 64 MiB of resources
const ResourceTag kBenchTag = makeResourceTag("bnch");

std::string benchFile;

// Each resource points at its own middle and, every eighth, at the next resource.
std::string writeBenchFile()
{
    resbuild::ResourceFileWriter writer;
    writer.addType(kBenchTag, 1, 32);
    for (u32 i = 0; i < kResourceCount; ++i) {
        resbuild::ResourceData data;
        data.appendZeros(kResourceSize);
        data.setU32(0, i);
        data.setPointer(4, kResourceSize / 2);
        if (i % 8 == 0 && i + 1 < kResourceCount)
            data.setPointerTo(8, int(i + 1), 0);
        writer.add(("bench/resource" + std::to_string(i)).c_str(), kBenchTag, std::move(data));
    }
    char path[] = "/tmp/brolkhaven-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    std::string error;
    if (!writer.write(path, &error)) {
        std::fprintf(stderr, "ResourceLoadBench: %s\n", error.c_str());
        return {};
    }
    return path;
}

u64 fileSize(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    const off_t size = fd >= 0 ? lseek(fd, 0, SEEK_END) : 0;
    if (fd >= 0)
        close(fd);
    return u64(size);
}

void loadThroughTheLoader(benchmark::State& state)
{
    std::unique_ptr<CompactingPool> pool(createResourcePool(80u << 20, 4));
    for (auto _ : state) {
        ResourceFile* file = loadResourceFile(benchFile.c_str(), 0, true, pool.get());
        if (file->state() != RESOURCE_FILE_LOADED) {
            state.SkipWithError("the bench file did not load");
            break;
        }
        benchmark::DoNotOptimize(file->directory());
        file->release();
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(fileSize(benchFile)));
    state.counters["per_load"] = perIteration(state);
}

// Reads the whole file into the buffer with preads of at most `piece` bytes each.
void preadFloor(benchmark::State& state, u64 piece)
{
    const u64 size = fileSize(benchFile);
    constexpr u64 kPage = 4096;
    const std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char*>(std::aligned_alloc(kPage, (size + kPage - 1) / kPage * kPage)), &std::free);
    std::memset(buffer.get(), 0, size);
    for (auto _ : state) {
        const int fd = open(benchFile.c_str(), O_RDONLY);
        u64 done = 0;
        while (done < size) {
            const u64 wanted = size - done < piece ? size - done : piece;
            const ssize_t n = pread(fd, buffer.get() + done, wanted, off_t(done));
            if (n <= 0)
                break;
            done += u64(n);
        }
        close(fd);
        if (done != size) {
            state.SkipWithError("the bench file did not read whole");
            break;
        }
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(s64(state.iterations()) * s64(size));
    state.counters["per_load"] = perIteration(state);
}

void preadWhole(benchmark::State& state)
{
    preadFloor(state, ~u64(0));
}

void preadPieces(benchmark::State& state)
{
    preadFloor(state, u64(disk::kPieceSize)); // the pieces the disk slots read
}

} // namespace

BENCHMARK(loadThroughTheLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(preadWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(preadPieces)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchFile = writeBenchFile();
    if (benchFile.empty())
        return 1;
    const double mebibytes = double(fileSize(benchFile)) / (1 << 20);
    CounterReporter reporter("per_load");
    const bool ran = runBenchmarks(argc, argv, reporter);
    std::remove(benchFile.c_str());
    if (!ran)
        return 1;
    const double loader = reporter.value("loadThroughTheLoader");
    const double whole = reporter.value("preadWhole");
    const double pieces = reporter.value("preadPieces");
    const double floor = whole > 0 && pieces > 0 ? std::min(whole, pieces) : 0.0;
    if (loader > 0 && floor > 0) {
        std::printf("resource load, %u resources in %.1f MiB: %.2f ms per load, floor %.2f ms (one pread "
                    "%.2f ms, 2 MiB pieces %.2f ms), ratio to floor %.2f\n",
                    kResourceCount, mebibytes, loader * 1e3, floor * 1e3, whole * 1e3, pieces * 1e3,
                    loader / floor);
        reportRatio("resource load, 64 MiB", loader / floor, 2.0);
    }
    return 0;
}
