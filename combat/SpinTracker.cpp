/*
 * Keeps one process-wide tracker that each starting move seeds from the spin meter's charge; the
 * strong and mana charge timers are left as they were.
 */
#include "combat/SpinTracker.h"

#include "combat/CharacterComboSet.h"
#include "combat/CombatButtonState.h"

SpinTracker& spinTracker()
{
    static SpinTracker tracker;
    return tracker;
}

void startMoveTracking()
{
    SpinTracker& t = spinTracker();
    t.fraction = combatButtonState().charge;
    t.time = 0.0f;
    t.stick[0][0] = t.stick[0][1] = 0.0f;
    t.stick[1][0] = t.stick[1][1] = 0.0f;
}

f32* chargeTimersOf(s32 kind)
{
    // The pointer leads into the shared tracker, so writes through it persist.
    if (kind == kMoveKindStrong)
        return spinTracker().strongCharge;
    if (kind == kMoveKindMana)
        return spinTracker().manaCharge;
    return nullptr;
}
