// STAND-IN for what the HUD commands ask of work not built yet: the HUD's level title and help
// text (its puzzle-pickup counter is ui/HudStandIns.h's), with the simplest behaviour. The HUD
// replaces this namespace.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "ui/HudStandIns.h"

// The HUD's level title and help text (the puzzle-pickup counter's set-up and display, with the
// counter itself, are ui/HudStandIns.h's).
constexpr int kHudTitleKeyCapacity = 16; // 15 characters
constexpr int kHudHelpKeyCapacity = 24;  // 23 characters

struct HudLevelTitleStub {
    FixedString<kHudTitleKeyCapacity> titleKey;
    FixedString<kHudTitleKeyCapacity> locationKey;
    f32 displayClock = 0.0f; // 0: not shown
};
namespace hudWorldStub {
HudLevelTitleStub& levelTitle();
FixedString<kHudHelpKeyCapacity>& helpKey();
void reset(); // the title, the help text and the puzzle display
} // namespace hudWorldStub
