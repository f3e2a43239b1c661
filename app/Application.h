// The reusable application framework: one object per process that brings the platform up in a
// fixed order, runs the fixed-step frame loop, drives the level lifecycle and answers the frame
// hooks through virtual operations that the game's application overrides where it needs to.
// Everything reaches the object through g_app, which the entry point sets before run.
#pragma once

#include "app/ApplicationBase.h"
#include "app/FrameTimer.h"
#include "app/Shake.h"
#include "core/String.h"
#include "core/Types.h"
#include "gameobject/GameObjectBase.h"
#include "ui/widgets/UIManager.h"

#include <map>
#include <vector>

struct AICookieRegistry;
class CameraObject;
class InputMapping;
struct LevelRecord;
class LuaRef;
class Node;
class NodeGraph;
class ResourceFile;
class ResourceGroup;
class Scheduler;
struct DisplaySettings;
struct Font;
struct MovieSettings;

// The particle runtime's run-up limit (scene/ParticleSystem.h).
extern s32 g_particleRunUp;

namespace fw {

class GameObjectBase;
class Application;

// Owned per-frame work the game hands the application; run after everything else of the frame.
class Updater {
public:
    virtual ~Updater() = default;
    virtual void update(f32 dt) = 0;
};

constexpr int kUpdaterSlots = 5;

// Level lifecycle states.
enum LevelState : s32 {
    LEVEL_NONE = 0,
    LEVEL_UNLOADING = 1,
    LEVEL_LOADING = 2,
    LEVEL_RUNNING = 3,
};

// The banner the debug menu's root window is labelled with.
constexpr const char* kBuildBanner = "Template build Apr  9 2007 (Template Release)";

// The far plane the constructor takes; "-farclip" changes it.
extern f32 g_farClipDefault;
// How many update steps a particle system runs ahead of its drawing ("-particlerunup"); the
// particle runtime owns it.
using ::g_particleRunUp;

// The profile's sound settings the command line may change ("-losound" and the like); kept here
// until the saved profile takes them.
struct ProfileSoundSettings {
    s32 soundQuality = 2; // 0 low, 1 medium, 2 high
    bool threeDSoundActive = true;
};
extern ProfileSoundSettings g_profileSound;

class Application : public ApplicationBase {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up, the frame loop until a fixed update reports a quit, shutdown; returns 0. A quit by
    // signal is logged before the shutdown.
    virtual s32 run(s32 argc, char** argv);
    // Reads the arguments once, before the window, device, sound and input exist. An unknown
    // single-dash switch, and "-dumpversions", end the process with status 1.
    virtual void parseCommandLine(s32 argc, char** argv);
    virtual LuaRef* getElementDefaults() { return elementDefaults; }
    virtual void readElementDefaults();
    virtual void createHeaps(); // groups 0 to 3; group 3 becomes the default group
    virtual void configureDisplay();

    // Languages.
    virtual void setLanguage(s32 id) { language = id; }
    virtual s32 getLanguage() { return language; }
    virtual const char* getLanguageName(s32 id);
    virtual const char* getLanguageCode(s32 id);
    virtual void loadLanguageResources(s32 flags);
    virtual void releaseLanguageResources();
    virtual bool isLoading(); // the resource manager is busy
    // "loc/" and the current language's code.
    virtual FixedString<kAppNameCapacity> getLocalisedFolder();
    // The localised folder, "/" and the name, into the group of that key.
    virtual void loadLocalisedResources(const char* name, s32 groupKey, s32 flags);
    virtual s32 initLanguage();

    // Fonts and odds and ends.
    virtual const Font* getFont() { return font; }
    virtual void loadFont();
    virtual void setDebugFont(const Font* debugFont) { g_debugFont = debugFont; }
    virtual void setDebugFontByName(const char* name); // the 'font' resource, or none
    virtual void setUserData(u32 value) { userData = value; }
    virtual u32 getUserData() { return userData; }

    // Resource groups by key; a key already present keeps its first group.
    virtual void addResourceGroup(s32 key, ResourceGroup* group) { resourceGroups.emplace(key, group); }
    virtual ResourceGroup* getResourceGroup(s32 key);

    // Sound.
    virtual bool isAnySoundPlaying();
    // A voice plays a sound inside the data of one of the group's files; false for an unknown key.
    virtual bool isGroupSoundPlaying(s32 key);
    virtual bool isSoundDisabled() { return soundDisabled; }
    // Which music streams file the sound start-up opens; the game answers its demo detection.
    virtual bool isDemoDataSet() { return false; }

    // Hooks of the scene, the debug menu and cut-scenes.
    virtual void onTriggerFired(Node*) {}
    // A root window labelled with the build banner, its pages built; owned by the caller.
    virtual DebugMenuWindow* createDebugMenuWindow();
    virtual InputMapping* createInputMapping(); // a new base mapping, owned by the caller
    virtual void registerCutsceneCallbacks();
    virtual void beginCutscene() { inCutscene = true; }
    virtual void endCutscene() { inCutscene = false; }

    // Updaters, the user interface and the camera object.
    virtual Updater* getUpdater(u32 i) { return i < u32(kUpdaterSlots) ? updaters[i] : nullptr; }
    virtual UIManager* getUIManager() { return uiManager; }
    virtual void createUIManager() { uiManager = new UIManager; }
    virtual void destroyUIManager();
    virtual void setCameraObject(fw::GameObjectBase* object) { cameraObject.set(object); }
    virtual fw::GameObjectBase* getCameraObject() { return cameraObject.target(); } // null once deleted

    // The frame hooks, called by the loop in this order each pass.
    virtual void preUpdate(f32 dt);
    virtual bool fixedUpdate(f32 dt); // true: quit
    virtual void frameUpdate(f32 dt);
    virtual void render();
    virtual Scheduler* getAppScheduler() { return appScheduler; }

    // Names of the level to load; each kept in a 260-character field, cut when longer.
    virtual void setLevelName(const char* name) { levelName.assign(name); }
    virtual void setCutsceneName(const char* name) { cutsceneName.assign(name); }
    virtual void setPlayerName(const char* name, s32) { playerName.assign(name); }
    virtual void setAnimPreview(const char* text) { animPreview.assign(text); }
    virtual void setStartSpotName(const char* name, s32) { startSpotName.assign(name); }
    virtual const char* getLevelName() { return levelName.c_str(); }
    virtual const char* getCutsceneName() { return cutsceneName.c_str(); }
    virtual const char* getPlayerName(s32) { return playerName.c_str(); }
    virtual const char* getAnimPreview() { return animPreview.c_str(); }
    virtual const char* getStartSpotName(s32) { return startSpotName.c_str(); }
    virtual bool hasLevelName() { return !levelName.empty(); }
    virtual bool hasCutsceneName() { return !cutsceneName.empty(); }
    virtual bool hasPlayerName(s32) { return !playerName.empty(); }
    virtual bool hasStartSpotName(s32) { return !startSpotName.empty(); }
    virtual void setRendererCapacity(s32 capacity) { rendererCapacity = capacity; }

    // The level lifecycle.
    virtual void requestLevelLoad(); // the level name is set first
    virtual bool isLevelRunning() { return levelState == LEVEL_RUNNING; }
    virtual void resetTotalTime() { totalTime = 0.0f; }
    virtual void endLevel();
    virtual bool isLevelIdle() { return levelState == LEVEL_NONE; }
    virtual void requestLevel(const char*) {}
    // A level change that names no level but a cut scene: the game plays it in its movie state.
    virtual void requestCutScene(const char*) {}
    virtual s32 getLevelState() { return levelState; }
    virtual void resetFrameStatistics() { g_frameStatistics.reset(); }
    virtual LevelRecord* getLevelData() { return levelData; }
    virtual void restartLevel(); // rebuilds the running level from its loaded files
    // Opens the movie "name" (a path without extension) full screen, stretched or centred; the
    // pre-update advances it and frees its record after the last frame. The volume is not used.
    virtual void playMovie(const char* name, const char* captionName, const f32* volume, bool stretch,
                           const u32* audioTrack);
    virtual void closeMovie();
    virtual bool isMoviePlaying(); // a movie record exists and the movie's time is not over

    // The view.
    virtual void setNearClip(f32 value) { nearClip = value; }
    virtual void setFarClip(f32 value) { farClip = value; }
    virtual void setFogOverride(bool on) { fogOverride = on; }
    virtual void setFogOverrideRange(f32 nearValue, f32 farValue);

    // Simulation pauses and input blocks nest.
    virtual bool isSimulationPaused() { return simulationPauseCount != 0; }
    virtual void pauseSimulation();
    virtual void resumeSimulation();
    // Level timers and time clocks count nothing while the application is frozen. The debug mode
    // controller freezes the game while its menu or free camera is up; freezes nest. The first
    // freeze suspends every game object not suspended yet, and the freeze holds those; the last
    // unfreeze resumes them, unless a simulation pause still holds everything. A simulation pause
    // that ends under a freeze leaves the freeze's objects suspended.
    virtual bool isFrozen() { return freezeCount != 0; }
    virtual void freeze();
    virtual void unfreeze(); // never below 0
    // Resumes the objects of the group and takes them out of the freeze's hold: the free camera
    // flies while the rest of the game stands still.
    void thawGroup(s32 group);
    virtual bool isInputBlocked() { return inputBlockCount != 0; }
    virtual void blockInput() { ++inputBlockCount; }
    // Also latches every pad button, whatever the count, so buttons held during the block are
    // not new presses.
    virtual void unblockInput();
    virtual bool isCindralMode() { return cindralMode; }
    virtual bool isFastStart() { return fastStart; }
    virtual bool isPaused() { return paused; }
    virtual void pause() { paused = true; }
    virtual void unpause() { paused = false; }
    bool pauseMenuOpen() override; // the in-game pause menu's open flag
    virtual void setPendingValue(u32 value);
    virtual void stopRumble() { rumble.stop(); }
    virtual void setFirstMenuFlag(bool on) { firstMenuFlag = on; }
    virtual bool getFirstMenuFlag() { return firstMenuFlag; }

    virtual void renderOverlay() {}
    // The level's scene through the camera (see ApplicationRender.cpp); true when it is present.
    bool renderLevelScene(CameraObject* camera);
    virtual void setTimeScale(const f32* scale) { timeScale = *scale; }
    virtual f32 getTimeScale() { return timeScale; }
    virtual f32 getFrameTime() { return frameTime; }
    virtual void renderUserInterface();
    virtual void evaluateLevelGraphs();
    virtual void startUp() {} // the game's whole start-up, on the first pre-update
    virtual void registerGameStates() {}
    virtual void beginLevelLoad();
    // The level's files are loaded; a level file without its 'levl' record is fatal.
    virtual void startLevel();
    virtual void unloadLevel();
    virtual void finishLevelUnload();
    virtual void updateLoading(f32 dt); // every pre-update
    virtual void warpPlayerToStart();   // the game context's pending start record, if any
    // The 3D menu scene's dynamic cell in the level's cell table, kept in the UI manager's uiCell
    // from the level's start to its unload.
    void createInterfaceCell();
    void removeInterfaceCell();

    // The localised folder with "%s/levels/legal.res".
    FixedString<kAppNameCapacity> getLegalScreenPath();

    // One pass of the frame loop; true when a fixed update asked to quit (the pass then ends
    // without its post-update and render). A quit already requested (gfx::quitRequested) when the
    // pass begins also skips its pre-update, and with it the start-up and the level load's steps.
    bool runFramePass();

    // Fields, in the order of the framework's record.
    ResourceFile* levelFile = nullptr;              // the level's queued resource file; not owned
    LevelRecord* levelData = nullptr;               // the running level's record; null without a level
    AICookieRegistry* cookieCrumbs = nullptr;       // owned; the level's, from its start to its unload
    WeakObjectRef<fw::GameObjectBase> cameraObject; // the level's camera control object; not owned
    f32 timeScale = 1.0f;
    f32 frameTime = 0.0f; // unscaled time of the current pass: steps x period
    Updater* updaters[kUpdaterSlots] = {};
    UIManager* uiManager = nullptr;
    DisplaySettings* displaySettings = nullptr;
    Scheduler* appScheduler = nullptr;
    bool variableStep = false; // one fixed update per pass with the pass's whole time
    bool fogOverride = false;
    bool startedUp = false;
    bool cindralMode = false;
    bool fastStart = false; // nothing sets it
    f32 bulletTimeScale = 0.125f;
    f32 totalTime = 0.0f; // pre-update time while not paused
    f32 nearClip = 0.25f;
    f32 farClip = 10000.0f;
    f32 fogOverrideNear = 0.0f;
    f32 fogOverrideFar = 0.0f;
    MovieSettings* movie = nullptr; // owned; the movie being played
    bool moviePlaying = false;
    s32 simulationPauseCount = 0;
    s32 freezeCount = 0;
    std::vector<s32> frozenObjects; // ids of the objects the freeze holds, ascending
    s32 inputBlockCount = 0;
    s32 language = 0;
    const Font* font = nullptr;
    u32 userData = 0;
    LuaRef* elementDefaults = nullptr; // reference to the script table "elemDefaults"
    FixedString<kAppNameCapacity> levelName;
    FixedString<kAppNameCapacity> cutsceneName;
    FixedString<kAppNameCapacity> playerName;
    FixedString<kAppNameCapacity> animPreview;
    FixedString<kAppNameCapacity> startSpotName;  // empty: "startspot"
    std::map<s32, ResourceGroup*> resourceGroups; // the groups are not owned
    s32 levelState = LEVEL_NONE;
    bool levelChangePending = false;
    f32 minLoadTime = 0.0f;
    f32 loadTime = 0.0f;
    bool soundDisabled = false;
    bool levelScriptStarted = false; // the level's script ran and "onLevelStart" was called
    Shake rumble;
    bool inCutscene = false;
    s32 rendererCapacity = 5000;
    bool paused = false; // the three update hooks do nothing
    u32 pendingValue = 0;
    u32 pendingValueCompanion = 0;
    bool firstMenuFlag = false;

    static const Font* g_debugFont;

private:
    void startPlatform();
    void shutDownPlatform();
};

// The application's display settings record, zero-filled from the heap; the first is fatal when
// the heap is exhausted.
DisplaySettings* createDisplaySettings();
void freeDisplaySettings(DisplaySettings* settings);

// The game scheduler when there is one, else the game context's; null when neither exists.
Scheduler* currentGameScheduler();

// The physics kit's system allocation pair: aligned, zero-filled heap blocks.
void* physicsKitAllocate(u32 size, u32 alignment);
void physicsKitRelease(void* block);

// The game's contact listener on every moving body of the level graph's physics system (the
// fixed and keyframed ones make no sounds of their own), as a level starts.
void listenToLevelBodies(const NodeGraph* levelGraph);

} // namespace fw

// The one application object; null before it exists and after it is destroyed.
extern fw::Application* g_app;
