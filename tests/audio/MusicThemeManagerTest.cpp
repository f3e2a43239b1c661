/*
 * Plays script-defined music themes through a real manager and player and checks both the
 * manager's state and the sound that comes out. The fixture builds the streams, and each test
 * loads its themes from a Lua table, asks for a theme and then advances time in ticks. At 60 ticks
 * a second, waits and limits can be worked out from the stream lengths. Bounded waits stop at
 * their limit, so the expectations after them decide whether the awaited change happened.
 */
#include "audio/MusicThemeManager.h"

#include "audio/MusicStreams.h"
#include "audio/StreamingLowLevel.h"
#include "script/ScriptState.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Streams of one second each ("s/a" .. "s/e" at 220 Hz steps, "s/long" of four seconds), themes
// from script tables, a player and a manager of the test's own.
class MusicThemeTest : public ScriptedAudioTest {
protected:
    void SetUp() override
    {
        ScriptedAudioTest::SetUp();
        resbuild::MusicStreamSet streams;
        const char* names[] = {"s/a", "s/b", "s/c", "s/d", "s/e"};
        for (int i = 0; i < 5; ++i)
            streams.add(names[i], resbuild::sineTone(1.0f, 220.0f * f32(i + 1), 0.5f, 22050));
        streams.add("s/long", resbuild::sineTone(4.0f, 220.0f, 0.5f, 22050));
        resbuild::ResourceFileWriter writer;
        streams.addTo(writer);
        writeResourceFile("streams.res", writer);
        player = std::make_unique<MusicStreams>();
        player->init("streams.res");
        manager = std::make_unique<MusicThemeManager>(player.get());
        manager->start();
    }
    void TearDown() override
    {
        // The manager was given a raw pointer to the player, so it has to go before the player is
        // shut down and freed.
        manager.reset();
        player->shutdown();
        player.reset();
        streaming_lowlevel::stopChannel();
        streaming_lowlevel::releaseStream();
        ScriptedAudioTest::TearDown();
    }
    // Runs the script and loads its "themes" table. A failed ASSERT here leaves only this helper,
    // so the calling test carries on after the failure is recorded.
    void themes(const char* table)
    {
        ASSERT_EQ(run(table), "");
        ASSERT_TRUE(manager->load("themes"));
    }
    const char* playingStream() const
    {
        const MusicStreamRecord* record = player->currentRecord();
        return record ? record->name.c_str() : "";
    }
    // Gives the id of the theme's current segment, or empty text when the theme is unknown or has
    // no segment. The pointer belongs to the segment, so it is compared at once and not kept.
    const char* segmentOf(const char* theme)
    {
        MusicTheme* t = manager->findTheme(theme);
        return t && t->currentSegment ? t->currentSegment->id.c_str() : "";
    }

    // Members are destroyed in reverse order, so the directory outlives the player and the
    // manager.
    TempDir dir;
    std::unique_ptr<MusicStreams> player;
    std::unique_ptr<MusicThemeManager> manager;
};

TEST_F(MusicThemeTest, LoadingReadsThemesUntilOneHasNoId)
{
    // The table mixes valid themes with a negative pause, a repeated segment id, a repeated theme
    // id, a segment without a resource and a theme without an id.
    themes(
        "themes = {"
        " { id = 'forest', randomStart = true, fadeTransition = true, fadeOut = 2, fadeIn = 1,"
        "   themeStart = 'two', themeEnd = 'outro', themeEndless = 1,"
        "   onChangeThemes = { { toTheme = 'cave', transitionTo = { 'x', 'y' } } },"
        "   segments = { { id = 'one', resource = 's/a', pause = -2, transitionTo = { 'two', 'stopMusic' } },"
        "                { id = 'two', resource = 's/b' },"
        "                { id = 'outro', resource = 's/c' },"
        "                { id = 'one', resource = 's/d' } } },"
        " { id = 'forest', segments = {} },"
        " { id = 'plain', fadeOut = 5, segments = { { id = 'only', resource = 's/a' }, { id = 'lost' } } },"
        " { segments = {} },"
        " { id = 'never' } }");
    MusicTheme* forest = manager->findTheme("forest");
    ASSERT_NE(forest, nullptr);
    EXPECT_TRUE(forest->randomStart);
    EXPECT_TRUE(forest->fadeTransition);
    EXPECT_FLOAT_EQ(forest->fadeOut, 2.0f);
    EXPECT_STREQ(forest->startSegment.c_str(), "two");
    EXPECT_STREQ(forest->endSegment.c_str(), "outro");
    EXPECT_EQ(forest->segments.size(), 3u); // the duplicate ended the list
    // One entry is kept per transition target, so 'x' and 'y' give two under the same key.
    EXPECT_EQ(forest->onChangeThemes.count("cave"), 2u);
    MusicSegment* one = forest->findSegment("one");
    // The script's pause of -2 is raised to 0.
    EXPECT_FLOAT_EQ(one->pause, 0.0f);
    ASSERT_EQ(one->transitionTo.size(), 2u);
    EXPECT_STREQ(one->transitionTo[1].c_str(), "stopMusic");
    MusicTheme* plain = manager->findTheme("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->fadeTransition);
    EXPECT_FLOAT_EQ(plain->fadeOut, 0.0f); // read only with fadeTransition
    // The segment 'lost' has no resource and is left out.
    EXPECT_EQ(plain->segments.size(), 1u);
    // Without a themeStart the first segment becomes the start.
    EXPECT_STREQ(plain->startSegment.c_str(), "only");
    // Reading stops at the fourth theme, which has no id, so the fifth is not reached although it
    // is well formed.
    EXPECT_EQ(manager->findTheme("never"), nullptr);
    EXPECT_STREQ(lastScriptWarning(), "Theme 4 does not have an ID!");
    EXPECT_FALSE(manager->load("nothing_there"));
}

TEST_F(MusicThemeTest, SegmentsFollowEachOtherWithoutAGap)
{
    themes("themes = { { id = 't', segments = {"
           " { id = 'one', resource = 's/a', transitionTo = { 'two' } },"
           " { id = 'two', resource = 's/b' } } } }");
    manager->play("t");
    ticks(5);
    EXPECT_EQ(manager->state, THEME_PLAYING);
    EXPECT_STREQ(segmentOf("t"), "one");
    // The current segment changes when the next stream is queued, not when it is heard: 0.25 s
    // into 's/a' is tick 15, and 5 ticks have already passed.
    const int queued = tickUntil([&] { return std::strcmp(segmentOf("t"), "two") == 0; }, 120);
    EXPECT_NEAR(queued, 10, 6); // about 0.75 s before the first second ends
    std::vector<f64> level;
    // Queued near tick 15, the join falls near tick 60, about 45 ticks into this recording. The 60
    // checked levels therefore cover both sides of it.
    for (int i = 0; i < 70; ++i)
        level.push_back(tick().total());
    for (int i = 0; i < 60; ++i)
        EXPECT_GT(level[size_t(i)], 0.1) << i;
    // 's/b' ends near tick 120 and gives up its place 0.75 s earlier, near tick 75. The recording
    // ends near tick 85, so no segment is current although the sound goes on.
    EXPECT_STREQ(segmentOf("t"), ""); // the theme has run to its last segment
}

TEST_F(MusicThemeTest, PlayingTheThemeThatPlaysChangesNothing)
{
    themes("themes = { { id = 't', segments = { { id = 'one', resource = 's/long' } } } }");
    manager->play("t");
    ticks(5);
    manager->pause(0.0f);
    EXPECT_TRUE(player->isHalted());
    manager->play("t");
    EXPECT_FALSE(player->isHalted()); // a running pause ends at once
    EXPECT_EQ(manager->state, THEME_PLAYING);
    // The repeated request must not push the theme a second time, or going back would return to
    // the same theme.
    EXPECT_EQ(manager->stack.size(), 1u);
}

TEST_F(MusicThemeTest, AFadeTransitionFadesTheOldThemeOutBeforeTheNewStarts)
{
    themes("themes = {"
           " { id = 'old', fadeTransition = true, fadeOut = 2, segments = { { id = 'x', resource = 's/long' "
           "} } },"
           " { id = 'new', segments = { { id = 'y', resource = 's/e' } } } }");
    manager->play("old");
    ticks(10);
    manager->play("new");
    tick();
    EXPECT_EQ(manager->state, THEME_FADING_OUT);
    ticks(60);
    // Halfway through the two-second fade, about 60 of 120 ticks, the level is near 0.5, and the
    // old stream is still the one playing.
    EXPECT_NEAR(manager->fader.level, 0.5f, 0.05f);
    EXPECT_STREQ(playingStream(), "s/long");
    tickUntil(
        [&] { return manager->currentTheme && std::strcmp(manager->currentTheme->id.c_str(), "new") == 0; },
        120);
    EXPECT_STREQ(segmentOf("new"), "y");
    EXPECT_EQ(manager->state, THEME_PLAYING);
    ticks(10);
    EXPECT_EQ(player->activeCount(), 1); // the old streams are gone
    EXPECT_GT(ticks(5).total(), 0.1);
}

TEST_F(MusicThemeTest, ASegmentPauseFadesOutHoldsAndComesBack)
{
    themes("themes = { { id = 't', segments = {"
           " { id = 'one', resource = 's/a', pause = 3, transitionTo = { 'two' } },"
           " { id = 'two', resource = 's/b' } } } }");
    manager->play("t");
    const int paused = tickUntil([&] { return manager->state == THEME_SEGMENT_PAUSE; }, 120);
    EXPECT_NEAR(paused, 17, 6);
    ticks(16);
    EXPECT_TRUE(player->isHalted());
    const int back = tickUntil([&] { return manager->state == THEME_PLAYING; }, 300);
    // The 16 ticks spent before this wait belong to the pause too: 3 s at 60 ticks a second is
    // 180, so about 164 remain to be counted here.
    EXPECT_NEAR(back + 16, 180, 3); // three seconds after the fade began
    EXPECT_FALSE(player->isHalted());
    EXPECT_STREQ(segmentOf("t"), "two");
    ticks(5);
    EXPECT_GT(ticks(5).total(), 0.1);
}

TEST_F(MusicThemeTest, PreviousMusicGoesBackOrStopsWhenThereIsNone)
{
    themes("themes = {"
           " { id = 'first', segments = { { id = 'x', resource = 's/long' } } },"
           " { id = 'second', segments = { { id = 'y', resource = 's/a', transitionTo = { 'previousMusic' } "
           "} } } }");
    manager->play("first");
    ticks(5);
    manager->play("second");
    tickUntil([&] { return std::strcmp(manager->currentTheme->id.c_str(), "second") == 0; }, 300);
    // No further request is made: the transition of 'y' to 'previousMusic' brings the first theme
    // back.
    tickUntil([&] { return std::strcmp(manager->currentTheme->id.c_str(), "first") == 0; }, 300);
    EXPECT_STREQ(manager->currentTheme->id.c_str(), "first");
    // Going back removed 'second' from the stack instead of pushing 'first' again, so there is
    // nothing left below it for the next call.
    ASSERT_EQ(manager->stack.size(), 1u);

    manager->playPrevious();
    EXPECT_EQ(manager->state, THEME_STOPPED);
    EXPECT_TRUE(manager->stack.empty());
    EXPECT_STREQ(lastScriptWarning(), "There is no previous theme, so stopping the music.");
}

TEST_F(MusicThemeTest, RequestsOfPreviousAndStopMusicAreResolvedLikeThemes)
{
    themes("themes = {"
           " { id = 'first', segments = { { id = 'x', resource = 's/long' } } },"
           " { id = 'second', themeEnd = 'end', segments = { { id = 'y', resource = 's/long' },"
           "                                                 { id = 'end', resource = 's/a' } } } }");
    manager->play("first");
    ticks(5);
    manager->play("second");
    tickUntil([&] { return std::strcmp(manager->currentTheme->id.c_str(), "second") == 0; }, 300);
    // The reserved names go through play() like theme ids. The limit of 400 ticks leaves room for
    // the four-second segment and the one-second 'end', 300 ticks together.
    manager->play(kPreviousMusic);
    tickUntil([&] { return std::strcmp(manager->currentTheme->id.c_str(), "first") == 0; }, 400);
    EXPECT_STREQ(manager->currentTheme->id.c_str(), "first");
    EXPECT_EQ(manager->state, THEME_PLAYING);

    manager->play(kStopMusic);
    // Stopping by request passes through an ending state first and clears the current theme at the
    // end, unlike stop(0) which keeps it.
    tickUntil([&] { return manager->state == THEME_ENDING; }, 400);
    EXPECT_EQ(manager->state, THEME_ENDING);
    tickUntil([&] { return manager->state == THEME_STOPPED; }, 400);
    EXPECT_EQ(manager->currentTheme, nullptr);
}

TEST_F(MusicThemeTest, AStopWithoutFadeKeepsTheThemeAndTheNextPlayClearsTheStreams)
{
    themes("themes = { { id = 't', segments = { { id = 'x', resource = 's/long' } } },"
           " { id = 'u', segments = { { id = 'y', resource = 's/e' } } } }");
    manager->play("t");
    ticks(5);
    // With no fade time the state and the level change inside the call, before any tick.
    manager->stop(0.0f);
    EXPECT_EQ(manager->state, THEME_STOPPED);
    EXPECT_NE(manager->currentTheme, nullptr);
    EXPECT_FLOAT_EQ(manager->fader.level, 0.0f);
    manager->play("u");
    ticks(5);
    // 's/long' would last four seconds, so seeing 's/e' after 5 ticks shows that the old stream
    // was cleared and not waited for.
    EXPECT_STREQ(playingStream(), "s/e");
}

TEST_F(MusicThemeTest, AnUnknownNameWithNothingSoundingStartsTheCurrentThemeAgain)
{
    themes("themes = { { id = 't', segments = { { id = 'x', resource = 's/b' } } } }");
    manager->play("t");
    ticks(5);
    manager->stop(0.0f);
    // The fallback to the current theme is tested with no stream active, so the streams have to
    // drain before the unknown name is requested.
    tickUntil([&] { return player->activeCount() == 0; }, 60);
    ASSERT_EQ(player->activeCount(), 0);
    manager->play("nowhere");
    ticks(5);
    EXPECT_STREQ(lastScriptWarning(), "Error! Theme [nowhere] not found!");
    EXPECT_EQ(manager->state, THEME_PLAYING);
    EXPECT_STREQ(manager->currentTheme->id.c_str(), "t");
    EXPECT_STREQ(playingStream(), "s/b") << "the current theme starts over";
    EXPECT_GT(ticks(10).total(), 0.05);
}

TEST_F(MusicThemeTest, UnloadingEveryThemeDropsTheCurrentOne)
{
    // The segment leads back to itself, so the theme keeps queuing streams and the manager must go
    // on using its record after the unload.
    themes(
        "themes = { { id = 't', segments = { { id = 'x', resource = 's/a', transitionTo = { 'x' } } } } }");
    manager->play("t");
    ticks(5);
    manager->unloadTheme("t");
    EXPECT_EQ(manager->findTheme("t"), nullptr);
    ticks(60); // the unloaded record still serves as the current theme
    EXPECT_NE(manager->currentTheme, nullptr);
    // Unlike unloadTheme, this also lets go of the current and previous themes. The ticks after it
    // run the manager with no theme at all.
    manager->unloadAll();
    EXPECT_EQ(manager->currentTheme, nullptr);
    EXPECT_EQ(manager->previousTheme, nullptr);
    EXPECT_EQ(manager->state, THEME_STOPPED);
    ticks(60);
}

TEST_F(MusicThemeTest, WaitingForAFadeEndsEvenWhenNoTimePasses)
{
    themes("themes = { { id = 't', segments = { { id = 'x', resource = 's/long' } } } }");
    manager->play("t");
    ticks(5);
    manager->stop(1.0f);
    const f32 step = Scheduler::instance()->secondsPerTick;
    // With a zero step the fade's elapsed time cannot grow, so a wait that looked only at elapsed
    // time would never return.
    Scheduler::instance()->secondsPerTick = 0.0f;
    manager->waitForFade();
    // The scheduler is shared, so the step is put back; the second wait can then carry the fade to
    // its full duration.
    Scheduler::instance()->secondsPerTick = step;
    manager->waitForFade();
    EXPECT_GE(manager->fader.elapsed, manager->fader.duration);
}

} // namespace
