#include "combat/CombatWorld.h"

namespace combatWorld {

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

void spawnBasicEffect(const char* name, zym::Cell* cell, const Vec3& position, const Quat& orientation,
                      f32 time, f32 fade, f32 extra)
{
    if (hooks().spawnBasicEffect)
        hooks().spawnBasicEffect(name, cell, position, orientation, time, fade, extra, 0, false);
}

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

void throwCarriedProp(fw::GameObjectBase* carried)
{
    if (hooks().throwCarriedProp)
        hooks().throwCarriedProp(carried);
}

CombatIcon* createCombatIcon(fw::GameObjectBase* owner, s32 iconId)
{
    return hooks().createCombatIcon ? hooks().createCombatIcon(owner, iconId) : nullptr;
}

bool viewProjectile(fw::GameObjectBase* projectile, ProjectileView& out)
{
    return hooks().projectileView && hooks().projectileView(projectile, out);
}

} // namespace combatWorld
