// The pieces the state and level-flow tests share: an application whose level lifecycle is a
// stand-in (a requested level runs at once), a game flow published as the program's, the stand-ins
// reset, and the 2D draw log switched on.
#pragma once

#include "app/Application.h"
#include "app/GameFlow.h"
#include "app/GameValues.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/states/LoadingState.h"
#include "gameobject/GameObjectManager.h"
#include "input/InputManager.h"
#include "input/PadState.h"
#include "render/Draw2D.h"
#include "tests/support/NodeGraphs.h"
#include "ui/hud/Hud.h"
#include "ui/hud/MultiHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A requested level is running from the next look on; ending it makes the application idle.
class StubLevelApplication : public fw::Application {
public:
    void requestLevelLoad() override
    {
        ++loadRequests;
        levelState = fw::LEVEL_RUNNING;
    }
    void endLevel() override
    {
        ++levelEnds;
        levelState = fw::LEVEL_NONE;
    }
    // Movies are recorded; one plays until the test ends it.
    void playMovie(const char* name, const char* captions, const f32* volume, bool stretch,
                   const u32* track) override
    {
        lastMovie = name ? name : "";
        lastMovieCaptioned = captions && *captions;
        lastMovieVolume = volume ? *volume : -1.0f;
        lastMovieStretched = stretch;
        lastMovieTrack = track ? s32(*track) : -1;
        ++moviesPlayed;
    }
    void closeMovie() override
    {
        moviePlaying = false;
        ++moviesClosed;
    }
    bool isMoviePlaying() override { return moviePlaying; }

    int loadRequests = 0;
    int levelEnds = 0;
    std::string lastMovie;
    bool lastMovieCaptioned = false;
    f32 lastMovieVolume = 0.0f;
    bool lastMovieStretched = false;
    s32 lastMovieTrack = 0;
    bool moviePlaying = false;
    int moviesPlayed = 0;
    int moviesClosed = 0;
};

// A level graph of one locator, "startspot" at the origin, or of none.
inline resbuild::NodeGraphDescription startSpotGraph(bool withStartSpot)
{
    resbuild::NodeGraphDescription description;
    if (withStartSpot)
        description.nodes = {graphNode("locator", "startspot", {})};
    return description;
}

// A game instance holding a level graph, published while it lives: what a loaded level leaves
// for the level flow's loading phase to find, with the start spot the player starts at.
struct GameWithLevelGraph {
    GameWithLevelGraph()
    {
        world->levelGraph = &withStartSpot.graph;
        fw::setGameInstance(world);
    }
    // A game application made by the test takes the published instance down with it.
    ~GameWithLevelGraph()
    {
        if (fw::gameInstance() != world)
            return;
        world->levelGraph = nullptr;
        world->purgeDeadObjects();
        fw::setGameInstance(nullptr);
        delete world;
    }
    void setHasLevelGraph(bool on) { world->levelGraph = on ? &withStartSpot.graph : nullptr; }
    void setHasStartSpot(bool on) { world->levelGraph = on ? &withStartSpot.graph : &withoutStartSpot.graph; }

    BuiltGraph withStartSpot{startSpotGraph(true)};
    BuiltGraph withoutStartSpot{startSpotGraph(false)};
    fw::World* world = new fw::World;
};

// The first pad's buttons, as the input manager leaves them: a press is down with its latch clear.
inline void pressPadButton(int slot)
{
    PadState& pad = InputManager::instance()->pad(0);
    pad.value[slot] = 1.0f;
    pad.latch[slot] = 0;
}
inline void releasePadButtons()
{
    PadState& pad = InputManager::instance()->pad(0);
    for (int slot = 0; slot < kPadSlots; ++slot) {
        pad.value[slot] = 0.0f;
        pad.previous[slot] = 0.0f;
        pad.latch[slot] = 0;
    }
}

// Player 1's menu reading, as the input manager leaves it: the action went down this tick.
inline void pressMenuAction(int action)
{
    MenuInput& menu = InputManager::instance()->menu(0);
    menu.down[action] = 1;
    menu.wasDown[action] = 0;
    menu.taken[action] = 0;
}
inline void releaseMenuActions()
{
    InputManager::instance()->menu(0) = MenuInput{};
}

inline std::unique_ptr<GameWithLevelGraph>& stateTestGame()
{
    static std::unique_ptr<GameWithLevelGraph> game;
    return game;
}

inline void resetStatesTestState()
{
    gameValues() = GameValues();
    stateTestGame() = std::make_unique<GameWithLevelGraph>();
    releasePadButtons();
    releaseMenuActions();
    if (Hud::instance().active)
        Hud::instance().unload();
    if (MultiHud::instance().loaded)
        MultiHud::instance().unload();
    LevelFlow::instance().reset();
    setNextLevelPath("levels/basic_level");
    setNextLevelVersion("default");
    setNextStateName("game play");
    loadingScreen() = LoadingScreen();
    drawn2D().clear();
    setDrawn2DRecording(true);
}

inline void stopStatesTestState()
{
    setDrawn2DRecording(false);
    drawn2D().clear();
    stateTestGame().reset();
}

class StatesFixture : public testing::Test {
protected:
    void SetUp() override
    {
        resetStatesTestState();
        g_app = &app;
        flow.init();
        g_gameFlow = &flow;
    }
    void TearDown() override
    {
        g_gameFlow = nullptr;
        flow.clear();
        g_app = nullptr;
        stopStatesTestState();
        GameObjectManager::instance().destroyAll();
    }

    std::vector<Drawn2D> sprites() const
    {
        std::vector<Drawn2D> out;
        for (const Drawn2D& call : drawn2D())
            if (call.kind == Drawn2D::SPRITE)
                out.push_back(call);
        return out;
    }

    StubLevelApplication app;
    GameFlow flow;
};
