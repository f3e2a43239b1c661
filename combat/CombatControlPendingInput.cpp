// PLACEHOLDERS: removed when the input handlers land. Each body does nothing or answers the
// neutral value; the state table names these functions, so the control links until then.
#include "combat/CombatControl.h"

void CombatControl::processAttackInput(s32 request)
{
    (void)request;
}
