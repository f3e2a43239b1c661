#include "script/commands/GameScriptRegistrars.h"

#include "gameobject/ScriptingRegistrations.h"
#include "scene/GameStateRegistryScript.h"
#include "script/ScriptState.h"
#include "script/commands/ScriptCommands.h"

void installGameScriptRegistrars()
{
    ScriptStateRegistrars& registrars = scriptStateRegistrars();
    registrars.gamestateTable = registerGamestateTable;
    registrars.levelScriptCommands = registerLevelScriptCommands;
    // The sound and music-theme globals, the game-object interface and the node binding are
    // installed here by their own work as it lands.
    registerScriptingClassRecords();
}
