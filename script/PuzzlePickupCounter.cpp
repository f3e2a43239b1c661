/*
 * Matches a received item's type against the expected one and turns a match into a raised count, a
 * variable change and script starts; the struct overload just unpacks its fields into the other
 * one.
 */
#include "script/PuzzlePickupCounter.h"

#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"
#include "script/ZUvoBeh_Timer.h"

#include <strings.h>

void puzzleReceiveItem(const char* itemType, PuzzlePickupCounter& counter)
{
    puzzleReceiveItem(itemType, counter.expectedItem.c_str(), counter.count, counter.required,
                      counter.variable.c_str(), counter.perItemScript.c_str(), counter.doneScript.c_str());
}

void puzzleReceiveItem(const char* itemType, const char* expectedItem, u32& count, u32 required,
                       const char* variable, const char* perItemScript, const char* doneScript)
{
    if (!itemType || strcasecmp(itemType, expectedItem) != 0)
        return;
    const u32 received = ++count;
    if (*variable)
        callLevelVariableChange(variable, f32(received));
    if (*perItemScript)
        runLevelScript(g_luaState, perItemScript);
    // Equality rather than "at least": with 3 required, the third item starts the script and a
    // fourth does not.
    if (received == required && *doneScript)
        runLevelScript(g_luaState, doneScript);
}
