// The state between two levels ("next level"): it ends the level just played, saves the profile,
// optionally shows the end-of-level screen (a script-built menu over the end-of-level backdrop,
// with the level's award counted up into piles of coin icons) and then hands the next level to the
// application, or returns to the menu when no next level is set. The screen's widgets belong to
// the script, which drives the count and says when the screen is done through the script
// functions registered by registerNextLevelScripts.
#pragma once

#include "app/ZUvoGameState.h"
#include "core/Types.h"

struct lua_State;
class SoundVoice;
struct SoundDefinition;

constexpr const char* kNextLevelStateName = "next level";

// The coming "next level" entry shows the end-of-level screen. The level advance sets it to the
// opposite of the level exit's skip flag; the movie state clears it.
extern bool g_showEndOfLevelMenus;

constexpr f32 kCoinCountStart = 0.001f; // coinCount of a count that has started
constexpr f32 kCoinCountDelay = 0.6f;   // seconds before a started count moves
constexpr f32 kCoinCountRate = 200.0f;  // coins per second
constexpr int kCoinCountSkipSlot = 3;   // player 0's input slot that finishes the count at once
constexpr int kCoinPileCount = 9;

// One stack of coin icons on the end-of-level screen: it holds the icons numbered from threshold
// on, up to capacity of them, stacked upwards from its base (screen fractions).
struct CoinPile {
    s32 threshold;
    s32 capacity;
    f32 x, y;
    f32 scale;
    f32 phase; // radians of the first icon's wobble
};
extern const CoinPile kCoinPiles[kCoinPileCount]; // in drawing order; 80 icons in all

// The icons the piles show for a shown value: shown x 0.06, truncated, and at least 1 while a
// running count has reached 1.
s32 coinIconCount(f32 shown, f32 coinCount);
// The icons pile k of the piles holds out of count.
s32 coinPileIcons(const CoinPile& pile, s32 count);
// Draws count icons of the texture over the nine piles.
void drawCoinPiles(const void* icon, s32 count);

class State_NextLevel final : public zuvo::ZUvoGameState {
public:
    ~State_NextLevel() override; // unloads the end-of-level files

    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    // While the end-of-level screen is up: the menu backdrops, then the coin piles.
    void renderPass3(bool covered) override;
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    // What the script functions do.
    void startCoinCount();
    u32 shownCoins() const;     // the running count truncated, else coinsMax
    bool coinCountDone() const; // no count runs
    void menuDone();            // the game moves on in the next update

    bool endScreenActive = false;                // the end-of-level screen's first menu has been opened
    bool menusPending = false;                   // the end-of-level screen still has to be loaded and opened
    bool proceed = false;                        // leave for the next level in the next update
    f32 countDelay = 0.0f;                       // seconds left before the count runs
    f32 coinCount = 0.0f;                        // 0 when no count runs
    u32 coinsMax = 0;                            // at least 1 once a count has been started
    const void* coinIcon = nullptr;              // 'surf' in resource group 2; not owned
    const SoundDefinition* countSound = nullptr; // 'wave' in resource group 2; not owned
    SoundVoice* countVoice = nullptr;            // the count sound while it plays; null otherwise

private:
    void moveOn();
    void openEndScreen();
    void runCoinCount(f32 dt);
    void finishCoinCount();
    void stopCountVoice();

    void* countVoiceHandle = nullptr; // tells whether countVoice is still the voice handed out
};

// The state when it is the top state of the game flow under its name; null otherwise.
State_NextLevel* topNextLevelState();

// Releases "menu_front.res" and "menu_end_game.res" from resource group 2, loading or not.
void unloadEndOfLevelFiles();

// Garbage-collection steps on the script state until its size in KiB stays the same over a step.
void collectScriptGarbageUntilSteady();

// "stateNextLevel_Anim_Coins", "stateNextLevel_Anim_Coins_GetMax",
// "stateNextLevel_Anim_Coins_GetDone" and "stateNextLevel_MenuDone".
void registerNextLevelScripts(lua_State* L);
