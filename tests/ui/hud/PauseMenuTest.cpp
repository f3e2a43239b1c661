#include "ui/hud/PauseMenu.h"

#include "input/MenuInput.h"
#include "input/PadState.h"
#include "platform/input/KeyCodes.h"
#include "render/Draw2D.h"
#include "render/text/Font.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/Fonts.h"
#include "tests/support/MouseDevices.h"
#include "ui/mouse/Mouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What the application rows answered and were asked, reset per test.
struct HostRecord {
    s32 smashGameType = -1;
    s32 world = 1;
    s32 level = 2;
    s32 questCount = 0;
    u32 savedBits = 0;
    std::vector<std::string> questNames;
    f32 fps = 60.0f;
    bool paused = false;
    s32 pauses = 0;
    s32 resumes = 0;
    s32 menuRequests = 0;
    s32 restartRequests = 0;
    MenuInput* menus[2] = {};
};
HostRecord host;

void installHost()
{
    PauseMenuHost& h = pauseMenuHost();
    h = PauseMenuHost{};
    h.castleSmashGameType = [] { return host.smashGameType; };
    h.framesPerSecond = [] { return host.fps; };
    h.menuInput = [](int player) { return host.menus[player]; };
    h.isPaused = [] { return host.paused; };
    h.pause = [] {
        host.paused = true;
        ++host.pauses;
    };
    h.resume = [] {
        host.paused = false;
        ++host.resumes;
    };
    h.questPlace = [](s32& world, s32& level) {
        world = host.world;
        level = host.level;
    };
    h.questCount = [](s32, s32) { return host.questCount; };
    h.questSavedDone = [](s32 world, s32 level, s32 i) {
        EXPECT_TRUE(world >= 0 && world < 8 && level >= 0 && level < 8);
        return (host.savedBits >> i & 1u) != 0;
    };
    h.questTexts = [](s32 i, std::string& quest, std::string& marker) {
        quest = host.questNames.at(static_cast<size_t>(i));
        marker = std::to_string(i + 1) + ".";
    };
    h.requestMenuWithSave = [] { ++host.menuRequests; };
    h.requestRestart = [] { ++host.restartRequests; };
}

// A pad of one player and the menu reading the input manager makes of it each frame.
struct TestPad {
    void press(int slot) { pad.value[slot] = 1.0f; }
    // Everything let go, as a tick that reads nothing: the next press is a new one.
    void releaseAll()
    {
        pad.clear();
        beginMenuTick(menu);
    }
    void read()
    {
        beginMenuTick(menu);
        addPadToMenu(menu, pad);
    }

    PadState pad{};
    MenuInput menu{};
};

constexpr f32 kFrame = 1.0f / 60.0f;

class PauseMenuTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_EQ(run(R"(dialogueLines = { sec_menus = {
            menus_3 = { text = "Paused" }, menus_39 = { text = "Story paused" },
            menus_40 = { text = "Quests" }, menus_41 = { text = "Quit" }, menus_42 = { text = "Resume" },
            menus_304 = { text = "Restart" }, menus_305 = { text = "Quit now?" },
            menus_306 = { text = "yes" }, menus_307 = { text = "no" }, menus_308 = { text = "Restart now?" } } })"),
                  "");
        host = HostRecord{};
        host.menus[0] = &player0.menu;
        installHost();
        Mouse::instance().resetState();
        Mouse::instance().setDevice(&mouse);
        Font::setDefault(defaultFont.font());
        menu().reset();
        drawn2D().clear();
        setDrawn2DRecording(true);
    }
    void TearDown() override
    {
        setDrawn2DRecording(false);
        drawn2D().clear();
        menu().reset();
        pauseMenuHost() = PauseMenuHost{};
        Mouse::instance().resetState();
        Mouse::instance().setDevice(nullptr);
        Font::setDefault(nullptr);
        ScriptFixture::TearDown();
    }

    static PauseMenu& menu() { return PauseMenu::instance(); }

    // Opens the menu and draws until its fade takes input.
    void openReady()
    {
        menu().openMenu();
        for (int i = 0; i < 60 && menu().fade <= kPauseInputFade; ++i)
            frame();
        player0.releaseAll();
    }
    void frame()
    {
        player0.read();
        drawn2D().clear();
        menu().draw();
        mouse.endFrame();
    }
    // One frame with a button of player 0 pressed in it.
    void pressFrame(int slot)
    {
        player0.press(slot);
        frame();
        player0.releaseAll();
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Drawn2D& d : drawn2D())
            if (d.kind == Drawn2D::TEXT)
                out.push_back(d.text);
        return out;
    }
    const Drawn2D* textDrawn(const std::string& text) const
    {
        for (const Drawn2D& d : drawn2D())
            if (d.kind == Drawn2D::TEXT && d.text == text)
                return &d;
        return nullptr;
    }
    bool selectedLook(const std::string& text) const
    {
        const Drawn2D* d = textDrawn(text);
        return d && d->colour[0] == 0.27f && d->colour[1] == 0.89f;
    }

    // The ids of the pointer's rectangles, in the order the menu added them.
    static std::vector<s32> regionIds()
    {
        std::vector<s32> ids;
        for (const Mouse::RectRegion& region : Mouse::instance().rectRegions)
            ids.push_back(region.id);
        return ids;
    }
    // The centred pixel height of a text the menu draws at the screen fraction y.
    f32 pointerY(f32 y) const { return (1.0f - 2.0f * y + 0.032f) * f32(mouse.height) / 2.0f; }

    FontResource defaultFont{letterFont(10, testGlyph(' ', 10))};
    TestPad player0;
    TestMouseDevice mouse{640, 480};
};

TEST_F(PauseMenuTest, OpeningPausesAndDrawsTheStoryEntriesAfterTheFade)
{
    menu().openMenu();
    EXPECT_TRUE(menu().open);
    EXPECT_TRUE(host.paused);
    EXPECT_EQ(menu().mainSelection, -1);
    EXPECT_EQ(menu().repeatTimer, kPauseRepeatAfterOpen);
    frame();
    EXPECT_NEAR(menu().fade, kPauseFadeInRate * kFrame, 1e-6f);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Story paused", "Resume", "Quit", "Restart"}));
    EXPECT_EQ(regionIds(), (std::vector<s32>{0, 1, 2}));
    ASSERT_FALSE(drawn2D().empty());
    EXPECT_EQ(drawn2D().front().kind, Drawn2D::SPRITE); // the dim first
    EXPECT_NEAR(drawn2D().front().colour[3], 0.75f * menu().fade, 1e-6f);
    EXPECT_EQ(drawn2D().back().kind, Drawn2D::FLUSH);
}

TEST_F(PauseMenuTest, InputWaitsForTheFadeAndAHeldDirectionStepsEvery0325Seconds)
{
    menu().openMenu();
    player0.pad.dpad = {0.0f, -1.0f}; // down: next
    // Input starts only once the fade passes 0.9: 0.9 / 1.35 = 0.667 s, the 41st frame.
    int firstStep = -1;
    std::vector<int> steps;
    s32 last = -1;
    for (int i = 0; i < 120; ++i) {
        frame();
        if (menu().mainSelection != last) {
            steps.push_back(i);
            last = menu().mainSelection;
        }
    }
    ASSERT_GE(steps.size(), 3u);
    firstStep = steps[0];
    // The timer stood at 10000 from opening, so the first frame past 0.9 steps.
    EXPECT_NEAR(firstStep, 40, 1);
    // Then every 20th frame: 0.325 s is passed after the 20th frame of 1/60 s.
    EXPECT_EQ(steps[1] - steps[0], 20);
    EXPECT_EQ(steps[2] - steps[1], 20);
    // Three entries wrap: 0, 1, 2, 0, ...
    EXPECT_EQ(menu().mainSelection, static_cast<s32>((steps.size() - 1) % 3));
}

// Taps quicker than the repeat each step: only a held direction waits for it.
TEST_F(PauseMenuTest, EachNewPressStepsAtOnce)
{
    openReady();
    for (s32 expected : {0, 1, 2, 0}) {
        player0.pad.dpad = {0.0f, -1.0f};
        frame();
        EXPECT_EQ(menu().mainSelection, expected);
        player0.releaseAll();
        frame();
    }
}

TEST_F(PauseMenuTest, FromNoSelectionNextTakesTheFirstAndPreviousTheLast)
{
    struct Case {
        s32 smashGameType;
        Vec2 dpad;
        s32 expected;
    };
    const Case cases[] = {
        {-1, {1.0f, 0.0f}, 0},  // right: next
        {-1, {0.0f, 1.0f}, 2},  // up: previous, the last of three
        {-1, {-1.0f, 0.0f}, 2}, // left: previous
        {0, {0.0f, 1.0f}, 1},   // castle smash: two entries
        {2, {0.0f, 1.0f}, 2},   // the castle-attack game plays as a story level
    };
    for (const Case& c : cases) {
        host.smashGameType = c.smashGameType;
        player0.releaseAll();
        menu().reset();
        openReady();
        ASSERT_EQ(menu().mainSelection, -1);
        player0.pad.dpad = c.dpad;
        frame();
        EXPECT_EQ(menu().mainSelection, c.expected) << c.smashGameType << " " << c.dpad.x << "," << c.dpad.y;
    }
}

// The left stick counts once a component passes 0.5, as the direction pad does at once; down and
// right mean next, up and left previous, and right wins a diagonal.
TEST_F(PauseMenuTest, TheLeftStickPastHalfAndTheDirectionPadStep)
{
    struct Case {
        const char* what;
        Vec2 stick;
        Vec2 dpad;
        s32 expected; // from no selection: 0 next, 2 previous, -1 no step
    };
    const Case cases[] = {
        {"stick back", {0.0f, -1.0f}, {0.0f, 0.0f}, 0},
        {"stick forward", {0.0f, 1.0f}, {0.0f, 0.0f}, 2},
        {"stick left", {-0.6f, 0.0f}, {0.0f, 0.0f}, 2},
        {"stick right and forward: right counts", {0.7f, 0.7f}, {0.0f, 0.0f}, 0},
        {"stick at 0.5", {0.0f, 0.5f}, {0.0f, 0.0f}, -1},
        {"stick at 0.4 0.4, longer than 0.5", {0.4f, -0.4f}, {0.0f, 0.0f}, -1},
        {"the pad's right", {0.0f, 0.5f}, {1.0f, 0.0f}, 0},
        {"stick forward and the pad's right", {0.0f, 0.6f}, {1.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        player0.releaseAll();
        menu().reset();
        openReady();
        ASSERT_EQ(menu().mainSelection, -1);
        player0.pad.leftStick = c.stick;
        player0.pad.dpad = c.dpad;
        frame();
        EXPECT_EQ(menu().mainSelection, c.expected) << c.what;
    }
}

// What the keyboard gives: the same reading from the keys of the one menu mapping.
TEST_F(PauseMenuTest, EscapeResumesAndTheArrowKeysOrWAndSMoveTheSelection)
{
    struct Case {
        const char* what;
        u8 key;
        s32 selection; // after one press from no selection; -1 none
        bool closes;
    };
    const Case cases[] = {
        {"S", inputkit::KEY_S, 0, false},           {"the down arrow", inputkit::KEY_DOWN, 0, false},
        {"W", inputkit::KEY_W, 2, false},           {"the up arrow", inputkit::KEY_UP, 2, false},
        {"Escape", inputkit::KEY_ESCAPE, -1, true}, {"Backspace", inputkit::KEY_BACK, -1, true},
        {"Q", inputkit::KEY_Q, -1, false},
    };
    const u8 none[256] = {};
    for (const Case& c : cases) {
        menu().reset();
        openReady();
        u8 keys[256] = {};
        keys[c.key] = 0x80;
        beginMenuTick(player0.menu);
        addKeysToMenu(player0.menu, keys, none);
        drawn2D().clear();
        menu().draw();
        EXPECT_EQ(menu().mainSelection, c.selection) << c.what;
        EXPECT_EQ(menu().closing, c.closes) << c.what;
    }
}

TEST_F(PauseMenuTest, CastleSmashHasTwoEntriesItsOwnTitleAndNoQuestLog)
{
    host.smashGameType = 0;
    host.questCount = 2;
    host.questNames = {"Find the key", "Open the gate"};
    openReady();
    frame();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Paused", "Resume", "Quit"}));
    EXPECT_TRUE(menu().quests[0].questText.empty());
    menu().mainSelection = 2; // a third position does nothing
    pressFrame(PAD_X);
    EXPECT_EQ(menu().page, kPausePageEntries);
    EXPECT_FALSE(menu().closing);
}

TEST_F(PauseMenuTest, QuitPageAsksAndYesUnloadsAndRequestsTheMenuWithASave)
{
    openReady();
    menu().mainSelection = 1;
    pressFrame(PAD_X);
    EXPECT_EQ(menu().page, kPausePageQuit);
    EXPECT_EQ(menu().confirmSelection, -1);
    frame();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Story paused", "Quit now?", "yes", "no"}));
    EXPECT_EQ(regionIds(), (std::vector<s32>{0, 1}));

    // Any direction toggles between yes and no; -1 becomes yes.
    player0.pad.dpad = {0.0f, 1.0f};
    menu().repeatTimer = 1.0f;
    frame();
    EXPECT_EQ(menu().confirmSelection, 0);
    player0.releaseAll();
    menu().repeatTimer = 1.0f;
    player0.pad.dpad = {0.0f, 1.0f};
    frame();
    EXPECT_EQ(menu().confirmSelection, 1);
    player0.releaseAll();
    frame();
    EXPECT_TRUE(selectedLook("no"));

    pressFrame(PAD_X); // no: back to the entries
    EXPECT_EQ(menu().page, kPausePageEntries);
    EXPECT_EQ(menu().mainSelection, -1);

    menu().mainSelection = 1;
    pressFrame(PAD_X);
    menu().confirmSelection = 0;
    pressFrame(PAD_X); // yes
    EXPECT_FALSE(menu().open);
    EXPECT_EQ(menu().font, nullptr);
    EXPECT_EQ(host.menuRequests, 1);
    EXPECT_EQ(host.resumes, 1);
    EXPECT_FALSE(pauseMenuState::menuActive);
}

TEST_F(PauseMenuTest, RestartYesRequestsTheReloadAndTheResetLeavesTheMenuClosed)
{
    openReady();
    menu().mainSelection = 2;
    pressFrame(PAD_X);
    ASSERT_EQ(menu().page, kPausePageRestart);
    frame();
    EXPECT_EQ(texts()[1], "Restart now?");
    menu().confirmSelection = 0;
    pressFrame(PAD_X);
    EXPECT_EQ(host.restartRequests, 1);
    EXPECT_TRUE(menu().open); // the reload, not the menu, ends it
    EXPECT_FALSE(pauseMenuState::menuActive);

    // The level reload runs the reset: closed, the game resumed, nothing drawn.
    menu().reset();
    EXPECT_FALSE(menu().open);
    EXPECT_FALSE(host.paused);
    EXPECT_EQ(host.resumes, 1);
    EXPECT_EQ(menu().page, kPausePageEntries);
    frame();
    EXPECT_TRUE(drawn2D().empty());
    // A reset of a closed menu resumes nothing.
    menu().reset();
    EXPECT_EQ(host.resumes, 1);
}

TEST_F(PauseMenuTest, ResumeAndTheBackButtonsCloseWithAFadeThenUnload)
{
    for (int slot : {PAD_TRIANGLE, PAD_START, PAD_X}) {
        menu().reset();
        host.paused = false;
        openReady();
        if (slot == PAD_X)
            menu().mainSelection = 0;
        pressFrame(slot);
        EXPECT_TRUE(menu().closing) << slot;
        EXPECT_FALSE(pauseMenuState::menuActive);
        // 2 per second from at most 1: gone within 31 frames, input ignored meanwhile.
        menu().mainSelection = 1;
        int frames = 0;
        while (menu().open && frames < 40) {
            player0.press(PAD_X);
            frame();
            ++frames;
        }
        EXPECT_FALSE(menu().open);
        EXPECT_LE(frames, 31);
        EXPECT_EQ(menu().page, kPausePageEntries);
        EXPECT_FALSE(host.paused);
        player0.releaseAll();
    }
}

TEST_F(PauseMenuTest, QuestLogTicksSavedQuestsAndCountsAnUnplaceableLevelAsDone)
{
    host.questCount = 3;
    host.questNames = {"Find the key", "Open the gate", "Save the cat"};
    host.savedBits = 0b010;
    openReady();
    EXPECT_FALSE(menu().quests[0].done);
    EXPECT_TRUE(menu().quests[1].done);
    EXPECT_FALSE(menu().quests[2].done);
    EXPECT_TRUE(menu().quests[3].questText.empty());
    frame();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Story paused", "Resume", "Quit", "Restart", "Quests", "1.",
                                                 "Find the key", "Open the gate", "3.", "Save the cat"}));
    // The done row's line through its text is the last sprite before the second row's marker.
    const Drawn2D* second = textDrawn("Open the gate");
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->y, 0.5905f + 0.065f);

    // World or level numbers the saved bits cannot hold: every quest counts as done.
    for (auto place : {std::pair<s32, s32>{8, 0}, {0, 8}, {-1, 3}, {2, -1}}) {
        menu().reset();
        host.world = place.first;
        host.level = place.second;
        menu().openMenu();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(menu().quests[i].done) << place.first << "," << place.second << " " << i;
    }
}

TEST_F(PauseMenuTest, AnEmptyFirstQuestDrawsNoScroll)
{
    host.questCount = 0;
    openReady();
    frame();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Story paused", "Resume", "Quit", "Restart"}));
}

TEST_F(PauseMenuTest, WithoutItsOwnFontTheMenuTakesTheDefaultAndStillCloses)
{
    // The menu's font is not loaded in this test: the default font stands in.
    menu().openMenu();
    EXPECT_EQ(menu().font, defaultFont.font());
    frame();
    EXPECT_FALSE(drawn2D().empty());
    menu().close();
    for (int i = 0; i < 60 && menu().open; ++i)
        frame();
    EXPECT_FALSE(menu().open);
    EXPECT_EQ(host.resumes, 1);
}

TEST_F(PauseMenuTest, ThePointerSelectsByHoverAndAClickAcceptsOnce)
{
    Mouse& pointer = Mouse::instance();
    pointer.loadCursor();
    mouse.paused = true; // the menu paused the game: the pointer runs because the menu is open
    openReady();
    EXPECT_TRUE(pointer.isActive());
    EXPECT_TRUE(pointer.menuIs(MOUSE_MENU_RECT_MODE));

    mouse.pointAt(0.0f, pointerY(0.28f)); // over "Quit"
    frame();                              // the pointer's pass finds the entry
    EXPECT_EQ(pointer.getHoveredId(), 1);
    frame(); // the menu reads it in its next update
    EXPECT_EQ(menu().mainSelection, 1);
    EXPECT_EQ(menu().repeatTimer, kFrame); // reset by the hover, then one frame counted
    EXPECT_TRUE(selectedLook("Quit"));

    // Leaving every entry clears the selection once; the pad may select after that.
    mouse.pointAt(0.0f, 0.0f);
    frame();
    frame();
    EXPECT_EQ(menu().mainSelection, -1);
    menu().mainSelection = 2;
    frame();
    EXPECT_EQ(menu().mainSelection, 2);

    // A press over an entry accepts it once, with the hover of the same frame.
    mouse.pointAt(0.0f, pointerY(0.28f));
    frame();
    mouse.down[0] = true;
    frame();
    EXPECT_EQ(menu().page, kPausePageQuit);
    EXPECT_EQ(pauseMenuState::hoveredId, -1);
    EXPECT_TRUE(pauseMenuState::clickArmed);
    EXPECT_EQ(regionIds(), (std::vector<s32>{0, 1})); // the page's own regions: yes and no

    // Held over "yes", the same press does nothing more; a new one accepts.
    mouse.pointAt(0.0f, pointerY(0.46f));
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(menu().confirmSelection, 0);
    EXPECT_EQ(host.menuRequests, 0);
    EXPECT_TRUE(menu().open);
    mouse.down[0] = false;
    frame();
    mouse.down[0] = true;
    frame();
    EXPECT_EQ(host.menuRequests, 1);
    EXPECT_FALSE(menu().open);
    EXPECT_FALSE(pointer.isActive()); // the pointer leaves with the menu
}

TEST_F(PauseMenuTest, APointerHiddenForGoodStaysHiddenAndIgnored)
{
    Mouse& pointer = Mouse::instance();
    pointer.loadCursor();
    pointer.hideForGameEnd();
    openReady();
    EXPECT_FALSE(pointer.isActive());
    mouse.pointAt(0.0f, pointerY(0.28f));
    frame();
    frame();
    EXPECT_EQ(pointer.getHoveredId(), -1);
    EXPECT_EQ(menu().mainSelection, -1);
}

TEST_F(PauseMenuTest, CameraModeTwoRefusesNavigationAndAcceptButNotTheBackButton)
{
    static s32 cameraMode = 2;
    pauseMenuHost().cameraMode = [] { return cameraMode; };
    openReady();
    player0.pad.dpad = {1.0f, 0.0f};
    frame();
    EXPECT_EQ(menu().mainSelection, -1);
    player0.releaseAll();
    menu().mainSelection = 1;
    pressFrame(PAD_X);
    EXPECT_EQ(menu().page, kPausePageEntries);
    pressFrame(PAD_TRIANGLE);
    EXPECT_TRUE(menu().closing);

    cameraMode = 3; // any other mode navigates
    menu().reset();
    openReady();
    player0.pad.dpad = {1.0f, 0.0f};
    frame();
    EXPECT_EQ(menu().mainSelection, 0);
}

TEST_F(PauseMenuTest, NothingMovesWhileInputIsBlocked)
{
    openReady();
    const f32 fade = menu().fade;
    pauseMenuHost().inputBlocked = [] { return true; };
    player0.pad.dpad = {1.0f, 0.0f};
    frame();
    EXPECT_EQ(menu().fade, fade);
    EXPECT_EQ(menu().mainSelection, -1);
}

} // namespace
