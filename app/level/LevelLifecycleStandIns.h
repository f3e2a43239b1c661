// STAND-INS for what the level lifecycle and the game application ask of work not built yet: the
// level record's node-graph definition, the navigation mesh and the AI's cookie crumbs, game
// objects and behaviour factories, the user interface's scene cell and pause menu, the castle-smash
// mode, the combat helpers and the physics contact listeners. Each keeps its owner's interface with
// the "nothing there" answer and notes its call in the framework's stand-in log (standin::note), so
// tests can check the order. The owners' own work replaces this pair.
#pragma once

#include "core/Quat.h"
#include "core/String.h"
#include "core/Types.h"

namespace fw {
class GameObjectBase;
}
class NodeGraph;
struct NodeGraphResource;

// The level record's parts whose layout the frame renderer's reader fixes: the level graph is the
// loaded 'node' resource the record names (scene/draw/LevelRecord.h); null when it names none or none
// of that name is loaded.
namespace levelRecordStub {
NodeGraphResource* nodeGraphDefinition(const void* levelData); // null: the level has no graph
} // namespace levelRecordStub

// Navigation mesh and the AI's per-level objects.
namespace aiStub {
void reserveNavMesh(s32 triangles, s32 capacity);
void buildNavMesh(const void* levelData);
void createCookieCrumbs(const char* levelBaseName);
void destroyCookieCrumbs();
void setLevelStartFlag();
} // namespace aiStub

// Game objects, behaviours and their factories.
namespace objectStub {
// One of the thirteen world-object create functions the script start-up registers by type id.
void registerCreateFunction(s32 typeId, const char* typeName);
// The per-level reset of the game-object database.
void resetPerLevelState();
void defaultCombatControlModes(); // control mode 0 becomes 3
} // namespace objectStub

// The user interface: the UI manager's scene cell, the pause menu, the popup and the overlays.
namespace uiGameStub {
void createSceneCell();
void removeSceneCell();
void updateManager();
bool pauseMenuOpen();
void openPauseMenu();
void closePauseMenu();
void resetPauseMenu();
void drawLoadingScreen();
bool popupOpen();
void drawPopup();
void createTextBoxSettings(const char* fontName);
void destroyMenuScreens();
} // namespace uiGameStub

// The castle-smash mode and its match set-up values.
namespace castleSmashStub {
struct MatchSetup {
    s32 side1Character = 0;
    s32 side1CastleStyle = 0;
    s32 side2Character = 0;
    s32 side2CastleStyle = 0;
    s32 gameType = 0;
    s32 timeLimit = 0;
    s32 countLimit = 0;
    s32 rounds = 0;
};
extern bool active;
extern s32 state;
extern MatchSetup setup;
void update(f32 dt);
void reset();
} // namespace castleSmashStub

// Combat helpers the per-frame hooks advance, and the style meter.
namespace combatStub {
void advanceSpinTracker(f32 dt);
void advanceKnockbackMovers(f32 dt);
void advanceCharacterRing();
void readStyleMeterConfig();
void resetStyleMeter();
// A combat character that is dying no longer counts as a live one.
bool isDying(const fw::GameObjectBase* character);
} // namespace combatStub

// Physics: the game's contact listener on the level's bodies, gravity and the level systems.
namespace physicsGameStub {
void registerContactListeners(NodeGraph* levelGraph);
void dropLevelSystems();
void installEntityRemovalHook();
void setGravity(const Vec3& gravity);
void wakeBodiesNear(const Vec3& centre, f32 reach);
void disableWarnings(const u32* ids, int count);
} // namespace physicsGameStub

// The front end's launch flag, which slides the loading screen in over the menu.
namespace frontEndStub {
extern bool singlePlayerLaunching;
} // namespace frontEndStub

// The character-body name table, the graphics caches, the scene-object links, the named graphs
// and the script interface's objects, as a level goes.
namespace objectStub {
void releaseGraphicsLevelCaches();
void clearSceneObjectLinks();
void clearNamedGraphRegistry();
void destroyScriptObjects();
} // namespace objectStub
