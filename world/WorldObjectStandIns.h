// STAND-INS for the world objects the combat code reaches through combat/CombatWorld.h, until the
// world objects themselves exist: the pickups such as "spin_catch" coins (recorded, none made) and
// the floating combat icon (world/CombatIconStandIn.h). The carried and thrown props are the
// smashable's own (GOBSmashable::installCombatHooks).
// installWorldObjectStandIns hands them to the combat code; the game's start-up calls it.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObject.h"
#include "gameobject/ZUvoGameObject.h"

#include <string>
#include <vector>

namespace zym {
class Cell;
}

namespace worldStub {

// What the combat code asked of the pickups, in order.
struct WorldRequest {
    std::string kind; // "pickup"
    std::string name; // the pickup's effect
    s32 ownerId = -1;
};
std::vector<WorldRequest>& requests(); // tests empty it

} // namespace worldStub

// Hands the stand-ins to combat/CombatWorld.h's hooks.
void installWorldObjectStandIns();

// The coin pickups the chest behaviour reaches through combat/TriggerButtonHooks.h;
// installWorldObjectStandIns hands them over.

// The coin pickups (game-object type 48) spawnPickupObject creates; here only recorded. At most
// kLiveCoinCapacity coins exist at once: each one made past it deletes the oldest.
constexpr s32 kLiveCoinCapacity = 20;
struct PickupSpawnStub {
    Vec3 position;
    Quat rotation;
    Vec3 velocity;
    zym::Cell* cell; // not owned
    u32 coinValue;
    std::string effectName;
};
namespace pickupSpawnStub {
void spawnPickupObject(const Vec3& position, const Quat& rotation, const Vec3& velocity, zym::Cell* cell,
                       u32 coinValue, const char* effectName);
std::vector<PickupSpawnStub>& spawned(); // every spawn so far; tests empty it
} // namespace pickupSpawnStub

// ---- the fairy-dust pickups (FairyDust::spawn and FairyDust::playOut) ----

// One fairy-dust pickup thrown out: the pickup commands give an amount and a delay, the fighting
// characters' spills a spread and the critical flag.
struct FairyDustSpawnStub {
    Vec3 position;
    Quat rotation;
    zym::Cell* cell; // not owned
    f32 amount;
    f32 delay;
    f32 spread = 0.0f;
    bool critical = false;
};
namespace fairyDustStub {
void spawn(const Vec3& position, const Quat& rotation, zym::Cell* cell, f32 amount, f32 delay);
// count pickups of amount 1 and no delay, recorded one by one.
void spawnSpill(const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 count, f32 spread,
                bool critical);
void playOut(const Vec3& position);         // "sounds/fairydust_out", recorded
std::vector<FairyDustSpawnStub>& spawned(); // every spawn so far; tests empty it
std::vector<Vec3>& outSounds();             // every playOut so far; tests empty it
// The pick-up sounds' two cool-down timers (seconds), which the level start sets back to 0.
f32* soundCooldowns();
void resetSoundCooldowns();
} // namespace fairyDustStub
