// The AI's query table: the questions game objects answer, by id for code and by name for scripts
// and query expressions. One registry for the whole run, filled by the game's start-up.
#pragma once

#include "core/ScriptNameRegistry.h"
#include "core/Types.h"

// The game's queries, as registerQueryNames registers them.
constexpr s32 kQueryInvalid = 0;
constexpr s32 kQueryAICategory = 1; // "AICategory": integer
constexpr s32 kQueryNoTarget = 2;   // "NoTarget": boolean
constexpr s32 kQueryAlwaysTrue = 3; // "AlwaysTrue": boolean
constexpr s32 kQueryTriggerAngle = 4;
constexpr s32 kQueryFacingToleranceAngle = 5;
constexpr s32 kQueryGameObjectsInTriggerZone = 6;
constexpr s32 kQueryPlayerInTriggerZone = 7;
constexpr s32 kQueryPlayerFacing = 8;

// Made on first use; it lives for the whole run.
ScriptNameRegistry& queryNames();

namespace QueryRegistry {
void registerQuery(s32 id, const char* name, const char* description);
// The query's name; null after the warning "Query ID lookup failed. ID:'%d'".
const char* findById(s32 id);
// The exact name, else the most similar one scoring above 0.6; -1 after the warning
// "Query ID lookup failed. name:'%s'".
s32 findByName(const char* name);
} // namespace QueryRegistry

// The start-up's registration of the game's queries, ids 0-8.
void registerQueryNames();
