// PLACEHOLDERS: removed when the species handlers land. Each custom state answers true (finished)
// at once, so the control ends it; the sidekick's starter starts nothing.
#include "combat/CharacterCustomStates.h"

// Ends the custom states on their first call: each answers true without following dt, control or
// move, so a state runs no frames of its own and leaves the move's words as they were. The
// functions share nothing and can be called in any order.
bool guardStateMiniBoss(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool guardStateAttacker(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool guardStateWitch(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool guardStateCounter(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool customStateSleepySidekick(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

// steerInAir compares customStateFn with this function and, on a match in the custom state, copies
// the scaled stick into customMove.subState as raw float bits. The function's identity therefore
// matters to steering even though the body reads none of those bits.
bool customStateFloatAsleep(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool customStateRagdoll(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool customStateGnomeJump(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool customStateSuperJump(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool customStateLeapAttack(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

bool customStateFlail(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}

// False reports that no special started; attacker may be null here, as it is not followed.
bool tryCharacterSpecial(AttackerObject* attacker)
{
    (void)attacker;
    return false;
}
