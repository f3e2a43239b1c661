// One path search through the navigation mesh, corner to corner over a grid of 10,000 triangles
// whose walls leave a gap at alternate ends, so the path winds through every gap. The floor is a
// plain A* over flat arrays with the same costs (the distance between the entry and exit edges'
// midpoints), the same Chebyshev estimate and a binary-heap open list that knows each entry's place.
#include "ai/navigation/NavMesh.h"
#include "bench/RatioSummary.h"
#include "bench/TimeReporter.h"
#include "tools/resbuild/LevelWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 109;
constexpr int kRows = 50;
constexpr int kWallEvery = 10; // walls at columns 10, 20, .. 100, 45 squares tall
constexpr int kGapRows = 5;

// True for squares that get no triangles. Column 0 is excluded by hand because 0 % 10 is also 0.
// Column 10 is wall 1, an odd one: it fills rows 0 to 44 and leaves 45 to 49 open. Column 20 is
// wall 2: it fills rows 5 to 49 and leaves 0 to 4 open.
bool isWall(int column, int row)
{
    if (column == 0 || column % kWallEvery != 0)
        return false;
    const bool gapAtTop = (column / kWallEvery) % 2 == 1;
    return gapAtTop ? row < kRows - kGapRows : row >= kGapRows;
}

// 109 x 50 squares less ten walls of 45: 5,000 squares, two triangles each.
std::vector<u8> gridWithWalls()
{
    std::vector<resbuild::LevelNavTriangle> triangles;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            if (isWall(column, row))
                continue;
            const f32 x = f32(column), y = f32(row);
            // Both triangles list their corners counter-clockwise and share the diagonal from (x,
            // y) to (x + 1, y + 1), so a path can cross the square.
            triangles.push_back({{{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}}, 0});
            triangles.push_back({{{x, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}}, 0});
        }
    std::vector<u8> block;
    std::string error;
    if (!resbuild::writeNavMeshBlock(triangles, block, error))
        std::fprintf(stderr, "nav path bench: %s\n", error.c_str());
    return block;
}

// The mesh's triangles copied into flat arrays, and an A* over them.
class FlatSearch {
public:
    explicit FlatSearch(const NavMesh& mesh)
    {
        const u32 count = mesh.triangleCount();
        neighbours.resize(count * 3);
        centroids.resize(count * 3);
        portal.resize(count * 3);
        area.resize(count);
        g.assign(count, 0.0f);
        h.assign(count, 0.0f);
        entry.assign(count, 3);
        stamp.assign(count, 0);
        heapPlace.assign(count, -1);
        for (u32 i = 0; i < count; ++i) {
            const NavTriangle& t = *mesh.triangleAt(u16(i));
            for (int k = 0; k < 3; ++k) {
                // A border edge is stored as -1, which the search's next < 0 test skips.
                const u16 n = t.neighbourIndex(k);
                neighbours[i * 3 + k] = n == NavMesh::kNone ? -1 : int(n);
                portal[i * 3 + k] = t.portalDistance[k];
            }
            area[i] = t.areaType;
            centroids[i * 3] = t.centroid.x;
            centroids[i * 3 + 1] = t.centroid.y;
            centroids[i * 3 + 2] = t.centroid.z;
        }
    }

    // The path from destination back to source, as the mesh lists it; empty when none.
    const std::vector<int>& find(int destination, int source, const f32 goal[3], u32 walkMask)
    {
        // A new search number makes every stamp stale at once, so g, h and entry need no clearing
        // between searches. Stamps start at 0 and the first search is 1, so nothing counts as
        // reached at the start.
        ++search;
        path.clear();
        heap.clear();
        open(source, 0.0f, 3, goal);
        bool found = false;
        while (!heap.empty()) {
            const int at = pop();
            if (at == destination) {
                found = true;
                break;
            }
            for (int k = 0; k < 3; ++k) {
                const int next = neighbours[at * 3 + k];
                // The mask holds one bit per area type, and & 31 keeps the shift within 32 bits. A
                // mask of 1 admits only triangles whose area has its low five bits zero.
                if (next < 0 || !((walkMask >> (area[next] & 31u)) & 1u))
                    continue;
                const int in = entry[at];
                // The distance between two edges is stored under the index of the third: entering
                // by edge 0 and leaving by 2 reads slot 3 - 0 - 2 = 1. The source has no entry
                // edge (3), and going back through the entry edge costs nothing; both must be
                // caught first, as their index would be wrong.
                const f32 step = in == 3 || in == k ? 0.0f : portal[at * 3 + (3 - in - k)];
                const f32 cost = g[at] + step;
                // The edge of next that borders this triangle becomes its entry edge. Edge 2 is
                // taken without a test when 0 and 1 do not match, so this relies on neighbour
                // links running both ways.
                const int back = neighbours[next * 3] == at ? 0 : neighbours[next * 3 + 1] == at ? 1 : 2;
                if (stamp[next] != search)
                    open(next, cost, back, goal);
                else if (heapPlace[next] >= 0 && cost < g[next]) {
                    g[next] = cost;
                    entry[next] = back;
                    // The key only gets smaller here, so the entry can only need to move towards
                    // the root.
                    heap[heapPlace[next]].key = cost + h[next];
                    up(heapPlace[next]);
                }
            }
        }
        // Triangles still open when the search stops get their place reset, so heapPlace is all -1
        // between searches.
        for (const Entry& e : heap)
            heapPlace[e.triangle] = -1;
        heap.clear();
        if (found) {
            // Walks back across entry edges. The source is popped first and never updated, so its
            // entry stays 3 and the walk must stop there. With source and destination equal the
            // loop does nothing and the path is that one triangle.
            for (int at = destination; at != source; at = neighbours[at * 3 + entry[at]])
                path.push_back(at);
            path.push_back(source);
        }
        return path;
    }

private:
    struct Entry {
        int triangle;
        f32 key;
    };

    // Records a triangle's first visit in this search and puts it in the heap. The source's
    // estimate is left at 0, since it is alone in the heap and is popped whatever its key.
    void open(int t, f32 cost, int from, const f32 goal[3])
    {
        stamp[t] = search;
        g[t] = cost;
        entry[t] = from;
        const f32* c = &centroids[t * 3];
        h[t] =
            from == 3
                ? 0.0f
                : std::max({std::fabs(goal[0] - c[0]), std::fabs(goal[1] - c[1]), std::fabs(goal[2] - c[2])});
        heap.push_back({t, cost + h[t]});
        heapPlace[t] = int(heap.size()) - 1;
        up(int(heap.size()) - 1);
    }

    // Moves within the heap go through here, which keeps heap[heapPlace[t]].triangle equal to t;
    // lowering a key depends on that.
    void place(int at, const Entry& e)
    {
        heap[at] = e;
        heapPlace[e.triangle] = at;
    }

    // Lifts an entry while its parent, at (at - 1) / 2, has a larger key: from 4 it goes to 1,
    // then 0. Parents slide down into the gap and the entry is written once at the end.
    void up(int at)
    {
        const Entry moving = heap[at];
        while (at > 0 && heap[(at - 1) / 2].key > moving.key) {
            place(at, heap[(at - 1) / 2]);
            at = (at - 1) / 2;
        }
        place(at, moving);
    }

    // Takes the triangle with the smallest key; the heap must not be empty. The last entry then
    // sinks from the root, with the smaller child moving up at each level until neither child is
    // below it.
    int pop()
    {
        const int top = heap[0].triangle;
        heapPlace[top] = -1;
        const Entry last = heap.back();
        heap.pop_back();
        // The entry removed was the only one, so there is nothing to sink, and writing to slot 0
        // would be out of bounds.
        if (heap.empty())
            return top;
        int at = 0;
        const int count = int(heap.size());
        for (;;) {
            int child = 2 * at + 1;
            if (child >= count)
                break;
            if (child + 1 < count && heap[child + 1].key < heap[child].key)
                ++child;
            if (!(heap[child].key < last.key))
                break;
            place(at, heap[child]);
            at = child;
        }
        place(at, last);
        return top;
    }

    std::vector<int> neighbours;
    std::vector<f32> centroids;
    std::vector<f32> portal;
    std::vector<u8> area;
    std::vector<f32> g, h;
    std::vector<int> entry;
    std::vector<u32> stamp;
    // Index of the triangle's entry in heap, or -1 when it is not open.
    std::vector<int> heapPlace;
    std::vector<Entry> heap;
    std::vector<int> path;
    u32 search = 0;
};

struct Scene {
    // Declared before mesh, so the bytes handed to build exist first and are destroyed after it.
    std::vector<u8> block = gridWithWalls();
    NavMesh mesh;
    const NavTriangle* start = nullptr; // the search's source: the far corner
    const NavTriangle* goal = nullptr;  // its destination, the mover's triangle at the near corner
    bool ready = false;

    Scene()
    {
        // Two triangles for each of the 5,000 open squares; any other count means the grid is not
        // the one the printed figures describe.
        ready = mesh.build(block.data(), block.size()) && mesh.triangleCount() == 10000;
        if (!ready)
            return;
        // Both points lie off their square's diagonal, so each falls inside one triangle: (108.9,
        // 49.8) in the lower one of the last square, (0.1, 0.2) in the upper one of the first.
        start = mesh.findContainingTriangle({kColumns - 0.1f, kRows - 0.2f, 0}, 1);
        goal = mesh.findContainingTriangle({0.1f, 0.2f, 0}, 1);
        ready = start && goal;
    }
};

Scene& scene()
{
    // Built on the first call, which main makes before the runs, so no timing includes it.
    static Scene s;
    return s;
}

void meshFindPath(benchmark::State& state)
{
    Scene& s = scene();
    NavPath path;
    for (auto _ : state) {
        const bool found = s.mesh.findPath(path, s.goal, s.start, s.start->centroid, 1, 1, s.goal->centroid);
        benchmark::DoNotOptimize(found);
    }
    state.counters["triangles"] = double(path.count());
}

void flatArraysFloor(benchmark::State& state)
{
    Scene& s = scene();
    // The copy into flat arrays is made outside the loop, so only the searches are timed.
    FlatSearch flat(s.mesh);
    const f32 goal[3] = {s.goal->centroid.x, s.goal->centroid.y, s.goal->centroid.z};
    std::size_t length = 0;
    for (auto _ : state) {
        length = flat.find(s.mesh.indexOf(s.goal), s.mesh.indexOf(s.start), goal, 1).size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["triangles"] = double(length);
}

} // namespace

BENCHMARK(meshFindPath);
BENCHMARK(flatArraysFloor);

int main(int argc, char** argv)
{
    Scene& s = scene();
    // Must come before the first search, since start and goal may still be null when the scene is
    // not ready.
    if (!s.ready) {
        std::fprintf(stderr, "nav path bench: the grid did not build\n");
        return 1;
    }
    // Both searches must find a path of the same length, or they do not do the same work.
    NavPath path;
    FlatSearch flat(s.mesh);
    const f32 goal[3] = {s.goal->centroid.x, s.goal->centroid.y, s.goal->centroid.z};
    const bool found = s.mesh.findPath(path, s.goal, s.start, s.start->centroid, 1, 1, s.goal->centroid);
    const std::size_t floorLength =
        flat.find(s.mesh.indexOf(s.goal), s.mesh.indexOf(s.start), goal, 1).size();
    if (!found || std::size_t(path.count()) != floorLength) {
        std::fprintf(stderr, "nav path bench: the searches disagree (%d and %zu triangles)\n", path.count(),
                     floorLength);
        return 1;
    }
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double mesh = reporter.secondsPerIteration("meshFindPath");
    const double floor = reporter.secondsPerIteration("flatArraysFloor");
    // The ratio needs both times; without them nothing is reported and the program still ends with
    // 0.
    if (mesh > 0 && floor > 0) {
        std::printf(
            "Navigation path search, corner to corner over 10000 triangles (%d on the path): %.1f us, "
            "floor %.1f us, ratio to floor %.2f\n",
            path.count(), mesh * 1e6, floor * 1e6, mesh / floor);
        reportRatio("Navigation mesh path search over a walled grid", mesh / floor, 2.0);
    }
    return 0;
}
