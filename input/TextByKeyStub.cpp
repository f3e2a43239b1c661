#include "input/TextByKeyStub.h"

#include "script/LuaRef.h"
#include "script/ScriptState.h"

const char* getTextByKeyStub(const char* key, bool* found)
{
    const char* text = nullptr;
    if (g_luaState && key) {
        LuaRef table;
        table.setGlobals();
        // The table stays in the globals, so its string outlives this reference.
        if (table.descend(key))
            text = table.getString("text", nullptr);
    }
    if (found)
        *found = text != nullptr;
    return text ? text : "";
}
