/*
 * Keeps every hit list in one registry from its construction to its destruction, so that
 * forgetStruckTarget can take a target out of all of them, while add keeps each list free of null
 * and repeated targets.
 */
#include "combat/CombatHitList.h"

#include <algorithm>

namespace {

std::vector<CombatHitList*>& registry()
{
    static std::vector<CombatHitList*> lists;
    return lists;
}

} // namespace

CombatHitList::CombatHitList()
{
    registry().push_back(this);
}

CombatHitList::~CombatHitList()
{
    std::vector<CombatHitList*>& lists = registry();
    // The registry holds plain addresses, so an entry left behind would point to a dead list.
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

bool CombatHitList::contains(const CombatTarget* target) const
{
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

bool CombatHitList::add(CombatTarget* target)
{
    if (!target || contains(target))
        return false;
    targets.push_back(target);
    return true;
}

const std::vector<CombatHitList*>& allHitLists()
{
    return registry();
}

void forgetStruckTarget(const CombatTarget* target)
{
    // Compares addresses and does not read through target.
    for (CombatHitList* list : registry())
        list->targets.erase(std::remove(list->targets.begin(), list->targets.end(), target),
                            list->targets.end());
}
