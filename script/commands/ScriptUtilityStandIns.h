// --- STAND-INS --------------------------------------------------------------------------------
// What the script utility functions ask of work not built yet: the script registrations of the
// user-interface manager (UIManager::registerLua), of the widget globals (registerWidgetLuaGlobals)
// and of the mouse (Mouse::registerLua), which register nothing yet, and the game-object script
// interface's completion watcher, which makes no wait handle yet, so that a behaviour started with
// "wait" lets its script run on. The owners' own work replaces each namespace here.
#pragma once

#include "core/IntrusiveList.h"
#include "gameobject/behavior/Behavior.h"

struct lua_State;

namespace fw {
class GameObjectBase;
}

namespace uiScriptStub {
void registerUIManagerLua(lua_State* L);
void registerWidgetLuaGlobals(lua_State* L);
void registerMouseLua(lua_State* L);
} // namespace uiScriptStub

namespace completionWatcherStub {
// Makes a completion watcher on the object and the started behaviour and pushes its wait handle
// on L; false, with nothing pushed, while there is no watcher.
bool pushBehaviorWaitHandle(lua_State* L, fw::GameObjectBase& object,
                            const WeakObjectRef<BehaviorBase>& behavior);
} // namespace completionWatcherStub
