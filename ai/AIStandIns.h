// STAND-INS for the AI of computer-driven fighting characters, until the AI issue's brain and
// attack-slot coordinator exist. AIBrain only keeps the character's control stepped: while active
// it keeps the control driver (behaviour 44) running on its character, whose frame steps the
// fighting control, and only the player's translator takes that over (a dead character's driver
// runs on, so that its dead state ends in its removal); it thinks nothing itself; it fights the player, never
// keeps a dead body and stores the leap flag and see-player command it is given. AttackSlotCoordinator holds
// the five slots around a player character that enemies claim; nothing claims one automatically. The AI
// issue's AIBrain and AttackSlotCoordinator replace this pair; the game's start-up installs the makers
// through combatBrainHost::setMakers.
#pragma once

#include "combat/CombatBrainFace.h"
#include "core/Types.h"

class Combat;

namespace aiStandIns {

class AIBrain final : public CombatBrain {
public:
    static constexpr s32 kControlDriverBehavior = 44;

    explicit AIBrain(Combat& owner) : owner(owner) {}
    // Starts the control driver when it is not running (the character may have stopped it).
    void update(f32 frameTime) override;
    // On: the control driver runs on the character; off: it is stopped.
    void setActive(bool on) override;
    bool isActive() const override { return active; }
    // The player character's game object; null without one.
    fw::GameObjectBase* target() override;
    bool hasExplicitTarget() const override { return explicitTarget; }
    void setExplicitTarget(bool value) override { explicitTarget = value; }
    bool keepsBody() const override { return false; }
    void setLeap(bool value) override { leap = value; }
    void setSeePlayerCommand(s32 id) override { seePlayerCommand = id; }

    Combat& owner;
    bool active = false;
    bool explicitTarget = false;
    bool leap = false;
    s32 seePlayerCommand = 0;

private:
    void startDriver();
};

class AttackSlotCoordinator final : public CombatAttackSlots {
public:
    static constexpr s32 kSlotCount = 5;

    explicit AttackSlotCoordinator(Combat& owner) : owner(owner) {}
    // Every character holding a slot here is told it holds none.
    ~AttackSlotCoordinator() override;
    void step(f32) override {}
    // Empties the slot (when it is held), its holder then holding none, and lowers the count of
    // claimed slots.
    void release(s32 index) override;
    // The first free slot for the character (its slot fields set), or -1 when all are held or
    // it holds one already.
    s32 claim(Combat& character);

    Combat& owner;
    Combat* slots[kSlotCount] = {};
    s32 claimed = 0;
};

CombatBrain* makeBrain(Combat& owner);
CombatAttackSlots* makeAttackSlots(Combat& owner);
// Hands both makers to the fighting characters; the game's start-up calls it.
void install();

} // namespace aiStandIns
