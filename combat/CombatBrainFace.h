// What the fighting character asks of the AI that drives it and of the attack slots around it:
// the AI lives above the combat code, so the character holds these two faces and the game's
// start-up installs the makers (the AI's brain and slot coordinator). Unset, no brain is made and
// a character has no attack slots.
#pragma once

#include "core/Types.h"
#include "gameobject/GameObjectBase.h"

class Combat;

// The AI brain of one computer-driven character.
class CombatBrain {
public:
    virtual ~CombatBrain() = default;

    // One frame of thinking: the brain feeds the character's control.
    virtual void update(f32 frameTime) = 0;
    // Activation and deactivation: the active flag, and the current command (when a slot is
    // current) stopped, the current slot then none.
    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
    // Whom it fights: the player unless it holds an explicit target of its own; null for none.
    virtual fw::GameObjectBase* target() = 0;
    virtual bool hasExplicitTarget() const = 0;
    virtual void setExplicitTarget(bool value) = 0;
    // Whether the brain keeps the dead body lying instead of having it removed at once.
    virtual bool keepsBody() const = 0;
    // The leap-at-the-player flag and the see-player command (a command id; 0 none).
    virtual void setLeap(bool leap) = 0;
    virtual void setSeePlayerCommand(s32 commandId) = 0;
};

// The five slots around a player character that enemies claim.
class CombatAttackSlots {
public:
    virtual ~CombatAttackSlots() = default;
    virtual void step(f32 frameTime) = 0;
    // Empties that slot and lowers the count of claimed slots.
    virtual void release(s32 index) = 0;
};

namespace combatBrainHost {

using MakeBrainFn = CombatBrain* (*)(Combat& owner);
using MakeAttackSlotsFn = CombatAttackSlots* (*)(Combat& owner);
void setMakers(MakeBrainFn brain, MakeAttackSlotsFn slots);
MakeBrainFn makeBrainQuery();
MakeAttackSlotsFn makeAttackSlotsQuery();
// New objects, owned by the caller; null while unset.
CombatBrain* makeBrain(Combat& owner);
CombatAttackSlots* makeAttackSlots(Combat& owner);

} // namespace combatBrainHost
