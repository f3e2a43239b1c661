// STAND-INS for the HUD's parts that the pickups and the world commands reach before they are on
// the HUD: the fairy-dust highlight and the puzzle-pickup counter with its display. Each keeps the
// HUD's interface with the simplest behaviour (the state kept, nothing drawn); the HUD replaces them.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "script/PuzzlePickupCounter.h"

// The HUD's fairy-dust highlight and its puzzle-pickup counter (puzzleReceiveItem counts into it).
// The highlight's length when fairy dust is added to the player's meters (seconds).
constexpr f32 kHudDustHighlightSeconds = 1.0f;
namespace hudPickupsStub {
f32& fairyDustHighlight(); // seconds of highlight left; 0 at start
PuzzlePickupCounter& puzzleCounter();
} // namespace hudPickupsStub

// The counter's icons by item type; any other type shows the general one.
constexpr s32 kPuzzleIconGeneral = 0;
constexpr s32 kPuzzleIconCoin = 6;
constexpr s32 kPuzzleIconShoe = 7;
constexpr s32 kPuzzleIconHorseshoe = 8;
constexpr s32 kPuzzleIconKey = 9;

struct HudPuzzleDisplayStub {
    u8 active = 0;
    u8 showZeroInHud = 0;
    s32 icon = kPuzzleIconGeneral; // chosen only when active
};
namespace hudWorldStub {
HudPuzzleDisplayStub& puzzleDisplay();
// Hud::setPuzzlePickupCounter: the count back to 0, the texts kept (47 characters each; null
// gives an empty text), the icon chosen from the type when active.
void setPuzzlePickupCounter(const char* itemType, bool active, bool showZero, u32 target,
                            const char* variable, const char* onChange, const char* onReached);
} // namespace hudWorldStub
