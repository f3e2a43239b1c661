// The attack slots round a fighting character: five places on a circle whose radius grows with the
// camera's distance, whose centre trails the character lazily, handed to the nearest attackers,
// with a shuffled order and timed sequences deciding which ready attacker starts next. Only the
// player character's is used in normal play. A character's claim (Combat::attackSlotOwner,
// attackSlotIndex) belongs to the character, not to its command.
#pragma once

#include "combat/CombatBrainFace.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "core/Vector.h"

class Combat;

class AttackSlotCoordinator final : public CombatAttackSlots {
public:
    static constexpr s32 kSlotCount = 5;

    struct Slot {
        Combat* occupant = nullptr;
        s32 ready = 0;
    };

    explicit AttackSlotCoordinator(Combat& owner);
    ~AttackSlotCoordinator() override; // every occupant's claim released

    void update(f32 dt);
    // The nearest slot that is empty or held by the character; -1 when every one is held.
    s32 chooseSlot(Combat& character) const;
    void claim(Combat& character, s32 slot);
    void release(Combat& character);
    void setReady(s32 slot, s32 ready);
    void startAttacker(s32 slot);
    void clearLeader(Combat& character);
    f32 staggerDelay() const;
    bool isCurrentSlot(s32 slot) const;
    // The goal of a character heading to its slot: round the ring, stepping in at its own slot.
    Vec3 route(Combat& character, s32 slot) const;
    // The slot's point at a radius.
    Vec3 slotPoint(s32 slot, f32 atRadius) const;
    void updateRadius();

    // The fighting character's face.
    void step(f32 frameTime) override { update(frameTime); }
    void release(s32 index) override;

    Combat* owner;
    Slot slots[kSlotCount];
    s32 occupiedCount = 0;
    Vec3 center = {0.0f, 0.0f, 0.0f};
    bool centerMoving = false;
    WeakObjectRef<fw::GameObjectBase> leaderLink;
    f32 sinceLastStart = 0.0f;
    s32 sequenceState = 0;
    s32 sequenceCount = 0;
    s32 order[kSlotCount] = {0, 1, 2, 3, 4};
    s32 orderIndex = 0;
    f32 radius = 0.0f;

private:
    void advance();
    void reshuffle();
};

// The circular slot difference: in {-1, 0, 1, 2}.
s32 circularSlotDifference(s32 a, s32 b);
