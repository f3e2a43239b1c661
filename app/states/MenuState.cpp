/*
 * Runs the front-end menu and the sliding backdrops behind it. Entry either opens the first menu
 * at once or starts loading the front-end file, in which case update polls until the main backdrop
 * can be found. All backdrop functions work on one shared MenuBackdrops, where a slide of exactly
 * 0 means rest: setBackdrop starts a slide, updateBackdrops advances it and drawBackdrops places
 * the two pictures. Scripts choose the backdrop by its index in the name table and are called back
 * by global name to open menus.
 */
#include "app/states/MenuState.h"

#include "app/Application.h"
#include "app/Credits.h"
#include "app/GameFlow.h"
#include "app/GameValues.h"
#include "app/save/MemcardManager.h"
#include "app/states/LoadingState.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "script/ScriptCall.h"
#include "script/ScriptNumbers.h"
#include "ui/mouse/Mouse.h"
#include "ui/widgets/UIManager.h"

#include <algorithm>
#include <cstring>
#include <lua.hpp>

f32 menuAnimationStep = 0.0f;
bool singlePlayerLaunching = false;
bool flavorDialogEnabled = false;

namespace {

constexpr ResourceTag kSurfaceTag = makeResourceTag("surf");
constexpr int kFrontEndGroupKey = 2;
constexpr int kGroupBackdrops = 8; // entries 0..7 come from the front end's group
constexpr int kEndOfLevelEntry = 6;
// The end-of-level, gift shop and options entries. When the end-of-level art is missing, all three
// are overwritten, even if the other two were found.
constexpr int kEndGameEntries[] = {6, 3, 2};
constexpr const char* kEndGameBackdrop = "menus/end_game/backdrop_menu_endoflevel_0.tif";
constexpr u32 kBackdropFlags = 4;
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// With the scale below, one update moves a slide by at most 0.05 * 2.5 = 0.125, so even after a
// long frame a slide takes at least 8 updates.
constexpr f32 kMaxStep = 0.05f;
constexpr f32 kStepScale = 2.5f;

// The position in this table is the index that scripts pass, so reordering it changes what they
// show. The first eight entries are searched only in the front end's group.
const char* const kBackdropNames[kBackdropCount] = {
    kMainBackdrop,
    "menus/frontend/backdrop_menu_scenes.tif",
    "menus/frontend/backdrop_menu_options.tif",
    "menus/frontend/backdrop_menu_giftshop.tif",
    "menus/frontend/backdrop_menu_multiplayer_0.tif",
    "menus/frontend/backdrop_menu_credits.tif",
    "menus/frontend/backdrop_menu_endoflevel_0.tif",
    "menus/frontend/backdrop_menu_multiplayer_0.tif",
    "consoleMenus/profile_menu_background_fs.tif",
    "consoleMenus/profile_menu_background_ws.tif",
    "loc/eng/textures/demomkt4x3.tif",
    "loc/eng/textures/demomkt4x3_b.tif",
};

ResourceGroup* frontEndGroup()
{
    return g_app ? g_app->getResourceGroup(kFrontEndGroupKey) : nullptr;
}

// Only the front end's group is searched; without it nothing is found.
const void* findInFrontEndGroup(const char* name)
{
    ResourceGroup* group = frontEndGroup();
    return group ? ResourceManager::find(name, kSurfaceTag, group) : nullptr;
}

void settle(MenuBackdrops& b)
{
    b.current = b.next;
    b.slide = 0.0f;
}

void drawBackdrop(u32 index, f32 x, f32 halfX)
{
    if (const void* texture = backdropTexture(index))
        drawSurfaceSprite(texture, x, 0.5f, halfX, 0.5f, kBackdropFlags, kWhite);
}

void setBackdropFromScript(lua_State* L)
{
    // A missing or non-numeric argument reads as 0, the main backdrop. The index is not checked
    // here; backdropTexture answers null for one past the table.
    setBackdrop(u32(scriptInteger(lua_tonumber(L, 1))));
}

int w_menu_SetBckGnd_Image_Index(lua_State* L)
{
    setBackdropFromScript(L);
    return 0;
}

int w_checkForNewMemcard(lua_State*)
{
    return 0;
}

int w_isMemcardLoadingStateRunning(lua_State* L)
{
    // The name can be null when there is no game flow, so it is tested before strcmp.
    const char* top = g_gameFlow ? g_gameFlow->topName() : nullptr;
    lua_pushboolean(L, top && std::strcmp(top, kMemcardLoadAutoState) == 0);
    return 1;
}

int w_enableFlavorDialog(lua_State* L)
{
    flavorDialogEnabled = lua_toboolean(L, 1) != 0;
    return 0;
}

const luaL_Reg kMenuFunctions[] = {
    {"menu_SetBckGnd_Image_Index", w_menu_SetBckGnd_Image_Index},
    {"menu_SetBckGnd_Image_Index_4x3", w_menu_SetBckGnd_Image_Index},
    {"checkForNewMemcard", w_checkForNewMemcard},
    {"isMemcardLoadingStateRunning", w_isMemcardLoadingStateRunning},
    {"enableFlavorDialog", w_enableFlavorDialog},
    {nullptr, nullptr},
};

} // namespace

MenuBackdrops& menuBackdrops()
{
    static MenuBackdrops backdrops;
    return backdrops;
}

const void* backdropTexture(u32 index)
{
    return index < u32(kBackdropCount) ? menuBackdrops().textures[index] : nullptr;
}

void loadBackdrops()
{
    MenuBackdrops& b = menuBackdrops();
    for (int i = 0; i < kBackdropCount; ++i)
        b.textures[i] = i < kGroupBackdrops ? findInFrontEndGroup(kBackdropNames[i])
                                            : ResourceManager::find(kBackdropNames[i], kSurfaceTag);
    if (!b.textures[kEndOfLevelEntry])
        for (int entry : kEndGameEntries)
            b.textures[entry] = findInFrontEndGroup(kEndGameBackdrop);
}

void setBackdrop(u32 index)
{
    MenuBackdrops& b = menuBackdrops();
    // During a slide the outgoing backdrop stays current and only the target changes. With 0
    // sliding to 1, a call with 2 restarts the slide from 0 to 2, and a call with 0 ends it at
    // once.
    if (b.slide == 0.0f)
        b.current = b.next;
    b.next = index;
    b.slide = 0.0f;
    // The start value must not be 0, because updateBackdrops would take that for rest and never
    // advance.
    if (index != b.current)
        b.slide = kBackdropSlideStart;
}

void updateBackdrops(f32 dt)
{
    // Set before the early return below, since the widgets need their step while the backdrop
    // rests too.
    menuAnimationStep = std::min(dt, kMaxStep) * kStepScale;
    MenuBackdrops& b = menuBackdrops();
    if (b.slide == 0.0f)
        return;
    // With no old picture to push out, the new one appears at once instead of sliding in beside an
    // empty area.
    if (!backdropTexture(b.current) && backdropTexture(b.next)) {
        settle(b);
        return;
    }
    b.slide += menuAnimationStep;
    if (b.slide >= 1.0f)
        settle(b);
}

void drawBackdrops()
{
    const MenuBackdrops& b = menuBackdrops();
    if (b.slide == 0.0f) {
        drawBackdrop(b.current, 0.5f, 0.502f);
        Mouse::instance().setActive(true);
        return;
    }
    // Both pictures move right together and share an edge. At slide 0.25 the old one spans 0.25 to
    // 1.25 and the new one -0.75 to 0.25.
    drawBackdrop(b.current, 0.5f + b.slide, 0.5f);
    drawBackdrop(b.next, b.slide - 0.5f, 0.5f);
    Mouse::instance().setActive(false);
}

void MenuState::onEnter(const char*)
{
    // The front-end menus may be created and driven from here on.
    if (UIManager* manager = g_app ? g_app->getUIManager() : nullptr)
        manager->disabled = 0;
    gameValues().inFrontEnd = true;
    singlePlayerLaunching = false;
    waitingForMenuRes = false;
    flavorTimer = randomRange(10.0f, 0.0f) + 5.0f;
    ResourceGroup* group = frontEndGroup();
    // A record in the group counts as loaded and opens the menu immediately. Otherwise the flag is
    // raised before the load is requested, and update finishes the job.
    if (group && !group->findRecord(kFrontEndFile)) {
        waitingForMenuRes = true;
        group->load(kFrontEndFile, false, false);
    } else {
        gotoFirstMenu();
    }
    frameCount = 0;
}

void MenuState::gotoFirstMenu()
{
    loadBackdrops();
    if (gameValues().demoMode) {
        // The flag is cleared on first use, so the marketing screen opens once and later entries
        // in demo mode reach the demo menu. This path leaves before the profile's demo flag is set
        // and the cursor is loaded.
        if (g_app && g_app->getFirstMenuFlag()) {
            g_app->setFirstMenuFlag(false);
            callOptionalGlobal("gotoMenu_MktScreen1", nullptr, 0);
            waitingForMenuRes = false;
            return;
        }
        currentProfile().demoMode = 1;
        callOptionalGlobal("gotoMenu_Demo", nullptr, 0);
    } else {
        callOptionalGlobal("gotoMenu_Main", nullptr, 0);
    }
    Mouse::instance().loadCursor();
    waitingForMenuRes = false;
}

void MenuState::update(f32 dt, bool covered)
{
    if (covered) {
        // A zero step halts the widget animation while another state is on top. The frame count,
        // flavour timer and slide stand still as well.
        menuAnimationStep = 0.0f;
        return;
    }
    ++frameCount;
    if (flavorDialogEnabled) {
        flavorTimer -= dt;
        if (flavorTimer <= 0.0f) {
            callOptionalGlobal("menuDialogue", nullptr, 0);
            // Both arguments grow with the updates spent in the menu: at frameCount 600 they are
            // 20 and 15.
            flavorTimer = randomRange(f32(frameCount) / 60.0f + 10.0f, f32(frameCount) * 0.025f);
        }
    }
    if (waitingForMenuRes) {
        // The wait ends when the main backdrop can be found, not when the file's record appears.
        // The flavour timer above keeps running meanwhile.
        if (!findInFrontEndGroup(kMainBackdrop))
            return;
        gotoFirstMenu();
    }
    updateBackdrops(dt);
    CreditFrame::updateAll(dt);
}

void MenuState::onExit(const char*)
{
    gfx::releaseAllRenderTargets();
    waitingForMenuRes = false;
    gameValues().inFrontEnd = false;
    singlePlayerLaunching = false;
}

void MenuState::renderPass3(bool)
{
    if (waitingForMenuRes)
        drawLoadingScreen(0.0f, 0.0f);
    else
        drawBackdrops();
}

void MenuState::renderOverlay(bool covered)
{
    if (covered)
        return;
    if (singlePlayerLaunching) {
        const f32 slide = menuBackdrops().slide;
        // The loading screen takes the same offset as the incoming backdrop: at slide 0.25 it is
        // moved by -0.75. Once the slide is back at 0 it covers the screen.
        drawLoadingScreen(slide != 0.0f ? slide - 1.0f : 0.0f, 0.0f);
    }
    CreditFrame::drawAll();
    flush2D();
}

void registerMenuStateScripts(lua_State* L)
{
    for (const luaL_Reg* f = kMenuFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
