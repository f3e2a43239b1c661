/*
 * Turns a state id into readable text by a linear search of a constant table. The table is
 * read-only, and the returned pointers are string literals, so callers may keep them and must not
 * free them.
 */
#include "combat/CombatState.h"

namespace {

struct StateNameRow {
    s32 id;
    const char* name;
};

// Each row carries its own id, so the numbering gaps need no filler rows and row order does not
// matter. A new enumerator needs a row here, or it reads as "Not Defined".
constexpr StateNameRow kStateNames[] = {
    {CS_NONE, "CS_NONE"},
    {CS_GROUND, "CS_GROUND"},
    {CS_JUMP, "CS_JUMP"},
    {CS_AIR, "CS_AIR"},
    {CS_LANDING, "CS_LANDING"},
    {CS_MOVETRANS, "CS_MOVETRANS"},
    {CS_CUSTOMANIM, "CS_CUSTOMANIM"},
    {CS_BACKDASH, "CS_BACKDASH"},
    {CS_ATTACK, "CS_ATTACK"},
    {CS_AIRATTACK, "CS_AIRATTACK"},
    {CS_AIRSTRONG, "CS_AIRSTRONG"},
    {CS_AIRSPECIAL, "CS_AIRSPECIAL"},
    {CS_AIRMANA, "CS_AIRMANA"},
    {CS_SPECIAL, "CS_SPECIAL"},
    {CS_STRONG, "CS_STRONG"},
    {CS_MANA, "CS_MANA"},
    {CS_DOWN, "CS_DOWN"},
    {CS_WAKEUP, "CS_WAKEUP"},
    {CS_GUARD, "CS_GUARD"},
    {CS_GUARDBREAK, "CS_GUARDBREAK"},
    {CS_HIT, "CS_HIT"},
    {CS_AIRHIT, "CS_AIRHIT"},
    {CS_FLOAT, "CS_FLOAT"},
    {CS_JUGGLE, "CS_JUGGLE"},
    {CS_THROW, "CS_THROW"},
    {CS_DIZZY, "CS_DIZZY"},
    {CS_DEAD, "CS_DEAD"},
    {CS_SPAWN, "CS_SPAWN"},
    {CS_CHARMED, "CS_CHARMED"},
    {CS_SLEEP, "CS_SLEEP"},
    {CS_FREECANCEL, "CS_FREECANCEL"},
    {CS_CUSTOMSTATE, "CS_CUSTOMSTATE"},
    {CS_HITSTOPCOL, "CS_HITSTOPCOL"},
};

} // namespace

const char* stateName(s32 state)
{
    for (const StateNameRow& row : kStateNames)
        if (row.id == state)
            return row.name;
    return "Not Defined";
}
