// The game's one application object: the framework application with the game's hooks filled in.
// Its start-up runs lazily on the first pre-update (resident files, script state, game context,
// the game-state machine and its fourteen states); the second half, the game scripts, starts when
// the initial state asks for it. Levels change through requestLevel and requestMenu.
#pragma once

#include "app/Application.h"
#include "app/GameValues.h"
#include "audio/AudioBus.h"
#include "core/Path.h"
#include "core/String.h"
#include "core/Types.h"
#include "input/InputMapping.h"
#include "ui/PopupScreen.h"

#include <memory>

struct lua_State;

// One player's view of the split-screen render.
struct ViewCamera {
    WeakObjectRef<fw::GameObjectBase> camera; // a camera game object; null when none or deleted
    f32 x = 0.0f;                             // viewport rectangle in pixels
    f32 y = 0.0f;
    f32 width = 0.0f;
    f32 height = 0.0f;
};

// One player's input mapping in an updater slot: the input manager reads it, the slot owns it.
// Each frame's update points the mapping at its player's pad record again.
class GameInputSlot final : public fw::Updater {
public:
    void update(f32) override
    {
        if (mapping)
            mapping->attachPad(nullptr);
    }
    std::unique_ptr<InputMapping> mapping;
};

class GameObjTempl;
class ZUvoGameObjectGenProps;
namespace fw {
class GameObjectBase;
}

// A placement of the level-object registry, as the spawn hook reads it.
struct LevelObjectDescription {
    const char* typeName;
    const ZUvoGameObjectGenProps* properties; // not owned; may be null
    Vec3 position;
    Vec3 axes[3]; // their lengths give the scale
    Quat orientation;
    s32 objectId;
    GameObjTempl* objectTemplate; // the template spawned; null for none; not owned
};

constexpr int kViewCameras = 5;

class GameApplication : public fw::Application, public GameValues {
public:
    GameApplication();
    ~GameApplication() override;

    s32 run(s32 argc, char** argv) override;
    void parseGameOptions(s32 argc, char** argv);
    void createHeaps() override;
    void onTriggerFired(Node*) override {}
    void beginCutscene() override {}
    void endCutscene() override {}
    InputMapping* createInputMapping() override; // the game's vocabulary
    // The game's root page: "Cheats..." and "AI..." before the root pages.
    DebugMenuWindow* createDebugMenuWindow() override;
    bool isDemoDataSet() override { return demoMode; }
    void startUp() override;
    void registerGameStates() override;
    // Called once by the initial state: the script interface, "lua/init", then "lua.res" goes.
    void startGameScripts();
    void startLua();
    void registerLuaGlobals(lua_State* L);

    // Per-frame hooks.
    void preUpdate(f32 dt) override;
    bool fixedUpdate(f32 dt) override;
    void frameUpdate(f32 dt) override;
    void render() override;
    void renderUserInterface() override;
    void pauseSimulation() override;
    void resumeSimulation() override;
    // The game's freeze also pauses the active sound voices, and its end resumes them unless a
    // simulation pause still holds them.
    void freeze() override;
    void unfreeze() override;
    void updateLoading(f32 dt) override;
    void setViewCamera(s32 player, const f32 rectangle[4]);
    void startPendulumGravity(f32 period, f32 amplitudeDegrees, const Vec3& axis);
    void stopPendulumGravity(bool finishSwing);

    // Level changes and level hooks.
    void requestMenu(bool saveFirst);
    void requestLevel(const char* levelPath) override;
    // The level ends and the movie state plays the cut scene.
    void requestCutScene(const char* moviePath) override;
    void beginLevelLoad() override;
    void loadLocalisedResources(const char* path, s32 groupKey, s32 flags) override;
    void startLevel() override;
    void resetTotalTime() override;
    void resetFrameStatistics() override;
    void unloadLevel() override;
    // The factory's object of the description's type (exact name, or that of a property set's
    // parent chain), handed to the game-object manager; null: not spawned.
    fw::GameObjectBase* spawnLevelObject(const LevelObjectDescription& description);
    void despawnLevelObject(fw::GameObjectBase* object); // deferred, through the manager
    s32 levelList_getDataFromLevelFile(); // the level's menu index; -1 when the list cannot say
    void applyVolumes(bool noCommentary);
    void onMusicThemeStart(const void* theme);

    // Fields, in the game's order; the ones the states share are in GameValues.
    Path dataFolder;
    bool musicDisabled = false;
    bool menuRequested = false;
    bool restartRequested = false;
    f32 pauseToggleCooldown = -1.0f; // seconds; the pause button is ignored while 0 or more
    bool splitScreen = false;
    ViewCamera viewCameras[kViewCameras];
    PopupScreen popup;
    bool hasNavMeshNode = false;
    bool pendulumActive = false;
    f32 pendulumTime = 0.0f;
    f32 pendulumPeriod = 0.0f;
    f32 pendulumAmplitude = 0.0f; // radians
    Vec3 pendulumAxis = {0.0f, 0.0f, 0.0f};
    bool useLocalLuaAssets = true;
    f32 stepDelta = 0.0f;

private:
    void loadLevelCharacters();
    void leaveLevel(); // the level's menus, flow and match reset, and a running level ended
    void renderSplitScreen();
};

// The game application while it exists; null otherwise (g_app may be another application).
GameApplication* gameApplication();
// A player's input mapping (0..4), which lives in the application's updater slot of that player;
// null while the slot holds none.
InputMapping* playerInputMapping(s32 player);
// Makes the template manager spawn and despawn templates as level objects (the game's start-up).
void installTemplateHooks();

// The volume of an audio bus for a setting of 0 to 100: -100 at 0, else -50 v^2 with v = 1 - x,
// where x is the setting / 100 times scale, clamped to 0..1.
f32 busVolumeFor(u32 setting, f32 scale);

// The five buses the effects volume drives: every child bus but the music bus, in index order.
constexpr AudioBusIndex kEffectsVolumeBuses[] = {BUS_EFFECTS, BUS_DIALOG, BUS_BACKGROUND, BUS_SPECIAL_EFFECTS,
                                                 BUS_INTERFACE};
