/*
 * Fills the script core's registrar table with the game's own registration functions and enters
 * the scripting class records. Only pointers are stored here; the core calls them while it sets up
 * a script state, so this has to run before one is created.
 */
#include "script/commands/GameScriptRegistrars.h"

#include "audio/MusicThemeManagerScript.h"
#include "audio/SoundVoicesScript.h"
#include "gameobject/ScriptingRegistrations.h"
#include "scene/GameStateRegistryScript.h"
#include "scene/NodeScript.h"
#include "script/ScriptState.h"
#include "script/commands/GameObjectScriptApi.h"
#include "script/commands/ScriptCommands.h"

void installGameScriptRegistrars()
{
    ScriptStateRegistrars& registrars = scriptStateRegistrars();
    registrars.gamestateTable = registerGamestateTable;
    registrars.levelScriptCommands = registerLevelScriptCommands;
    registrars.soundFunctions = registerSoundFunctions;
    registrars.musicThemeFunctions = registerMusicThemeFunctions;
    registrars.nodeBinding = registerNodeScriptBinding;
    registrars.gameObjectInterface = registerGameObjectScriptApi;
    registerScriptingClassRecords();
}
