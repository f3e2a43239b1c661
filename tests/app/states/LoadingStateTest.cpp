/*
 * Checks how the loading screen lays out hint text, what it draws, and how the loading state
 * passes from one level to the next. The split and name tests call free functions directly, while
 * the state tests register states in the fixture's flow and step it with update, which carries out
 * queued state changes. The next level's path, version and state name are shared globals that the
 * setters, the script functions and the loading state all use, so tests that change them depend on
 * their being put back.
 */
#include "StatesFixture.h"

#include "tests/script/ScriptFixture.h"

#include <cstring>

namespace {

struct HintCase {
    const char* what;
    std::string text;
    const char* lines[3];
};

std::string repeat(char c, int n)
{
    return std::string(size_t(n), c);
}

TEST(HintSplitTest, BreaksAndCarets)
{
    // 60 characters: the last space at or before 32 stands at 30, two carets in the rest.
    std::string sixty =
        repeat('a', 30) + " " + repeat('b', 10) + "^" + repeat('c', 5) + "^" + repeat('d', 12);
    ASSERT_EQ(sixty.size(), 60u);
    const std::string line2 = repeat('b', 10) + " " + repeat('c', 5) + "^" + repeat('d', 12);
    // With no space to break at, 33 characters fill line one with 32, and the last one is lost
    // instead of starting line two.
    const std::string thirtyThree = repeat('e', 33);
    // The X at position 16 marks the forced break: it is dropped as a space would be, leaving 16
    // characters on line one and 30 on line two.
    const std::string noSpace = repeat('f', 16) + "X" + repeat('g', 30); // no space in 17..32
    const std::string threeLines =
        repeat('h', 20) + " " + repeat('i', 20) + " " + repeat('j', 20) + " " + repeat('k', 20);
    const HintCase cases[] = {
        {"sixty", sixty, {"", "", ""}},
        {"thirtyThree", thirtyThree, {"", "", ""}},
        {"noSpace", noSpace, {"", "", ""}},
    };
    // Only the first caret in the sixty case's second line turns into a space; the second caret
    // stays as text, so line2 keeps one.
    const std::string expected[][3] = {
        {repeat('a', 30), line2, ""},
        {repeat('e', 32), "", ""},
        {repeat('f', 16), repeat('g', 30), ""},
    };
    for (size_t i = 0; i < 3; ++i) {
        FixedString<kHintLineCapacity> lines[3];
        splitHintText(cases[i].text.c_str(), lines);
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(std::string(lines[l].c_str()), expected[i][l]) << cases[i].what << " line " << l;
    }
    // Three lines: 20 + ' ' + 20 + ' ' + 20 + ' ' + 20; the rest after line 1 is 62 characters and
    // breaks at its last space in 17..32 (position 20).
    FixedString<kHintLineCapacity> lines[3];
    splitHintText(threeLines.c_str(), lines);
    EXPECT_EQ(std::string(lines[0].c_str()), repeat('h', 20));
    EXPECT_EQ(std::string(lines[1].c_str()), repeat('i', 20));
    // Line three is the last, so it is cut instead of broken: 20 + 1 + 11 makes 32 characters, and
    // nine of the k's are lost.
    EXPECT_EQ(std::string(lines[2].c_str()), repeat('j', 20) + " " + repeat('k', 11));
}

TEST(HintSplitTest, NullAndShortTexts)
{
    FixedString<kHintLineCapacity> lines[3];
    splitHintText(nullptr, lines);
    EXPECT_TRUE(lines[0].empty());
    // The caret rule holds for line one of a short text too: the first caret becomes a space, the
    // second stays.
    splitHintText("press^<X>^now", lines);
    EXPECT_STREQ(lines[0].c_str(), "press <X>^now");
    EXPECT_TRUE(lines[1].empty());
}

TEST(NextLevelNamesTest, CutTo63AndNullEmpties)
{
    const std::string longName(100, 'n');
    setNextLevelPath(longName.c_str());
    EXPECT_EQ(std::strlen(nextLevelPath()), 63u);
    setNextLevelVersion(nullptr);
    EXPECT_STREQ(nextLevelVersion(), "");
    // These names outlive the test, and ContinueFallsBackToTheFirstLevel expects
    // levels/basic_level as its starting value.
    setNextLevelPath("levels/basic_level");
    setNextLevelVersion("default");
}

class LoadingStateTest : public StatesFixture {
protected:
    // Stands in for the textures of the loading screen: any non-null address.
    void giveTextures()
    {
        // One address serves all six pointers, so a test using this can count and place drawings
        // but can't tell one texture from another.
        LoadingScreen& screen = loadingScreen();
        screen.background = screen.titleScroll = screen.emblem = &marker;
        screen.scrollSide = screen.scrollMiddle = screen.tipIcon = &marker;
    }
    std::vector<Drawn2D> texts() const
    {
        std::vector<Drawn2D> out;
        for (const Drawn2D& call : drawn2D())
            if (call.kind == Drawn2D::TEXT)
                out.push_back(call);
        return out;
    }
    int marker = 0;
};

TEST_F(LoadingStateTest, MissingTexturesDrawOnlyTheBlackBar)
{
    drawLoadingScreen(0.0f, 0.0f);
    const auto drawn = sprites();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].texture, nullptr);
    EXPECT_FLOAT_EQ(drawn[0].y, 0.844f);
}

TEST_F(LoadingStateTest, HintLinesSitByTheirCount)
{
    giveTextures();
    loadingScreen().hintHidden = false;
    struct Case {
        int lines;
        f32 y[3];
    };
    // The block of lines is centred on 0.74 with a step of 0.07, so two lines sit at 0.74 - 0.035
    // and 0.74 + 0.035. The 0.1 passed to the draw call moves them all down, which puts a single
    // line at 0.84.
    for (const Case& c : {Case{1, {0.74f}}, Case{2, {0.705f, 0.775f}}, Case{3, {0.67f, 0.74f, 0.81f}}}) {
        LoadingScreen& screen = loadingScreen();
        for (int i = 0; i < 3; ++i)
            screen.hintLines[i].assign(i < c.lines ? "hint" : "");
        // Texts from the previous case would otherwise be counted as well: the two-line case would
        // find three.
        drawn2D().clear();
        drawLoadingScreen(0.0f, 0.1f);
        const auto drawn = texts();
        ASSERT_EQ(int(drawn.size()), c.lines);
        for (int i = 0; i < c.lines; ++i)
            EXPECT_NEAR(drawn[size_t(i)].y, c.y[i] + 0.1f, 1e-5f) << c.lines << " lines, line " << i;
    }
}

TEST_F(LoadingStateTest, FirstScreenHidesTheHintAndEmblemsStopWhilePaused)
{
    giveTextures();
    // A filled line is needed here, since an empty one would draw no text whether or not hints are
    // hidden.
    loadingScreen().hintLines[0].assign("a hint");
    gameValues().frameDelta = 1.0f;
    drawLoadingScreen(0.0f, 0.0f);
    EXPECT_TRUE(texts().empty()) << "the first loading screen shows no hint";
    EXPECT_NEAR(loadingScreen().emblemPhase, 0.2f, 1e-6f);
    // The frame delta stays at 1.0 while paused, so an unchanged phase shows that the pause itself
    // stops the emblems.
    app.pauseSimulation();
    drawLoadingScreen(0.0f, 0.0f);
    EXPECT_NEAR(loadingScreen().emblemPhase, 0.2f, 1e-6f);
    app.resumeSimulation();
    LoadingState state;
    // Leaving a loading screen allows hints on the next one, but also clears the old lines so that
    // a stale hint can't reappear.
    state.onExit("game play");
    EXPECT_FALSE(loadingScreen().hintHidden);
    EXPECT_TRUE(loadingScreen().hintLines[0].empty());
}

class MenuStandIn : public zuvo::ZUvoGameState {};

TEST_F(LoadingStateTest, EndsTheOldLevelRequestsTheNewOneAndChangesWhenRunning)
{
    flow.registerState("game play", new MenuStandIn);
    flow.registerState("loading", new LoadingState);
    flow.registerState("menustate", new MenuStandIn);
    flow.update(0.0f);
    // The state ends a level only if there is one to end, so a running level is set up before the
    // change is requested.
    app.levelState = fw::LEVEL_RUNNING; // the old level
    setNextLevelPath("levels/menu");
    setNextStateName("menustate");
    flow.changeState("loading", 0.0f, false);
    flow.update(0.0f); // entered, then updated: the level ended, the new one requested
    EXPECT_EQ(app.levelEnds, 1);
    EXPECT_STREQ(app.getLevelName(), "levels/menu");
    // The script is built from the last part of the level path: levels/menu gives sec_menu.
    EXPECT_STREQ(gameValues().levelEndScript.c_str(), "dialogueLines.sec_menu = nil");
    EXPECT_EQ(app.loadRequests, 1);
    // This update finds the new level running and moves on to the state named above, without a
    // second load request.
    flow.update(0.0f);
    EXPECT_STREQ(flow.topName(), "menustate");
    EXPECT_EQ(app.loadRequests, 1);
}

TEST_F(LoadingStateTest, SmashLevelWaitsForTheMultiplayerHudTexture)
{
    flow.registerState("loading", new LoadingState);
    flow.registerState("game play", new MenuStandIn);
    LevelFlow::instance().smashMode = 1;
    // The first state registered is the one the first update enters, so loading needs no
    // changeState here. The second update is the one that would move on if the texture were there.
    flow.update(0.0f);
    flow.update(0.0f);
    EXPECT_EQ(app.loadRequests, 1);
    EXPECT_STREQ(flow.topName(), "loading") << "no texture: still waiting";
}

TEST_F(LoadingStateTest, LevelNameThatIsNoPlainNameKeepsNoEndScript)
{
    flow.registerState("loading", new LoadingState);
    // Pasted into the end script, this name would give "dialogueLines.sec_x = nil os.exit() -- =
    // nil", which runs a second statement. Such a name leaves the script empty.
    setNextLevelPath("levels/x = nil os.exit() --");
    flow.update(0.0f);
    EXPECT_TRUE(gameValues().levelEndScript.empty());
}

class LoadingScriptTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The functions are registered in L, so the base SetUp has to run first.
        registerLoadingScripts(L);
    }
    void TearDown() override
    {
        setNextLevelPath("levels/basic_level");
        setNextLevelVersion("default");
        setNextStateName("game play");
        ScriptFixture::TearDown();
    }
};

TEST_F(LoadingScriptTest, SettersTakeTheTopmostArgument)
{
    EXPECT_EQ(run("setNextLevelName('levels/a', 'levels/b')"), "");
    EXPECT_STREQ(nextLevelPath(), "levels/b");
    EXPECT_EQ(run("setNextLevelVersionName(12)"), "");
    EXPECT_STREQ(nextLevelVersion(), "12");
    // A table converts to no string, so the name is emptied and the old one is not kept.
    EXPECT_EQ(run("setNextGameState({})"), "");
    EXPECT_STREQ(nextStateName(), "");
    EXPECT_EQ(run("a, b = getCurLevelAndVersion()"), "");
    EXPECT_EQ(global("a"), "1");
    EXPECT_EQ(global("b"), "1");
}

TEST_F(LoadingScriptTest, ContinueFallsBackToTheFirstLevel)
{
    EXPECT_EQ(run("setContinueLevelAndVersion()"), "") << "no level list: nothing changes";
    EXPECT_STREQ(nextLevelPath(), "levels/basic_level");
    // The Lua global second makes the first lookup of 1, 1 return an entry without a levelFile.
    // The fallback then asks for 1, 1 again and gets levels/c1l1.
    EXPECT_EQ(run("function levelList_getData_FromIndex(c, l)\n"
                  "  if c == 1 and l == 1 and not second then second = true return {} end\n"
                  "  return {levelFile = 'levels/c' .. c .. 'l' .. l} end"),
              "");
    EXPECT_EQ(run("setContinueLevelAndVersion()"), "");
    EXPECT_STREQ(nextLevelPath(), "levels/c1l1");
    EXPECT_STREQ(nextLevelVersion(), "") << "a missing version empties it";
}

} // namespace
