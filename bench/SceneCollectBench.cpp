// Cost of one frame's render collection (the walk through the portals from the camera's cell with
// its per-cell preparation, fades, visibility holds and lights) against the floor: listing the
// same kind of objects by testing every object's box against the view frustum. The level is a
// grid of 8 x 8 cells of 20 units joined by door-sized portals, with 10 000 objects spread over
// it; the camera stands in a corner cell looking across the grid.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "core/Memory.h"
#include "render/Frame.h"
#include "scene/Thing.h"
#include "scene/World.h"
#include "tools/resbuild/LevelWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kGrid = 8;
constexpr f32 kCellSize = 20.0f;
constexpr int kObjectCount = 10000;
constexpr f32 kDoorHalf = 4.0f;

class Prop : public zym::SceneThing {
public:
    explicit Prop(const Aabb& bounds) : zym::SceneThing(nullptr) { setBounds(bounds); }
};

u16 cellAt(int x, int y)
{
    return u16(y * kGrid + x);
}

// A door in the wall between two cells: at x = at (normal +x, the +x cell first) or at y = at
// (normal +y, the +y cell first), centred on the wall.
resbuild::LevelPortal door(bool alongX, f32 at, f32 middle, u16 first, u16 second)
{
    resbuild::LevelPortal portal;
    portal.firstCell = first;
    portal.secondCell = second;
    const f32 lo = middle - kDoorHalf;
    const f32 hi = middle + kDoorHalf;
    if (alongX)
        portal.vertices = {{at, lo, 0}, {at, hi, 0}, {at, hi, 6}, {at, lo, 6}};
    else
        portal.vertices = {{hi, at, 0}, {lo, at, 0}, {lo, at, 6}, {hi, at, 6}};
    return portal;
}

struct Scene {
    Scene()
    {
        initScratchArea();
        std::vector<resbuild::LevelCell> cells(kGrid * kGrid);
        std::vector<resbuild::LevelPortal> portals;
        for (int y = 0; y < kGrid; ++y) {
            for (int x = 0; x < kGrid; ++x) {
                const f32 middleX = (f32(x) + 0.5f) * kCellSize;
                const f32 middleY = (f32(y) + 0.5f) * kCellSize;
                if (x + 1 < kGrid)
                    portals.push_back(
                        door(true, f32(x + 1) * kCellSize, middleY, cellAt(x + 1, y), cellAt(x, y)));
                if (y + 1 < kGrid)
                    portals.push_back(
                        door(false, f32(y + 1) * kCellSize, middleX, cellAt(x, y + 1), cellAt(x, y)));
            }
        }
        const resbuild::ResourceData data = resbuild::writeLevelCells(cells, portals);
        level.resize((data.size() + 3) / 4);
        std::memcpy(level.data(), data.bytes().data(), data.size());
        world.init(reinterpret_cast<const zym::LevelDefinition*>(level.data()), kObjectCount + 1000);

        std::mt19937 random(2024);
        std::uniform_real_distribution<f32> place(0.5f, kGrid * kCellSize - 0.5f);
        std::uniform_real_distribution<f32> size(0.2f, 1.5f);
        for (int i = 0; i < kObjectCount; ++i) {
            const Vec3 at = {place(random), place(random), size(random) * 2};
            const f32 half = size(random);
            props.push_back(
                std::make_unique<Prop>(Aabb{at - Vec3{half, half, half}, at + Vec3{half, half, half}}));
            const int cx = std::min(int(at.x / kCellSize), kGrid - 1);
            const int cy = std::min(int(at.y / kCellSize), kGrid - 1);
            props.back()->setCell(world.getCellById(cellAt(cx, cy)));
        }

        // In the corner cell, looking across the grid with a 60-degree view.
        eye = {5, 5, 3};
        const Vec3 forward = vec3Normalized({1, 0.8f, 0});
        const Vec3 up = {0, 0, 1};
        const Vec3 right = vec3Cross(forward, up);
        const f32 s = std::sin(0.5236f);
        const f32 c = std::cos(0.5236f);
        const Vec3 normals[5] = {forward * s + right * c, forward * s - right * c, forward * s + up * c,
                                 forward * s - up * c, forward};
        view.count = 6;
        for (int i = 0; i < 5; ++i) {
            const Vec3 n = vec3Normalized(normals[i]);
            view.planes[i] = {n, -vec3Dot(n, eye)};
        }
        view.planes[4].d -= 0.1f;                                    // near
        view.planes[5] = {-forward, vec3Dot(forward, eye) + 400.0f}; // far
        gfx::g_frame.camera.setRow(0, right);
        gfx::g_frame.camera.setRow(1, up);
        gfx::g_frame.camera.setRow(2, -forward);
        gfx::g_frame.camera.setRow(3, eye);
    }
    ~Scene()
    {
        for (auto& prop : props)
            prop->setCell(nullptr);
    }

    std::vector<u32> level;
    zym::World world;
    std::vector<std::unique_ptr<Prop>> props;
    Vec3 eye;
    PlaneSet view{};
    zym::RenderLists lists;
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

void renderCollection(benchmark::State& state)
{
    Scene& s = scene();
    s32 frame = 0;
    for (auto _ : state) {
        s.world.collect(++frame, s.eye, &s.lists, s.view, s.world.getCellById(cellAt(0, 0)));
        benchmark::DoNotOptimize(s.lists.lists[0].data());
    }
    state.counters["per_frame"] = perIteration(state);
    state.counters["listed"] = double(s.lists.lists[0].size());
}

void bruteForce(benchmark::State& state)
{
    Scene& s = scene();
    std::vector<zym::RenderEntry> listed;
    listed.reserve(kObjectCount);
    for (auto _ : state) {
        listed.clear();
        for (const auto& prop : s.props)
            if (s.view.overlapsBox(prop->box))
                listed.push_back({prop.get(), prop->getSortKey(), 0.0f});
        benchmark::DoNotOptimize(listed.data());
    }
    state.counters["per_frame"] = perIteration(state);
    state.counters["listed"] = double(listed.size());
}

} // namespace

BENCHMARK(renderCollection);
BENCHMARK(bruteForce);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_frame");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double collected = reporter.value("renderCollection");
    const double floor = reporter.value("bruteForce");
    if (collected > 0 && floor > 0)
        std::printf("render collection, %d cells, %d objects: %7.2f us per frame, brute force %7.2f us, "
                    "ratio to floor %5.2f\n",
                    kGrid * kGrid, kObjectCount, collected * 1e6, floor * 1e6, collected / floor);
    if (collected > 0 && floor > 0)
        reportRatio("render collection, against brute force", collected / floor, 1.0);
    return 0;
}
