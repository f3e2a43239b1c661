/*
 * Builds small graphs of one control node over script nodes inside a byte buffer, then checks what
 * the nodes do to script sets, voices and the mixed sound. A test calls build, then setEntry for
 * the starting values, then link, and after that changes attributes with setFloatAttribute and
 * runs graph.evaluate or step. Tests and nodes share the float arrays in values: inputs are
 * written there and the playing flag is read back from there. The arrays, the graph and the buffer
 * must stay in place for as long as the nodes exist.
 */
#include "audio/AudioNodes.h"

#include "audio/SoundInstance.h"
#include "audio/SoundVoices.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class HeapAllocator final : public nodestub::NodeAllocator {
public:
    void* allocate(u32 bytes) override { return ::operator new(bytes); }
};

// Counterpart of HeapAllocator: its blocks come raw from ::operator new, so the destructor is run
// by hand and the block then goes back through ::operator delete.
struct NodeDeleter {
    void operator()(nodestub::Node* node) const
    {
        node->~Node();
        ::operator delete(node);
    }
};

// A graph of one auControl node (index 0) over auScript nodes, with definition records laid out
// in one buffer as a 'node' resource would hold them.
class AudioNodesTest : public LoopbackAudioTest {
protected:
    // Record i starts at 0x30 * i. The last field written here is the 4-byte one at 0x2c, which
    // ends exactly at the next record.
    static constexpr u32 kRecordSize = 0x30;

    void SetUp() override
    {
        LoopbackAudioTest::SetUp();
        // In ticks of 1/60 s the short sound lasts 12 and the long one 180, so a test can wait for
        // the first to end while the second outlasts it.
        loadSounds("sounds.res", {{"sounds/short", resbuild::sineTone(0.2f, 440, 0.5f, 22050)},
                                  {"sounds/long", resbuild::sineTone(3.0f, 440, 0.5f, 22050)}});
    }
    void TearDown() override
    {
        // The nodes go first, while the sound system and the voices that the base TearDown
        // destroys still exist.
        nodes.clear();
        LoopbackAudioTest::TearDown();
    }

    // Copied with memcpy because names are packed without padding, so an offset table that follows
    // them can start at an unaligned address.
    void put16(u32 at, u16 v) { std::memcpy(&resource[at], &v, 2); }
    void put32(u32 at, u32 v) { std::memcpy(&resource[at], &v, 4); }

    // Lays out the records: the control lists scripts 1..n; script i names its entries' sounds.
    void build(const std::vector<std::vector<const char*>>& scripts, u16 channel = 0, u16 mode = 0)
    {
        // Nodes from an earlier build point into graph, values and resource, so they are destroyed
        // before any of these is replaced.
        nodes.clear();
        graph = nodestub::NodeGraph{};
        resource.assign(4096, 0);
        // Layout: control record, script records, child table, then for each script its offset
        // table and names. With two scripts the records end at 0x90, the child table takes 0x90 to
        // 0x97, and the first offset table starts at 0x98.
        u32 end = kRecordSize * u32(1 + scripts.size());
        const u32 children = end;
        end += 4 * u32(scripts.size());
        put16(0x14, 5);
        put16(0x20, channel);
        put16(0x22, mode);
        put32(0x24, u32(scripts.size()));
        // Offsets count from the field that holds them, not from the start of the buffer: with two
        // scripts the table at 0x90 is stored as 0x68. The script records and name tables below
        // follow the same rule.
        put32(0x28, children - 0x28);
        for (u32 i = 0; i < scripts.size(); ++i) {
            // The table holds node indices. Index 0 is the control, so script i of the argument is
            // node i + 1.
            put32(children + 4 * i, i + 1);
            const u32 record = kRecordSize * (i + 1);
            const u32 entries = u32(scripts[i].size());
            // This attribute count has to match the length of the script's array in values, which
            // is computed the same way below.
            put16(record + 0x14, u16(kAuScriptFirstEntry + kAuScriptEntryAttributes * entries));
            put32(record + 0x28, entries);
            const u32 offsets = end;
            end += 4 * entries;
            put32(record + 0x2c, offsets - (record + 0x2c));
            for (u32 e = 0; e < entries; ++e) {
                const u32 name = end;
                std::strcpy(reinterpret_cast<char*>(&resource[name]), scripts[i][e]);
                end += u32(std::strlen(scripts[i][e])) + 1;
                put32(offsets + 4 * e, name - (offsets + 4 * e));
            }
        }
        graph.resourceBegin = resource.data();
        graph.resourceEnd = resource.data() + resource.size();
        values.assign(scripts.size() + 1, {});
        values[0].assign(5, 0.0f);
        nodes.emplace_back(createAuControlNode(resource.data(), allocator));
        for (u32 i = 0; i < scripts.size(); ++i) {
            // Everything but the probability starts at 0, so a test must enable each entry it
            // wants played.
            values[i + 1].assign(kAuScriptFirstEntry + kAuScriptEntryAttributes * scripts[i].size(), 0.0f);
            values[i + 1][kAuScriptProbability] = 1.0f;
            nodes.emplace_back(createAuScriptNode(resource.data() + kRecordSize * (i + 1), allocator));
        }
        // Pointers into values are taken only now that every array has its final size. A node's
        // index equals its place in graph.nodes, which is what the child table refers to.
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->graph = &graph;
            nodes[i]->index = s32(i);
            nodes[i]->values = values[i].data();
            graph.nodes.push_back(nodes[i].get());
        }
    }
    // Entry attributes as the content tools would store them, before the nodes are linked.
    void setEntry(int script, int entry, AuScriptEntryAttribute attribute, f32 value)
    {
        // Writes the array directly and marks nothing dirty, so it belongs between build and link.
        // Scripts count from 1, as nodes do, and entries from 0.
        values[size_t(script)][size_t(kAuScriptFirstEntry + kAuScriptEntryAttributes * entry + attribute)] =
            value;
    }
    void link()
    {
        nodestub::NodeBuildContext context;
        // Every node is initialised before any is linked, so a node that looks at another during
        // link finds it past init.
        for (auto& node : nodes)
            node->init(context);
        for (auto& node : nodes)
            node->link(context);
        for (size_t i = 0; i < nodes.size(); ++i)
            graph.markDirty(int(i)); // every node evaluates on the first pass
        graph.evaluate();
    }
    AuControlNode& control() { return static_cast<AuControlNode&>(*nodes[0]); }
    // The cast is unchecked: i must be 1 or more, as node 0 is the control.
    AuScriptNode& script(int i) { return static_cast<AuScriptNode&>(*nodes[size_t(i)]); }
    // A tick of the game, then an evaluation pass of the graph.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            tick();
            graph.evaluate();
        }
    }
    // An output the control writes, so it is as fresh as the last evaluation and not the last
    // tick.
    f32 isPlaying() { return values[0][kAuControlIsPlaying]; }

    TempDir dir;
    HeapAllocator allocator;
    std::vector<u8> resource;
    std::vector<std::vector<f32>> values;
    nodestub::NodeGraph graph;
    std::vector<std::unique_ptr<nodestub::Node, NodeDeleter>> nodes;
};

TEST_F(AudioNodesTest, EnablePlaysTheSetAndClearingItStopsEveryScript)
{
    build({{"sounds/long"}, {"sounds/long"}});
    setEntry(1, 0, ENTRY_ENABLE, 1);
    setEntry(2, 0, ENTRY_ENABLE, 1);
    link();
    ASSERT_NE(control().set, nullptr);
    EXPECT_EQ(control().set->availableScripts.count(), 2);
    control().setFloatAttribute(kAuControlEnable, 1.0f);
    graph.evaluate();
    step(3);
    // Two scripts are available but one enable starts just one of them.
    EXPECT_EQ(control().set->playingScripts.count(), 1);
    EXPECT_EQ(isPlaying(), 1.0f);
    EXPECT_GT(ticks(5).total(), 0.1);
    control().setFloatAttribute(kAuControlEnable, 0.0f);
    graph.evaluate();
    // No tick has run since enable was cleared: the evaluation itself must stop the scripts. The
    // three ticks below then let the sound leave the mix before it is measured.
    EXPECT_EQ(control().set->playingScripts.count(), 0);
    EXPECT_EQ(isPlaying(), 0.0f);
    ticks(3);
    EXPECT_LT(ticks(3).total(), 1e-4);
}

TEST_F(AudioNodesTest, StopEndsALoopAndIsPlayingDropsWhenTheLastScriptEnds)
{
    build({{"sounds/long", "sounds/short"}});
    setEntry(1, 0, ENTRY_ENABLE, 1);
    setEntry(1, 0, ENTRY_LOOP, 1);
    setEntry(1, 1, ENTRY_ENABLE, 1);
    link();
    control().setFloatAttribute(kAuControlEnable, 1.0f);
    graph.evaluate();
    // Entry 0 loops a three-second sound, so ten ticks leave the script on it.
    step(10);
    SoundScript* played = script(1).script;
    EXPECT_EQ(played->currentEntry, 0);
    control().setFloatAttribute(kAuControlStop, 1.0f);
    graph.evaluate();
    step();
    EXPECT_EQ(played->currentEntry, 1);
    EXPECT_EQ(isPlaying(), 1.0f);
    // Entry 1 lasts 0.2 s, or 12 ticks, so twenty are enough for it to end and for the flag to
    // drop.
    step(20);
    EXPECT_EQ(isPlaying(), 0.0f);
}

TEST_F(AudioNodesTest, EntryAttributesBecomeTimesPitchesAndDistances)
{
    build({{"sounds/long", "sounds/long"}});
    setEntry(1, 0, ENTRY_ENABLE, 1);
    setEntry(1, 0, ENTRY_START_OFFSET, 30);
    setEntry(1, 0, ENTRY_PITCH_OFFSET, 12);
    setEntry(1, 1, ENTRY_IS_3D, 1);
    setEntry(1, 1, ENTRY_MIN_DIST, 30);
    setEntry(1, 1, ENTRY_MAX_DIST, 5);
    link();
    const SoundScriptEntry& first = *script(1).script->entries[0];
    // The offset is in sixtieths of a second, 30 / 60 = 0.5 s, and the pitch in semitones, 12 / 12
    // = 1 octave.
    EXPECT_FLOAT_EQ(first.startTime, 0.5f);
    EXPECT_FLOAT_EQ(first.pitchOffset, 1.0f);
    EXPECT_NE(first.definition, nullptr);
    const SoundScriptEntry& second = *script(1).script->entries[1];
    EXPECT_FLOAT_EQ(second.maxDistance, 30.0f); // "MinDist" feeds the maximum distance
    EXPECT_FLOAT_EQ(second.minDistance, 5.0f);

    control().setFloatAttribute(kAuControlEnable, 1.0f);
    graph.evaluate();
    step();
    SoundVoice* voice = first.voice;
    ASSERT_NE(voice, nullptr);
    // The voice exists from the start but has no channel until its delay is over. Half a second is
    // 30 ticks, and the tolerance of 2 covers the tick already taken by step.
    const int waited = tickUntil([&] { return voice->channel != nullptr; }, 60);
    EXPECT_NEAR(waited, 30, 2);
    EXPECT_FLOAT_EQ(voice->channel->pitchOffset, 1.0f); // one octave up
}

TEST_F(AudioNodesTest, ChangesReachThePlayingVoiceAtOnce)
{
    build({{"sounds/long"}});
    setEntry(1, 0, ENTRY_ENABLE, 1);
    setEntry(1, 0, ENTRY_VOLUME, -10);
    link();
    control().setFloatAttribute(kAuControlEnable, 1.0f);
    graph.evaluate();
    step(2);
    SoundVoice* voice = script(1).script->entries[0]->voice;
    ASSERT_NE(voice, nullptr);
    // The entry's volume alone counts here, as the script's own volume is still 0.
    EXPECT_FLOAT_EQ(voice->getVolume(), -10.0f);
    script(1).setFloatAttribute(kAuScriptFirstEntry + ENTRY_VOLUME, -16.0f);
    script(1).setFloatAttribute(kAuScriptFirstEntry + ENTRY_PITCH_OFFSET, -12.0f);
    graph.evaluate();
    EXPECT_FLOAT_EQ(voice->getVolume(), -16.0f);
    EXPECT_FLOAT_EQ(voice->pitch, -1.0f);
    script(1).setFloatAttribute(kAuScriptVolume, -3.0f);
    graph.evaluate();
    // Script and entry volumes add in decibels: -3 + -16 = -19. As above, no tick runs between the
    // change and the check.
    EXPECT_FLOAT_EQ(voice->getVolume(), -19.0f);
}

TEST_F(AudioNodesTest, AttributesOfLaterEntriesAreSeenPastBitThirty)
{
    build({{"sounds/long", "sounds/long", "sounds/long"}});
    for (int e = 0; e < 3; ++e)
        setEntry(1, e, ENTRY_ENABLE, 1);
    link();
    // Entry 2's volume sits at index 46, above the 30 attributes with bits of their own.
    script(1).setFloatAttribute(kAuScriptFirstEntry + 2 * kAuScriptEntryAttributes + ENTRY_VOLUME, -7.0f);
    // The first pass, in which every node was dirty, ended inside link, so only the change just
    // made can bring the new volume to the entry.
    graph.evaluate();
    EXPECT_FLOAT_EQ(script(1).script->entries[2]->volume, -7.0f);
}

TEST_F(AudioNodesTest, BadRecordsAreLeftOutNotFollowed)
{
    build({{"sounds/long"}});
    put32(0x24, 1000000); // a child count far past the resource
    link();
    EXPECT_EQ(control().set->availableScripts.count(), 0);

    build({{"sounds/long"}});
    // With one script the records end at 0x60, which is kRecordSize * 2, so this overwrites the
    // first slot of the child table.
    put32(kRecordSize * 2, 77); // the first child index names no node
    link();
    EXPECT_EQ(control().set->availableScripts.count(), 0);

    build({{"sounds/long"}});
    put32(kRecordSize + 0x28, 50); // fifty entries declared, one fits the attributes
    link();
    // The attribute count and the values array were sized for one entry, and that limits the
    // count, not the fifty in the record.
    EXPECT_EQ(script(1).entryCount(), 1);
    EXPECT_EQ(script(1).script->entries.size(), 1u);
}

} // namespace
