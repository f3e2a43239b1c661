/*
 * Reports the state as finished on its first call, ignoring all arguments.
 */
#include "combat/CustomStateStandIns.h"

bool customStateFloatAsleep(const f32* dt, CombatControl* control, CustomMove* move)
{
    (void)dt;
    (void)control;
    (void)move;
    return true;
}
