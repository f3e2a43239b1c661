/*
 * Gives the combat code a working icon and recorders for its pickup requests. Pickup, coin and
 * fairy-dust calls append to static lists and make no object, while an icon is a real game object
 * that asks the manager to delete it once its fade ends. installWorldObjectStandIns connects the
 * icon, pickup and coin calls; it does not touch the fairy-dust functions.
 */
#include "world/WorldObjectStandIns.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
#include "combat/TriggerButtonHooks.h"
#include "gameobject/GameObjectManager.h"
#include "world/CombatIconStandIn.h"

#include <cmath>
#include <cstring>

namespace worldStub {

std::vector<WorldRequest>& requests()
{
    static std::vector<WorldRequest> list;
    return list;
}

} // namespace worldStub

namespace {

CombatIcon* createCombatIcon(fw::GameObjectBase* owner, s32 iconId)
{
    auto* icon = new GOBCombatIcon(owner, iconId);
    // The manager takes the icon in here; update later asks it for the deletion.
    GameObjectManager::instance().adopt(icon);
    return icon;
}

// Recorded (with the effect name); no pickup object is made.
fw::GameObjectBase* spawnPickup(const Quat& orientation, const Vec3& velocity, const Vec3& position,
                                zym::Cell* cell, s32 pickupType, const char* effectName)
{
    (void)orientation;
    (void)velocity;
    (void)position;
    (void)cell;
    (void)pickupType;
    // Only the effect name is kept, and callers must accept a null pickup.
    worldStub::requests().push_back({"pickup", effectName ? effectName : "", -1});
    return nullptr;
}

} // namespace

GOBCombatIcon::GOBCombatIcon(fw::GameObjectBase* decorated, s32 iconIdValue) : id(iconIdValue)
{
    owner.set(decorated);
}

void GOBCombatIcon::update(f32 dt)
{
    if (!fading)
        return;
    fadeTime += dt;
    // The pendingDelete test keeps a finished icon from being queued again if it is updated once
    // more before it goes.
    if (fadeTime >= kFadeLength && !pendingDelete)
        GameObjectManager::instance().deleteObject(this);
}

void GOBCombatIcon::startFadeOut()
{
    shown = false;
    fading = true;
    // A second call starts the fade over.
    fadeTime = 0.0f;
}

void GOBCombatIcon::addEntry(const char* effectName)
{
    // A null name still adds an entry, and one entry is enough for place to show the icon.
    entries.emplace_back(effectName ? effectName : "");
}

void GOBCombatIcon::place(const Vec3& at, f32 iconScale, zym::Cell* cell, void* value, u32 flags)
{
    position = at;
    scale = iconScale;
    displayCell = cell;
    startValue = value;
    displayFlags = flags;
    // Entries have to be added before this call: adding one later does not make the icon visible
    // by itself.
    shown = !entries.empty();
}

// Declared ahead because the definition comes after its caller.
void installCoinSpawnStandIn();

void installWorldObjectStandIns()
{
    installCoinSpawnStandIn();
    combatWorld::Hooks& hooks = combatWorld::hooks();
    hooks.createCombatIcon = createCombatIcon;
    hooks.spawnPickup = spawnPickup;
}

// The coin pickups.

namespace pickupSpawnStub {
void spawnPickupObject(const Vec3& position, const Quat& rotation, const Vec3& velocity, zym::Cell* cell,
                       u32 coinValue, const char* effectName)
{
    spawned().push_back({position, rotation, velocity, cell, coinValue, effectName ? effectName : ""});
}
std::vector<PickupSpawnStub>& spawned()
{
    static std::vector<PickupSpawnStub> list;
    return list;
}
} // namespace pickupSpawnStub

void installCoinSpawnStandIn()
{
    triggerButtonHooks::hooks().spawnCoin = pickupSpawnStub::spawnPickupObject;
}

// ---- the fairy-dust pickups ----

namespace fairyDustStub {
std::vector<FairyDustSpawnStub>& spawned()
{
    static std::vector<FairyDustSpawnStub> spawns;
    return spawns;
}

f32* soundCooldowns()
{
    // Shared through the returned pointer, so what a caller writes stays until it is overwritten
    // or reset.
    static f32 timers[2] = {0.0f, 0.0f};
    return timers;
}

void resetSoundCooldowns()
{
    soundCooldowns()[0] = 0.0f;
    soundCooldowns()[1] = 0.0f;
}

std::vector<Vec3>& outSounds()
{
    static std::vector<Vec3> sounds;
    return sounds;
}

void spawn(const Vec3& position, const Quat& rotation, zym::Cell* cell, f32 amount, f32 delay)
{
    // spread and critical keep their defaults, 0 and false.
    spawned().push_back({position, rotation, cell, amount, delay});
}

void spawnSpill(const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 count, f32 spread,
                bool critical)
{
    // A count of 3 adds three equal records; zero or less adds none.
    for (s32 i = 0; i < count; ++i)
        spawned().push_back({position, rotation, cell, 1.0f, 0.0f, spread, critical});
}

void playOut(const Vec3& position)
{
    outSounds().push_back(position);
}
} // namespace fairyDustStub
