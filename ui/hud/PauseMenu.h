// The in-game pause menu and its quest log, drawn by the program over the frozen game: a dimmed
// screen, a title between two flourishes, two or three entries (resume, quit to the menu, restart
// the level), a yes/no page for the last two and, in story play, a scroll with the level's quests.
// It has no widgets and no script table; one static record lives for the whole run. While it is
// open the application is paused, so the menu advances itself from its draw.
//
// What it needs of the application above it comes through pauseMenuHost(), whose rows the game's
// start-up fills; an unset row answers as a plain running story level with nothing behind it. The
// pointer is the front-end mouse's (Mouse::instance()): the menu adds one rectangle region per
// entry or option it draws, reads the hovered one and the left press back, and keeps the pointer
// active while it takes input. Its keys and buttons are the menu actions (input/MenuInput.h):
// up and down (or left and right) move the selection, choose takes it, back or the pause button
// resumes from any page.
#pragma once

#include "core/Types.h"

#include <string>

namespace gfx {
struct TextureRecord;
}
struct Font;
class ResourceGroup;
struct MenuInput;

constexpr int kPauseQuestRows = 5;
constexpr f32 kPauseRepeatSeconds = 0.325f; // a held direction steps once per this; a new press at once
constexpr f32 kPauseRepeatAfterOpen = 10000.0f;
constexpr f32 kPauseFadeInRate = 1.35f;       // per second
constexpr f32 kPauseFadeOutRate = 2.0f;       // per second
constexpr f32 kPauseInputFade = 0.9f;         // input is taken above this fade
constexpr f32 kPauseMusicFade = 0.25f;        // seconds
constexpr s32 kPauseCastleAttackGameType = 2; // the castle-smash game type that plays as a story level
constexpr s32 kPauseSoundFlags = 5;

// Pages.
constexpr s32 kPausePageEntries = 0;
constexpr s32 kPausePageQuit = 1;
constexpr s32 kPausePageRestart = 2;

struct PauseQuestEntry {
    bool done = false;
    std::string questText; // empty ends the list
    std::string markerText;
};

// The rows of the application that the menu reads and calls. Each may be null.
struct PauseMenuHost {
    bool (*inputBlocked)() = nullptr;
    // The castle-smash game type while that mode is active; -1 (or unset) in story play.
    s32 (*castleSmashGameType)() = nullptr;
    s32 (*cameraMode)() = nullptr;                // 2 refuses navigation and accept
    f32 (*framesPerSecond)() = nullptr;           // unset: 60
    ResourceGroup* (*interfaceGroup)() = nullptr; // the resource group of the interface art
    // The menu reading of player 0 or 1, or null while the player does not reach the menu.
    MenuInput* (*menuInput)(int player) = nullptr;
    // The application's pause counter: pause on opening, resume (when paused) on unloading.
    bool (*isPaused)() = nullptr;
    void (*pause)() = nullptr;
    void (*resume)() = nullptr;
    // The quest log: the current world and level numbers, the number of quests (at most 5), a
    // quest's saved bit (world and level below 8) and a quest's two texts.
    void (*questPlace)(s32& world, s32& level) = nullptr;
    s32 (*questCount)(s32 world, s32 level) = nullptr;
    bool (*questSavedDone)(s32 world, s32 level, s32 index) = nullptr;
    void (*questTexts)(s32 index, std::string& quest, std::string& marker) = nullptr;
    void (*requestMenuWithSave)() = nullptr;
    void (*requestRestart)() = nullptr;
};
PauseMenuHost& pauseMenuHost();

struct PauseMenu {
    bool open = false;
    bool closing = false;
    s32 page = kPausePageEntries;
    s32 mainSelection = 0;    // -1 none
    s32 confirmSelection = 0; // 0 yes, 1 no; -1 none
    f32 cycle = 0.0f;         // 0..1, the pulse of the selected text
    f32 repeatTimer = 0.0f;   // seconds since the last navigation step
    f32 fade = 0.0f;
    gfx::TextureRecord* scrollSide = nullptr;
    gfx::TextureRecord* scrollMiddle = nullptr;
    gfx::TextureRecord* flourish = nullptr;
    gfx::TextureRecord* questCheck = nullptr;
    gfx::TextureRecord* buttonCross = nullptr;
    gfx::TextureRecord* buttonCircle = nullptr;
    const Font* font = nullptr;
    PauseQuestEntry quests[kPauseQuestRows];

    static PauseMenu& instance();

    void openMenu();
    void close();
    void unload();
    // Back to closed: the textures and font dropped, the game resumed when paused, the music
    // resumed. A level change and the restart run it.
    void reset();
    void update(f32 dt);
    void draw();

    // Three entries in story play and in castle-smash play of the castle-attack game type, else two.
    static bool storyLike();
    static s32 entryCount() { return storyLike() ? 3 : 2; }
    void fillQuestLog();

private:
    void scanPlayer(int player, f32 dt);
    void accept();
    void drawEntry(const char* key, f32 y, bool selected, f32 unselectedScale, s32 id);
    void drawQuestLog();
};

// Globals kept beside the record.
namespace pauseMenuState {
extern bool menuActive; // open and not closing; true at start
extern s32 hoveredId;   // the pointer's entry; -1 none
extern bool pointerOffEntries;
extern bool clickArmed;
extern bool clickAccepted;
} // namespace pauseMenuState
