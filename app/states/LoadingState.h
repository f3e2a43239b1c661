// The loading state ("loading") and what every level change shares with it: the three next-level
// names (level path, level version, state to enter once the level runs), the loading screen with
// its hint box and emblem columns, and the script functions over the next-level names. Whoever
// wants a level sets the names and changes the game state to "loading"; the state ends the old
// level, hands the new one to the application's level loader and changes to the named state once
// the level runs.
#pragma once

#include "app/ZUvoGameState.h"
#include "core/String.h"
#include "core/Types.h"

struct lua_State;

constexpr int kNextLevelNameCapacity = 64; // 63 characters and the terminator
constexpr int kHintLineCapacity = 33;      // 32 characters and the terminator
constexpr int kLevelGroupKey = 2;          // the resource group of the level's files

// Each copy is cut to 63 characters; null empties the name.
void setNextLevelPath(const char* path);
void setNextLevelVersion(const char* version);
void setNextStateName(const char* name);
const char* nextLevelPath();    // "levels/basic_level" at start
const char* nextLevelVersion(); // "default" at start
const char* nextStateName();    // "game play" at start

// The loading screen's shared values.
struct LoadingScreen {
    FixedString<kHintLineCapacity> hintLines[3];
    bool hintHidden = true; // cleared when the loading state is left for the first time
    f32 emblemPhase = 0.0f; // 0 <= phase < 1
    // Found at each entry into the loading state; null when missing.
    const void* background = nullptr;
    const void* emblem = nullptr;
    const void* scrollSide = nullptr;
    const void* scrollMiddle = nullptr;
    const void* tipIcon = nullptr;
    const void* titleScroll = nullptr;
};
LoadingScreen& loadingScreen();

// Splits a hint into the three lines: a text shorter than 34 characters is one line cut to 32;
// otherwise it breaks at the last space of positions 32 down to 17, or at position 16 when there is
// none, dropping the break character; the rest breaks the same way once more. In each line the
// first '^' becomes a space when the line is shorter than 32 characters. Null is the empty text.
void splitHintText(const char* text, FixedString<kHintLineCapacity> lines[3]);

// Draws the loading screen moved by (ox, oy) screen fractions; the front-end states reuse it.
void drawLoadingScreen(f32 ox, f32 oy);
// A sprite of the front end through render/Draw2D: texture a "surf" resource or null for plain
// colour, centre and half extents in screen fractions, Draw2D's sprite flags.
void drawSurfaceSprite(const void* texture, f32 x, f32 y, f32 halfX, f32 halfY, u32 flags,
                       const f32 colour[4]);
// The fonts, each found once in resource group 0 and kept once found.
const void* getHintFont();
const void* getMenuFont();

class LoadingState final : public zuvo::ZUvoGameState {
public:
    LoadingState();

    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    void renderPass3(bool covered) override; // the loading screen, covered or not
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    bool loadRequested = false; // the level has been handed to the application in this visit
};

// "setNextLevelName", "setNextLevelVersionName", "setNextGameState", "getCurLevelAndVersion" and
// "setContinueLevelAndVersion".
void registerLoadingScripts(lua_State* L);
