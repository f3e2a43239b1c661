// The interface every application object offers, without fields: what the rest of the program may
// ask of g_app. fw::Application implements all of it and adds the operations only the framework's
// own loop and the game call. The device's window sees four of its operations through the
// renderer's display host.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "render/DisplayHost.h"

class DebugMenuWindow;
struct LevelRecord;
class LuaRef;
class Node;
class ResourceGroup;
class Scheduler;
struct Font;
struct UIManager;

namespace fw {

class GameObjectBase;
class Updater;

constexpr int kAppNameCapacity = 260; // 259 characters and the terminator

class ApplicationBase : public gfx::DisplayHost {
public:
    ~ApplicationBase() override = default;

    virtual s32 run(s32 argc, char** argv) = 0;
    virtual void parseCommandLine(s32 argc, char** argv) = 0;
    virtual LuaRef* getElementDefaults() = 0;
    virtual void readElementDefaults() = 0;
    virtual void createHeaps() = 0;
    virtual void configureDisplay() = 0;
    virtual void setLanguage(s32 id) = 0;
    s32 getLanguage() override = 0;
    virtual const char* getLanguageName(s32 id) = 0;
    virtual const char* getLanguageCode(s32 id) = 0;
    virtual FixedString<kAppNameCapacity> getLocalisedFolder() = 0;
    virtual void loadLanguageResources(s32 flags) = 0;
    virtual void releaseLanguageResources() = 0;
    virtual bool isLoading() = 0;
    virtual void loadLocalisedResources(const char* name, s32 groupKey, s32 flags) = 0;
    virtual const Font* getFont() = 0;
    virtual void loadFont() = 0;
    virtual void setDebugFont(const Font* debugFont) = 0;
    virtual void setDebugFontByName(const char* name) = 0;
    virtual void setUserData(u32 value) = 0;
    virtual u32 getUserData() = 0;
    // Here the interface keeps two queries that answer false (emptyQueryA, emptyQueryB); nothing
    // calls them, so they are left out.
    virtual void addResourceGroup(s32 key, ResourceGroup* group) = 0;
    virtual ResourceGroup* getResourceGroup(s32 key) = 0;
    virtual bool isAnySoundPlaying() = 0;
    virtual bool isGroupSoundPlaying(s32 key) = 0;
    virtual bool isSoundDisabled() = 0;
    virtual void onTriggerFired(Node* node) = 0;
    virtual DebugMenuWindow* createDebugMenuWindow() = 0;
    virtual void registerCutsceneCallbacks() = 0;
    virtual void beginCutscene() = 0;
    virtual void endCutscene() = 0;
    // Here the interface keeps a hook that does nothing (emptyHook) and a query that answers false
    // (emptyQueryC); nothing calls them, so they are left out.
    virtual Updater* getUpdater(u32 i) = 0;
    virtual UIManager* getUIManager() = 0;
    virtual void createUIManager() = 0;
    virtual void destroyUIManager() = 0;
    virtual void setCameraObject(fw::GameObjectBase* object) = 0;
    virtual fw::GameObjectBase* getCameraObject() = 0;
    virtual bool fixedUpdate(f32 dt) = 0;
    virtual void preUpdate(f32 dt) = 0;
    virtual void frameUpdate(f32 dt) = 0;
    virtual void render() = 0;
    virtual Scheduler* getAppScheduler() = 0;
    virtual void setLevelName(const char* name) = 0;
    virtual void setCutsceneName(const char* name) = 0;
    virtual void setPlayerName(const char* name, s32 player) = 0;
    virtual void setAnimPreview(const char* text) = 0;
    virtual void setStartSpotName(const char* name, s32 player) = 0;
    virtual const char* getLevelName() = 0;
    virtual const char* getCutsceneName() = 0;
    virtual const char* getPlayerName(s32 player) = 0;
    virtual const char* getAnimPreview() = 0;
    virtual const char* getStartSpotName(s32 player) = 0;
    virtual bool hasLevelName() = 0;
    virtual bool hasCutsceneName() = 0;
    virtual bool hasPlayerName(s32 player) = 0;
    virtual bool hasStartSpotName(s32 player) = 0;
    virtual void setRendererCapacity(s32 capacity) = 0;
    virtual void requestLevelLoad() = 0;
    virtual bool isLevelRunning() = 0;
    virtual void resetTotalTime() = 0;
    virtual void endLevel() = 0;
    virtual bool isLevelIdle() = 0;
    virtual void requestLevel(const char* name) = 0;
    virtual s32 getLevelState() = 0;
    virtual void resetFrameStatistics() = 0;
    virtual LevelRecord* getLevelData() = 0;
    virtual void restartLevel() = 0;
    virtual void playMovie(const char* name, const char* captionName, const f32* volume, bool stretch,
                           const u32* audioTrack) = 0;
    virtual void closeMovie() = 0;
    virtual bool isMoviePlaying() = 0;
    virtual void setNearClip(f32 value) = 0;
    virtual void setFarClip(f32 value) = 0;
    virtual void setFogOverride(bool on) = 0;
    virtual void setFogOverrideRange(f32 nearValue, f32 farValue) = 0;
    virtual bool isSimulationPaused() = 0;
    virtual void pauseSimulation() = 0;
    virtual void resumeSimulation() = 0;
    virtual bool isInputBlocked() = 0;
    virtual void blockInput() = 0;
    virtual void unblockInput() = 0;
    virtual bool isCindralMode() = 0;
    virtual bool isFastStart() = 0;
    bool isPaused() override = 0;
    void pause() override = 0;
    void unpause() override = 0;
    virtual void setPendingValue(u32 value) = 0;
    virtual void stopRumble() = 0;
    virtual void setFirstMenuFlag(bool on) = 0;
    virtual bool getFirstMenuFlag() = 0;
};

} // namespace fw
