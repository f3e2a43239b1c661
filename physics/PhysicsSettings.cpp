#include "physics/PhysicsSettings.h"

#include "script/LuaRef.h"
#include "script/ScriptState.h"

namespace {

DebugOption* ragdollClamp = nullptr;
DebugOption* physicsTimers = nullptr;

// Made during static construction, as every option of the game is.
struct RegisterPhysicsOptions {
    RegisterPhysicsOptions()
    {
        registerDebugOption(ragdollClamp, "ragdoll/clamp ragdoll and rigid body velocities", 1, 0, 2);
        registerDebugOption(physicsTimers, "_draw physics timers", 0, 0, 2);
    }
} registerPhysicsOptions;

// The table at the dotted path from the globals. False, and nothing to read, without a script
// state or when a step of the path is no table: reading on from the last table reached would pick
// up keys of some other table.
bool findSettingsTable(const char* path, LuaRef& table)
{
    if (!g_luaState)
        return false;
    table.setGlobals();
    return table.descend(path);
}

} // namespace

PhysicsWorldSettings readPhysicsWorldSettings()
{
    PhysicsWorldSettings settings;
    LuaRef world;
    if (findSettingsTable("physicsSettings.worldSettings", world)) {
        const f32 fallback[3] = {settings.aabbGuardband.x, settings.aabbGuardband.y,
                                 settings.aabbGuardband.z};
        f32 band[3];
        world.getVector3("aabbGuardband", band, fallback);
        settings.aabbGuardband = {band[0], band[1], band[2]};
    }
    LuaRef dynamics;
    if (findSettingsTable("physicsSettings.dynamicsSettings", dynamics)) {
        settings.minimumDT = dynamics.getFloat("minimumDT", settings.minimumDT);
        settings.maximumDT = dynamics.getFloat("maximumDT", settings.maximumDT);
        settings.maxDTScaleFactor = dynamics.getFloat("maxDTScaleFactor", settings.maxDTScaleFactor);
        settings.clampDT = dynamics.getBool("clampDT", settings.clampDT);
        settings.freezeNodegraphBodies =
            dynamics.getBool("freezeNodegraphBodies", settings.freezeNodegraphBodies);
    }
    return settings;
}

PhysicsCharacterSettings readPhysicsCharacterSettings()
{
    PhysicsCharacterSettings settings;
    LuaRef table;
    if (!findSettingsTable("physicsSettings.characterSettings", table))
        return settings;
    // In this order: each air friction defaults to the ground friction just read.
    settings.staticFriction = table.getFloat("staticFriction", settings.staticFriction);
    settings.dynamicFriction = table.getFloat("dynamicFriction", settings.dynamicFriction);
    settings.staticFrictionAir = table.getFloat("staticFrictionAir", settings.staticFriction);
    settings.dynamicFrictionAir = table.getFloat("dynamicFrictionAir", settings.dynamicFriction);
    settings.velocityRestoreScaleGround =
        table.getFloat("velocityRestoreScaleGround", settings.velocityRestoreScaleGround);
    settings.velocityRestoreScaleAir =
        table.getFloat("velocityRestoreScaleAir", settings.velocityRestoreScaleAir);
    settings.maxSlopeAngle = table.getFloat("maxSlopeAngle", settings.maxSlopeAngle);
    settings.characterSeperationSpeed =
        table.getFloat("characterSeperationSpeed", settings.characterSeperationSpeed);
    settings.characterStrength = table.getFloat("characterStrength", settings.characterStrength);
    return settings;
}

DebugOption* ragdollClampOption()
{
    return ragdollClamp;
}

DebugOption* physicsTimersOption()
{
    return physicsTimers;
}
