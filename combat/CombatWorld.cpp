/*
 * Carries each request of the combat code to a function pointer held in one shared table, so that
 * combat never names the world objects that answer. The pointer is tested at each call: while it
 * is unset, actions do nothing, makers answer null and questions answer false. Several calls about
 * a prop, effect or wand also drop a null object before the hook sees it. The actor spawn works
 * the same way but keeps its pointer in a slot of its own, outside the Hooks table, with a setter
 * and a getter.
 */
#include "combat/CombatWorld.h"

#include "physics/CharacterProxyListener.h"

namespace combatWorld {

// The table is a function-local static, built on the first call, so installing hooks does not
// depend on the order in which source files are initialised. The reference is writable: start-up
// assigns the members directly, and the next call through a wrapper uses the new pointer.
Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

void spawnBasicEffect(const char* name, zym::Cell* cell, const Vec3& position, const Quat& orientation,
                      f32 time, f32 fade, f32 extra)
{
    // Callers of this wrapper cannot choose the hook's last two arguments: word is fixed at 0 and
    // flag at false.
    if (hooks().spawnBasicEffect)
        hooks().spawnBasicEffect(name, cell, position, orientation, time, fade, extra, 0, false);
}

// Null means either that no hook is installed or that the hook made no shot; the caller cannot
// tell which and has to test the result.
fw::GameObjectBase* spawnProjectile(const char* shotEffect, fw::GameObjectBase* owner,
                                    const CombatAttackData* shotAttack, ZUvoCritter* body,
                                    const ProjectileLaunch& launch)
{
    return hooks().spawnProjectile ? hooks().spawnProjectile(shotEffect, owner, shotAttack, body, launch)
                                   : nullptr;
}

fw::GameObjectBase* spawnWave(const char* spawnPoint, fw::GameObjectBase* owner, const ValuesPayload* wave,
                              const CombatAttackData* attack, const Vec3& markerPosition)
{
    return hooks().spawnWave ? hooks().spawnWave(spawnPoint, owner, wave, attack, markerPosition) : nullptr;
}

// The carried object is handed on as given, without the null test that the prop calls further down
// make.
void throwCarriedProp(fw::GameObjectBase* carried)
{
    if (hooks().throwCarriedProp)
        hooks().throwCarriedProp(carried);
}

CombatIcon* createCombatIcon(fw::GameObjectBase* owner, s32 iconId)
{
    return hooks().createCombatIcon ? hooks().createCombatIcon(owner, iconId) : nullptr;
}

void fireWand(fw::GameObjectBase* wand)
{
    if (wand && hooks().fireWand)
        hooks().fireWand(wand);
}

// Only the hook writes out. With no hook installed the answer is false and out keeps what the
// caller had in it, so read it only after true.
bool viewProjectile(fw::GameObjectBase* projectile, ProjectileView& out)
{
    return hooks().projectileView && hooks().projectileView(projectile, out);
}

bool jumpMagnetHasCurrent()
{
    return hooks().jumpMagnetHasCurrent && hooks().jumpMagnetHasCurrent();
}

void jumpMagnetSelectForJump(fw::GameObjectBase* player)
{
    if (hooks().jumpMagnetSelectForJump)
        hooks().jumpMagnetSelectForJump(player);
}

void jumpMagnetClearCurrent()
{
    if (hooks().jumpMagnetClearCurrent)
        hooks().jumpMagnetClearCurrent();
}

void jumpMagnetSteer(Vec3& move, f32 frameTime)
{
    if (hooks().jumpMagnetSteer)
        hooks().jumpMagnetSteer(move, frameTime);
}

bool triggerPromptActive()
{
    return hooks().triggerPromptActive && hooks().triggerPromptActive();
}

fw::GameObjectBase* spawnPickup(const Quat& orientation, const Vec3& velocity, const Vec3& position,
                                zym::Cell* cell, s32 pickupType, const char* effectName)
{
    return hooks().spawnPickup
               ? hooks().spawnPickup(orientation, velocity, position, cell, pickupType, effectName)
               : nullptr;
}

// The tests run left to right, so a null object is answered without calling the hook. False
// therefore covers no object, no hook and a prop that may not be carried.
bool isCarriableProp(fw::GameObjectBase* object)
{
    return object && hooks().isCarriableProp && hooks().isCarriableProp(object);
}

void runPropOnDeathScript(fw::GameObjectBase* prop)
{
    if (prop && hooks().runPropOnDeathScript)
        hooks().runPropOnDeathScript(prop);
}

void dropProp(fw::GameObjectBase* prop)
{
    if (prop && hooks().dropProp)
        hooks().dropProp(prop);
}

void setObjectPhysicsInWorld(fw::GameObjectBase* object, bool inWorld, bool activate)
{
    if (object && hooks().setObjectPhysicsInWorld)
        hooks().setObjectPhysicsInWorld(object, inWorld, activate);
}

void setPropTransform(fw::GameObjectBase* prop, const Vec3& position, const Quat& orientation)
{
    if (prop && hooks().setPropTransform)
        hooks().setPropTransform(prop, position, orientation);
}

void applyPropImpulse(fw::GameObjectBase* prop, const Vec3& impulse, const Vec3& offset)
{
    if (prop && hooks().applyPropImpulse)
        hooks().applyPropImpulse(prop, impulse, offset);
}

// With a null prop or an unset hook, mass is left as the caller set it; it is meaningful only
// after true.
bool propFirstBodyMass(fw::GameObjectBase* prop, f32& mass)
{
    return prop && hooks().propFirstBodyMass && hooks().propFirstBodyMass(prop, mass);
}

bool isThrowTarget(fw::GameObjectBase* object)
{
    return object && hooks().isThrowTarget && hooks().isThrowTarget(object);
}

// The result can be kept and passed to stopEffect or releaseEffect without a test, as both ignore
// null.
fw::GameObjectBase* spawnFollowingEffect(const char* name, zym::Cell* cell, const Vec3& position,
                                         const Quat& orientation, fw::GameObjectBase* follow, f32 lifetime)
{
    return hooks().spawnFollowingEffect
               ? hooks().spawnFollowingEffect(name, cell, position, orientation, follow, lifetime)
               : nullptr;
}

void stopEffect(fw::GameObjectBase* effect, f32 lifetime)
{
    if (effect && hooks().stopEffect)
        hooks().stopEffect(effect, lifetime);
}

void releaseEffect(fw::GameObjectBase* effect)
{
    if (effect && hooks().releaseEffect)
        hooks().releaseEffect(effect);
}

// The hook hands over a bare pointer and the unique_ptr becomes its sole owner, so the hook must
// return an object that can be deleted and that nothing else deletes. Destroying it needs the full
// CharacterProxyListener type, hence the include above.
std::unique_ptr<CharacterProxyListener> createHitListener(fw::GameObjectBase* owner, PhysicsFrame* frame)
{
    return std::unique_ptr<CharacterProxyListener>(
        hooks().createHitListener ? hooks().createHitListener(owner, frame) : nullptr);
}

} // namespace combatWorld

// ---- the fighting character's actor spawn (combat/Combat.cpp) ----
namespace combatWorld {

namespace {
// The slot is hidden in this file, so setSpawnActor is the one way to change it.
SpawnActorFn& spawnActorHook()
{
    static SpawnActorFn fn = nullptr;
    return fn;
}
} // namespace

// Replaces whatever was installed before; passing null uninstalls it, after which spawnActor
// answers null.
void setSpawnActor(SpawnActorFn fn)
{
    spawnActorHook() = fn;
}

// Gives the installed function itself, or null, so a caller can test for it or keep it to put back
// later.
SpawnActorFn spawnActorQuery()
{
    return spawnActorHook();
}

fw::GameObjectBase* spawnActor(const char* entryName, ZUvoCritter* body, const Vec3& position, s32 anim,
                               f32 speed)
{
    return spawnActorHook() ? spawnActorHook()(entryName, body, position, anim, speed) : nullptr;
}

} // namespace combatWorld
