// The game's own pages on the developer menu's root: "Cheats...", one-shot actions that change
// the player character and the level for testing, and "AI...", which has no entries yet.
#pragma once

#include "scene/DebugPages.h"

constexpr int kCheatCharacterCount = 9;
// The playable characters in the order "Cycle characters" steps through them.
extern const char* const kCheatCharacters[kCheatCharacterCount];

class CheatsPage : public DebugSubMenu {
public:
    CheatsPage() : DebugSubMenu("Cheats...") {}
    void populate() override;
};

class AIPage : public DebugSubMenu {
public:
    AIPage() : DebugSubMenu("AI...") {}
};

// The key after this one in the cycle, wrapping after the last; the first for a key not in it.
const char* nextCheatCharacter(const char* key);
// The option's value becomes 1 from 0, else 0, and its callback hears of it; minimum and limit
// are not consulted. Nothing for a path without an option.
void toggleCheatOption(const char* path);

// The rows' actions.
void cycleCharacter(DebugMenuItem* item, u32 user);
void teleportPlayerToCamera(DebugMenuItem* item, u32 user);
// What "cLevel_Exit" does with a one-second fade and the end-of-level menus shown: a second
// press during the fade keeps the first one's clock.
void completeLevel(DebugMenuItem* item, u32 user);
