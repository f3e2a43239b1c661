/*
 * Runs a sequencer node through scheduler ticks and checks which segment is current, how far its
 * time has moved, which Active flags are set and whether the node asks to run again. A helper
 * turns a list of segments into a node description, and tests change attributes or the loaded
 * record before ticking further. Steps of half a second keep the compared times exact. The final
 * tests cover attribute names taken from the record and the load check, which must refuse counts
 * and tables that do not fit the graph.
 */
#include "scene/nodes/SequencerNode.h"

#include "core/ByteBuffer.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// Describes one segment; numbering starts at 1 in the order of the list. An end below start makes
// it play backwards. A positive successor is taken when the segment ends, a negative one as soon
// as the segment with that number is enabled. An empty {} gives a segment from 0 to 0 that is
// enabled.
struct Segment {
    f32 start;
    f32 end;
    std::vector<int> successors;
    f32 enable = 1.0f;
};

// A running sequencer "s" in segment 1 at its start.
NodeDescription sequencer(const std::vector<Segment>& segments, f32 rate = 1.0f)
{
    NodeDescription node = graphNode("sequencer", "s",
                                     {{"enable", 1.0f},
                                      {"rate", rate},
                                      {"currentSeg", 1.0f},
                                      {"currentTime", segments.empty() ? 0.0f : segments[0].start}});
    for (size_t k = 0; k < segments.size(); ++k) {
        // Vector positions count from 0, segments from 1.
        const u32 segment = u32(k) + 1;
        // The value is addressed by attribute index, written as "#" and the number, instead of by
        // name.
        node.values.emplace_back("#" + std::to_string(SequencerNode::startOf(segment)), segments[k].start);
        node.values.emplace_back("#" + std::to_string(SequencerNode::endOf(segment)), segments[k].end);
        node.values.emplace_back("#" + std::to_string(SequencerNode::enableOf(segment)), segments[k].enable);
        // Added even when empty, so that list k always belongs to segment k + 1.
        node.successors.push_back(segments[k].successors);
    }
    return node;
}

NodeGraphDescription one(NodeDescription node)
{
    NodeGraphDescription description;
    description.nodes = {std::move(node)};
    return description;
}

// Joins attribute and number, so name(2, "Active") gives "Active2".
std::string name(int k, const char* attribute)
{
    return attribute + std::to_string(k);
}

// Half-second steps, exact in binary.
class Sequencer : public testing::Test {
protected:
    Sequencer() { scheduler.secondsPerTick = 0.5f; }
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }
    // A node with dirty bits left after a tick will be run again on the next; zero means it has
    // come to rest.
    static bool running(BuiltGraph& graph) { return graph["s"]->dirtyMask != 0; }
    static f32 active(BuiltGraph& graph, int k) { return graph.value("s", name(k, "Active").c_str()); }
    Scheduler scheduler;
};

TEST_F(Sequencer, OneSegmentAdvancesByRateAndHoldsItsEnd)
{
    const f32 nan = std::nanf("");
    // With rate 3 a step is 1.5, so the second tick reaches 3 and is cut to 2. Backwards the step
    // is subtracted: 2 to 0 at rate 1 gives 1.5 after one tick. A rate of 0, below 0 or NaN does
    // not move the time, yet the node keeps running, so a later good rate can take effect.
    const struct {
        f32 start, end, rate;
        int ticks;
        f32 time;
        bool running;
    } cases[] = {
        {0, 2, 1, 1, 0.5f, true}, {0, 2, 1, 3, 1.5f, true}, {0, 2, 1, 4, 2, false},
        {0, 2, 1, 7, 2, false},   {0, 2, 3, 2, 2, false}, // overshoot is cut back to the end
        {0, 2, 0, 3, 0, true},    {0, 2, -1, 3, 0, true},   {0, 2, nan, 3, 0, true},
        {2, 0, 1, 1, 1.5f, true}, {2, 0, 1, 4, 0, false},   {2, 0, 1, 9, 0, false},
        {-1, -3, 2, 1, -2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " rate " << c.rate << " x" << c.ticks);
        BuiltGraph graph(one(sequencer({{c.start, c.end, {}}}, c.rate)), &scheduler);
        ASSERT_TRUE(graph.built);
        tick(c.ticks);
        EXPECT_EQ(graph.value("s", "currentTime"), c.time);
        EXPECT_EQ(graph.value("s", "currentSeg"), 1.0f);
        // The flag stays set at the end of a segment without successors, although the node has
        // stopped running.
        EXPECT_EQ(active(graph, 1), 1.0f);
        EXPECT_EQ(running(graph), c.running);
    }
}

TEST_F(Sequencer, EndLinkTakesTheNextSegmentAtItsStart)
{
    BuiltGraph graph(one(sequencer({{0, 1, {2}}, {10, 20, {}}}, 1.5f)), &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    EXPECT_EQ(graph.value("s", "currentTime"), 0.75f);
    tick(); // 1.5 passes the end: the half second left over is dropped
    EXPECT_EQ(graph.value("s", "currentSeg"), 2.0f);
    EXPECT_EQ(graph.value("s", "currentTime"), 10.0f);
    EXPECT_EQ(active(graph, 1), 0.0f);
    EXPECT_EQ(active(graph, 2), 1.0f);
    EXPECT_TRUE(running(graph));
    tick();
    // The new segment starts cleanly at 10 and advances by 0.5 * 1.5 = 0.75.
    EXPECT_EQ(graph.value("s", "currentTime"), 10.75f);
}

TEST_F(Sequencer, SuccessorsAreTakenOnlyWhileEnabledInOrderOfPreference)
{
    // Segment 1 runs from 0 to 1, so one tick leaves it at 0.5 and two bring it to its end. In the
    // sixth case the end link to 2 comes first in the list but does not count yet at 0.5, so the
    // at-once link to 3 wins. In the seventh, segment 3 is disabled and the choice falls to 2 at
    // the end.
    const struct {
        const char* what;
        std::vector<int> links;
        f32 enable2, enable3;
        int ticks;
        f32 segment, time;
    } cases[] = {
        {"disabled successor: holds the end", {2}, 0, 0, 3, 1, 1},
        {"first enabled wins", {2, 3}, 1, 1, 2, 2, 10},
        {"disabled one is passed over", {2, 3}, 0, 1, 2, 3, 30},
        {"an end link waits", {3}, 1, 1, 1, 1, 0.5f},
        {"an at-once link does not", {-3}, 1, 1, 1, 3, 30},
        {"at-once before the end beats an end link", {2, -3}, 1, 1, 1, 3, 30},
        {"at the end both kinds count", {-3, 2}, 1, 0, 2, 2, 10},
        {"a NaN enable counts as on", {-3}, 0, std::nanf(""), 1, 3, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltGraph graph(one(sequencer({{0, 1, c.links}, {10, 20, {}, c.enable2}, {30, 40, {}, c.enable3}})),
                         &scheduler);
        ASSERT_TRUE(graph.built);
        tick(c.ticks);
        EXPECT_EQ(graph.value("s", "currentSeg"), c.segment);
        EXPECT_EQ(graph.value("s", "currentTime"), c.time);
    }
}

// The outputs written without marking still reach the graph's connections after each pass.
TEST_F(Sequencer, OutputsReachConnectedNodes)
{
    NodeGraphDescription description = one(sequencer({{0, 1, {2}}, {10, 20, {}}}));
    // The timer serves as a probe: its inputs store whatever the sequencer's outputs deliver.
    description.nodes.push_back(graphNode("timer", "probe"));
    description.connections = {wire("s.currentTime", "probe.startTime"), wire("s.Active2", "probe.stopTime"),
                               wire("s.currentSeg", "probe.rate")};
    BuiltGraph graph(description, &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    EXPECT_EQ(graph.value("probe", "startTime"), 0.5f);
    EXPECT_EQ(graph.value("probe", "stopTime"), 0.0f);
    // The second tick ends segment 1, so all three outputs change within the same pass and have to
    // arrive together.
    tick();
    EXPECT_EQ(graph.value("probe", "startTime"), 10.0f);
    EXPECT_EQ(graph.value("probe", "stopTime"), 1.0f);
    EXPECT_EQ(graph.value("probe", "rate"), 2.0f);
}

TEST_F(Sequencer, AtOnceLinkJumpsAsSoonAsItsSegmentIsEnabled)
{
    // The empty middle segment only fills number 2. Segment 3 starts disabled, which blocks the
    // link from 1.
    BuiltGraph graph(one(sequencer({{0, 10, {-3}}, {}, {30, 40, {}, 0}})), &scheduler);
    ASSERT_TRUE(graph.built);
    tick(3);
    EXPECT_EQ(graph.value("s", "currentSeg"), 1.0f);
    EXPECT_EQ(graph.value("s", "currentTime"), 1.5f);
    // The link is tried again on every pass, so enabling the target at 1.5 is enough for the next
    // tick to jump, far from the end at 10.
    graph.set("s", "Enable3", 1.0f);
    tick();
    EXPECT_EQ(graph.value("s", "currentSeg"), 3.0f);
    EXPECT_EQ(graph.value("s", "currentTime"), 30.0f);
    EXPECT_EQ(active(graph, 1), 0.0f);
    EXPECT_EQ(active(graph, 3), 1.0f);
}

TEST_F(Sequencer, SelfLinkRestartsTheSegmentAndKeepsRunning)
{
    BuiltGraph graph(one(sequencer({{0, 1, {1}}})), &scheduler);
    ASSERT_TRUE(graph.built);
    // Every second tick reaches the end and returns to 0 in the same pass, so the end value 1 is
    // never seen from outside.
    const f32 times[] = {0.5f, 0, 0.5f, 0, 0.5f};
    for (f32 time : times) {
        tick();
        EXPECT_EQ(graph.value("s", "currentTime"), time);
        EXPECT_EQ(active(graph, 1), 1.0f);
        EXPECT_TRUE(running(graph));
    }
}

// Segment 1 (0..1) ends on the second tick and hands over to its successors.
TEST_F(Sequencer, ZeroLengthSegmentsArePassedThroughAndCyclesGiveUp)
{
    // With three segments, the first case hops 1 to 2, 2 to 3 and 3 to 2, then gives up in segment
    // 2 at time 5 and stops running. A chain that leads back to segment 1 is no endless loop,
    // because that segment has a length and can play. A segment with a length that is entered this
    // way follows at-once links only, since its end has not been reached.
    const struct {
        const char* what;
        std::vector<Segment> segments;
        f32 segment, time;
        bool running;
    } cases[] = {
        {"a zero-length cycle gives up after S hops", {{0, 1, {2}}, {5, 5, {3}}, {7, 7, {2}}}, 2, 5, false},
        {"a zero-length segment naming itself restarts each pass", {{5, 5, {1}}}, 1, 5, true},
        {"a chain back to the first restarts it", {{0, 1, {2}}, {5, 5, {1}}}, 1, 0, true},
        {"a zero-length segment leads on", {{0, 1, {2}}, {5, 5, {3}}, {7, 9, {}}}, 3, 7, true},
        {"a zero-length end holds its end", {{0, 1, {2}}, {5, 5, {}}}, 2, 5, false},
        {"a playing segment takes only at-once links", {{0, 1, {2}}, {5, 6, {3}}, {7, 9, {}}}, 2, 5, true},
        {"at-once links chain on", {{0, 1, {2}}, {5, 6, {-3}}, {7, 9, {}}}, 3, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltGraph graph(one(sequencer(c.segments)), &scheduler);
        ASSERT_TRUE(graph.built);
        tick(2);
        EXPECT_EQ(graph.value("s", "currentSeg"), c.segment);
        EXPECT_EQ(graph.value("s", "currentTime"), c.time);
        EXPECT_EQ(running(graph), c.running);
        for (int k = 1; k <= int(c.segments.size()); ++k) {
            // Segments crossed within a single pass must not be left flagged; segment 1 has its
            // own check below.
            if (k != 1 && k != int(c.segment)) {
                EXPECT_EQ(active(graph, k), 0.0f) << k;
            }
        }
        EXPECT_EQ(active(graph, int(c.segment)), 1.0f);
        if (c.segment != 1) {
            EXPECT_EQ(active(graph, 1), 0.0f);
        }
    }
}

// Outside content may name segments that do not exist: those entries are skipped.
TEST_F(Sequencer, SuccessorsOutsideTheSegmentsAreSkipped)
{
    // With three segments, 4 is the first number too high. 127 and -128 are the limits of s8, and
    // -128 is the one value whose positive counterpart does not fit the type.
    const s8 spoiled[] = {9, -9, 127, -128, 4};
    for (s8 bad : spoiled) {
        SCOPED_TRACE(int(bad));
        BuiltGraph graph(one(sequencer({{0, 1, {1, 3}}, {10, 20, {}}, {30, 40, {}}})), &scheduler);
        ASSERT_TRUE(graph.built);
        const auto& record = *reinterpret_cast<const SequencerDefinition*>(graph["s"]->definition);
        // Overwrites the first entry of segment 1's list in the loaded record, which the node
        // reads while it runs. Left alone, that entry would restart segment 1; arriving at 3 shows
        // that the bad entry was skipped and the rest of the list still used.
        const_cast<s8*>(record.successors.get()[0].get())[0] = bad;
        tick(2);
        EXPECT_EQ(graph.value("s", "currentSeg"), 3.0f);
        EXPECT_EQ(graph.value("s", "currentTime"), 30.0f);
    }
}

TEST_F(Sequencer, StandsStillWhenOffOrOutsideItsSegments)
{
    const struct {
        const char* what;
        // A segment of 0.9 is cut to 0 and so lies outside, just like 0 itself; 3 is one past the
        // last of two.
        f32 enable, segment;
    } cases[] = {
        {"off", 0, 1},
        {"segment 0", 1, 0},
        {"past the last", 1, 3},
        {"below 1", 1, 0.9f},
        {"NaN segment", 1, std::nanf("")},
        {"negative", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Segment 1 has an at-once link to an enabled segment, so a pass that wrongly played it
        // would be visible as a jump.
        NodeDescription node = sequencer({{0, 1, {-2}}, {10, 20, {}}});
        // The helper has already given these attributes values; the entries added later take
        // precedence.
        node.values.emplace_back("enable", c.enable);
        node.values.emplace_back("currentSeg", c.segment);
        node.values.emplace_back("currentTime", 0.25f);
        BuiltGraph graph(one(node), &scheduler);
        ASSERT_TRUE(graph.built);
        tick(3);
        EXPECT_EQ(graph.value("s", "currentTime"), 0.25f);
        // NaN is unequal even to itself, so for that case both sides are replaced by 0.
        EXPECT_EQ(std::isnan(c.segment) ? 0.0f : graph.value("s", "currentSeg"),
                  std::isnan(c.segment) ? 0.0f : c.segment);
        EXPECT_EQ(active(graph, 1), 0.0f);
        EXPECT_EQ(active(graph, 2), 0.0f);
        EXPECT_FALSE(running(graph));
    }
}

TEST_F(Sequencer, FractionalSegmentNumbersAreTruncated)
{
    NodeDescription node = sequencer({{0, 10, {}}, {10, 20, {}}});
    // Taken as segment 2, and the pass writes the whole number back.
    node.values.emplace_back("currentSeg", 2.75f);
    node.values.emplace_back("currentTime", 12.0f);
    BuiltGraph graph(one(node), &scheduler);
    ASSERT_TRUE(graph.built);
    tick();
    EXPECT_EQ(graph.value("s", "currentSeg"), 2.0f);
    EXPECT_EQ(graph.value("s", "currentTime"), 12.5f);
}

TEST_F(Sequencer, ResetSwitchesOffAndClearsTheCurrentFlag)
{
    BuiltGraph graph(one(sequencer({{0, 1, {2}}, {10, 20, {}}})), &scheduler);
    ASSERT_TRUE(graph.built);
    tick(2);
    ASSERT_EQ(active(graph, 2), 1.0f);
    // Only enable and the current Active flag are cleared. Segment and time stay, so the position
    // is not lost.
    graph["s"]->reset();
    EXPECT_EQ(graph.value("s", "enable"), 0.0f);
    EXPECT_EQ(active(graph, 2), 0.0f);
    EXPECT_EQ(graph.value("s", "currentSeg"), 2.0f);
    EXPECT_EQ(graph.value("s", "currentTime"), 10.0f);
    // Asks for a pass explicitly, so that the unchanged time proves the node is off and not merely
    // that nobody ran it.
    graph["s"]->markDirty(kDirtyRun);
    tick();
    EXPECT_EQ(graph.value("s", "currentTime"), 10.0f) << "off after the reset";
}

TEST_F(Sequencer, LoadedStateClearsTheActiveFlagsOfBothCurrentSegments)
{
    BuiltGraph saved(one(sequencer({{0, 1, {2}}, {10, 20, {}}, {30, 40, {}}})), &scheduler);
    BuiltGraph restored(one(sequencer({{0, 1, {2}}, {10, 20, {}}, {30, 40, {}}})), &scheduler);
    ASSERT_TRUE(saved.built && restored.built);
    // Both graphs share one scheduler, so the same three ticks move both: 0.5, then segment 2 at
    // 10, then 10.5.
    tick(3); // saved: segment 2 at 10.5; restored likewise
    // Puts the target into a different segment from the stream's, so that the flags of two
    // segments are involved: 3, current before loading, and 2, current after it.
    restored.set("s", "currentSeg", 3.0f);
    restored.set("s", "Active3", 1.0f);
    saved.set("s", "Active1", 1.0f); // a stale flag in the stream survives
    ByteBuffer state;
    saved["s"]->saveState(state);
    // The stream only points into the buffer, so state has to stay alive and unchanged until
    // loading is done.
    NodeStateStream stream{state.begin, state.begin + state.size()};
    ASSERT_TRUE(restored["s"]->loadState(stream));
    EXPECT_EQ(restored.value("s", "currentSeg"), 2.0f);
    EXPECT_EQ(restored.value("s", "currentTime"), 10.5f);
    // Loading clears the flag of the current segment alone; any other flag comes back exactly as
    // it was saved.
    EXPECT_EQ(active(restored, 1), 1.0f);
    EXPECT_EQ(active(restored, 2), 0.0f) << "cleared after reading";
    EXPECT_EQ(active(restored, 3), 0.0f) << "as saved";
}

TEST(SequencerNames, RecordNamesThePerSegmentAttributes)
{
    installNodeTypes();
    const std::string longName(50, 'x');
    NodeDescription node = sequencer({{0, 1, {}}, {2, 3, {}}});
    // Names go in order of the attributes: four for each segment, beginning at index 4. The empty
    // fifth name makes index 8 fall back to "Active2". The list ends after six, so indices 10 and
    // 11 use the standard names too.
    node.segmentAttributeNames = {"onA", "mayA", "fromA", "toA", "", longName};
    // Extra attributes follow those of the segments, so the first one has index 4 + 2 * 4 = 12.
    node.extras = {{"weight", 0.5f}};
    BuiltGraph graph(one(node));
    ASSERT_TRUE(graph.built);
    Node& s = *graph["s"];
    // A renamed attribute no longer answers to its standard name, hence -1 for "Active1". The
    // fixed attribute "enable" is not found by this call either.
    const struct {
        const char* name;
        int index;
    } lookups[] = {
        {"weight", 12}, {"onA", 4},      {"toA", 7},     {"Active2", 8}, {"End2", 11},
        {"Active", -1}, {"Active1", -1}, {"enable", -1}, {"", -1},
    };
    for (const auto& c : lookups)
        EXPECT_EQ(s.findAttribute(c.name), c.index) << c.name;
    // The lookup compares the full name, although getAttributeName hands out only the first 39
    // characters of it.
    EXPECT_EQ(s.findAttribute(longName.c_str()), 9);

    const struct {
        int index;
        std::string name;
    } names[] = {
        {0, "enable"}, {3, "currentTime"}, {4, "onA"}, {7, "toA"}, {8, "Active2"}, {9, std::string(39, 'x')},
        {11, "End2"},  {12, "weight"},     {-1, ""},
    };
    for (const auto& c : names) {
        char out[kAttributeNameCapacity];
        // Filling the buffer first makes it visible when nothing is written, as for index -1,
        // where an empty string is expected.
        std::memset(out, '?', sizeof out);
        s.getAttributeName(c.index, out);
        EXPECT_EQ(std::string(out), c.name) << c.index;
    }
}

// Load checks of the record, each made bad after writing.
TEST(SequencerCheck, RefusesCountsAndTablesOutsideTheGraph)
{
    installNodeTypes();
    // Four bytes of 2 after the graph: a list that runs off the end.
    resbuild::ResourceData padded;
    std::string error;
    ASSERT_TRUE(resbuild::writeNodeGraph(one(sequencer({{0, 1, {2}}, {2, 3, {-1}}})), padded, error))
        << error;
    // Appended behind a graph that is otherwise sound, these bytes belong to the block but contain
    // no list terminator.
    const u8 twos[] = {2, 2, 2, 2};
    padded.append(twos, 4);
    using Spoil = void (*)(GraphResource&, SequencerDefinition&);
    // Two segments need 4 + 2 * 4 = 12 attributes, a third would need 16. The huge count guards
    // the arithmetic: 4 + 4 * 0xFFFFFFFF wraps to 0 in 32 bits and would then seem to fit.
    const struct {
        const char* what;
        Spoil spoil;
        const char* reason;
    } cases[] = {
        {"three segments in twelve attributes",
         [](GraphResource&, SequencerDefinition& r) { r.segmentCount = 3; },
         "more segments than the node has attributes for"},
        {"a huge count", [](GraphResource&, SequencerDefinition& r) { r.segmentCount = 0xFFFFFFFFu; },
         "more segments than the node has attributes for"},
        {"successor table", [](GraphResource&, SequencerDefinition& r) { r.successors.offset = 0x100000; },
         "the successor table lies outside the graph"},
        {"successor list",
         [](GraphResource&, SequencerDefinition& r) {
             const_cast<RelPtr<const s8>&>(r.successors.get()[1]).offset = 0x100000;
         },
         "a successor list lies outside the graph"},
        {"unterminated list",
         [](GraphResource& g, SequencerDefinition& r) {
             auto& entry = const_cast<RelPtr<const s8>&>(r.successors.get()[0]);
             // Offsets count from the address of the pointer itself, so this is the distance from
             // the entry to the last four bytes of the block.
             entry.offset = s32(g.block + g.size - 4 - reinterpret_cast<u8*>(&entry));
         },
         "a successor list lies outside the graph or is not terminated"},
        {"name table", [](GraphResource&, SequencerDefinition& r) { r.attributeNames.offset = 0x100000; },
         "the attribute name table lies outside the graph"},
        {"a name",
         [](GraphResource&, SequencerDefinition& r) {
             // A negative offset leads in front of the block, so the check needs a lower bound as
             // well as an upper one.
             const_cast<RelPtr<const char>&>(r.attributeNames.get()[6]).offset = -0x100000;
         },
         "an attribute name lies outside the graph"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on a fresh copy, so damage does not add up. The empty error also
        // confirms that the padded graph is accepted before it is spoiled.
        GraphResource data(padded);
        ASSERT_EQ(data.error, "");
        auto& record = *reinterpret_cast<SequencerDefinition*>(data.resource()->nodes.get()[0].get());
        c.spoil(data, record);
        // Returns null for a sound graph and otherwise the text of the reason.
        const char* reason = checkNodeGraphResource(data.block, data.size);
        ASSERT_NE(reason, nullptr);
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
    }
    // Tables of none are sound: no successors, the catalogue's names.
    GraphResource data(padded);
    auto& record = *reinterpret_cast<SequencerDefinition*>(data.resource()->nodes.get()[0].get());
    record.successors.offset = RelPtr<const RelPtr<const s8>>::kNone;
    record.attributeNames.offset = RelPtr<const RelPtr<const char>>::kNone;
    EXPECT_EQ(checkNodeGraphResource(data.block, data.size), nullptr);
}

} // namespace
