/*
 * Checks how physics settings come out of Lua tables and what stands in when a table or key is
 * missing. A test that needs script values builds a ScriptTables, which opens the Lua state and
 * runs the table code. It then calls a reader and compares the returned record. The state closes
 * when the ScriptTables leaves scope, so the readers have to run while it lives.
 */
#include "physics/PhysicsSettings.h"
#include "physics/PhysicsFrame.h"
#include "script/LuaRef.h"
#include "script/LuaVector.h"
#include "tests/physics/ScriptTables.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

TEST(PhysicsSettings, DefaultsWithoutAScriptStateOrTable)
{
    // No ScriptTables has been built yet in this test, so the reader has to fall back on its
    // built-in values without a script state to ask.
    const PhysicsWorldSettings none = readPhysicsWorldSettings();
    EXPECT_EQ(none.aabbGuardband.z, 100.0f);
    EXPECT_NEAR(none.maximumDT, 0.0666667f, 1e-6f);
    EXPECT_EQ(none.maxDTScaleFactor, 2.0f);
    EXPECT_TRUE(none.clampDT);
    EXPECT_FALSE(none.freezeNodegraphBodies);

    // These keys are plain globals, outside physicsSettings, so the reader must miss them: clampDT
    // stays true and minimumDT stays 0 instead of becoming 9.
    ScriptTables tables("clampDT = false; minimumDT = 9");
    const PhysicsWorldSettings empty = readPhysicsWorldSettings();
    EXPECT_TRUE(empty.clampDT);
    EXPECT_EQ(empty.minimumDT, 0.0f);
    EXPECT_EQ(readPhysicsCharacterSettings().staticFriction, 0.6f);
}

TEST(PhysicsSettings, AHalfMissingPathReadsNothingFromTheTablesAbove)
{
    // The dynamics table is missing: its keys must not be looked for in "physicsSettings" itself.
    ScriptTables tables("physicsSettings = { maximumDT = 0.5, dynamicsSettings = 7 }");
    // 1/15 is the built-in maximum. A result of 0.5 would mean that the reader carried on in
    // physicsSettings after finding the number 7 where the dynamics table belongs.
    EXPECT_NEAR(readPhysicsWorldSettings().maximumDT, 1.0f / 15.0f, 1e-6f);
}

TEST(PhysicsSettings, ReadsEveryKeyWithNumbersForBools)
{
    // Lua itself counts 0 as true, so clampDT = 0 coming out false shows that numbers are turned
    // into bools by their value.
    ScriptTables tables(R"(physicsSettings = {
        worldSettings = { aabbGuardband = {1, 2, 3} },
        dynamicsSettings = { minimumDT = 0.01, maximumDT = 0.1, maxDTScaleFactor = 1.5, clampDT = 0,
                             freezeNodegraphBodies = 1 },
    })");
    const PhysicsWorldSettings s = readPhysicsWorldSettings();
    EXPECT_EQ(s.aabbGuardband.x, 1.0f);
    EXPECT_EQ(s.aabbGuardband.y, 2.0f);
    EXPECT_EQ(s.aabbGuardband.z, 3.0f);
    EXPECT_NEAR(s.minimumDT, 0.01f, 1e-7f);
    EXPECT_NEAR(s.maximumDT, 0.1f, 1e-7f);
    EXPECT_EQ(s.maxDTScaleFactor, 1.5f);
    EXPECT_FALSE(s.clampDT);
    EXPECT_TRUE(s.freezeNodegraphBodies);
}

TEST(PhysicsSettings, GuardBandAsAVectorValueReadsTheSame)
{
    ScriptTables tables("physicsSettings = { worldSettings = {} }");
    lua_State* L = g_luaState;
    lua_getglobal(L, "physicsSettings");
    lua_getfield(L, -1, "worldSettings");
    // lua_setfield pops the vector into worldSettings at index -2, and lua_settop drops the two
    // tables that remain.
    LuaVector::push(L, 4, 5, 6);
    lua_setfield(L, -2, "aabbGuardband");
    lua_settop(L, 0);
    EXPECT_EQ(readPhysicsWorldSettings().aabbGuardband.y, 5.0f);
}

TEST(PhysicsSettings, AirFrictionsDefaultToTheGroundOnesRead)
{
    ScriptTables tables(R"(physicsSettings = { characterSettings = {
        staticFriction = 0.2, dynamicFriction = 0.3, velocityRestoreScaleAir = 0.5, maxSlopeAngle = 45,
        characterSeperationSpeed = 2, characterStrength = "700" } })");
    const PhysicsCharacterSettings s = readPhysicsCharacterSettings();
    // The air frictions are absent and take 0.2 and 0.3 from the ground keys. The velocity scales
    // have no such link: ground keeps 0.7 although air is given as 0.5.
    EXPECT_NEAR(s.staticFrictionAir, 0.2f, 1e-7f);
    EXPECT_NEAR(s.dynamicFrictionAir, 0.3f, 1e-7f);
    EXPECT_EQ(s.velocityRestoreScaleGround, 0.7f);
    EXPECT_EQ(s.velocityRestoreScaleAir, 0.5f);
    EXPECT_EQ(s.maxSlopeAngle, 45.0f);
    EXPECT_EQ(s.characterSeperationSpeed, 2.0f);
    EXPECT_EQ(s.characterStrength, 700.0f);
}

TEST(PhysicsSettings, OptionsHaveTheirDefaults)
{
    ASSERT_NE(ragdollClampOption(), nullptr);
    EXPECT_EQ(ragdollClampOption()->value, 1);
    EXPECT_EQ(ragdollClampOption()->limit, 2);
    ASSERT_NE(physicsTimersOption(), nullptr);
    EXPECT_EQ(physicsTimersOption()->value, 0);
}

} // namespace

namespace {

TEST(PhysicsFrameSettings, SpeciesTableFillsTheRecordKeepingWhatItLacks)
{
    ScriptTables tables(
        R"(physics = { mass = 80, groundMarkerName = "m_feet", staticFrictionCoefficient = 0.3,
                                        orientToGround = true, maxSpeed = "12" })");
    PhysicsFrameSettings settings;
    // The table has no gravityCoefficient, so this 2 must survive: the reader fills the caller's
    // record in place.
    settings.gravityCoefficient = 2.0f;
    readPhysicsFrameSettings(LuaRef::fromGlobalPath("physics"), settings);
    EXPECT_EQ(settings.mass, 80.0f);
    EXPECT_STREQ(settings.groundMarkerName.c_str(), "m_feet");
    EXPECT_NEAR(settings.staticFriction, 0.3f, 1e-7f);
    EXPECT_TRUE(settings.orientToGround);
    EXPECT_EQ(settings.maxSpeed, 12.0f);
    EXPECT_EQ(settings.gravityCoefficient, 2.0f);
    EXPECT_EQ(settings.slipperyCoefficient, 0.25f);
}

} // namespace
