// STAND-INS for what the states of the road into a level (initial, intro, save-data, loading,
// game play) and the level flow ask of work not built yet: the game application's own fields and
// start-up steps, the 2D batcher and its text, characters and combat, the HUDs and the pause menu,
// the camera stack, game-object lists and the castle-smash game. Each keeps its owner's
// interface with the "none" answer (no player, no camera, no HUD drawn) and, while the call log
// of app/FrameworkStandIns is on, notes the call so tests can check the order. The owners' own
// work replaces each namespace here with the real calls.
#pragma once

#include "app/GameValues.h"
#include "app/level/PlayerCharacterStandIns.h"
#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

// The game application's steps the states call; each calls the game application when one exists.
namespace gameAppStub {
void startGameScripts(); // the second half of the start-up
void applyVolumes(bool fromMenu);
// The running level's index in the level menu, from the script level list; -1 when unknown.
s32 levelMenuIndex();
// The localised legal screen's resource file, released from resource group 2 when the intro ends.
void releaseLegalScreen();
// Whether the game instance holds a level node graph; tests may force the answer.
bool hasLevelGraph();
void forceLevelGraph(int answer); // -1: the game instance's own answer
} // namespace gameAppStub

// The 2D batcher, the device's whole-screen operations and the HUD's button text. Sprite flags: 0
// untextured, 4 textured, 12 textured and mirrored left to right. While a graphics device exists,
// sprites, texts and the flush also draw through render/Draw2D; the rest only note the call.
struct Draw2DCall {
    enum Kind { SPRITE, TEXT, BUTTON_TEXT, FLUSH, IDENTITY, CLEAR, RELEASE_TARGETS } kind;
    const void* texture; // sprites: null draws untextured
    f32 x, y;            // centre (sprites) or position (texts), screen fractions
    f32 halfX, halfY;    // sprites
    u32 flags;           // sprite flags, or a text's alignment
    f32 colour[4];
    f32 size; // texts
    std::string text;
    const void* font;
};
namespace draw2DStub {
void setRecording(bool on); // off by default
std::vector<Draw2DCall>& calls();
void drawSprite2D(const void* texture, f32 x, f32 y, f32 halfX, f32 halfY, u32 flags, const f32 colour[4]);
void drawText2D(const void* font, const char* text, f32 x, f32 y, f32 size, u32 align, const f32 colour[4]);
void drawButtonText(const void* font, const char* text, f32 x, f32 y, f32 size, const f32 colour[4]);
void flush();
void setIdentityWorld();
void clearScreen();
void releaseRenderTargets();
f32 widgetScaleFactor(); // the UI's "widgetScaleFactor"; 1
} // namespace draw2DStub

// The players' action mappings: whether a mapped action is held on a player's pad.
namespace padActionsStub {
bool isHeld(int player, int action);
void setHeld(int player, int action, bool on); // tests
} // namespace padActionsStub

// Characters and combat: the global tables and the HUD's buttons; the player character and the
// species are app/level/PlayerCharacterStandIns.h's.
namespace combatStub {
void setTablesLoaded(); // the combat globals' loaded flag set and their counter cleared
void readSpinSettings();
void reloadSharedCombatData(); // the "generic" attack data and properties
void resetFairyDustCooldowns();
bool hudButtonPressedOnce(int slot);
void setHudButtonPress(int slot); // tests: one press of the slot
void removeLevelCharacters();     // list 12: removal mark and effects released
void updateStyleMeter(f32 dt);
} // namespace combatStub

// HUDs, the pause menu, the physics contact sounds and timers, the castle-smash game.
namespace hudStubs {
bool hudActive();
bool multiplayerHudActive();
void hudBegin();
void hudEnd();
void hudUpdate(f32 dt);
void hudDraw();
void multiplayerHudBegin();
void multiplayerHudEnd();
void multiplayerHudUpdate(f32 dt);
void multiplayerHudDraw();
void multiplayerHudDrawView();
bool pauseMenuOpen();
bool errorMessageBusy(); // the error-message task shows a message; false
void pauseMenuDraw();
void clearHudTextKey();
void contactListenerUpdate(f32 dt);
void contactListenerClear();
void drawPhysicsTimers();
bool castleSmashActive();
void castleSmashDraw();
void castleSmashReset();
void castleSmashStart();
void drawInViewObjects(); // group 7's per-view draws
} // namespace hudStubs

// The camera stack's current camera and its lens.
namespace cameraStub {
bool hasCurrentCamera(); // tests switch it
void setHasCurrentCamera(bool on);
bool currentHasCameraInterface();
void setFieldOfView(f32 degrees);
f32 fieldOfView();
} // namespace cameraStub

// What the world objects answer the death clean-up: whether an object of group 13 has a part
// that reports a link, whether an object of group 22 has its second link, and the rearming of
// the objects of groups 19 and 20 for the respawn. Until world objects exist none is linked and
// rearming does nothing.
namespace fw {
class GameObjectBase;
}
namespace worldObjectsStub {
bool hasLinkedPart(fw::GameObjectBase* object);
bool hasSecondLink(fw::GameObjectBase* object);
void rearmForRespawn(fw::GameObjectBase* object);
} // namespace worldObjectsStub

// The level's start spots, the named generators, and the flow's level scripts.
// The start spots are the level graph's locators of those names until world objects exist.
namespace levelObjectsFlowStub {
bool hasStartSpot(const char* name); // "startspot0", "startspot"
// Tests: which of the two exist, at the origin, whatever the level graph holds.
void setStartSpots(bool startspot0, bool startspot);
void clearStartSpotOverride(); // the level graph answers again
// The spot's world position and orientation quaternion (x, y, z, w).
void startSpotTransform(const char* name, f32 position[3], f32 orientation[4]);
void runAutoSpawns(); // the named generators of the level graphs' "gameObject" nodes
void setCastleSmashPhysics(bool on);
// Every level script the level flow starts, in order; tests empty it. The script itself goes to
// the level script manager.
std::vector<std::string>& scriptLog();
} // namespace levelObjectsFlowStub
