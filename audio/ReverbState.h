// The reverb state: the preset record named last, whether cell-based reverb is enabled, whether
// the preset was found, and a changed flag. This back end applies no reverb; the state is kept for
// one that does.
#pragma once

#include "core/Types.h"

// An 'rvbw' resource: twelve 32-bit values, copied whole and not interpreted here.
struct ReverbPreset {
    u32 values[12];
};
static_assert(sizeof(ReverbPreset) == 48);

struct ReverbState {
    // Initialised on first use: enabled 1, valid 0, changed 0.
    static ReverbState& instance();

    // Looks the name up as an 'rvbw' resource in every loaded group; valid = found (a found
    // preset is copied in), changed = 1 either way.
    void setPresetByName(const char* name);
    void setPreset(const ReverbPreset& record);
    bool isEnabled() const { return enabled != 0; }
    void setEnabled(bool flag) { enabled = flag ? 1 : 0; }

    ReverbPreset preset;
    u8 enabled;
    u8 valid;
    u8 changed;
};
