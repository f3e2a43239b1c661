// The scene's process-wide lists that live across frames and end with a level: the timer list, the
// scene-object links, the named node graphs and the environment volumes.
#include "scene/EnvironmentVolume.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphRegistry.h"
#include "scene/SceneTimers.h"
#include "scene/ThingLinkList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by the timers of a test, which clears it before each update whose calls it wants to see
// alone.
std::vector<std::string> journal;

// Writes its name and dt on each update; can act on the list from inside it.
class NamedTimer : public SceneTimer {
public:
    explicit NamedTimer(const char* n) : name(n) {}
    void update(f32 dt) override
    {
        // The time is written in whole milliseconds, cut off by the conversion to int: 0.016 gives
        // "first 16".
        journal.push_back(name + " " + std::to_string(int(dt * 1000.0f)));
        if (onUpdate)
            onUpdate();
    }
    std::string name;
    void (*onUpdate)() = nullptr;
};

// The hook is a plain function pointer, so its lambda can capture nothing. It reaches the test's
// local timers through these two pointers instead.
NamedTimer* second = nullptr;
NamedTimer* late = nullptr;

TEST(SceneTimers, UpdateRunsEachTimerInJoinOrderAndSurvivesChangesFromInside)
{
    journal.clear();
    NamedTimer first("first");
    NamedTimer b("second");
    NamedTimer c("late");
    second = &b;
    late = &c;
    SceneTimers::add(&first);
    SceneTimers::add(&b);
    SceneTimers::add(&first); // once only
    // The first timer takes the second out before its turn and brings in a late one.
    first.onUpdate = [] {
        // Both changes happen while the list is being walked. The removed timer loses its turn in
        // this same update, and the added one waits for the next, so the journal holds "first 16"
        // alone.
        SceneTimers::remove(second);
        SceneTimers::add(late);
    };
    SceneTimers::update(0.016f);
    EXPECT_EQ(journal, (std::vector<std::string>{"first 16"}));
    // Without the hook the second update leaves the list as it is, and shows what the first one
    // made of it.
    first.onUpdate = nullptr;
    journal.clear();
    SceneTimers::update(0.032f);
    EXPECT_EQ(journal, (std::vector<std::string>{"first 32", "late 32"}));
    EXPECT_FALSE(SceneTimers::contains(&b));
    {
        NamedTimer gone("gone");
        SceneTimers::add(&gone);
    } // its destructor takes it out
    journal.clear();
    SceneTimers::update(0.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"first 0", "late 0"}));
    SceneTimers::remove(&first);
    SceneTimers::remove(&c);
}

TEST(ThingLinkList, LinksKeepTheirOrderUntilCleared)
{
    ThingLinkList::clear();
    // These are made-up addresses with no object behind them. They serve only to be stored and
    // compared, so nothing on this path may read through them.
    auto* a = reinterpret_cast<zym::Thing*>(0x10);
    auto* b = reinterpret_cast<zym::Thing*>(0x20);
    ThingLinkList::add(a, b);
    ThingLinkList::add(b, a);
    // A link with a null end is not taken, which is why the size stays at two after three calls.
    ThingLinkList::add(nullptr, a);
    ASSERT_EQ(ThingLinkList::links().size(), 2u);
    EXPECT_EQ(ThingLinkList::links()[0].from, a);
    EXPECT_EQ(ThingLinkList::links()[1].to, a);
    ThingLinkList::clear();
    EXPECT_TRUE(ThingLinkList::links().empty());
}

int destroyedGraphs = 0;
std::string destroyedNames;

class CountedGraph : public NodeGraph {
public:
    // The graph has no nodes: the registry test only cares about its name and the moment of its
    // destruction.
    explicit CountedGraph(const char* n) : NodeGraph(nullptr, 0), name(n) {}
    ~CountedGraph() override
    {
        ++destroyedGraphs;
        destroyedNames += name;
    }
    std::string name;
};

TEST(NodeGraphRegistry, OwnsNamedGraphsAndClearDestroysThemInNameOrder)
{
    destroyedGraphs = 0;
    destroyedNames.clear();
    ASSERT_TRUE(NodeGraphRegistry::add("b", new CountedGraph("b")));
    ASSERT_TRUE(NodeGraphRegistry::add("a", new CountedGraph("a")));
    // The registry does not take over a graph it turns down, so this one stays owned by the test
    // through each refused call below. A registry that deleted it on refusal would lead to a
    // double delete here.
    auto duplicate = std::make_unique<CountedGraph>("dup");
    EXPECT_FALSE(NodeGraphRegistry::add("a", duplicate.get())) << "a name is taken once";
    EXPECT_FALSE(NodeGraphRegistry::add("", duplicate.get()));
    EXPECT_FALSE(NodeGraphRegistry::add(nullptr, duplicate.get()));
    EXPECT_FALSE(NodeGraphRegistry::add("c", nullptr));
    EXPECT_NE(NodeGraphRegistry::find("a"), nullptr);
    EXPECT_EQ(NodeGraphRegistry::find("z"), nullptr);
    EXPECT_EQ(NodeGraphRegistry::find(nullptr), nullptr);
    ASSERT_TRUE(NodeGraphRegistry::add("c", new CountedGraph("c")));
    // Destroying by name works once; the second call finds nothing under "c" and returns false.
    EXPECT_TRUE(NodeGraphRegistry::destroy("c"));
    EXPECT_FALSE(NodeGraphRegistry::destroy("c"));
    NodeGraphRegistry::clear();
    EXPECT_EQ(destroyedGraphs, 3);
    // "c" comes first because it was destroyed by hand. Clearing then takes "a" before "b",
    // although "b" was added earlier. The count of three leaves out the duplicate, which is still
    // alive at this point.
    EXPECT_EQ(destroyedNames, "cab");
    EXPECT_TRUE(NodeGraphRegistry::graphs().empty());
    duplicate.reset();
}

TEST(EnvironmentVolumes, TheEarliestVolumeHoldingThePositionForFogGivesIt)
{
    EnvironmentVolumeTree tree(10000.0f, 1000.0f);
    FogRecord fog{};
    // Added first and reaching furthest, this volume holds each point tried below except the last,
    // yet it must never answer for fog.
    EnvironmentVolume plain({{0, 0, 0}, {4, 4, 4}}, kEnvironmentFogMask); // no fog of its own
    auto first = std::make_unique<EnvironmentVolume>(Aabb{{0, 0, 0}, {2, 2, 2}}, kEnvironmentFogMask);
    EnvironmentVolume later({{1, 1, 1}, {3, 3, 3}}, kEnvironmentFogMask);
    fog.start = 1.0f;
    first->setFog(fog);
    fog.start = 2.0f;
    later.setFog(fog);
    tree.add(&plain);
    tree.add(first.get());
    tree.add(&later);

    FogRecord out{};
    // The point (2, 2, 2) is the far corner of the first box and lies inside the later one, which
    // spans 1 to 3. Both have fog, so the order of adding decides and the start is 1.
    ASSERT_TRUE(tree.fogAt({2.0f, 2.0f, 2.0f}, out)) << "the box's faces belong to it";
    EXPECT_EQ(out.start, 1.0f);
    // The scratch area is set up before the scratch array that gather fills.
    initScratchArea();
    ScratchArray<EnvironmentVolume*> near;
    // Gathering goes by position and mask alone, so the volume without fog is counted too, and the
    // results come in the order of adding.
    EXPECT_EQ(tree.gather({1.5f, 1.5f, 1.5f}, near), 3u);
    EXPECT_EQ(near[0], &plain);
    EXPECT_EQ(near[2], &later);
    first.reset(); // a destroyed volume leaves the tree
    ASSERT_TRUE(tree.fogAt({2.0f, 2.0f, 2.0f}, out));
    EXPECT_EQ(out.start, 2.0f);
    // At 3.5 the point is past the later box, which ends at 3, but still within the plain one,
    // which ends at 4.
    EXPECT_FALSE(tree.fogAt({3.5f, 3.5f, 3.5f}, out)) << "only a volume without fog holds it";
    EXPECT_FALSE(tree.fogAt({50.0f, 0.0f, 0.0f}, out));
    tree.remove(&plain);
    tree.remove(&later);
}

} // namespace
