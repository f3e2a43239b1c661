#include "app/level/LevelLifecycleStandIns.h"

#include "app/FrameworkStandIns.h"
#include "core/ResourceManager.h"
#include "scene/draw/LevelRecord.h"

using standin::note;

namespace levelRecordStub {
NodeGraphResource* nodeGraphDefinition(const void* levelData)
{
    const char* name = levelData ? static_cast<const LevelRecord*>(levelData)->levelGraphName() : nullptr;
    return name ? static_cast<NodeGraphResource*>(ResourceManager::find(name, makeResourceTag("node")))
                : nullptr;
}
} // namespace levelRecordStub

namespace aiStub {
void reserveNavMesh(s32, s32)
{
    note("ai.reserveNavMesh");
}
void buildNavMesh(const void*)
{
    note("ai.buildNavMesh");
}
void createCookieCrumbs(const char*)
{
    note("ai.createCookieCrumbs");
}
void destroyCookieCrumbs()
{
    note("ai.destroyCookieCrumbs");
}
void setLevelStartFlag()
{
    note("ai.setLevelStartFlag");
}
} // namespace aiStub

namespace objectStub {
void registerCreateFunction(s32, const char*)
{
    note("objects.registerCreateFunction");
}
void resetPerLevelState()
{
    note("objects.resetPerLevelState");
}
void defaultCombatControlModes()
{
    note("objects.defaultCombatControlModes");
}
} // namespace objectStub

namespace uiGameStub {
namespace {
bool pauseMenu = false;
}
void createSceneCell()
{
    note("ui.createSceneCell");
}
void removeSceneCell()
{
    note("ui.removeSceneCell");
}
void updateManager()
{
    note("ui.updateManager");
}
bool pauseMenuOpen()
{
    return pauseMenu;
}
void openPauseMenu()
{
    note("ui.openPauseMenu");
    pauseMenu = true;
}
void closePauseMenu()
{
    note("ui.closePauseMenu");
    pauseMenu = false;
}
void resetPauseMenu()
{
    note("ui.resetPauseMenu");
    pauseMenu = false;
}
void drawLoadingScreen()
{
    note("ui.drawLoadingScreen");
}
bool popupOpen()
{
    return false;
}
void drawPopup()
{
    note("ui.drawPopup");
}
void createTextBoxSettings(const char*)
{
    note("ui.createTextBoxSettings");
}
void destroyMenuScreens()
{
    note("ui.destroyMenuScreens");
}
} // namespace uiGameStub

namespace castleSmashStub {
bool active = false;
s32 state = 0;
MatchSetup setup;
void update(f32)
{
    note("castleSmash.update");
}
void reset()
{
    note("castleSmash.reset");
    active = false;
}
} // namespace castleSmashStub

namespace combatStub {
void advanceSpinTracker(f32) {}
bool isDying(const fw::GameObjectBase*)
{
    return false;
}
void advanceKnockbackMovers(f32) {}
void advanceCharacterRing() {}
void readStyleMeterConfig()
{
    note("combat.readStyleMeterConfig");
}
void resetStyleMeter()
{
    note("combat.resetStyleMeter");
}
} // namespace combatStub

namespace physicsGameStub {
void registerContactListeners(NodeGraph*)
{
    note("physics.registerContactListeners");
}
void dropLevelSystems()
{
    note("physics.dropLevelSystems");
}
void installEntityRemovalHook()
{
    note("physics.installEntityRemovalHook");
}
void setGravity(const Vec3&)
{
    note("physics.setGravity");
}
void wakeBodiesNear(const Vec3&, f32) {}
void disableWarnings(const u32*, int)
{
    note("physics.disableWarnings");
}
} // namespace physicsGameStub

namespace frontEndStub {
bool singlePlayerLaunching = false;
} // namespace frontEndStub

namespace objectStub {
void releaseGraphicsLevelCaches()
{
    note("gfx.releaseLevelCaches");
}
void clearSceneObjectLinks()
{
    note("scene.clearObjectLinks");
}
void clearNamedGraphRegistry()
{
    note("scene.clearNamedGraphRegistry");
}
void destroyScriptObjects()
{
    note("script.destroyObjects");
}
} // namespace objectStub
