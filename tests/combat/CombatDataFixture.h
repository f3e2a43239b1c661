// A script state for the combat data loaders, emptied of every combat table before and after
// each test.
#pragma once

#include "body/AnimNameTable.h"
#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

// Gives each test a fresh script state with the species command registered and the combat tables
// cleared. Tables are cleared again before the state closes, so nothing loaded by one test reaches
// the next.
class CombatData : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        registerSpeciesCommand(g_luaState);
        clearAll();
    }
    void TearDown() override
    {
        clearAll();
        closeScriptState();
    }
    static void clearAll()
    {
        combatGlobals().resetForLevel();
        freeLevelCombatTables();
        resetCombatGlobals();
        Species::deleteAll();
        Species::forgetTables();
    }
    // An empty result means the script ran. The assertion leaves only this helper, so the calling
    // test continues after a failure.
    void run(const char* code) { ASSERT_EQ(runScript(g_luaState, code), ""); }
};
