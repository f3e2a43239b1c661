/*
 * Keeps one shared copy of three ranged-aim values, filled from a script table on first use; a
 * reload overwrites it in place, so references handed out earlier see the new values.
 */
#include "combat/AIGeneralSettingsStandIns.h"

#include "script/LuaRef.h"
#include "script/ScriptState.h"

namespace aiGeneralSettingsStandIn {

namespace {

RangedAimSettings read()
{
    RangedAimSettings settings;
    // Defaults returned here are stored by the first use, so they stay until reload even if a
    // script state appears later.
    if (!g_luaState)
        return settings;
    const LuaRef table = LuaRef::fromGlobalPath("aiGeneralSettings");
    if (table.empty())
        return settings;
    settings.rangedAttackUseVelocityPrediction =
        table.getBool("rangedAttackUseVelocityPrediction", settings.rangedAttackUseVelocityPrediction);
    settings.rangedAttackAccuracyRange =
        table.getFloat("rangedAttackAccuracyRange", settings.rangedAttackAccuracyRange);
    settings.rangedAttackAccuracyRangeDistance =
        table.getFloat("rangedAttackAccuracyRangeDistance", settings.rangedAttackAccuracyRangeDistance);
    return settings;
}

RangedAimSettings& stored()
{
    static RangedAimSettings settings = read();
    return settings;
}

} // namespace

RangedAimSettings& instance()
{
    return stored();
}

void reload()
{
    stored() = read();
}

} // namespace aiGeneralSettingsStandIn
