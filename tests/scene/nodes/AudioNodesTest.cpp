/*
 * Plays sounds through auControl and auScript nodes of a graph built in memory and checks both the
 * node state and the audio output. A test works in a fixed order: build() writes the description,
 * setEntry() adds attribute values to it, and link() makes the graph and runs its first pass.
 * After that, changes go through setFloatAttribute on the live nodes and take effect in the next
 * evaluate(), while step() lets audio time pass as well. The sounds are a tone of 0.2 seconds and
 * one of 3 seconds, so a test can choose whether a sound ends while it watches.
 */
#include "scene/nodes/AudioNodes.h"

#include "audio/SoundInstance.h"
#include "audio/SoundVoices.h"
#include "core/Allocator.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A graph of one auControl node "control" (index 0) over auScript nodes "script1".."scriptN",
// written by resbuild and built as a loaded file would be.
class AudioNodesTest : public LoopbackAudioTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because loading the sounds needs its audio set-up.
        LoopbackAudioTest::SetUp();
        installNodeTypes();
        loadSounds("sounds.res", {{"sounds/short", resbuild::sineTone(0.2f, 440, 0.5f, 22050)},
                                  {"sounds/long", resbuild::sineTone(3.0f, 440, 0.5f, 22050)}});
    }
    void TearDown() override
    {
        // The graph's nodes hold sound scripts and voices, so the graph goes before the base
        // fixture takes the audio down.
        built.reset();
        LoopbackAudioTest::TearDown();
    }

    // The description: the control lists scripts 1..n; script i names its entries' sounds.
    void build(const std::vector<std::vector<const char*>>& scripts, u16 channel = 0, u16 mode = 0)
    {
        // Only the description is made here; the graph itself comes from link(). Dropping the old
        // graph first lets one test describe several graphs in turn.
        built.reset();
        description = {};
        resbuild::NodeDescription control = graphNode("auControl", "control");
        control.channel = channel;
        control.selectionMode = mode;
        for (size_t i = 0; i < scripts.size(); ++i) {
            const std::string name = "script" + std::to_string(i + 1);
            control.scripts.push_back(name);
            resbuild::NodeDescription script = graphNode("auScript", name.c_str(), {{"probability", 1.0f}});
            for (const char* sound : scripts[i])
                script.sounds.push_back(sound);
            // Holds the number of entries after the first, so two sounds give 1 and one sound
            // gives 0. The empty case is separate because size() - 1 would wrap around.
            script.repeats = scripts[i].empty() ? 0 : u32(scripts[i].size() - 1);
            description.nodes.push_back(script);
        }
        // Put in front last, so the control is node 0 and script i is node i; setEntry(),
        // control() and script() rely on these positions.
        description.nodes.insert(description.nodes.begin(), control);
    }
    // Entry attributes as the content tools would store them, before the graph is built.
    void setEntry(int script, int entry, AuScriptEntryAttribute attribute, f32 value)
    {
        // Entries lie one after another behind the script's own attributes, each taking
        // kAuScriptEntryAttributes places. The value is stored under "#" and this index, and has
        // an effect only if added before link().
        const int index = kAuScriptFirstEntry + kAuScriptEntryAttributes * entry + attribute;
        description.nodes[size_t(script)].values.emplace_back("#" + std::to_string(index), value);
    }
    // Builds the graph (init, then link) and runs its first pass, in which every node evaluates.
    void link()
    {
        built = std::make_unique<BuiltGraph>(description);
        ASSERT_TRUE(built->built);
        built->graph.evaluate();
    }
    // The casts here and in script() are unchecked, so the index must belong to a node of that
    // type, and link() must have run.
    AuControlNode& control() { return static_cast<AuControlNode&>(*built->graph.node(0)); }
    AuScriptNode& script(int i) { return static_cast<AuScriptNode&>(*built->graph.node(u32(i))); }
    void evaluate() { built->graph.evaluate(); }
    // A tick of the game, then an evaluation pass of the graph.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            tick();
            evaluate();
        }
    }
    f32 isPlaying() { return control().values[kAuControlIsPlaying]; }

    TempDir dir;
    resbuild::NodeGraphDescription description;
    std::unique_ptr<BuiltGraph> built;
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
    evaluate();
    step(3);
    // Both scripts are available, but the set plays one of them at a time.
    EXPECT_EQ(control().set->playingScripts.count(), 1);
    EXPECT_EQ(isPlaying(), 1.0f);
    EXPECT_GT(ticks(5).total(), 0.1);
    control().setFloatAttribute(kAuControlEnable, 0.0f);
    evaluate();
    EXPECT_EQ(control().set->playingScripts.count(), 0);
    EXPECT_EQ(isPlaying(), 0.0f);
    // The output of these ticks is thrown away, so sound still fading out after the stop does not
    // count against the silence measured next.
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
    evaluate();
    step(10);
    SoundScript* played = script(1).script;
    EXPECT_EQ(played->currentEntry, 0);
    // Stop breaks the loop without ending the script: one step later it has moved on to entry 1,
    // the short sound, and the control still reports playing. The 20 steps that follow last about
    // a third of a second, longer than that sound's 0.2 seconds.
    control().setFloatAttribute(kAuControlStop, 1.0f);
    evaluate();
    step();
    EXPECT_EQ(played->currentEntry, 1);
    EXPECT_EQ(isPlaying(), 1.0f);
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
    // A start offset of 30 becomes 0.5 seconds, so it counts sixtieths of a second, and a pitch
    // offset of 12 becomes 1.0, so semitones turn into octaves.
    const SoundScriptEntry& first = *script(1).script->entries[0];
    EXPECT_FLOAT_EQ(first.startTime, 0.5f);
    EXPECT_FLOAT_EQ(first.pitchOffset, 1.0f);
    EXPECT_NE(first.definition, nullptr);
    const SoundScriptEntry& second = *script(1).script->entries[1];
    EXPECT_FLOAT_EQ(second.maxDistance, 30.0f); // "MinDist" feeds the maximum distance
    EXPECT_FLOAT_EQ(second.minDistance, 5.0f);

    control().setFloatAttribute(kAuControlEnable, 1.0f);
    evaluate();
    step();
    SoundVoice* voice = first.voice;
    ASSERT_NE(voice, nullptr);
    // The voice exists at once but gets its channel only when the start time is reached, about 30
    // ticks for the 0.5 seconds.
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
    evaluate();
    step(2);
    SoundVoice* voice = script(1).script->entries[0]->voice;
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->getVolume(), -10.0f);
    script(1).setFloatAttribute(kAuScriptFirstEntry + ENTRY_VOLUME, -16.0f);
    script(1).setFloatAttribute(kAuScriptFirstEntry + ENTRY_PITCH_OFFSET, -12.0f);
    evaluate();
    EXPECT_FLOAT_EQ(voice->getVolume(), -16.0f);
    EXPECT_FLOAT_EQ(voice->pitch, -1.0f);
    script(1).setFloatAttribute(kAuScriptVolume, -3.0f);
    evaluate();
    // The script's volume is added to the entry's: -16 + -3 = -19.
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
    // link() has already run the first pass, so the new value arrives only if the change itself is
    // noticed.
    evaluate();
    EXPECT_FLOAT_EQ(script(1).script->entries[2]->volume, -7.0f);
}

// The definition record of node i inside a written resource.
template <typename T> T& record(GraphResource& data, u32 i)
{
    // Nothing checks the type: T must match node i, which is the control's definition for 0 and a
    // script's for 1 and up.
    return reinterpret_cast<T&>(*data.resource()->nodes.get()[i].get());
}

TEST_F(AudioNodesTest, ListsOutsideTheGraphAreRefusedByTheCheck)
{
    build({{"sounds/long"}});
    GraphResource data(description);
    ASSERT_EQ(data.error, "");
    record<AuControlDefinition>(data, 0).childCount = 1000000; // far past the resource
    const char* reason = checkNodeGraphResource(data.block, data.size);
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find("list of scripts lies outside the graph"), std::string::npos)
        << reason;

    // Written afresh from the same description, since the first resource now carries a broken
    // count and would be refused for that.
    GraphResource names(description);
    record<AuScriptDefinition>(names, 1).entryCount = 1000000;
    reason = checkNodeGraphResource(names.block, names.size);
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find("list of sound names lies outside"), std::string::npos) << reason;
}

TEST_F(AudioNodesTest, ChildrenThatAreNoScriptsAndEntriesPastTheAttributesAreLeftOut)
{
    build({{"sounds/long"}});
    description.nodes.push_back(graphNode("timer", "clock"));
    description.nodes[0].scripts = {"clock", "script1"}; // a timer in the list is passed over
    link();
    EXPECT_EQ(control().set->availableScripts.count(), 1);

    build({{"sounds/long"}});
    GraphResource data(description);
    ASSERT_EQ(data.error, "");
    // A description refers to scripts by name, so the bad index is written into the finished
    // resource. Building must still succeed, with the child left out.
    const_cast<u32*>(record<AuControlDefinition>(data, 0).children.get())[0] = 77; // names no node
    NodeGraph graph(nullptr, SCHED_MAIN_NODEGRAPH);
    ASSERT_TRUE(graph.build(defaultHeapAllocators[0], data.resource(), nullptr, CellIdList(), nullptr));
    EXPECT_EQ(static_cast<AuControlNode*>(graph.node(0))->set->availableScripts.count(), 0);
    // This graph was built by hand and is not the one TearDown() drops, so it is emptied here
    // while its resource still exists.
    graph.clear();

    build({{"sounds/long", "sounds/long"}});
    // The script still names two sounds, but its attributes now cover repeats + 1 = 1 entry, and
    // the smaller number decides how many entries are made.
    description.nodes[1].repeats = 0; // two entries declared, the attributes of one
    link();
    EXPECT_EQ(script(1).entryCount(), 1);
    EXPECT_EQ(script(1).script->entries.size(), 1u);
}

} // namespace
