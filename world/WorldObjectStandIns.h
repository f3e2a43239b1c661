// STAND-INS for the world objects the combat code reaches through combat/CombatWorld.h, until the
// world objects themselves exist: the basic effect's spawn (a record of every spawn), the shot,
// the wave and the thrown prop (each a record of the request; none makes an object), the jump
// magnets (none is current; picks and clears recorded), the trigger prompt (never up), the
// pickups such as "spin_catch" coins (recorded, none made), the carried props (no object is one;
// script, drop, physics, placement and impulse requests recorded; none has a body or is a throw
// target) and the floating combat icon
// (world/CombatIconStandIn.h).
// installWorldObjectStandIns hands them to the combat code; the game's start-up calls it.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <string>
#include <vector>

namespace zym {
class Cell;
}

// EffectBasic::spawn.
struct EffectSpawnStub {
    std::string name;
    Vec3 position;
    Quat rotation;
    zym::Cell* cell; // not owned
    f32 scale;
    f32 lifetime; // seconds
    f32 fadeTime; // seconds at the end of the lifetime
};
namespace effectBasicStub {
void spawn(const char* name, const Vec3& position, const Quat& rotation, zym::Cell* cell, f32 scale,
           f32 lifetime, f32 fadeTime);
std::vector<EffectSpawnStub>& spawned(); // every spawn so far; tests empty it
} // namespace effectBasicStub

namespace worldStub {

// What the combat code asked of the shots, waves and throws, in order.
struct WorldRequest {
    std::string kind; // "projectile", "wave", "throw", "magnet pick", "magnet clear", "pickup",
                      // "prop script", "prop drop", "physics in", "physics out",
                      // "prop place" or "prop impulse"
    std::string name; // the shot effect or the wave's spawn point
    s32 ownerId = -1;
};
std::vector<WorldRequest>& requests(); // tests empty it

} // namespace worldStub

// Hands the stand-ins to combat/CombatWorld.h's hooks.
void installWorldObjectStandIns();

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
} // namespace fairyDustStub
