#include "script/PuzzlePickupCounter.h"

#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"
#include "script/ZUvoBeh_Timer.h"

#include <strings.h>

void puzzleReceiveItem(const char* itemType, PuzzlePickupCounter& counter)
{
    if (!itemType || strcasecmp(itemType, counter.expectedItem.c_str()) != 0)
        return;
    ++counter.count;
    if (!counter.variable.empty())
        callLevelVariableChange(counter.variable.c_str(), f32(counter.count));
    if (!counter.perItemScript.empty())
        runLevelScript(g_luaState, counter.perItemScript.c_str());
    if (counter.count == counter.required && !counter.doneScript.empty())
        runLevelScript(g_luaState, counter.doneScript.c_str());
}
