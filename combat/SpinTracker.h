// The move trackers of the player's combat input: what a special, strong or mana move takes from
// the spin meter when it starts (the fraction its spin and grab steps read), the seconds it has
// run, the stick directions stored for it, and the charge timers of held strong and mana moves.
#pragma once

#include "core/Types.h"

struct SpinTracker {
    f32 fraction = 0.0f; // 0..1: the spin meter's charge when the move started
    f32 minimum = 0.0f;  // the fraction below which a spin ends, while minimumApplies is not zero
    f32 minimumApplies = 0.0f;
    f32 time = 0.0f; // seconds since the move started; compared with the attack's "time"
    u8 released = 0;
    f32 stick[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}}; // the first is the stored stick direction
    f32 strongCharge[2] = {0.0f, 0.0f};             // seconds the held strong move has charged
    f32 manaCharge[2] = {0.0f, 0.0f};               // the same for mana moves
};

// The one tracker, made before the game starts.
SpinTracker& spinTracker();

// A special, strong or mana move starts: the fraction := the spin meter's charge, the time := 0,
// both stick directions := zero.
void startMoveTracking();

// The charge timer pair of a move kind (11 strong, 36 mana); null for any other kind.
f32* chargeTimersOf(s32 kind);
