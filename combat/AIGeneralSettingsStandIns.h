// STAND-IN until the AI's general settings exist: the three ranged-attack values of the script
// table "aiGeneralSettings" that a fighter's aim reads. The AI's own settings record (every key of
// the table, one instance built on first use) replaces this; it lives above the combat code, so
// the fighter then takes the values through a face the start-up fills.
#pragma once

#include "core/Types.h"

namespace aiGeneralSettingsStandIn {

struct RangedAimSettings {
    bool rangedAttackUseVelocityPrediction = false;
    f32 rangedAttackAccuracyRange = 0.0f;         // the miss radius at full distance
    f32 rangedAttackAccuracyRangeDistance = 0.0f; // the distance of the full miss and flight time
};

// Read from "aiGeneralSettings" on first use (a missing table or key keeps the default); tests
// and the AI may change the values in place.
RangedAimSettings& instance();
// Reads the table again.
void reload();

} // namespace aiGeneralSettingsStandIn
