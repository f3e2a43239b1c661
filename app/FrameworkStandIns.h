// Stand-ins for the neighbouring subsystems the application framework starts, stops and calls
// every frame but that are not built yet: sound and music, input and the rumble sources, the
// physics kit, the user interface, game objects, the script state, the game context, the level
// lifecycle and the scene. Each takes the "none" path its subsystem defines (nothing playing, no
// camera, no level, no menu open) and notes the call in a log that tests can switch on to check
// the framework's order. Each subsystem's own work replaces its namespace here with the real
// calls; nothing below is meant to survive that.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

#include <vector>

class Scheduler;

namespace standin {

// The call log: off by default, so a long run does not grow it. Entries are the string literals
// the stand-ins pass.
void setLogging(bool on);
void note(const char* call);
const std::vector<const char*>& calls();
void clearCalls();

} // namespace standin

// Sound system, music streams, music themes and voices.
namespace soundStub {
void startSoundSystem();
void startMusicStreams();
void startMusicThemeTask(); // group 5 of the frame scheduler
void initActiveVoices();
bool isAnyVoicePlaying();       // false: no voice ever plays
void stopPlayingActiveVoices(); // every voice of the active list that reports playing
bool musicPlayerExists();
void stopAllMusicStreams(f32 fadeSeconds);
void destroyMusicPlayer();
bool soundSystemExists();
void releaseSoundSystem();
void setMasterBusVolume(f32 volume);
void setListener(const Vec3& position, const Quat& orientation, const Vec3& velocity);

// One playing sound.
struct VoiceStub {
    bool is3D() const { return false; }
    bool isPlaying() const { return false; }
    void setPosition(const Vec3&) {}
    void setLooping(bool) {}
    void handOver() {}     // plays on and frees itself
    void setPitch(f32) {}  // octaves
    void setVolume(f32) {} // 0..1
    void setDistances(f32, f32) {}
};
// Null: the stand-in never plays.
VoiceStub* startVoice(const void* sound, u32 flags);
void letGo(VoiceStub* voice);
} // namespace soundStub

// The pieces of the rumble sources that the application's shake envelope speaks to: the four
// intensities and the falloff of one source, and the set that keeps the sources whose four
// intensities are all non-negative.
struct RumbleSourceStub {
    f32 intensityC = 0.0f;
    f32 intensityD = 0.0f;
    f32 intensityA = 0.0f;
    f32 intensityB = 0.0f;
    Vec3 position = {};
    f32 innerRadius = -1.0f; // -1: no position falloff
    f32 outerRadius = -1.0f;
    bool registered = false; // kept by RumbleSourcesStub
};

class RumbleSourcesStub {
public:
    static RumbleSourcesStub& instance();

    void add(RumbleSourceStub* source); // in the set while its four intensities are not negative
    void remove(RumbleSourceStub* source);
    bool contains(const RumbleSourceStub* source) const;
    void getMotorLevels(f32* a, f32* b) const; // 0, 0: the motor mix is the input subsystem's
    void update(const Vec3& listenerPosition, f32 dt);

    bool enabled[2] = {true, true};

private:
    std::vector<RumbleSourceStub*> sources;
};

// Input: the key mapper's start-up, the five player pads and their rumble levels.
namespace inputStub {
constexpr int kPlayerPads = 5;
constexpr int kPadButtons = 17;
void startInput();
// Sets each of the pads' previous-state flags to whether the button is down now.
void latchPadButtons();
void setPadRumbleLevel(int pad, f32 level);
f32 padRumbleLevel(int pad);
} // namespace inputStub

// The physics kit's base system and its system allocation hooks.
namespace physicsKitStub {
using AllocateHook = void* (*)(u32 size, u32 alignment);
using ReleaseHook = void (*)(void* block);
void setAllocationHooks(AllocateHook allocate, ReleaseHook release);
void startBaseSystem();
void shutDown(); // per-thread memory, then the base system
} // namespace physicsKitStub

// User interface: the UI manager, its widgets, the print-text queue and the menu controllers'
// per-player flags. begin2D and defaultFont are the font's own (Font::begin2D, Font::getDefault),
// flushBatch the batcher's.
struct UIManagerStub {
    s32 drawingMode = 0;
};
namespace uiStub {
UIManagerStub* createUIManager();
void destroyUIManager(UIManagerStub* manager);
void registerWidgetFactories();
void ensurePrintTextQueue();
void destroyPrintTextQueue();
void computeScale();
bool menuActive(int player); // false: no menu controller runs
void feedPad(UIManagerStub* manager, int player, f32 dt);
void drawPrintTextQueue();
void drawWidgets(UIManagerStub* manager);
void begin2D(); // screen-space 2D drawing at scale (1, 1), no alignment
void flushBatch();
void drawQuad(const f32 colour[4], f32 x, f32 y, f32 width, f32 height);
void* defaultFont();
} // namespace uiStub

// Game objects: the manager's per-frame update and its pause notifications.
namespace gameObjectsStub {
void updateAll(f32 dt);
void notifyPause();
void notifyResume();
} // namespace gameObjectsStub

// The script state: the collector steps of the render hook.
namespace scriptStub {
void collectGarbageStep();
void runScriptText(const char* text);
void registerCutsceneCallbacks(); // "__c_beginCutscene" and "__c_endCutscene"
} // namespace scriptStub

// Level launch functions.
namespace launchStub {
void launchNextLevelFromMenu();
} // namespace launchStub

// The frame renderer's record of one cell's fog, as the render hook hands it on.
struct FogRecordStub {
    u32 word;
    f32 start;
    f32 end;
    f32 colour[4];
    u8 endBytes[2];
};

// The game context: made by the game's start-up, so absent for the framework alone. Everything
// answers "no context": no camera, no level request, no physics world, an idle screen fader.
namespace gameContextStub {
bool exists();
Scheduler* scheduler(); // the context's own game scheduler; null
bool takeLevelRequest(char* name, int capacity);
void tickPhysicsPreStep(f32 dt);
void tickPhysicsPostStep(f32 dt);
void updateCaches();
f32 faderVolume(); // 1: the fader is open
void faderColour(f32 colour[4]);
bool hasCamera();
// The camera's lens and flags; meaningful only while hasCamera answers true.
f32 cameraFieldOfView(); // degrees
bool cameraHasCell();
bool cameraHidesHud();
void cameraPosition(Vec3& position);
void cameraOrientation(Quat& orientation);
u16 cameraCellId(); // 0xFFFF: none
f32 cameraDistanceScale();
void setCameraScreenSize(f32 width, f32 height);
void copyFrustumPlanes();
// The fog record of a cell of the running level.
void cellFog(u16 cellId, FogRecordStub* fog);
// The fog of the first environment volume holding the position; false when none supplies one.
bool environmentVolumeFog(const Vec3& position, FogRecordStub* fog);
bool hasOverlay();
void drawOverlay();
// The current camera's world transform, read and set again; nothing without a camera.
void refreshCameraTransform();
void destroy();
} // namespace gameContextStub

// The level lifecycle and movies: level loading, the level's requests and the movie record.
namespace levelStub {
void updateLoading(f32 dt);
void requestLevel(const char* name);
void warpPlayerToStart();
void endLevel();
} // namespace levelStub

// Movie playback: whether a movie plays, its per-frame update and its record.
namespace movieStub {
bool isPlaying(); // false: no movie ever plays
void update(void* movie);
void freeMovie(void* movie);
} // namespace movieStub

// The frame renderer and the current camera of the game context's camera stack.
namespace rendererStub {
void setFog(const FogRecordStub& fog);
void setBackgroundColour(const f32 colour[4]);
void setDistanceScale(f32 scale);
void gather(const void* startCell); // null: no start cell
void renderScene();
void setIdentityWorld();
} // namespace rendererStub

// Scene, bodies, shadows, the debug menu and the render side the framework starts or calls.
namespace sceneStub {
void registerCategoryNames();
void initSkinnedBodyTables();
void updateShadowDirection();
void createShadowStageBinding();
void updateSceneTimers(f32 dt);
void advanceMaterialClock(f32 dt);
void drawDebugTexts(); // the debug labels' own: drawDebugText3D, then clearDebugText
bool debugMenuOpen();
void drawDebugMenu();
} // namespace sceneStub

// Whether the application sets the sound listener; a camera behaviour clears it while it exists.
extern bool listenerOwnedByApplication;
