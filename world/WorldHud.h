// What the world objects ask of the HUD above them: the help prompt they set in every frame in
// which it applies, and the puzzle-pickup counter that the puzzle buttons read and switch off. The
// game's start-up installs the HUD's answers; unset, no prompt is set and no counter is kept.
#pragma once

#include "core/Types.h"

namespace worldHud {

// The HUD's item icons of the puzzle-pickup counter.
constexpr s32 kPuzzleIconCoin = 6;
constexpr s32 kPuzzleIconShoe = 7;
constexpr s32 kPuzzleIconHorseshoe = 8;
constexpr s32 kPuzzleIconKey = 9;

struct PuzzleCounterReading {
    s32 icon = 0; // 6 to 9 for the four items; any other value names none
    u32 count = 0;
    u32 target = 0;
};

struct Hooks {
    // The HUD's button prompt: the kind, the text (null: none) and the two flags, for this frame.
    void (*setHelpPrompt)(s32 icon, const char* text, bool first, bool second) = nullptr;
    // The counter as the HUD keeps it.
    PuzzleCounterReading (*puzzleCounter)() = nullptr;
    // The counter switched off: inactive, counts 0, no item name.
    void (*clearPuzzleCounter)() = nullptr;
};

Hooks& hooks();

// The calls through the hooks; nothing (a zero reading) while a hook is unset.
void setHelpPrompt(s32 icon, const char* text, bool first, bool second);
PuzzleCounterReading puzzleCounter();
void clearPuzzleCounter();

} // namespace worldHud
