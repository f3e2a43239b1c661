// STAND-INS for the HUD's parts that the pickups, the world commands and the world objects reach
// before the HUD exists: the fairy-dust highlight and the puzzle-pickup counter with its display,
// and the help prompt the world objects set in every frame it applies. Each keeps the HUD's
// interface with the simplest behaviour (the state kept, nothing drawn); the HUD replaces them.
// The prompt is stepped once a frame as the HUD's draw steps it, so that it stays up only while it
// is asked for.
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

// The one help prompt the HUD keeps: an icon number, a text (63 characters) and two flags.
constexpr int kHudHelpPromptTextCapacity = 64;
struct HudHelpPromptStub {
    s32 icon = 0;  // asked for since the last draw; 0: none
    s32 shown = 0; // asked for before the last draw; 0: none
    FixedString<kHudHelpPromptTextCapacity> text;
    bool first = false;
    bool second = false;
    s32 timerRestarts = 0; // the display timer restarts when the first flag was clear before
};
namespace Hud {
// Null text is the empty text.
void setHelpPrompt(s32 icon, const char* text, bool first, bool second);
// A prompt asked for since or before the last draw, unless its second flag lets the game's input
// through: the combat translator's gate.
bool isPromptActive();
} // namespace Hud
namespace hudPromptStub {
HudHelpPromptStub& helpPrompt(); // tests reset it
// The draw's step of the prompt: the request becomes the shown prompt and is consumed.
void drawStep();
} // namespace hudPromptStub
