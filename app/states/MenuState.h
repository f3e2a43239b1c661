// The front-end menu state ("menustate"): it frames the script-built menus. On entry it makes sure
// "menu_front.res" is loaded (showing the loading screen while it arrives), then opens the first
// menu through the scripts; it draws the full-screen backdrop behind the widgets and slides to
// another one when a script asks, feeds the widgets' animation step, runs the credits roll and now
// and then asks the scripts for a flavour remark. The end-of-level screen shares the backdrops.
#pragma once

#include "app/ZUvoGameState.h"
#include "core/Types.h"

struct lua_State;

constexpr int kBackdropCount = 12;
constexpr const char* kFrontEndFile = "menu_front.res";
constexpr const char* kMainBackdrop = "menus/frontend/backdrop_menu_main.tif";
constexpr f32 kBackdropSlideStart = 0.001f;

// The front end's shared values, one set for the program.
struct MenuBackdrops {
    const void* textures[kBackdropCount] = {}; // 'surf' resources, null when missing
    u32 current = 0;                           // on screen; an index past the table shows none
    u32 next = 0;                              // being slid in
    f32 slide = 0.0f;                          // 0 at rest, else 0.001 up to 1
};
MenuBackdrops& menuBackdrops();
extern f32 menuAnimationStep;      // the front-end widgets' step of this update; 0 while covered
extern bool singlePlayerLaunching; // a launch from the menu slides the loading screen in
extern bool flavorDialogEnabled;   // "enableFlavorDialog"

// The texture of a backdrop index; null for a missing one and for any index past the table.
const void* backdropTexture(u32 index);
// Finds the twelve backdrops: the front end's in resource group 2, the profile and marketing
// screens in any group; without the end-of-level art the end-of-game backdrop fills three entries.
void loadBackdrops();
// A finished slide settles first; another index than the one shown starts a new slide from it.
void setBackdrop(u32 index);
// The animation step (dt capped at 0.05 s, times 2.5) and the slide's advance: 0.4 s a slide.
void updateBackdrops(f32 dt);
// The backdrop at rest, a hair wider than the screen, with the mouse pointer shown; or the old one
// leaving to the right while the new one comes in from the left, the pointer hidden.
void drawBackdrops();

class MenuState final : public zuvo::ZUvoGameState {
public:
    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    void renderPass3(bool covered) override; // the loading screen while waiting, else the backdrops
    void renderOverlay(bool covered) override;

    bool waitingForMenuRes = false; // the first menu opens once the front-end file is there
    s32 frameCount = 0;             // updates since the state was entered
    f32 flavorTimer = 0.0f;         // seconds to the next flavour remark

private:
    void gotoFirstMenu();
};

// "menu_SetBckGnd_Image_Index", "menu_SetBckGnd_Image_Index_4x3", "checkForNewMemcard",
// "isMemcardLoadingStateRunning" and "enableFlavorDialog".
void registerMenuStateScripts(lua_State* L);
