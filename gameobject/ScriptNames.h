// The program's script-name registries (core/ScriptNameRegistry.h): game-object types, object
// categories, behaviours, AI queries (ai/query/QueryRegistry.h) and properties, and the start-up's
// registrations of their names.
#pragma once

#include "ai/query/QueryRegistry.h"
#include "core/ScriptNameRegistry.h"
#include "core/Types.h"

// The registries besides the query table, built before start-up and living for the whole run.
ScriptNameRegistry& gameObjectTypeNames();
ScriptNameRegistry& categoryNames();
ScriptNameRegistry& behaviorNames();
ScriptNameRegistry& propertyNames();

namespace GameObjectTypeNames {
s32 idFromName(const char* name, bool exactOnly = false);
const char* nameFromId(s32 id);
} // namespace GameObjectTypeNames

namespace BehaviorNames {
void registerName(s32 id, const char* name, const char* description);
s32 idFromName(const char* name);
const char* nameFromId(s32 id);
bool writeDocs();
} // namespace BehaviorNames

// The start-up's registrations, which the game runs in the order behaviours, queries
// (registerQueryNames), game-object types.
void registerBehaviorNames();       // the three lists: ids 21-39, 40-67, 1-20
void registerGameObjectTypeNames(); // ids 2-9 with descriptions, then 10-49
