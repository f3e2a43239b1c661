/*
 * Runs sound, audio bus and animated attribute nodes against a live audio engine or a test owner.
 * The sound tests build a graph of one node, evaluate it after each change and compare the voice
 * it holds with the attributes, and in some tests with the sound produced. The record tests
 * overwrite words of a written graph and expect an error or a limited count. The bus tests measure
 * volume and pitch against a snapshot, and the attribute tests let an owner supply values that
 * evaluation copies into the node.
 */
#include "scene/nodes/SoundFxNodes.h"

#include "audio/AudioBus.h"
#include "audio/SoundVoices.h"
#include "core/Allocator.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/scene/GraphOwners.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;
using Values = std::vector<std::pair<std::string, f32>>;

NodeGraphDescription graphOf(std::vector<NodeDescription> nodes)
{
    NodeGraphDescription description;
    description.nodes = std::move(nodes);
    return description;
}

std::vector<u8> toneBytes(f32 seconds, u32 channels = 1)
{
    return resbuild::writeSoundDefinition(resbuild::sineTone(seconds, 440.0f, 0.5f, 22050, channels)).bytes();
}

// The tone is embedded in the node, so no sound resource has to be loaded. A test about the end of
// a sound passes a short length.
NodeDescription soundNode(u8 flags, Values values = {}, f32 seconds = 3.0f)
{
    NodeDescription node = graphNode("sndfx", "sound", std::move(values));
    node.embeddedSound = toneBytes(seconds);
    node.soundFlags = flags;
    return node;
}

// The offset of the first node's record in a written graph.
u32 firstRecord(const resbuild::ResourceData& data)
{
    // Offsets are signed and count from the field that holds them, so two hops lead to the record.
    // If the nodes field at 8 held 24, the table would start at 32; if its first entry held 40,
    // the record would be at 72.
    const u8* bytes = data.bytes().data();
    const u32 table = u32(offsetof(NodeGraphResource, nodes));
    s32 relative;
    std::memcpy(&relative, bytes + table, 4);
    const u32 first = table + u32(relative);
    std::memcpy(&relative, bytes + first, 4);
    return first + u32(relative);
}

class SoundFxNodes : public LoopbackAudioTest {
protected:
    void SetUp() override
    {
        LoopbackAudioTest::SetUp();
        installNodeTypes();
    }
    void TearDown() override
    {
        // The graph goes first, while the audio its voice plays on is still up. The slow motion
        // values and the ignore switch are global, so they are put back here, where a failed
        // ASSERT in the test body cannot skip it.
        built.reset();
        slowMotionSoundFlag = 0;
        slowMotionPitch = 1.0f;
        SoundVoices::setIgnoreNewSounds(false);
        LoopbackAudioTest::TearDown();
    }

    // Evaluates once, so a node with enable at 1 has already tried to get its voice on return. The
    // reference dies with the next build, which replaces the graph. EXPECT is used because ASSERT
    // does not work in a function that returns a value.
    SoundFxNode& build(const NodeDescription& node)
    {
        built = std::make_unique<BuiltGraph>(graphOf({node}));
        EXPECT_TRUE(built->built);
        built->graph.evaluate();
        return *static_cast<SoundFxNode*>(built->graph.node(0));
    }
    // Evaluates without a tick of the game, so a test sees the effect of the change alone.
    void set(const char* attribute, f32 value)
    {
        built->set("sound", attribute, value);
        built->graph.evaluate();
    }
    // A tick of the game, then an evaluation pass.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            tick();
            built->graph.evaluate();
        }
    }
    f32 isPlaying() const { return built->value("sound", "isPlaying"); }

    TempDir dir;
    std::unique_ptr<BuiltGraph> built;
};

// The base passes through and the record flags add voice bits: 0x15 is 0x01, 0x04 and 0x10, which
// give 0x10, 0x20 and 0x40, and with base 0x1 that makes 0x71. Flag 0x02 sets fireAndForget and
// cancels the bit that 0x01 would add, as the 0x03 row shows.
TEST_F(SoundFxNodes, RecordFlagsBecomeVoiceFlags)
{
    const struct {
        u8 flags;
        u16 base;
        u32 voiceFlags;
        u8 fireAndForget;
    } cases[] = {
        {0x00, 0x0, 0x00, 0}, {0x01, 0x0, 0x10, 0}, {0x03, 0x0, 0x00, 1},
        {0x04, 0x2, 0x22, 0}, {0x10, 0x0, 0x40, 0}, {0x15, 0x1, 0x71, 0},
    };
    for (const auto& c : cases) {
        // Widened because a u8 would be printed as a character.
        SCOPED_TRACE(int(c.flags));
        NodeDescription node = soundNode(c.flags);
        node.voiceFlags = c.base;
        SoundFxNode& sound = build(node);
        EXPECT_EQ(sound.voiceFlags, c.voiceFlags);
        EXPECT_EQ(sound.fireAndForget, c.fireAndForget);
        EXPECT_NE(sound.sound, nullptr);
    }
}

TEST_F(SoundFxNodes, EnablePlaysFollowsChangesAndDisableStops)
{
    // The voice takes a twelfth of pitchAdjust: 12 becomes 1 and, further down, -6 becomes -0.5.
    SoundFxNode& sound = build(soundNode(0, {{"pan", 0.5f}, {"volume", -6.0f}, {"pitchAdjust", 12.0f}}));
    EXPECT_EQ(sound.voice, nullptr);
    set("enable", 1.0f);
    ASSERT_NE(sound.voice, nullptr);
    SoundVoice* voice = sound.voice;
    EXPECT_FLOAT_EQ(voice->pan, 0.5f);
    EXPECT_FLOAT_EQ(voice->volume, -6.0f);
    EXPECT_FLOAT_EQ(voice->pitch, 1.0f);
    EXPECT_EQ(isPlaying(), 1.0f);
    EXPECT_EQ(sound.playing, 1);
    step(3);
    EXPECT_GT(ticks(4).total(), 0.01);
    set("volume", -12.0f);
    set("pitchAdjust", -6.0f);
    set("pan", -1.0f);
    // The changes have to reach the voice already playing instead of starting another.
    EXPECT_EQ(sound.voice, voice);
    EXPECT_FLOAT_EQ(voice->volume, -12.0f);
    EXPECT_FLOAT_EQ(voice->pitch, -0.5f);
    EXPECT_FLOAT_EQ(voice->pan, -1.0f);
    set("enable", 0.0f);
    EXPECT_EQ(sound.voice, nullptr);
    EXPECT_EQ(isPlaying(), 0.0f);
    // The sound need not break off at once: three ticks pass unmeasured and the next three must be
    // quiet.
    ticks(3);
    EXPECT_LT(ticks(3).total(), 1e-4);
}

// A script may set any number: the envelope takes whole units, none below 0 or for not-a-number,
// and the most a word holds above its range.
TEST_F(SoundFxNodes, EnvelopeValuesBeyondAWordSaturate)
{
    SoundFxNode& sound = build(soundNode(0, {{"enable", 1.0f}}));
    ASSERT_NE(sound.voice, nullptr);
    set("attack", 1e38f);
    set("decay", -5.0f);
    set("sustain", std::numeric_limits<f32>::quiet_NaN());
    set("release", 7.9f);
    // The limits have to apply before the conversion, since casting a float outside the integer's
    // range is undefined in C++. Within the range the fraction is dropped, so 7.9 gives 7.
    u32 envelope[4];
    sound.voice->getEnvelope(envelope);
    EXPECT_EQ(envelope[0], 0xFFFFFFFFu);
    EXPECT_EQ(envelope[1], 0u);
    EXPECT_EQ(envelope[2], 0u);
    EXPECT_EQ(envelope[3], 7u);
    set("attack", std::numeric_limits<f32>::infinity());
    set("decay", 4294967040.0f); // the largest float below 2^32
    // Floats just below 2^32 are 256 apart, so this value still fits a word and must come through
    // exactly.
    sound.voice->getEnvelope(envelope);
    EXPECT_EQ(envelope[0], 0xFFFFFFFFu);
    EXPECT_EQ(envelope[1], 4294967040u);
}

TEST_F(SoundFxNodes, ThreeDimensionalVoiceGetsDistancesFadesAndPlace)
{
    // minDistance is raised to at least 1, then maxDistance to at least that minimum: 0.5 and 0.2
    // give 1 and 1, while 5 and 2 give 5 and 5. A pair already in order is unchanged.
    const struct {
        f32 minDistance, maxDistance;
        f32 wantMin, wantMax;
    } cases[] = {
        {0.5f, 0.2f, 1.0f, 1.0f},
        {5.0f, 2.0f, 5.0f, 5.0f},
        {3.0f, 50.0f, 3.0f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minDistance);
        NodeDescription node = soundNode(kSoundFx3D, {{"minDistance", c.minDistance},
                                                      {"maxDistance", c.maxDistance},
                                                      {"localPositionX", 2.0f},
                                                      {"enable", 1.0f}});
        node.fadeInTime = 0.5f;
        node.fadeOutTime = 2.0f;
        SoundFxNode& sound = build(node);
        ASSERT_NE(sound.voice, nullptr);
        EXPECT_TRUE(sound.voice->is3D());
        EXPECT_FLOAT_EQ(sound.voice->minDistance, c.wantMin);
        EXPECT_FLOAT_EQ(sound.voice->maxDistance, c.wantMax);
        EXPECT_FLOAT_EQ(sound.voice->fadeInTime, 0.5f);
        EXPECT_FLOAT_EQ(sound.voice->fadeOutTime, 2.0f);
        EXPECT_FLOAT_EQ(sound.voice->position.x, 2.0f);
    }
    // A playing voice follows later changes as well. maxDistance is not set here and shows its
    // default of 1000.
    SoundFxNode& sound = build(soundNode(kSoundFx3D, {{"enable", 1.0f}}));
    set("minDistance", 8.0f);
    EXPECT_FLOAT_EQ(sound.voice->minDistance, 8.0f);
    EXPECT_FLOAT_EQ(sound.voice->maxDistance, 1000.0f);
    set("localPositionY", 4.0f);
    EXPECT_FLOAT_EQ(sound.voice->position.y, 4.0f);
}

TEST_F(SoundFxNodes, FireAndForgetKeepsPlayingWhenDisabled)
{
    // Looping is asked for too and must be dropped: once the node lets go of the voice, nothing
    // here would stop a loop.
    SoundFxNode& sound = build(soundNode(kSoundFxFireAndForget | kSoundFxLooping, {{"enable", 1.0f}}));
    ASSERT_NE(sound.voice, nullptr);
    // Disabling clears the node's pointer, so the test keeps its own to see that the voice plays
    // on and that the volume change did not reach it.
    SoundVoice* voice = sound.voice;
    EXPECT_EQ(sound.voiceFlags & kVoiceFlagLooping, 0u);
    step(3);
    set("volume", -40.0f);
    EXPECT_FLOAT_EQ(voice->volume, 0.0f);
    set("enable", 0.0f);
    EXPECT_EQ(sound.voice, nullptr);
    EXPECT_EQ(isPlaying(), 0.0f);
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_GT(ticks(4).total(), 0.01);
}

TEST_F(SoundFxNodes, SoundByNameAndWithoutOne)
{
    // One name is loaded. A node whose name is not found stays enabled without a voice, and
    // isPlaying stays 0.
    loadSounds("sounds.res", {{"sounds/beep", resbuild::sineTone(3.0f, 440.0f, 0.5f, 22050)}});
    const struct {
        const char* name;
        bool embedded;
        bool plays;
    } cases[] = {
        {"sounds/beep", false, true},
        {"sounds/none", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeDescription node = graphNode("sndfx", "sound", {{"enable", 1.0f}});
        node.soundName = c.name;
        SoundFxNode& sound = build(node);
        EXPECT_EQ(sound.voice != nullptr, c.plays);
        EXPECT_EQ(isPlaying(), c.plays ? 1.0f : 0.0f);
    }
}

TEST_F(SoundFxNodes, RefusedVoiceIsTriedAgain)
{
    SoundVoices::setIgnoreNewSounds(true);
    SoundFxNode& sound = build(soundNode(0, {{"enable", 1.0f}}));
    EXPECT_EQ(sound.voice, nullptr);
    EXPECT_EQ(isPlaying(), 0.0f);
    // enable has been 1 all along. The evaluation caused by the volume change must try again, so a
    // refusal may not count as having played.
    SoundVoices::setIgnoreNewSounds(false);
    set("volume", -1.0f);
    ASSERT_NE(sound.voice, nullptr);
    EXPECT_EQ(isPlaying(), 1.0f);
}

TEST_F(SoundFxNodes, FinishedSoundStaysUntilDisabled)
{
    SoundFxNode& sound = build(soundNode(0, {{"enable", 1.0f}}, 0.05f));
    SoundVoice* voice = sound.voice;
    ASSERT_NE(voice, nullptr);
    int passes = 0;
    // isPlaying is tested first, so passes stops rising once the sound has ended. Running out of
    // passes leaves the counter at 61, and the check below fails.
    while (isPlaying() != 0.0f && passes++ < 60)
        step();
    EXPECT_LT(passes, 60) << "the node stopped polling its voice";
    EXPECT_EQ(sound.voice, voice);
    EXPECT_EQ(sound.playing, 0);
    // While enable stays 1, the finished voice is kept and not restarted; going through 0 gives it
    // up, and the next 1 plays anew.
    step(5);
    EXPECT_EQ(sound.voice, voice);
    EXPECT_EQ(isPlaying(), 0.0f);
    set("enable", 0.0f);
    EXPECT_EQ(sound.voice, nullptr);
    set("enable", 1.0f);
    EXPECT_NE(sound.voice, nullptr);
    EXPECT_EQ(isPlaying(), 1.0f);
}

TEST_F(SoundFxNodes, SlowMotionLowersOnlyUnloopedEffectsSounds)
{
    // The slow motion pitch replaces the node's own: pitchAdjust 12 alone gives 1, and the result
    // is -0.75, not 1 - 0.75 = 0.25. Loops and the music bus keep their pitch. The last row is
    // lowered although it asks for looping, because fire and forget drops the loop.
    slowMotionSoundFlag = 1;
    slowMotionPitch = 0.75f;
    const struct {
        u8 flags;
        u16 base;
        f32 pitch;
    } cases[] = {
        {0, 0, -0.75f},
        {kSoundFxLooping, 0, 1.0f},
        {0, BUS_MUSIC, 1.0f},
        {kSoundFxFireAndForget | kSoundFxLooping, 0, -0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flags) * 16 + c.base);
        NodeDescription node = soundNode(c.flags, {{"enable", 1.0f}, {"pitchAdjust", 12.0f}});
        node.voiceFlags = c.base;
        SoundFxNode& sound = build(node);
        ASSERT_NE(sound.voice, nullptr);
        EXPECT_FLOAT_EQ(sound.voice->pitch, c.pitch);
    }
}

TEST_F(SoundFxNodes, ResetStopsAndForgetsTheVoice)
{
    SoundFxNode& sound = build(soundNode(0, {{"enable", 1.0f}}));
    SoundVoice* voice = sound.voice;
    ASSERT_NE(voice, nullptr);
    // No evaluation follows, so reset has to clear the output attribute itself. The kept pointer
    // shows that the voice was stopped and not merely forgotten.
    sound.reset();
    EXPECT_EQ(sound.voice, nullptr);
    EXPECT_EQ(sound.playing, 0);
    EXPECT_EQ(isPlaying(), 0.0f);
    EXPECT_FALSE(voice->isPlaying());
}

// Writes a good graph, overwrites one word and expects the resource check to give the matching
// reason. A row with field 0 is special: it follows the record's sound offset and overstates the
// length of the samples, so this table cannot address a field at offset 0.
TEST(SoundFxRecord, BadSoundsFailTheCheck)
{
    installNodeTypes();
    // As an offset, 0x100000 points 1 MiB past its own field, and 0xFFFFFFFF read as a signed
    // count is -1.
    const struct {
        const char* what;
        bool byName;
        u32 field;
        u32 value;
        const char* reason;
    } cases[] = {
        {"name", true, offsetof(SoundFxDefinition, sound), 0x100000, "the sound name lies outside the graph"},
        {"embedded", false, offsetof(SoundFxDefinition, sound), 0x100000,
         "the embedded sound lies outside the graph"},
        {"samples", false, 0, 0, "the embedded sound's samples lie outside the graph"},
        {"count", false, offsetof(AnimAttributeDefinition, valueCount), 0xFFFFFFFFu,
         "its animated value count is negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NodeDescription node =
            std::strcmp(c.what, "count") == 0 ? graphNode("animAttributeFx", "values") : soundNode(0);
        if (c.byName) {
            node.embeddedSound.clear();
            node.soundName = "sounds/beep";
        }
        resbuild::ResourceData data;
        std::string error;
        ASSERT_TRUE(resbuild::writeNodeGraph(graphOf({node}), data, error)) << error;
        const u32 record = firstRecord(data);
        if (c.field != 0) {
            data.setU32(record + c.field, c.value);
        } else {
            s32 relative;
            std::memcpy(&relative, data.bytes().data() + record + offsetof(SoundFxDefinition, sound), 4);
            const u32 sound = record + u32(offsetof(SoundFxDefinition, sound)) + u32(relative);
            data.setU32(sound + offsetof(SoundDefinition, dataLength), 0x10000000u);
        }
        GraphResource resource(data);
        EXPECT_NE(resource.error.find(c.reason), std::string::npos) << resource.error;
    }
}

// Bus offsets are compared with what the buses held before, since other clients share the tree.
class AudioBusNodes : public testing::Test {
protected:
    // The tree must exist before its buses are looked up, and the snapshot must come before a test
    // builds its graph, or the graph's offsets would count as part of the base.
    AudioBusNodes()
    {
        installNodeTypes();
        AudioBus::createTree();
        buses[0] = AudioBus::root();
        for (int i = 0; i < kAudioChildBuses; ++i)
            buses[i + 1] = AudioBus::get(i);
        snapshot(before);
    }
    void snapshot(f32 (&out)[1 + kAudioChildBuses][2]) const
    {
        for (int i = 0; i <= kAudioChildBuses; ++i) {
            out[i][0] = buses[i]->volume;
            out[i][1] = buses[i]->pitch;
        }
    }
    f32 volumeAdded(int bus) const { return buses[bus]->volume - before[bus][0]; }
    f32 pitchAdded(int bus) const { return buses[bus]->pitch - before[bus][1]; }

    // The master is at 0 and child i at i + 1, so a bus constant needs 1 added to index this
    // array.
    AudioBus* buses[1 + kAudioChildBuses] = {};
    f32 before[1 + kAudioChildBuses][2] = {};
};

TEST_F(AudioBusNodes, EachAttributePairDrivesItsBus)
{
    const struct {
        const char* volume;
        const char* pitch;
        int bus; // 0 master, 1 + child index
    } cases[] = {
        {"masterVolume", "masterPitch", 0},
        {"sfxVolume", "sfxPitch", 1 + BUS_EFFECTS},
        {"dialogVolume", "dialogPitch", 1 + BUS_DIALOG},
        {"musicVolume", "musicPitch", 1 + BUS_MUSIC},
        {"backgroundVolume", "backgroundPitch", 1 + BUS_BACKGROUND},
        {"specialFxVolume", "specialFxPitch", 1 + BUS_SPECIAL_EFFECTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        {
            // The inner scope destroys the graph before the last two checks, which expect the node
            // to take its offsets off the bus as it goes.
            BuiltGraph built(
                graphOf({graphNode("audioBusManipulator", "bus", {{c.volume, -20.0f}, {c.pitch, 12.0f}})}));
            ASSERT_TRUE(built.built);
            for (int bus = 0; bus <= kAudioChildBuses; ++bus) {
                EXPECT_FLOAT_EQ(volumeAdded(bus), bus == c.bus ? -20.0f : 0.0f) << bus;
                EXPECT_FLOAT_EQ(pitchAdded(bus), bus == c.bus ? 1.0f : 0.0f) << bus;
            }
            // The new pitch replaces the node's share: the bus ends at -0.5, not at 1 - 0.5.
            built.set("bus", c.pitch, -6.0f);
            built.graph.evaluate();
            EXPECT_FLOAT_EQ(pitchAdded(c.bus), -0.5f);
        }
        EXPECT_FLOAT_EQ(volumeAdded(c.bus), 0.0f);
        EXPECT_FLOAT_EQ(pitchAdded(c.bus), 0.0f);
    }
}

// Each node's volume is limited to -1000 to 1000 before it is added, but the sum is not. -1500
// counts as -1000, which with the other node's 50 gives -950. Going to 200 adds 200 - (-1000) =
// 1200 and yields 250; 5000 counts as 1000 and yields 1050.
TEST_F(AudioBusNodes, VolumeIsClampedAndChangesAddTheDifference)
{
    const int music = 1 + BUS_MUSIC;
    {
        BuiltGraph built(graphOf({graphNode("audioBusManipulator", "duck", {{"musicVolume", -1500.0f}}),
                                  graphNode("audioBusManipulator", "lift", {{"musicVolume", 50.0f}})}));
        ASSERT_TRUE(built.built);
        EXPECT_FLOAT_EQ(volumeAdded(music), -950.0f);
        built.set("duck", "musicVolume", 200.0f);
        built.graph.evaluate();
        EXPECT_FLOAT_EQ(volumeAdded(music), 250.0f);
        built.set("duck", "musicVolume", 5000.0f);
        built.graph.evaluate();
        EXPECT_FLOAT_EQ(volumeAdded(music), 1050.0f);
        EXPECT_FLOAT_EQ(volumeAdded(1 + BUS_INTERFACE), 0.0f);
    }
    EXPECT_FLOAT_EQ(volumeAdded(music), 0.0f);
}

// An owner whose animation values the test sets; none when the vector is empty.
class AnimatedOwner : public scenetest::TestOwner {
public:
    // The pointer leads into the vector, so it holds only until the vector changes, and a node has
    // to ask again on each pass.
    const f32* getAnimatedValues(u32& count) const override
    {
        count = u32(animated.size());
        return animated.empty() ? nullptr : animated.data();
    }
    std::vector<f32> animated;
};

class AnimAttributeNodes : public testing::Test {
protected:
    AnimAttributeNodes() { installNodeTypes(); }
    // An owner that is local to a test is gone by now, so clearing the graph must cope with a dead
    // owner.
    ~AnimAttributeNodes() override { graph.clear(); }

    // A test that builds twice clears the graph first, because the resource behind it is replaced
    // here. The extra attribute sits right after the values, where a write past their end would
    // show.
    AnimAttributeNode& build(s32 count, GraphOwner* graphOwner, u32 repeats = 0)
    {
        NodeDescription node = graphNode("animAttributeFx", "values");
        node.animatedValues = count;
        node.repeats = repeats;
        node.extras = {{"extraOne", 0.0f}};
        resource = std::make_unique<GraphResource>(graphOf({node}));
        EXPECT_EQ(resource->error, "");
        EXPECT_TRUE(
            graph.build(defaultHeapAllocators[0], resource->resource(), nullptr, CellIdList(), graphOwner));
        graph.evaluate();
        return *static_cast<AnimAttributeNode*>(graph.node(0));
    }

    // Declared before the graph, so it is destroyed after it.
    std::unique_ptr<GraphResource> resource;
    NodeGraph graph{nullptr, SCHED_MAIN_NODEGRAPH};
};

TEST_F(AnimAttributeNodes, CopiesTheOwnersValuesOnEveryPass)
{
    AnimatedOwner owner;
    owner.animated = {0.5f, 2.0f, 7.0f};
    // The values start at index 4, so two of them fill 4 and 5 and the extra attribute is 6. The
    // owner's third value must not spill into it.
    AnimAttributeNode& node = build(2, &owner);
    ASSERT_EQ(node.names.size(), 2u);
    EXPECT_EQ(node.values[4], 0.5f);
    EXPECT_EQ(node.values[5], 2.0f);
    EXPECT_EQ(node.values[6], 0.0f) << "the extra attribute after the values was written";
    owner.animated = {1.5f, -3.0f};
    graph.evaluate();
    EXPECT_EQ(node.values[4], 1.5f);
    EXPECT_EQ(node.values[5], -3.0f);
    // With fewer values than attributes, the remaining ones keep what they had: index 5 still
    // holds -3.
    owner.animated = {9.0f};
    graph.evaluate();
    EXPECT_EQ(node.values[4], 9.0f);
    EXPECT_EQ(node.values[5], -3.0f);
    owner.animated.clear();
    graph.evaluate();
    owner.animated = {4.0f, 4.0f};
    graph.evaluate();
    EXPECT_EQ(node.values[4], 9.0f) << "a pass without values must stop the polling";
}

TEST_F(AnimAttributeNodes, CountIsLimitedToTheNodesAttributes)
{
    AnimatedOwner owner;
    owner.animated = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    NodeDescription node = graphNode("animAttributeFx", "values");
    node.animatedValues = 2;
    resbuild::ResourceData data;
    std::string error;
    ASSERT_TRUE(resbuild::writeNodeGraph(graphOf({node}), data, error)) << error;
    // The record now claims 40 values but has attributes for two. The check accepts this, so the
    // node itself must limit the count, even with an owner that offers five.
    data.setU32(firstRecord(data) + offsetof(AnimAttributeDefinition, valueCount), 40);
    resource = std::make_unique<GraphResource>(data);
    ASSERT_EQ(resource->error, "");
    ASSERT_TRUE(graph.build(defaultHeapAllocators[0], resource->resource(), nullptr, CellIdList(), &owner));
    graph.evaluate();
    auto& built = *static_cast<AnimAttributeNode*>(graph.node(0));
    EXPECT_EQ(built.names.size(), 2u);
    EXPECT_EQ(built.values[5], 2.0f);
}

TEST_F(AnimAttributeNodes, WithoutAnOwnerOrAfterItIsGoneNothingIsCopied)
{
    AnimAttributeNode& alone = build(2, nullptr);
    EXPECT_EQ(alone.values[4], 0.0f);
    graph.clear();
    auto owner = std::make_unique<AnimatedOwner>();
    owner->animated = {3.0f, 4.0f};
    AnimAttributeNode& node = build(2, owner.get());
    EXPECT_EQ(node.values[4], 3.0f);
    // The next evaluation must notice that the owner is gone and not read through a stale pointer.
    owner.reset();
    graph.evaluate();
    EXPECT_EQ(node.owner.target(), nullptr);
}

TEST_F(AnimAttributeNodes, AttributeNamesOfTheRepeatingGroup)
{
    AnimatedOwner owner;
    // Three values take indices 4 to 6, which moves the extra attribute to 7. names counts from
    // the first value, so names[1] belongs to index 5, while index 4 has no name set and falls
    // back to attr0.
    AnimAttributeNode& node = build(3, &owner, 2);
    node.names[1] = "glow";
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "lodVisibility"}, {4, "attr0"}, {5, "glow"}, {6, ""}, {7, "extraOne"}};
    for (const auto& c : cases) {
        char name[kAttributeNameCapacity];
        node.getAttributeName(c.index, name);
        EXPECT_STREQ(name, c.name) << c.index;
    }
}

} // namespace
