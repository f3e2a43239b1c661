/*
 * Looks the control up afresh on each update, so no pointer is kept.
 */
#include "combat/CombatStepBehavior.h"

#include "combat/CombatControl.h"
#include "gameobject/GameObject.h"

void CombatStepBehavior::update(f32 elapsed)
{
    if (CombatControl* control = combat::combatControlOf(gameObject.target()))
        control->tick(&elapsed);
}
