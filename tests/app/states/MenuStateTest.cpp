// The front-end menu state: the backdrops and their slides, the script functions, the wait for the
// front-end file and the first menu, and what entering and leaving leave behind.
#include "StatesFixture.h"

#include "app/save/MemcardManager.h"
#include "app/states/MenuState.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "script/ScriptState.h"
#include "tests/app/save/SaveFixture.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/Scripts.h"
#include "tools/resbuild/SurfaceWriter.h"
#include "ui/mouse/Mouse.h"
#include "ui/widgets/UIManager.h"

namespace {

constexpr f32 kFrame = 0.05f; // the longest frame the slide follows: 0.125 of a slide an update

// Backdrop textures stand in as distinct addresses.
struct Textures {
    int marks[kBackdropCount] = {};
    const void* at(int i) const { return &marks[i]; }
};

void resetBackdrops()
{
    Mouse::instance().resetState();
    menuBackdrops() = MenuBackdrops();
    menuAnimationStep = 0.0f;
    singlePlayerLaunching = false;
    flavorDialogEnabled = false;
}

class MenuBackdropsTest : public StatesFixture {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        resetBackdrops();
        for (int i = 0; i < kBackdropCount; ++i)
            menuBackdrops().textures[i] = textures.at(i);
    }
    void TearDown() override
    {
        resetBackdrops();
        StatesFixture::TearDown();
    }
    // Updates until the slide settles; how many it took.
    int updatesToSettle()
    {
        int updates = 0;
        while (menuBackdrops().slide != 0.0f && updates < 100) {
            updateBackdrops(kFrame);
            ++updates;
        }
        return updates;
    }
    std::vector<Drawn2D> drawNow()
    {
        drawn2D().clear();
        drawBackdrops();
        return sprites();
    }

    Textures textures;
};

TEST_F(MenuBackdropsTest, SlideLastsPointFourSecondsAndDrawsBothBackdrops)
{
    setBackdrop(0); // the one shown: nothing moves
    EXPECT_EQ(menuBackdrops().slide, 0.0f);
    setBackdrop(2);
    EXPECT_FLOAT_EQ(menuBackdrops().slide, kBackdropSlideStart);
    for (int i = 0; i < 4; ++i)
        updateBackdrops(1.0f); // a long frame moves no further than 0.05 s does
    EXPECT_FLOAT_EQ(menuAnimationStep, 0.125f);
    const f32 slide = menuBackdrops().slide;
    EXPECT_FLOAT_EQ(slide, kBackdropSlideStart + 0.5f);

    Mouse::instance().setActive(true);
    const auto sliding = drawNow();
    ASSERT_EQ(sliding.size(), 2u);
    EXPECT_EQ(sliding[0].texture, textures.at(0)); // the old one leaves to the right
    EXPECT_FLOAT_EQ(sliding[0].x, 0.5f + slide);
    EXPECT_EQ(sliding[1].texture, textures.at(2)); // the new one comes in from the left
    EXPECT_FLOAT_EQ(sliding[1].x, slide - 0.5f);
    for (const Drawn2D& sprite : sliding) {
        EXPECT_FLOAT_EQ(sprite.halfX, 0.5f);
        EXPECT_FLOAT_EQ(sprite.y, 0.5f);
        EXPECT_EQ(sprite.flags, 4u);
    }
    EXPECT_FALSE(Mouse::instance().isActive()); // hidden while sliding

    EXPECT_EQ(updatesToSettle(), 4); // eight updates of 0.05 s in all
    EXPECT_EQ(menuBackdrops().current, 2u);
    const auto resting = drawNow();
    ASSERT_EQ(resting.size(), 1u);
    EXPECT_EQ(resting[0].texture, textures.at(2));
    EXPECT_FLOAT_EQ(resting[0].x, 0.5f);
    EXPECT_FLOAT_EQ(resting[0].halfX, 0.502f);
    EXPECT_TRUE(Mouse::instance().isActive()); // shown at rest
    Mouse::instance().hideForGameEnd();
    drawNow();
    EXPECT_FALSE(Mouse::instance().isActive()); // unless it is no longer allowed
}

TEST_F(MenuBackdropsTest, SecondCallMidSlideRestartsFromTheCurrentBackdrop)
{
    setBackdrop(2);
    for (int i = 0; i < 4; ++i)
        updateBackdrops(kFrame);
    setBackdrop(5); // the half-finished slide's target is dropped
    EXPECT_EQ(menuBackdrops().current, 0u);
    EXPECT_EQ(menuBackdrops().next, 5u);
    EXPECT_FLOAT_EQ(menuBackdrops().slide, kBackdropSlideStart);
    const auto sliding = drawNow();
    ASSERT_EQ(sliding.size(), 2u);
    EXPECT_EQ(sliding[0].texture, textures.at(0));
    EXPECT_EQ(sliding[1].texture, textures.at(5));
    EXPECT_EQ(updatesToSettle(), 8);
    EXPECT_EQ(menuBackdrops().current, 5u);

    // Asking mid-slide for the backdrop the slide started from stops the slide there.
    setBackdrop(1);
    updateBackdrops(kFrame);
    setBackdrop(5);
    EXPECT_EQ(menuBackdrops().slide, 0.0f);
    EXPECT_EQ(menuBackdrops().current, 5u);
}

TEST_F(MenuBackdropsTest, IndexOutsideTheTableShowsNone)
{
    for (u32 index : {12u, 1000u, 0xFFFFFFFFu}) {
        menuBackdrops().current = menuBackdrops().next = 3;
        setBackdrop(index);
        const auto sliding = drawNow();
        ASSERT_EQ(sliding.size(), 1u) << index; // only the leaving one
        EXPECT_EQ(sliding[0].texture, textures.at(3));
        EXPECT_EQ(updatesToSettle(), 8) << index; // a loaded one leaving: the normal course
        EXPECT_TRUE(drawNow().empty()) << index;
        // From none to a loaded one: at once, in the next update.
        setBackdrop(4);
        EXPECT_EQ(updatesToSettle(), 1) << index;
        EXPECT_EQ(menuBackdrops().current, 4u);
    }
}

TEST_F(MenuBackdropsTest, MissingBackdropsSlideByTheirTextures)
{
    menuBackdrops().textures[1] = nullptr;
    menuBackdrops().textures[6] = nullptr;
    setBackdrop(1);                  // missing current, loaded next: settles at once
    EXPECT_EQ(updatesToSettle(), 8); // 0 -> 1: the current one is loaded
    setBackdrop(2);
    EXPECT_EQ(updatesToSettle(), 1);
    setBackdrop(6);
    EXPECT_EQ(updatesToSettle(), 8);
    setBackdrop(1); // both missing: the normal course over nothing
    EXPECT_TRUE(drawNow().empty());
    EXPECT_EQ(updatesToSettle(), 8);
}

class Covering : public zuvo::ZUvoGameState {};

// The state with its script functions, resource group 2 and a save manager (the demo profile).
class MenuStateTest : public StatesFixture, protected SaveEnvironment {
protected:
    void SetUp() override
    {
        StatesFixture::SetUp();
        setUpSave();
        resetBackdrops();
        createScriptState();
        registerMenuStateScripts(g_luaState);
        ASSERT_EQ(run("calls = {} "
                      "for _, name in ipairs({'gotoMenu_Main', 'gotoMenu_Demo', 'gotoMenu_MktScreen1', "
                      "'menuDialogue'}) do "
                      "  calls[name] = 0 "
                      "  _G[name] = function() calls[name] = calls[name] + 1 end "
                      "end"),
                  "");
        group = createResourceGroup(1 << 20, 8);
        app.addResourceGroup(2, group);
        flow.registerState("menustate", state = new MenuState);
        flow.registerState(kMemcardLoadAutoState, new Covering);
        flow.registerState("memcard delete", new Covering);
    }
    void TearDown() override
    {
        flow.clear();
        while (ResourceManager::isBusy(group))
            tickInstance();
        destroyResourceGroup(group);
        closeScriptState();
        resetBackdrops();
        tearDownSave();
        StatesFixture::TearDown();
    }
    std::string run(const char* code) { return runScript(g_luaState, code); }
    int calls(const char* name)
    {
        return int(scriptNumber(g_luaState, (std::string("calls.") + name).c_str()));
    }
    void writeFrontEndFile()
    {
        resbuild::ResourceFileWriter writer;
        resbuild::SurfaceDescription texel;
        texel.frames = {{resbuild::argbTexels({0xFFFFFFFF})}};
        const ResourceTag surf = makeResourceTag("surf");
        writer.add(kMainBackdrop, surf, resbuild::writeSurface(texel));
        writer.add("menus/frontend/backdrop_menu_scenes.tif", surf, resbuild::writeSurface(texel));
        writeResourceFile(kFrontEndFile, writer);
    }
    void enter()
    {
        flow.changeState("menustate", 0.0f, false);
        flow.update(0.0f);
        ASSERT_STREQ(flow.topName(), "menustate");
    }

    void leave()
    {
        flow.changeState("memcard delete", 0.0f, false);
        flow.update(0.0f);
    }

    MenuState* state = nullptr;
    ResourceGroup* group = nullptr;
};

TEST_F(MenuStateTest, WaitsForTheFrontEndFileBehindTheLoadingScreen)
{
    writeFrontEndFile();
    ASSERT_NE(app.uiManager, nullptr);
    app.uiManager->disabled = 1;
    enter();
    EXPECT_EQ(app.uiManager->disabled, 0); // the first menu can be built
    EXPECT_TRUE(gameValues().inFrontEnd);
    EXPECT_TRUE(state->waitingForMenuRes);
    EXPECT_NE(group->findRecord("MENU_FRONT.RES"), nullptr); // the load is under way
    EXPECT_EQ(calls("gotoMenu_Main"), 0);
    drawn2D().clear();
    state->renderPass3(false);
    const auto loading = sprites(); // the loading screen without its art: the black bar
    ASSERT_EQ(loading.size(), 1u);
    EXPECT_FLOAT_EQ(loading[0].y, 0.844f);

    while (ResourceManager::isBusy(group))
        tickInstance();
    flow.update(kFrame);
    EXPECT_FALSE(state->waitingForMenuRes);
    EXPECT_EQ(calls("gotoMenu_Main"), 1);
    EXPECT_TRUE(Mouse::instance().loaded);
    EXPECT_NE(backdropTexture(0), nullptr);
    EXPECT_NE(backdropTexture(1), nullptr);
    EXPECT_EQ(backdropTexture(5), nullptr);
    EXPECT_FLOAT_EQ(menuAnimationStep, 0.125f);
    drawn2D().clear();
    state->renderPass3(false);
    const auto backdrop = sprites();
    ASSERT_EQ(backdrop.size(), 1u);
    EXPECT_EQ(backdrop[0].texture, backdropTexture(0));

    // Leaving, then coming back: the file is there, the first menu opens on entry.
    leave();
    EXPECT_FALSE(gameValues().inFrontEnd);
    enter();
    EXPECT_FALSE(state->waitingForMenuRes);
    EXPECT_EQ(calls("gotoMenu_Main"), 2);
}

TEST_F(MenuStateTest, DemoModeOpensTheMarketingScreenOnceThenTheDemoMenu)
{
    group->load(kFrontEndFile, false, true); // missing, but its record is there
    gameValues().demoMode = true;
    app.setFirstMenuFlag(true);
    enter();
    EXPECT_EQ(calls("gotoMenu_MktScreen1"), 1);
    EXPECT_FALSE(app.getFirstMenuFlag());
    EXPECT_FALSE(Mouse::instance().loaded); // the marketing screen has no pointer
    EXPECT_EQ(profile().demoMode, 0);
    leave();
    enter();
    EXPECT_EQ(calls("gotoMenu_Demo"), 1);
    EXPECT_EQ(calls("gotoMenu_Main"), 0);
    EXPECT_EQ(profile().demoMode, 1);
    EXPECT_TRUE(Mouse::instance().loaded);
}

TEST_F(MenuStateTest, CoveredUpdateOnlyStopsTheAnimationAndLeavingClearsTheFlags)
{
    group->load(kFrontEndFile, false, true);
    enter();
    flow.update(kFrame);
    EXPECT_FLOAT_EQ(menuAnimationStep, 0.125f);
    singlePlayerLaunching = true;
    const s32 frames = state->frameCount;
    flow.pushState("memcard delete", 0.0f, false);
    flow.update(kFrame);
    EXPECT_EQ(menuAnimationStep, 0.0f);
    EXPECT_EQ(state->frameCount, frames);
    flow.popState(1, 0.0f, false);
    flow.update(kFrame);
    EXPECT_FLOAT_EQ(menuAnimationStep, 0.125f);
    EXPECT_EQ(state->frameCount, frames + 1);
    leave();
    EXPECT_FALSE(singlePlayerLaunching);
    EXPECT_FALSE(gameValues().inFrontEnd);
}

TEST_F(MenuStateTest, LaunchSlidesTheLoadingScreenInOverTheMenu)
{
    group->load(kFrontEndFile, false, true);
    enter();
    LoadingScreen& screen = loadingScreen();
    int art = 0;
    screen.background = screen.titleScroll = screen.emblem = &art;
    screen.scrollSide = screen.scrollMiddle = screen.tipIcon = &art;
    singlePlayerLaunching = true;
    menuBackdrops().slide = 0.25f;
    drawn2D().clear();
    state->renderOverlay(false);
    auto drawn = sprites();
    ASSERT_FALSE(drawn.empty());
    EXPECT_FLOAT_EQ(drawn[0].x, 0.25f - 1.0f + 0.25f); // the background's left half
    menuBackdrops().slide = 0.0f;
    drawn2D().clear();
    state->renderOverlay(false);
    drawn = sprites();
    ASSERT_FALSE(drawn.empty());
    EXPECT_FLOAT_EQ(drawn[0].x, 0.25f);
    drawn2D().clear();
    state->renderOverlay(true);
    EXPECT_TRUE(sprites().empty());
}

TEST_F(MenuStateTest, FlavorRemarksComeWhenEnabledAndTheTimerRunsOut)
{
    group->load(kFrontEndFile, false, true);
    enter();
    EXPECT_GE(state->flavorTimer, 5.0f);
    EXPECT_LE(state->flavorTimer, 15.0f);
    state->flavorTimer = 0.01f;
    flow.update(kFrame);
    EXPECT_EQ(calls("menuDialogue"), 0);         // not enabled
    ASSERT_EQ(run("enableFlavorDialog(0)"), ""); // 0 is true to the scripts
    EXPECT_TRUE(flavorDialogEnabled);
    flow.update(kFrame);
    EXPECT_EQ(calls("menuDialogue"), 1);
    EXPECT_GE(state->flavorTimer, 0.0f); // right after entering: up to 10 s
    EXPECT_LE(state->flavorTimer, 10.0f);
    for (const char* off : {"enableFlavorDialog()", "enableFlavorDialog(nil)", "enableFlavorDialog(false)"}) {
        flavorDialogEnabled = true;
        ASSERT_EQ(run(off), "");
        EXPECT_FALSE(flavorDialogEnabled) << off;
    }
}

TEST_F(MenuStateTest, ScriptFunctions)
{
    ASSERT_EQ(run("menu_SetBckGnd_Image_Index('3')"), ""); // a numeric string converts
    EXPECT_EQ(menuBackdrops().next, 3u);
    ASSERT_EQ(run("menu_SetBckGnd_Image_Index_4x3(5.9)"), "");
    EXPECT_EQ(menuBackdrops().next, 5u);
    ASSERT_EQ(run("menu_SetBckGnd_Image_Index({})"), ""); // not a number: 0
    EXPECT_EQ(menuBackdrops().next, 0u);
    ASSERT_EQ(run("checkForNewMemcard()"), "");

    EXPECT_EQ(scriptValue(g_luaState, "isMemcardLoadingStateRunning()"), "false");
    flow.changeState(kMemcardLoadAutoState, 0.0f, false);
    flow.update(0.0f);
    EXPECT_EQ(scriptValue(g_luaState, "isMemcardLoadingStateRunning()"), "true");
    flow.pushState("memcard delete", 0.0f, false); // covered by another state
    flow.update(0.0f);
    EXPECT_EQ(scriptValue(g_luaState, "isMemcardLoadingStateRunning()"), "false");
}

} // namespace
