// The script side of the framework's level lifecycle: the level script with its start and end
// hooks. A script error in a hook ends the program; a level script without a hook has none.
#pragma once

// Runs the 'lua!' resource of that name and then "onLevelStart"(levelName); false, calling
// nothing, when there is no such resource or no script state. The script stack is left as found.
bool runLevelScriptResource(const char* scriptName, const char* levelName);
// "onLevelEnd"(levelName), then both hooks become nil.
void endLevelScript(const char* levelName);
