#include "script/commands/GameScriptRegistrars.h"

#include "audio/MusicThemeManagerScript.h"
#include "audio/SoundVoicesScript.h"
#include "gameobject/ScriptingRegistrations.h"
#include "scene/GameStateRegistryScript.h"
#include "script/ScriptState.h"
#include "script/commands/ScriptCommands.h"

void installGameScriptRegistrars()
{
    ScriptStateRegistrars& registrars = scriptStateRegistrars();
    registrars.gamestateTable = registerGamestateTable;
    registrars.levelScriptCommands = registerLevelScriptCommands;
    registrars.soundFunctions = registerSoundFunctions;
    registrars.musicThemeFunctions = registerMusicThemeFunctions;
    // The game-object interface and the node binding are installed here by their own work as it
    // lands.
    registerScriptingClassRecords();
}
