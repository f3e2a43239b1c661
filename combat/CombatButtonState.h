// The player's combat input: one record per combat button (how long it has been held, its press
// count) plus a short list of queued inputs, and the stick and charge sampling that works them
// every frame. The application's pre-update samples the first pad into the one global state; the
// player's combat translator, the attack gates, the combo checks and the custom states read it.
// Beside it, the tests on the first pad's buttons (held, pressed once, released, latch).
#pragma once

#include "core/Types.h"

#include <cstdint>
#include <vector>

class AttackerObject;
struct CombatAttackData;

// Combat button ids; they also index the first pad's button values (pad button 4 is Strong).
enum CombatButton : u32 {
    CB_ATTACK = 0,
    CB_SPECIAL = 1,
    CB_JUMP = 3,
    CB_STRONG = 4,
    CB_MANA = 6,
    CB_EXTRA = 7, // no name; has a record
};

struct ButtonRecord {
    f32 heldTime = 0.0f; // seconds held, counted by the sampling
    u32 pressStamp = 0;  // frames held; 0 = not pressed since the record was cleared
    u32 buttonId = 0;

    // Pressed adds dt and one frame; released clears both.
    void update(bool pressed, f32 dt);
};

struct QueuedInput {
    std::uintptr_t id = 0; // an id, or the attack an entry stands for
    u32 value = 0;         // frames left; the entry goes when it reaches 0
};

class CombatButtonState {
public:
    CombatButtonState();

    // The record of id 0, 1, 3, 4, 6 or 7; null for every other id.
    ButtonRecord* recordFor(u32 id);
    bool isNotQueued(std::uintptr_t id) const;
    void queue(std::uintptr_t id, u32 value);
    // Every listed button's pressStamp is non-zero and below stamp; true for an empty list, false
    // for an id without a record.
    bool allPressedBefore(const u32* ids, int count, u32 stamp);
    // Clears every record's time and stamp, empties the queue, stores the records' ids and clears
    // the spin.
    void reset();

    // Once a frame: the first pad's sticks and combat buttons into the records, then the queue's
    // frame counts down. Nothing without a connected first pad.
    void update(f32 dt);

    // Stick and charge sampling, declared first.
    f32 spinAtrophyRate = 0.0f; // "spin_atrophy_rate": decay per second of the charge, and gain factor
    f32 spinThreshold = 0.0f;   // "input_spin_threshhold"; read, used by nothing
    f32 chargeSources = 0.0f;   // 0, 1 or 2
    f32 stickTurn = 0.0f;       // radians between the stick now and two samples earlier
    f32 charge = 0.0f;          // 0..1
    f32 timeSinceTap = 0.0f;    // seconds
    u8 tapPressed = 0;
    u8 releasePressed = 0;
    f32 stickDir[2] = {0.0f, 0.0f};
    f32 prevStickDir[2] = {0.0f, 0.0f};
    ButtonRecord stickSteady; // held while the stick does not turn
    // The player's move stick for the translator: the combined stick of every sampled frame,
    // without the centre threshold of stickDir; zero while the pad is not connected.
    f32 stick[2] = {0.0f, 0.0f};
    // The world direction the translator made of the stick this frame (unit or zero).
    f32 cameraMoveDirection[3] = {0.0f, 0.0f, 0.0f};

    ButtonRecord jump;
    ButtonRecord attack;
    ButtonRecord special;
    ButtonRecord strong;
    ButtonRecord mana;
    ButtonRecord extra;
    u8 loaded = 0; // the spin settings were read; the pre-update samples only while set
    std::vector<QueuedInput> queued;
};

// The one state, made before the game starts and reset then.
CombatButtonState& combatButtonState();

// At game start with the combat tables: "spin_atrophy_rate" and "input_spin_threshhold" of
// "combat_data_stuff" (0 each when missing), and the loaded flag set.
void readSpinInputSettings();

// The charge (0..1) of the player's property-12 attack, from stick spinning and button tapping;
// 0 for no attacker, no attack or an attack without the pattern.
f32 spinCharge(AttackerObject* attacker, f32 dt);
// The same for the attacker's current attack.
f32 spinChargeOf(const CombatAttackData* attack, f32 dt);

// The first pad's buttons; all read as up without an input manager.
bool padButtonHeld(int button);
// Down with its latch clear: sets the latch and answers true; otherwise false.
bool hudButtonPressedOnce(int button);
// Exactly 0 now after a positive value in the previous frame.
bool padButtonReleased(int button);
// latch := held.
void padButtonSetLatch(int button);
