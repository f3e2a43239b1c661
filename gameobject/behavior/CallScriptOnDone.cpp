/*
 * Waits on another behaviour through a weak reference and, at the first update that finds it gone,
 * runs the named level-script function; without an object to watch it finishes in its constructor.
 */
#include "gameobject/behavior/CallScriptOnDone.h"

#include "gameobject/behavior/BehaviorCommand.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

PooledBehaviorFactory<BEHCallCndScr_OnDone_Beh> BEHCallCndScr_OnDone_Beh::pool("BEHCallCndScr_OnDone_Beh", 8);

BEHCallCndScr_OnDone_Beh::BEHCallCndScr_OnDone_Beh(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner)
{
    HandleTarget* object = nullptr;
    if (!command.readObject(object) || !object) {
        finish();
        return;
    }
    watched.set(static_cast<BehaviorBase*>(object));
    command.readString(callback);
}

void BEHCallCndScr_OnDone_Beh::update(f32)
{
    if (watched.target())
        return;
    if (!callback.empty())
        runLevelScript(g_luaState, callback.c_str());
    // With the name emptied, a further update would run no script.
    callback.clear();
    finish();
}
