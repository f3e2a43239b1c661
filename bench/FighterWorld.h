// What the fighter-crowd benchmarks undo once their objects are gone: the level's combat tables,
// the fighting characters' makers, the control maker and the species, then the crowd's resource
// group and the game scheduler it stood in for.
#pragma once

#include "body/Critter.h"
#include "combat/CombatBrainFace.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatKind.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"

namespace benchfighter {

// group may be null (the crowd was never built).
inline void releaseFighterWorld(ResourceGroup* group)
{
    freeLevelCombatTables();
    combatBrainHost::setMakers(nullptr, nullptr);
    ZUvoCritter::setControlMaker(nullptr);
    Species::deleteAll();
    Species::forgetTables();
    if (!group)
        return;
    setPermanentGroup(nullptr);
    group->unloadAll();
    destroyResourceGroup(group);
    gameScheduler = nullptr;
}

} // namespace benchfighter
