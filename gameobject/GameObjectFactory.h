// Every game object is made from a numeric type id: the registry maps each id to the create
// function of its class. Level loading, the generator, script commands, spawners and effects all
// create objects through it; createWithAttributes also hands the object to the manager.
#pragma once

#include "core/Types.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectInitData.h"

#include <map>

class BehaviorCommand;
class GameObjectManager;

namespace GameObjectFactory {

// Builds an object of its class from the creation record; the factory does not keep it.
using CreateFunction = fw::GameObjectBase* (*)(const fw::GameObjectInitData* record);

// Type id 0 holds the create function for ids that have none of their own; the game registers
// none there.
constexpr s32 kDefaultTypeId = 0;

// Built on first use, never emptied while the program runs.
std::map<s32, CreateFunction>& registry();
// A later registration of the same id replaces the earlier one.
void registerType(s32 typeId, CreateFunction create);
// The object of the record's type (or of the default), null after a warning when neither has a
// create function. The manager does not know an object made here.
fw::GameObjectBase* create(const fw::GameObjectInitData* record);
// create, then the record's type id stored in the object, the first command (may be null)
// started on it and the object handed to the manager. Null, and nothing changed, when create
// makes none.
fw::GameObjectBase* createWithAttributes(const fw::GameObjectInitData* record, GameObjectManager* manager,
                                         BehaviorCommand* firstCommand);

} // namespace GameObjectFactory
