// The movie state between the level launchers and the level list: what it plays, how a skip is
// taken, and where the game goes after the movie.
#include "StatesFixture.h"

#include "app/GameApplication.h"
#include "app/states/State_Movie.h"
#include "app/states/State_NextLevel.h"
#include "audio/MusicThemeManager.h"
#include "input/InputManager.h"
#include "render/Frame.h"
#include "script/ScriptCall.h"
#include "script/ScriptState.h"
#include "tests/app/save/SaveFixture.h"

#include <memory>
#include <string>

namespace {

// The game application with its movie playback recorded: a started movie plays until closed or
// until the test ends it.
class MovieApplication : public GameApplication {
public:
    // Volume and audio track arrive by pointer and are read on the spot, so a caller must pass
    // valid pointers and strings. The values are copied so that a test can check them long after
    // the call has returned.
    void playMovie(const char* name, const char* captionName, const f32* volume, bool stretchIt,
                   const u32* audioTrack) override
    {
        ++plays;
        movieName = name;
        caption = captionName;
        movieVolume = *volume;
        stretch = stretchIt;
        track = *audioTrack;
        playing = true;
    }
    // Counts a call even when nothing is playing. A movie that ended by itself and is closed as
    // the state is left therefore still gives one close.
    void closeMovie() override
    {
        ++closes;
        playing = false;
    }
    // The flag is what a test clears to let a movie reach its end. That leaves the close count
    // alone, so an ended movie and a skipped one can be told apart.
    bool isMoviePlaying() override { return playing; }
    // Goes no further than unloading. A test sets LEVEL_NONE itself when the unload is to be over,
    // which lets it look at the frames in between.
    void endLevel() override
    {
        ++levelEnds;
        levelState = fw::LEVEL_UNLOADING;
    }

    int plays = 0;
    int closes = 0;
    int levelEnds = 0;
    std::string movieName;
    std::string caption;
    // This value and the track's 99 lie outside what the tests expect, and stretch starts as true
    // where false is expected, so such a check cannot pass unless playMovie ran.
    f32 movieVolume = -1.0f;
    bool stretch = true;
    u32 track = 99;
    bool playing = false;
};

class EmptyState : public zuvo::ZUvoGameState {};

// Runs a real State_Movie in a real flow, with the recording application and a script state around
// it. The neighbouring states are empty, as the tests check merely which of them is reached.
class MovieStateTest : public testing::Test, protected SaveEnvironment {
protected:
    void SetUp() override
    {
        resetStatesTestState();
        setUpSave();
        app = std::make_unique<MovieApplication>();
        // The global is a plain pointer to the application the fixture owns, so TearDown has to
        // clear it again.
        g_app = app.get();
        flow.init();
        g_gameFlow = &flow;
        // The first state registered is the bottom one, so the update below enters "game play" and
        // enterMovie has a state to change from.
        flow.registerState("game play", new EmptyState);
        flow.registerState("movie", movie = new State_Movie);
        flow.registerState("loading", new EmptyState);
        flow.registerState("next level", new EmptyState);
        flow.registerState("cover", new EmptyState);
        flow.update(0.0f); // enters the bottom state
        createScriptState();
        // The movie name is a global that outlives a test. Emptied here, it makes the logo movie
        // the default for a test that sets no name.
        setMovieName("");
        // Starts as true so that a test can see the puppet show's route clear it and the logo
        // movie's route leave it.
        g_showEndOfLevelMenus = true;
        clearPads();
    }
    // The flow is a member of the fixture and not a heap object, so it must be unpublished before
    // the application goes. The states are cleared while the application they work on still
    // exists.
    void TearDown() override
    {
        closeScriptState();
        clearPads();
        setMovieName("");
        g_gameFlow = nullptr; // the application deletes a published game flow
        flow.clear();
        app.reset();
        g_app = nullptr;
        tearDownSave();
        stopStatesTestState();
    }

    static void clearPads()
    {
        for (int player = 0; player < kPlayerSlots; ++player)
            InputManager::instance()->pad(player).clear();
    }
    static PadState& pad(int player) { return InputManager::instance()->pad(player); }
    // Sets the value and leaves the latch as it is. A slot that was already taken stays taken, so
    // a second press in the same test needs another slot or pad, or a clearPads in between.
    static void press(int player, int slot) { pad(player).value[slot] = 1.0f; }

    // The assertion returns from this helper alone, so after a script error the test is marked as
    // failed but carries on.
    void run(const char* text) { ASSERT_TRUE(runScriptText(text)) << lastScriptWarning(); }
    double number(const char* name) { return scriptNumber(g_luaState, name); }

    // One frame as the game runs it: the game flow, then the 2D pass.
    void frame(f32 dt = kFrameTime)
    {
        flow.update(dt);
        flow.render2D();
    }
    // The one frame both performs the requested change and lets the state start its movie. With a
    // level still unloading, the movie has not started when this returns.
    void enterMovie()
    {
        flow.changeState("movie", 0.0f, false);
        frame();
    }
    // Counts untextured, opaque black sprites with half sizes of 0.5, which is a quad of 1 by 1.
    // The list of drawn calls keeps growing over the frames, so a test clears it before the part
    // it measures.
    int blackQuads() const
    {
        int count = 0;
        for (const Drawn2D& call : drawn2D())
            if (call.kind == Drawn2D::SPRITE && !call.texture && call.flags == 0 && call.halfX == 0.5f &&
                call.halfY == 0.5f && call.colour[0] == 0.0f && call.colour[3] == 1.0f)
                ++count;
        return count;
    }

    static constexpr f32 kFrameTime = 1.0f / 60.0f;
    std::unique_ptr<MovieApplication> app;
    GameFlow flow;
    State_Movie* movie = nullptr;
};

TEST_F(MovieStateTest, EmptyNamePlaysTheLogoMovieThenGoesToTheMenu)
{
    // The list does offer a next level here. A lookup made by mistake would show up in the counter
    // and would also lead to "next level" instead of "loading".
    run("lookups = 0 "
        "function levelList_getData_FromLevelFile() lookups = lookups + 1 return {} end "
        "function levelList_getNextLevel_FromIndex() lookups = lookups + 1 "
        "  return {levelFile = 'levels/docks'} end");
    enterMovie();
    ASSERT_EQ(app->plays, 1);
    EXPECT_EQ(app->movieName, "movies/logos/kestrane");
    EXPECT_FALSE(app->stretch);
    // One more frame while the movie plays shows that a running movie is not started again.
    frame();
    EXPECT_EQ(app->plays, 1);
    app->playing = false; // the movie ends
    // Two frames are needed: the first notices the end and asks for the change, the second carries
    // it out.
    frame();
    frame();
    EXPECT_STREQ(flow.topName(), "loading");
    EXPECT_STREQ(nextStateName(), "menustate");
    EXPECT_STREQ(nextLevelPath(), "levels/menu");
    EXPECT_EQ(number("lookups"), 0) << "no level-list lookup for the logo movie";
    EXPECT_TRUE(g_showEndOfLevelMenus);
}

// The indices go through both script functions: 2.7 and 3 from the first are passed on as 2 and 3,
// and the second answers with entry 2, 4, which ends up in the profile.
TEST_F(MovieStateTest, PuppetShowGoesOnToTheLevelListsNextLevel)
{
    run("asked = {} "
        "function levelList_getData_FromLevelFile(file, version) "
        "  asked.file = file asked.version = version return {chapterIndex = 2.7, levelIndex = 3} end "
        "function levelList_getNextLevel_FromIndex(c, l) asked.c = c asked.l = l "
        "  return {levelFile = 'levels/docks', levelVersion = 'night', chapterIndex = 2, levelIndex = 4} "
        "end");
    setMovieName("movies/puppetshows/intro");
    enterMovie();
    EXPECT_EQ(app->movieName, "movies/puppetshows/intro");
    app->playing = false;
    // The lookups, the next level's path and version and the profile entry are all done in this
    // frame. The state change itself takes effect in the frame after.
    frame();
    run("c, l, file, version = asked.c, asked.l, asked.file, asked.version");
    EXPECT_EQ(number("c"), 2) << "indices are truncated";
    EXPECT_EQ(number("l"), 3);
    EXPECT_STREQ(nextLevelPath(), "levels/docks");
    EXPECT_STREQ(nextLevelVersion(), "night");
    EXPECT_FALSE(g_showEndOfLevelMenus);
    EXPECT_EQ(profile().chapNext, 2u) << "the movie counts as a finished entry of the level list";
    EXPECT_EQ(profile().lvlNext, 4u);
    frame();
    EXPECT_STREQ(flow.topName(), "next level");
    // The movie ended by itself and was not skipped, so this single close comes from leaving the
    // state.
    EXPECT_EQ(app->closes, 1) << "leaving closes the movie";
}

struct SuccessorCase {
    const char* script; // the level list
    const char* top;    // the state after the movie
    // Null means that the menu is expected. An empty string is different: it is a version that the
    // list really gave and that has to arrive unchanged.
    const char* version;
};

// What the level list answers for the movie's successor decides between the next level and the
// menu; a list that gives up anywhere sends the game to the menu.
const SuccessorCase kSuccessorCases[] = {
    {"function levelList_getData_FromLevelFile() return {chapterIndex = 1, levelIndex = 1} end "
     "function levelList_getNextLevel_FromIndex() return {levelFile = 'levels/docks'} end",
     "next level", "default"},
    {"function levelList_getData_FromLevelFile() return nil end "
     "function levelList_getNextLevel_FromIndex(c, l) "
     "  if c == 0 and l == 0 then return {levelFile = 'levels/a', levelVersion = ''} end end",
     "next level", ""},
    {"function levelList_getData_FromLevelFile() return {chapterIndex = 1, levelIndex = 1} end "
     "function levelList_getNextLevel_FromIndex() return {levelVersion = 'night'} end",
     "loading", nullptr},
    {"function levelList_getData_FromLevelFile() return {chapterIndex = 1, levelIndex = 1} end "
     "function levelList_getNextLevel_FromIndex() return {levelFile = ''} end",
     "loading", nullptr},
    {"function levelList_getData_FromLevelFile() return {chapterIndex = 9, levelIndex = 9} end "
     "function levelList_getNextLevel_FromIndex() return nil end",
     "loading", nullptr},
    {"function levelList_getData_FromLevelFile() return {} end", "loading", nullptr},
    {"function levelList_getNextLevel_FromIndex() return {levelFile = 'levels/docks'} end", "loading",
     nullptr},
};

class MovieSuccessor : public MovieStateTest, public testing::WithParamInterface<SuccessorCase> {};

// In the second row the first function answers nil, and the lookup goes on with indices 0 and 0. A
// missing levelVersion becomes "default", while a missing or empty levelFile, or a missing
// function, leads to the menu.
TEST_P(MovieSuccessor, FollowsTheLevelList)
{
    const SuccessorCase& c = GetParam();
    // The script state is new for each row, so a function that a row leaves out is really
    // undefined and not left over from the row before.
    run(c.script);
    setMovieName("movies/puppetshows/feast");
    enterMovie();
    app->playing = false;
    frame();
    frame();
    EXPECT_STREQ(flow.topName(), c.top) << c.script;
    if (c.version)
        EXPECT_STREQ(nextLevelVersion(), c.version);
    else
        EXPECT_STREQ(nextStateName(), "menustate");
}

INSTANTIATE_TEST_SUITE_P(Lists, MovieSuccessor, testing::ValuesIn(kSuccessorCases));

// The caption name is built from what follows the last slash: "movies/logos/legal" gives "legal",
// and "intro", which has no slash, gives the bare prefix. An empty name takes the caption of the
// logo movie.
TEST_F(MovieStateTest, StartTakesSubtitlesVolumeAndTrackFromProfileAndLanguage)
{
    struct Case {
        u32 subtitles;
        u32 volumeFX;
        s32 language;
        const char* name;
        const char* caption;
        f32 volume;
        u32 track;
    };
    // Volume is a percentage held to 1.0 at most: 50 gives 0.5 and 150 gives 1.0. Language 7 gets
    // track 0, and with subtitles off the caption is an empty string.
    const Case cases[] = {
        {1, 100, 2, "movies/logos/legal", "loc/eng/dialog/sec_movie_legal", 1.0f, 4},
        {0, 0, 6, "movies/logos/legal", "", 0.0f, 5},
        {1, 150, 3, "intro", "loc/eng/dialog/sec_movie_", 1.0f, 2},
        {1, 50, 7, "", "loc/eng/dialog/sec_movie_kestrane", 0.5f, 0},
    };
    for (const Case& c : cases) {
        profile().subtitles = c.subtitles;
        profile().volumeFX = c.volumeFX;
        app->setLanguage(c.language);
        setMovieName(c.name);
        // Going back to "game play" makes the next enterMovie a fresh entry, which starts a movie
        // with the settings of this row.
        flow.changeState("game play", 0.0f, false);
        frame();
        enterMovie();
        EXPECT_EQ(app->caption, c.caption) << c.name;
        EXPECT_FLOAT_EQ(app->movieVolume, c.volume) << c.volumeFX;
        EXPECT_EQ(app->track, c.track) << c.language;
    }
}

TEST_F(MovieStateTest, EarlySkipIsConsumedButDoesNotStopTheMovie)
{
    enterMovie(); // starts the movie after one frame in the state
    ASSERT_TRUE(app->playing);
    press(2, PAD_START);
    frame(0.01f);
    EXPECT_TRUE(pad(2).latch[PAD_START]) << "the early press is consumed";
    EXPECT_TRUE(app->playing);
    EXPECT_EQ(app->closes, 0);
    frame(0.05f); // the same press, still latched, does not count again
    EXPECT_TRUE(app->playing);

    // Read just before the skipping frame, so the two extra frames counted below belong to the
    // skip.
    const u32 frames = gfx::g_frame.frameNumber;
    // Another pad and slot are used because the first press is still latched and would not count.
    press(1, PAD_X);
    frame(0.05f);
    EXPECT_FALSE(app->playing);
    EXPECT_EQ(app->closes, 1);
    EXPECT_EQ(gfx::g_frame.frameNumber, frames + 2) << "both buffers cleared to black";
    frame();
    EXPECT_STREQ(flow.topName(), "loading") << "a skipped movie moves on like an ended one";
}

TEST_F(MovieStateTest, SkipScanStopsAtTheFirstPress)
{
    enterMovie();
    // Gets well past the time in which a press is taken without stopping the movie.
    frame(0.2f);
    // Three presses wait at once. The scan goes pad by pad and slot by slot, takes circle on pad 0
    // and leaves the other two unlatched.
    press(0, PAD_START);
    press(0, PAD_CIRCLE);
    press(3, PAD_X);
    frame();
    EXPECT_TRUE(pad(0).latch[PAD_CIRCLE]) << "slot 4 is asked before slot 10";
    EXPECT_FALSE(pad(0).latch[PAD_START]);
    EXPECT_FALSE(pad(3).latch[PAD_X]);
    EXPECT_FALSE(app->playing);
}

TEST_F(MovieStateTest, CoveredStateNeitherStartsNorEndsTheMovieButTakesSkips)
{
    flow.changeState("movie", 0.0f, false);
    // Both changes are requested before the next frame, so the movie state is already covered when
    // it gets its first update.
    flow.pushState("cover", 0.0f, false);
    frame();
    frame();
    EXPECT_EQ(app->plays, 0) << "no start while covered";
    press(0, PAD_X);
    frame();
    EXPECT_TRUE(pad(0).latch[PAD_X]) << "the skip scan runs while covered";
    EXPECT_EQ(movie->elapsed, 0.0f) << "covered time does not count";

    flow.popState(1, 0.0f, false);
    frame();
    ASSERT_EQ(app->plays, 1);
    flow.pushState("cover", 0.0f, false);
    frame();
    // The movie ends while the state is covered. The two frames that follow would be enough to
    // leave if the state were on top.
    app->playing = false;
    frame();
    frame();
    EXPECT_STREQ(flow.topName(), "cover") << "an ended movie waits until the state is on top";
    flow.popState(1, 0.0f, false);
    frame();
    frame();
    EXPECT_STREQ(flow.topName(), "loading");
}

TEST_F(MovieStateTest, EnteringDuringALevelEndsItAndWaitsForTheUnloadOnBlack)
{
    // Adds one for the call and one for each argument, so a total of 1 can only be a single call
    // with no arguments.
    run("reverbs = 0 function reverbNone(...) reverbs = reverbs + select('#', ...) + 1 end");
    MusicThemeManager::instance().state = THEME_PLAYING;
    app->levelState = fw::LEVEL_RUNNING;
    enterMovie();
    EXPECT_EQ(app->levelEnds, 1);
    EXPECT_EQ(number("reverbs"), 1) << "called once, without arguments";
    EXPECT_EQ(MusicThemeManager::instance().state, THEME_STOPPED);
    // Drops what was drawn while entering. The two frames below then draw one black quad apiece.
    drawn2D().clear();
    frame();
    frame();
    EXPECT_EQ(app->plays, 0);
    EXPECT_EQ(blackQuads(), 2) << "black while waiting";
    // Stands for the end of the unload. The movie starts in the very next frame.
    app->levelState = fw::LEVEL_NONE;
    frame();
    EXPECT_EQ(app->plays, 1);
    drawn2D().clear();
    frame();
    EXPECT_EQ(blackQuads(), 0) << "nothing drawn over a playing movie";
}

TEST_F(MovieStateTest, EnteringEndsOnlyALoadingOrRunningLevel)
{
    const s32 states[] = {fw::LEVEL_NONE, fw::LEVEL_UNLOADING, fw::LEVEL_LOADING, fw::LEVEL_RUNNING};
    const int ends[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        flow.changeState("game play", 0.0f, false);
        frame();
        app->levelEnds = 0;
        // Set after the return to "game play", because endLevel in the round before may have left
        // the level as unloading.
        app->levelState = states[i];
        enterMovie();
        EXPECT_EQ(app->levelEnds, ends[i]) << "level state " << states[i];
    }
}

// The name has 19 + 80 = 99 characters, of which 63 are kept: the 19 of the path and 44 of the
// x's. Null is accepted and empties the name.
TEST(MovieName, CopiesAtMost63Characters)
{
    const std::string longName = "movies/puppetshows/" + std::string(80, 'x');
    setMovieName(longName.c_str());
    EXPECT_EQ(std::string(movieName()), longName.substr(0, 63));
    setMovieName(nullptr);
    EXPECT_STREQ(movieName(), "");
}

TEST(MovieStateRecord, NamesItsParent)
{
    EXPECT_STREQ(State_Movie::classRecord().name, "State_Movie");
    EXPECT_STREQ(State_Movie::classRecord().baseName, "ZUvoGameState");
    // Compares addresses, so the lookup has to return the class's own record and not an equal
    // copy.
    EXPECT_EQ(fw::RTTI::findByName("State_Movie"), &State_Movie::classRecord());
}

using MovieStateDeathTest = MovieStateTest;

TEST_F(MovieStateDeathTest, LevelListErrorIsFatal)
{
    // The first function must succeed, or the lookup would give up and go to the menu before the
    // broken one is called. Giving up is an ordinary answer; an error raised in the script ends
    // the program.
    run("function levelList_getData_FromLevelFile() return {} end "
        "function levelList_getNextLevel_FromIndex() error('list broken') end");
    setMovieName("movies/puppetshows/intro");
    enterMovie();
    app->playing = false;
    // The frame runs in a child process, which has to exit with code 3 and print a matching
    // message. The flow in the test's own process does not move on.
    EXPECT_EXIT(frame(), testing::ExitedWithCode(3), "   \\.\\.\\. error: .*list broken");
}

} // namespace
