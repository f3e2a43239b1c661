// The targets one sweep has already struck: a thrown character, a boss's melee sweep. Every live
// list is registered in one program-wide list of hit lists, so that a target going away can be
// taken out of all of them; a list unregisters itself when it is destroyed.
#pragma once

#include <vector>

class CombatTarget;

struct CombatHitList {
    CombatHitList();
    ~CombatHitList();
    CombatHitList(const CombatHitList&) = delete;
    CombatHitList& operator=(const CombatHitList&) = delete;

    bool contains(const CombatTarget* target) const;
    // False when the target is null or already in the list.
    bool add(CombatTarget* target);
    void clear() { targets.clear(); }

    std::vector<CombatTarget*> targets; // not owned, in the order struck
};

// Every live hit list, oldest first.
const std::vector<CombatHitList*>& allHitLists();
// Takes the target out of every live hit list (a target that goes away calls it).
void forgetStruckTarget(const CombatTarget* target);
