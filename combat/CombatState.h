// The states of the fighting control. The control's current state is one of these ids, and each
// of its active state records names one; every caller that asks what a fighter is doing compares
// against them. Ids are 32-bit signed and the numbering has gaps (1, 9, 10, 19, 20 and 35 name no
// state), which are part of the enumeration.
#pragma once

#include "core/Types.h"

enum CombatState : s32 {
    CS_NONE = 0,
    CS_GROUND = 2,       // standing or moving, free to act
    CS_JUMP = 3,         // an air record followed by a jump record
    CS_AIR = 4,          // airborne without an action
    CS_LANDING = 5,      //
    CS_MOVETRANS = 6,    // scripted move transition from a stored position
    CS_CUSTOMANIM = 7,   // custom animation requested from outside
    CS_BACKDASH = 8,     //
    CS_ATTACK = 11,      // a ground attack, a step of a combo
    CS_AIRATTACK = 12,   //
    CS_AIRSTRONG = 13,   //
    CS_AIRSPECIAL = 14,  //
    CS_AIRMANA = 15,     //
    CS_SPECIAL = 16,     // may go to CS_FREECANCEL
    CS_STRONG = 17,      //
    CS_MANA = 18,        //
    CS_DOWN = 21,        // lying after a hit
    CS_WAKEUP = 22,      //
    CS_GUARD = 23,       //
    CS_GUARDBREAK = 24,  //
    CS_HIT = 25,         // hit reaction on the ground
    CS_AIRHIT = 26,      // knocked into the air; lands to CS_DOWN
    CS_FLOAT = 27,       // an air-hit record followed by a float record
    CS_JUGGLE = 28,      //
    CS_THROW = 29,       // being thrown
    CS_DIZZY = 30,       //
    CS_DEAD = 31,        //
    CS_SPAWN = 32,       //
    CS_CHARMED = 33,     // its record stays across state changes
    CS_SLEEP = 34,       //
    CS_FREECANCEL = 36,  // its record holds the wrapped state
    CS_CUSTOMSTATE = 37, // a per-character state function runs instead of the records
    CS_HITSTOPCOL = 38,  // hit-stop collision; its record stays across state changes
};

// The enumerator's name ("CS_GROUND"); "Not Defined" for any other id, the gaps included.
const char* stateName(s32 state);
