// Fighting characters for the command tests, built the way the game builds them: the script
// tables declare their kinds (species with the fighting control, their character data, the
// combat settings and the fairy-dust levels), Combat::setupCharacter makes each one, and
// Combat::becomePlayer makes one of them the player.
//
//     CommandFighters fighters;
//     fighters.declare(L);                          // after the script state exists
//     Combat* hero = fighters.player("walker", {0, 0, 0});
//     fighters.forget();                            // after the level's objects are gone
#pragma once

#include "body/CharacterKind.h"
#include "combat/CharacterData.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "control/ControlFactory.h"
#include "core/Quat.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace commandfighters {

// "walker" (120 hit points; its origin stands 0.5 x 2 above its feet) and "maiden" (80 hit
// points) both fight; the fairy-dust levels hold 30 and then 100.
constexpr const char* kFighterTables = R"(
    cNewSpecies({ name = 'walker', controlType = 'CombatControl', baseCollisionRadius = 0.5,
                  collisionAspectRatio = 2 })
    cNewSpecies({ name = 'maiden', controlType = 'CombatControl' })
    combat_data_stuff = { base_hp = 100 }
    characterdata_list = {
        walker = { name = 'walker', hp = 120, alignment = 0 },
        maiden = { name = 'maiden', hp = 80, alignment = 1 },
    }
    troll_power_levels = { { count = 100 }, { count = 30 } }
)";

constexpr u32 kPlayerSide = 0;

class CommandFighters {
public:
    // The kinds on the script state (species, character data, the combat tables); the fighting
    // control is made by name as the game's start-up arranges.
    void declare(lua_State* L)
    {
        registerSpeciesCommand(L);
        registerCombatControlType();
        ZUvoCritter::setControlMaker(createControl);
        ASSERT_EQ(runScript(L, kFighterTables), "");
        resetCombatGlobals();
        loadCombatData();
        GameObjectFactory::registerType(Combat::kTypeId, Combat::create);
    }
    // Once the level's objects are destroyed: the kinds and the tables go.
    void forget()
    {
        GameObjectManager::instance().flushDeletes();
        ZUvoCritter::setControlMaker(nullptr);
        combatGlobals().player.reset();
        combatGlobals().playerMeter = 0.0f;
        resetCombatGlobals();
        Species::deleteAll();
        Species::forgetTables();
    }

    // A new character of the kind standing at the place, under the computer's control.
    static Combat* character(const char* kind, const Vec3& at, const Quat& facing = kQuatIdentity)
    {
        return Combat::setupCharacter(kind, at, facing, nullptr, nullptr);
    }
    // A new character of the kind, made the player.
    static Combat* player(const char* kind, const Vec3& at, const Quat& facing = kQuatIdentity)
    {
        Combat* made = character(kind, at, facing);
        if (made)
            Combat::becomePlayer(made, kPlayerSide, false);
        return made;
    }
};

} // namespace commandfighters
