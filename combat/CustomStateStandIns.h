// STAND-IN until the characters' custom states exist: the sleeping float, under the name the real
// state function has, so that the state gates can tell it apart from the other custom states. The
// character custom states replace it; nothing installs it before then.
#pragma once

#include "combat/CombatControl.h"

// Ends at once: the float itself is not built yet.
bool customStateFloatAsleep(const f32* dt, CombatControl* control, CustomMove* move);
