/*
 * Holds one borrowed pointer to the running battle, null until a caller sets it.
 */
#include "combat/IceDragonStandIns.h"

namespace iceDragonStandIn {

namespace {
const BattleView* battleView = nullptr;
} // namespace

const BattleView* currentBattle()
{
    return battleView;
}

void setCurrentBattle(const BattleView* battle)
{
    battleView = battle;
}

} // namespace iceDragonStandIn
