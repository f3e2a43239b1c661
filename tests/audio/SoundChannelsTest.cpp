/*
 * Builds sound sets by hand or from Lua tables and follows how they choose scripts, step through
 * entries and return to their pools. A set holds scripts and a script holds entries, each with a
 * sound definition. Play and stop requests are acted on in the scheduler's next tick, so the tests
 * tick once before looking at the result. Tone lengths are in seconds, with 60 ticks to each.
 */
#include "audio/SoundChannels.h"

#include "audio/SoundVoices.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

class SoundChannelsTest : public LoopbackAudioTest {
protected:
    void TearDown() override
    {
        owned.reset(); // its sets' voices go back before the voice pool does
        LoopbackAudioTest::TearDown();
    }

    // A script of entries, each a tone of the given seconds; flags per entry.
    struct EntryDesc {
        f32 seconds;
        bool looped = false;
        bool stopTrigger = false;
    };
    // Takes a script from the pool into the set, gives it its weight and fills it with one flat,
    // enabled entry per description, in the order in which they play.
    SoundScript* addScript(SoundSet* set, std::initializer_list<EntryDesc> entries, f32 probability = 1.0f)
    {
        SoundScript* script = channels.allocateScript(set);
        set->setScriptProbability(script, probability);
        for (const EntryDesc& recipe : entries) {
            SoundScriptEntry* entry = channels.allocateEntry(script);
            entry->enabled = 1;
            entry->is3D = 0;
            entry->looped = recipe.looped ? 1 : 0;
            entry->stopTrigger = recipe.stopTrigger ? 1 : 0;
            entry->definition = tone(recipe.seconds);
        }
        return script;
    }
    // Null as soon as the script stops playing, so a caller that uses the result directly needs
    // the script to be running.
    SoundScriptEntry* playingEntry(SoundScript* script)
    {
        return script->playing ? script->currentEntryRecord() : nullptr;
    }

    // Must be declared before the reference below, which is bound to the object it holds. After
    // TearDown resets it, that reference may no longer be used.
    std::unique_ptr<SoundChannels> owned = std::make_unique<SoundChannels>(Scheduler::instance());
    SoundChannels& channels = *owned;
};

TEST_F(SoundChannelsTest, WeightedChoicePicksByProbability)
{
    SoundSet* set = channels.allocateSet();
    set->selectionMode = SELECT_RANDOM;
    addScript(set, {{1.0f}}, 1.0f);
    addScript(set, {{1.0f}}, 1.0f);
    // Weights 1, 1 and 2 add up to 4, so this script should win 2 of 4 draws.
    SoundScript* heavy = addScript(set, {{1.0f}}, 2.0f);
    int heavyCount = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i)
        heavyCount += set->chooseScript() == heavy ? 1 : 0;
    // The spread of this share over 20000 draws is about 0.0035, so 0.02 leaves wide room for
    // chance.
    EXPECT_NEAR(f64(heavyCount) / kDraws, 0.5, 0.02);
}

TEST_F(SoundChannelsTest, InTurnPlaysTheScriptsOneAfterAnother)
{
    SoundSet* set = channels.allocateSet();
    SoundScript* p = addScript(set, {{0.1f}});
    SoundScript* q = addScript(set, {{0.1f}});
    SoundScript* r = addScript(set, {{0.1f}});
    std::vector<SoundScript*> order;
    for (int i = 0; i < 4; ++i) {
        set->play();
        tick();
        order.push_back(set->currentScript);
        // The set has to finish before the next request, since a request made while it plays would
        // start another script beside the first.
        tickUntil([&] { return !set->active; }, 60);
    }
    // No selection mode is set, so taking turns is the default, and the fourth play wraps round to
    // the first script.
    EXPECT_EQ(order, (std::vector<SoundScript*>{p, q, r, p}));
}

TEST_F(SoundChannelsTest, AStopEndsTheLoopAndPlaysTheOutro)
{
    SoundSet* set = channels.allocateSet();
    SoundScript* script = addScript(set, {{0.2f}, {0.2f, true}, {0.2f, false, true}});
    set->play();
    tick();
    EXPECT_EQ(script->currentEntry, 0);
    set->requestStop(); // during the intro: the intro plays out, then the loop
    // The intro lasts 12 ticks, so after 20 the loop is playing.
    ticks(20);
    EXPECT_EQ(script->currentEntry, 1);
    // Forty ticks are more than three passes of the 0.2 s loop, so the stop asked for during the
    // intro was not kept for later.
    ticks(40);
    EXPECT_EQ(script->currentEntry, 1); // the loop goes on
    set->requestStop();
    tick();
    EXPECT_EQ(script->currentEntry, 2);
    // The outro still belongs to the run: the set stays active until it has ended.
    EXPECT_TRUE(set->active);
    tickUntil([&] { return !set->active; }, 60);
    EXPECT_FALSE(script->playing);
}

TEST_F(SoundChannelsTest, ALoopingSetRestartsInTheRunItsScriptEnded)
{
    SoundSet* set = channels.allocateSet();
    set->looping = 1;
    SoundScript* script = addScript(set, {{0.1f}});
    set->play();
    tick();
    SoundVoice* first = playingEntry(script)->voice;
    ASSERT_NE(first, nullptr);
    // The result is used without a null check, so the script must be playing again by the end of
    // the tick in which it ended. A new voice shows the restart.
    for (int i = 0; i < 30 && playingEntry(script)->voice == first; ++i)
        tick();
    EXPECT_NE(playingEntry(script)->voice, first);
    EXPECT_TRUE(set->active);
}

TEST_F(SoundChannelsTest, TwoPlayRequestsStartTwoScriptsInOneRun)
{
    SoundSet* set = channels.allocateSet();
    SoundScript* a = addScript(set, {{1.0f}});
    SoundScript* b = addScript(set, {{1.0f}});
    set->play();
    set->play();
    tick();
    EXPECT_TRUE(a->playing);
    EXPECT_TRUE(b->playing);
    EXPECT_EQ(set->playingScripts.count(), 2);
    // Unlike requestStop, this takes effect at once: both scripts are available again and their
    // used weight is back to 0 without a tick.
    set->stop();
    EXPECT_EQ(set->availableScripts.count(), 2);
    EXPECT_FALSE(set->active);
    EXPECT_FLOAT_EQ(set->usedProbability, 0.0f);
}

TEST_F(SoundChannelsTest, FreedSetsGiveTheirScriptsAndEntriesBack)
{
    // Three times as many rounds as there are sets: a script or set lost in each round would empty
    // its pool long before the end.
    for (int round = 0; round < 3 * kSoundSetPoolSize; ++round) {
        SoundSet* set = channels.allocateSet();
        ASSERT_NE(set, nullptr) << round;
        ASSERT_NE(addScript(set, {{0.1f}, {0.1f}}), nullptr) << round;
        channels.freeSet(set);
    }
    EXPECT_EQ(channels.freeSets(), kSoundSetPoolSize);
    EXPECT_EQ(channels.freeScripts(), kSoundSetPoolSize);
    EXPECT_EQ(channels.freeEntries(), kSoundSetPoolSize);
}

TEST_F(SoundChannelsTest, AnEntryWithoutADefinitionEndsItsScript)
{
    SoundSet* set = channels.allocateSet();
    SoundScript* script = addScript(set, {{0.1f}});
    script->entries[0]->definition = nullptr;
    set->play();
    tick();
    // An entry with nothing to play must not leave the set active, or a wait for its end would
    // never finish.
    EXPECT_FALSE(script->playing);
    EXPECT_FALSE(set->active);
}

class SoundSetTable : public ScriptFixture {};

TEST_F(SoundSetTable, ASetIsReadWithItsDefaults)
{
    // Named keys are settings, while the unnamed tables inside a script are its entries.
    ASSERT_EQ(run("set = { alterationFlags = 2, channel = 'special fx', scripts = {"
                  "  { probability = 3, masterVolume = -4, { sound = 'a', startTime = 0.5, looped = true, "
                  "is3d = true },"
                  "    { pan = 0.25, volumeShift = 2 } },"
                  "  { { sound = 'b' } } } }"),
              "");
    SoundChannels channels(Scheduler::instance());
    SoundSet* set = channels.allocateSet();
    channels.readSetFromTable(LuaRef::fromGlobalPath("set"), set);
    EXPECT_EQ(set->selectionMode, SELECT_RANDOM_NOT_LAST);
    EXPECT_EQ(set->channel, 4);
    EXPECT_EQ(set->maxSoundsPerChannel, 1);
    ASSERT_EQ(set->availableScripts.count(), 2);
    // The first script gives 3 and the second, which names no probability, counts as 1.
    EXPECT_FLOAT_EQ(set->totalProbability, 4.0f);
    SoundScript* first = set->availableScripts.first();
    EXPECT_FLOAT_EQ(first->volumeOffset, -4.0f);
    ASSERT_EQ(first->entries.size(), 2u);
    const SoundScriptEntry& looped = *first->entries[0];
    EXPECT_EQ(looped.looped, 1);
    EXPECT_EQ(looped.is3D, 1);
    EXPECT_FLOAT_EQ(looped.startTime, 0.5f);
    // The table sets neither the distance nor the fade time, so this and the next value are
    // defaults.
    EXPECT_FLOAT_EQ(looped.maxDistance, 10000.0f);
    EXPECT_FLOAT_EQ(looped.fadeInTime, 1.0f);
    const SoundScriptEntry& flat = *first->entries[1];
    EXPECT_EQ(flat.is3D, 0);
    EXPECT_FLOAT_EQ(flat.pan, 0.25f);
    EXPECT_FLOAT_EQ(flat.volumeShift, 2.0f);
    EXPECT_EQ(flat.definition, nullptr); // no such sound is loaded
    EXPECT_EQ(flat.enabled, 1);

    ASSERT_EQ(run("other = { channel = 'nonsense' }"), "");
    SoundSet* second = channels.allocateSet();
    channels.readSetFromTable(LuaRef::fromGlobalPath("other"), second);
    // An unknown channel name falls back to channel 0.
    EXPECT_EQ(second->channel, 0);
    EXPECT_EQ(second->availableScripts.count(), 0); // no "scripts": none, not the set's own fields
}

} // namespace
