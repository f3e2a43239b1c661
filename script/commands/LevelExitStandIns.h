// STAND-INS for what the level exit and the checkpoint ask of work not built yet: the marker
// registry of the level's placed markers, the player character's biped control and the HUD's coin
// display. Each keeps its owner's interface with the simplest behaviour and, while the call log of
// app/FrameworkStandIns is on, notes the calls that leave no other trace; the owners' own work
// replaces each namespace here.
#pragma once

#include "core/Types.h"

class ZUvoGameObjectGenProps;

// The level's markers by id, each with a position, a rotation and a property set.
namespace markerRegistryStub {
struct MarkerStub {
    s32 id = 0;
    f32 position[3] = {};
    f32 rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};         // quaternion x, y, z, w
    const ZUvoGameObjectGenProps* properties = nullptr; // not owned; null: none
};
bool isActive(); // a level's markers are registered; false at start
void setActive(bool on);
void add(const MarkerStub& marker); // replaces a marker of the same id
void clear();                       // no markers, inactive
// The marker whose id follows the name's last full stop ("door.12"); null when the name has no id
// or no marker has it.
const MarkerStub* findMarkerByQualifiedName(const char* name);
} // namespace markerRegistryStub

// The player character's biped control.
namespace playerControlStub {
void requestStop(); // notes "player.requestStop"
void stopMoving();  // notes "player.stopMoving"
} // namespace playerControlStub

// The HUD's coin display, which counts up towards the coins collected.
namespace hudCoinsStub {
s32& coinCounter(); // 0 at start; tests set it
void resetCoinCounter();
} // namespace hudCoinsStub
