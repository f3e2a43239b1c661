// The AI brain of one computer-driven fighting character: four command slots (idle, see-player,
// flee, wince), the slot chosen each frame by priority (flee, wince, see-player, idle), the active
// command started, stopped and updated, and the character's combat control stepped. It answers
// every command's question of whom it fights: the player, or in the AI-attacks-AI mode the nearest
// other AI-controlled character.
#pragma once

#include "ai/AICommand.h"
#include "combat/CombatBrainFace.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"

class Combat;

class AIBrain final : public CombatBrain {
public:
    enum Slot : s32 {
        SLOT_IDLE = 0,
        SLOT_SEE_PLAYER = 1,
        SLOT_FLEE = 2,
        SLOT_WINCE = 3,
        SLOT_COUNT = 4,
        SLOT_NONE = 4,
    };

    explicit AIBrain(Combat& owner);
    ~AIBrain() override; // deletes the four commands, unlinks the target

    void update(f32 dt) override;
    // Builds a command of the type from the table into the type's slot (stopping the slot's
    // command when it is the active one); the next update starts it.
    void setCommand(s32 type, const LuaRef& parameters);
    // The same with the type's global defaults table.
    void setCommandFromDefs(s32 type);
    void enable();
    void disable();
    // The AI-attacks-AI mode: the side flips, the movement and the active command stop.
    void setHasTarget(bool flag);
    // The player character, or in the AI-attacks-AI mode the nearest living AI character within 5.
    Combat* getTarget();
    bool seesPlayer();
    bool shouldFlee() const;
    bool isCharmedHalt() const;
    bool canSee(Combat& target, f32 sightRadius, f32 coneAngle, f32 hearingRadius) const;

    // The AI brain of a fighting character; null without one (or with another kind of brain).
    static AIBrain* of(Combat* character);
    // The slot a command type goes to.
    static s32 slotOfType(s32 type);
    // The command in a slot; null for an empty one.
    AICommand* command(s32 slot) const { return slot >= 0 && slot < SLOT_COUNT ? commands[slot] : nullptr; }
    // The command of the active slot; null when none is active or it is empty.
    AICommand* activeCommand() const { return command(activeSlot); }

    // The fighting character's face.
    void setActive(bool active) override;
    bool isActive() const override { return enabled; }
    fw::GameObjectBase* target() override;
    bool hasExplicitTarget() const override { return attacksAI != 0; }
    void setExplicitTarget(bool value) override { setHasTarget(value); }
    bool keepsBody() const override { return false; }
    void setLeap(bool leap) override { leapAtPlayer = leap; }
    void setSeePlayerCommand(s32 commandId) override { setCommandFromDefs(commandId); }

    Combat* owner; // not owned
    bool enabled = false;
    AICommand* commands[SLOT_COUNT] = {}; // owned
    s32 activeSlot = SLOT_NONE;
    bool leapAtPlayer = false; // one-shot: the next attack command that starts leaps
    u32 attacksAI = 0;
    WeakObjectRef<fw::GameObjectBase> targetLink; // the AI-attacks-AI target

private:
    // While the brain updates, getTarget answers the target found as the update began: its
    // commands, their movers and the control's step ask for it many times a frame, and each search
    // walks the level's objects.
    Combat* updateTarget = nullptr;
    bool updating = false;

    // Stops the active slot's command (when one runs there) and leaves no slot active.
    void stopActive();
    // The slot switch: the old slot's command stops, the new one's starts; nothing when s is active.
    void switchTo(s32 slot);
    // Step 4 of the update: the first of flee, wince, see-player and idle that applies.
    void chooseSlot(Combat* target);
    // The target raises its wince flag and holds anyone but this character.
    bool winceCalled(Combat* target) const;
    // Empties the type's slot, stopping its command first when the slot is active; its index.
    s32 emptySlotOf(s32 type);
};

namespace aiBrain {
// New objects, owned by the caller.
CombatBrain* makeBrain(Combat& owner);
CombatAttackSlots* makeAttackSlots(Combat& owner);
// Hands both makers to the fighting characters; the game's start-up calls it.
void install();
} // namespace aiBrain
