// Player characters for the application's tests, made the way a level makes its player: species
// declared by script ("cNewSpecies", their control "CombatControl") with their character data,
// the character built by Combat::setupCharacter and handed player control by Combat::becomePlayer.
//
//     PlayerSpecies species;          // needs the test's script state
//     Combat* hero = species.makePlayer("brolk_troll", {0, 0, 0});
#pragma once

#include "body/Critter.h"
#include "combat/CharacterData.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "control/ControlFactory.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

namespace apptest {

// Two player species of the game's names and their character rows.
constexpr const char* kPlayerTables = R"(
    cNewSpecies({ name = "brolk_troll", controlType = "CombatControl", walkSpeed = 2, runSpeed = 6 })
    cNewSpecies({ name = "lirra_troll", controlType = "CombatControl", walkSpeed = 2, runSpeed = 6,
                  zoomInDownShift = true })
    characterdata_list = { brolk_troll = { hp = 100 }, lirra_troll = { hp = 80 } }
)";

// Declares the species on the script state in use (made when there is none), enters the fighting
// character's type in the object factory, and forgets the species, the characters and the player
// when it goes.
class PlayerSpecies {
public:
    PlayerSpecies()
    {
        if (!g_luaState) {
            createScriptState();
            ownsScriptState = true;
        }
        registerSpeciesCommand(g_luaState);
        EXPECT_EQ(runScript(g_luaState, kPlayerTables), "");
        CharacterData::load();
        GameObjectFactory::registerType(Combat::kTypeId, Combat::create);
        registerCombatControlType();
        ZUvoCritter::setControlMaker(createControl); // as the game's start-up does
    }
    ~PlayerSpecies()
    {
        GameObjectManager::instance().destroyAll();
        GameObjectManager::instance().player.reset();
        combatGlobals().player.reset();
        ZUvoCritter::setControlMaker(nullptr);
        CharacterData::clear();
        Species::deleteAll();
        Species::forgetTables();
        if (ownsScriptState)
            closeScriptState();
    }
    PlayerSpecies(const PlayerSpecies&) = delete;
    PlayerSpecies& operator=(const PlayerSpecies&) = delete;

    // A character of the species at the spot, made the player as the level start does.
    static Combat* makePlayer(const char* species, const Vec3& at, const Quat& facing = kQuatIdentity)
    {
        Combat* character = Combat::setupCharacter(species, at, facing, nullptr, nullptr);
        if (!character)
            return nullptr;
        combatGlobals().player.set(static_cast<ComplexObject*>(character));
        Combat::becomePlayer(character, 0, false);
        return character;
    }
    // The player's combat target takes a killing blow's result: no hit points left.
    static void killPlayer()
    {
        if (Combat* player = Combat::findPlayerCombat())
            player->CombatTarget::hitPoints = 0;
    }

private:
    bool ownsScriptState = false;
};

} // namespace apptest
