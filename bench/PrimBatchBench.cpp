// Cost of 10 000 screen rectangles through the batcher (room checks, vertex and index writes, a
// flush every 50 quads), against the floor: the same vertices and indices written straight into
// one array of the batch's size. No device: a flush reaches the frame API, which only counts the
// vertices, so both figures are the batching work alone.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "render/Device.h"
#include "render/PrimBatch.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kQuads = 10000;

void batchedQuads(benchmark::State& state)
{
    PrimBatch::flush();
    for (auto _ : state) {
        for (int i = 0; i < kQuads; ++i)
            PrimBatch::addRect(f32(i % 640), f32(i / 640), 8, 8, 0, 1, 0, 1);
        PrimBatch::flush();
        benchmark::ClobberMemory();
    }
    state.counters["per_quad"] = secondsPer(double(state.iterations()) * kQuads);
}

void floorQuads(benchmark::State& state)
{
    static gfx::BatchVertex vertices[PrimBatch::kMaxVertices];
    static u16 indices[PrimBatch::kMaxIndices];
    const u16 pattern[6] = {0, 1, 2, 2, 3, 0};
    for (auto _ : state) {
        int v = 0, n = 0;
        for (int i = 0; i < kQuads; ++i) {
            if (v + 4 > PrimBatch::kMaxVertices) {
                benchmark::DoNotOptimize(vertices);
                v = n = 0;
            }
            const f32 x = f32(i % 640), y = f32(i / 640);
            const f32 corners[4][4] = {
                {x, y, 0, 0}, {x + 8, y, 1, 0}, {x + 8, y + 8, 1, 1}, {x, y + 8, 0, 1}};
            for (int c = 0; c < 4; ++c)
                vertices[v + c] = {{corners[c][0], corners[c][1], PrimBatch::kScreenDepth},
                                   {0, 0, 0},
                                   PrimBatch::kNeutralColour,
                                   {corners[c][2], corners[c][3]},
                                   {0, 0}};
            for (int k = 0; k < 6; ++k)
                indices[n + k] = u16(v + pattern[k]);
            v += 4;
            n += 6;
        }
        benchmark::DoNotOptimize(indices);
        benchmark::ClobberMemory();
    }
    state.counters["per_quad"] = secondsPer(double(state.iterations()) * kQuads);
}

} // namespace

BENCHMARK(batchedQuads);
BENCHMARK(floorQuads);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_quad");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double batched = reporter.value("batchedQuads");
    const double floor = reporter.value("floorQuads");
    if (batched > 0 && floor > 0)
        std::printf("batcher, %d quads: %6.2f ns per quad, floor %6.2f ns, ratio to floor %5.2f\n", kQuads,
                    batched * 1e9, floor * 1e9, batched / floor);
    if (batched > 0 && floor > 0)
        reportRatio("batcher, 10 000 quads", batched / floor, 1.3);
    return 0;
}
