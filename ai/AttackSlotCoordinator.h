// The attack slots round a fighting character: five places on a circle whose radius grows with the
// camera's distance, whose centre trails the character lazily, handed to the nearest attackers,
// with a shuffled order and timed sequences deciding which ready attacker starts next. Only the
// player character's is used in normal play. A character's claim (Combat::attackSlotOwner,
// attackSlotIndex) belongs to the character, not to its command: it stays while the character
// switches commands and goes only through claim and release, or when either side is destroyed.
#pragma once

#include "combat/CombatBrainFace.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "core/Vector.h"

class Combat;

class AttackSlotCoordinator final : public CombatAttackSlots {
public:
    static constexpr s32 kSlotCount = 5;
    static constexpr f32 kMaxSinceLastStart = 100000.0f; // seconds; the clock stops there
    static constexpr f32 kOuterRingOffset = 1.5f;        // the walking ring lies this far outside

    struct Slot {
        Combat* occupant = nullptr; // not owned; its claim names this slot
        s32 ready = 0;              // the occupant stands in its slot and waits to attack
    };

    // Sequence states: no attacker started yet, within a sequence, a sequence complete.
    enum SequenceState : s32 { SEQUENCE_NONE = 0, SEQUENCE_RUNNING = 1, SEQUENCE_COMPLETE = 2 };

    explicit AttackSlotCoordinator(Combat& owner);
    ~AttackSlotCoordinator() override; // every occupant's claim released, the leader unlinked

    // The owner's frame while player-controlled, or the group attack's in the AI-attacks-AI mode.
    void update(f32 dt);
    // The nearest slot that is empty or held by the character; -1 when every one is held.
    s32 chooseSlot(const Combat& character) const;
    // Releases the character's old claim (wherever it is), then holds the slot, not ready; a
    // slot of -1 leaves the character without a claim.
    void claim(Combat& character, s32 slot);
    // The character's claim, on whichever coordinator holds it; then it holds none.
    void release(Combat& character) { releaseClaim(character); }
    static void releaseClaim(Combat& character);
    // A value other than 1 on the current slot passes the turn on.
    void setReady(s32 slot, s32 ready);
    // The slot's occupant leads from now on; the sequence moves on.
    void startAttacker(s32 slot);
    void clearLeader(Combat& character);
    // Seconds to wait after the last start: 0 before any, the interval within a sequence, and the
    // rest of the stagger time once a sequence is complete (never negative).
    f32 staggerDelay() const;
    bool isCurrentSlot(s32 slot) const;
    // The goal of a character heading to its slot: round the ring, stepping in at its own slot.
    Vec3 route(const Combat& character, s32 slot) const;
    // The slot's point at a radius round the centre, at the centre's height.
    Vec3 slotPoint(s32 slot, f32 atRadius) const;
    // From the current camera's distance to the owner and the general settings.
    void updateRadius();

    // The fighting character's face.
    void step(f32 frameTime) override { update(frameTime); }
    // Empties that slot, its occupant then holding no claim; nothing for an empty slot.
    void release(s32 index) override;

    Combat* owner; // the character this coordinator belongs to
    Slot slots[kSlotCount];
    s32 occupiedCount = 0;
    Vec3 center = {0.0f, 0.0f, 0.0f};
    bool centerMoving = false;
    WeakObjectRef<fw::GameObjectBase> leaderLink; // the attacker that started last
    f32 sinceLastStart = 0.0f;
    s32 sequenceState = SEQUENCE_NONE;
    s32 sequenceCount = 0;
    s32 order[kSlotCount] = {0, 1, 2, 3, 4};
    s32 orderIndex = 0;
    f32 radius = 0.0f;

private:
    // Moves the turn on to the next ready occupant that is not the leader, reshuffling the order
    // whenever it wraps; stays where it was when there is none.
    void advance();
    void reshuffle();
    void updateCenter();
    // The slot whose point at radius is nearest the point in x and y, leaving out one slot (-1:
    // none) and, given a claimant, the slots others hold; the lowest index wins a tie; -1 for none.
    s32 nearestSlot(const Vec3& point, s32 excluded, const Combat* claimant) const;
};

// The circular slot difference a - b: in {-1, 0, 1, 2}.
s32 circularSlotDifference(s32 a, s32 b);
