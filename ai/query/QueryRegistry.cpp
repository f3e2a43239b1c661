/*
 * Keeps the process-wide table that ties query ids to names. Registration and both lookups go
 * through the one registry that queryNames creates on first use. The table of entries below feeds
 * it through registerQueryNames, which has to run before a lookup can find any of the game's
 * queries.
 */
#include "ai/query/QueryRegistry.h"

ScriptNameRegistry& queryNames()
{
    static ScriptNameRegistry registry(
        {"Query ID lookup failed. ID:'%d'", "Query ID lookup failed. name:'%s'", "/queries.txt"});
    return registry;
}

namespace QueryRegistry {
void registerQuery(s32 id, const char* name, const char* description)
{
    queryNames().registerName(id, name, description);
}
const char* findById(s32 id)
{
    return queryNames().nameFromId(id);
}
// A failed lookup gives -1, not kQueryInvalid: id 0 is itself registered, under the name
// "Invalid", so callers must test for -1.
s32 findByName(const char* name)
{
    return queryNames().idFromName(name);
}
} // namespace QueryRegistry

namespace {

// One row of the table; the id must equal the matching kQuery constant in the header, since
// nothing checks one against the other.
struct QueryEntry {
    s32 id;
    const char* name;
    const char* description;
};

// clang-format off
const QueryEntry kQueries[] = {
    {0, "Invalid", "Return value for invalid queries"},
    {1, "AICategory", "Int: The ID of the AICategory our game object uses"},
    {2, "NoTarget", "Bool: GameObject has no target"},
    {3, "AlwaysTrue", "Bool: Always returns true. Handy when testing and tuning"},
    {4, "TriggerAngle", "Float: Angle (radians), bisected by the Trigger's normal combined with the TriggerRange to form a pie shaped trigger area."},
    {5, "FacingToleranceAngle", "Float: Angle (radians), bisected by the triggering object's forward facing normal, describing how far from an exact lineup is allowed for triggering a Trigger."},
    {6, "GameObjectsInTriggerZone", "List: Retrieve the list of Game Objects within the Trigger's triggerZoneShape."},
    {7, "PlayerInTriggerZone", "Bool: Is the Player within the Trigger's triggerZoneShape?"},
    {8, "PlayerFacing", "Bool: Is the Player facing a Trigger's center, with a tolerance described by Q_FACING_TOLERANCE_ANGLE?"},
};
// clang-format on

} // namespace

void registerQueryNames()
{
    for (const QueryEntry& entry : kQueries)
        QueryRegistry::registerQuery(entry.id, entry.name, entry.description);
}
