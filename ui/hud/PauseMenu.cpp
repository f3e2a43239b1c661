/*
 * Runs the pause menu over a stopped game: a page of entries, two yes/no pages behind it, and a
 * quest list in story-like play. The openMenu call stops the game and the music, after which draw
 * is the frame driver: it calls update first, then paints whatever page is left. Each draw also
 * registers the pointer regions that the next update reads back as hovered ids, and those ids
 * serve directly as selection indices. Closing is gradual, since close only starts a fade and
 * update calls unload once the fade has run out. The game is reached only through the host's
 * callbacks, and an unset one falls back to a default or is skipped.
 */
#include "ui/hud/PauseMenu.h"

#include "audio/MusicThemeManager.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "input/MenuInput.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "ui/mouse/Mouse.h"

#include <algorithm>
#include <cmath>

namespace pauseMenuState {
bool menuActive = true;
s32 hoveredId = -1;
// True once a frame has found the pointer on no entry. From then on a selection made with the pad
// or keys is left alone until the pointer touches an entry again.
bool pointerOffEntries = false;
// Cleared when a click is taken and set again when the choice goes through, so one click is not
// counted twice in between.
bool clickArmed = true;
bool clickAccepted = false;
} // namespace pauseMenuState

using namespace pauseMenuState;

namespace {

constexpr f32 kTwoPi = 6.28318530718f;
constexpr const char* kFontName = "interface/tessmoor handsc bold24";
// The order matters: the index is also the pointer id and the value accept tests, 0 to continue, 1
// to quit and 2 to restart.
constexpr const char* kEntryKeys[3] = {"dialogueLines.sec_menus.menus_42", "dialogueLines.sec_menus.menus_41",
                                       "dialogueLines.sec_menus.menus_304"};
constexpr const char* kStoryTitle = "dialogueLines.sec_menus.menus_39";
constexpr const char* kSmashTitle = "dialogueLines.sec_menus.menus_3";
constexpr const char* kQuitQuestion = "dialogueLines.sec_menus.menus_305";
constexpr const char* kRestartQuestion = "dialogueLines.sec_menus.menus_308";
constexpr const char* kYes = "dialogueLines.sec_menus.menus_306";
constexpr const char* kNo = "dialogueLines.sec_menus.menus_307";
constexpr const char* kQuestHeading = "dialogueLines.sec_menus.menus_40";

const ResourceTag kSurfaceTag = makeResourceTag("surf");
const ResourceTag kFontTag = makeResourceTag("font");

PauseMenuHost g_host;

bool inputBlocked()
{
    return g_host.inputBlocked && g_host.inputBlocked();
}

// Mode 2 stops steps and accepts in scanPlayer, while back and pause still close the menu. Without
// a callback the mode is 0.
s32 cameraMode()
{
    return g_host.cameraMode ? g_host.cameraMode() : 0;
}

// The pointer shows only while the mouse is allowed; a pointer hidden for good stays hidden.
void setPointerActive(bool on)
{
    Mouse::instance().setActive(on);
}

// A missing definition or a refused voice just means silence. The voice is released straight after
// it starts, so nothing here keeps hold of it.
void playSound(const char* name)
{
    const auto* wave = static_cast<const SoundDefinition*>(ResourceManager::find(name, kSoundDefinitionTag));
    if (!wave)
        return;
    SoundVoice* voice = SoundVoices::start(nullptr, wave, kPauseSoundFlags);
    if (!voice)
        return;
    if (voice->is3D())
        voice->setPosition(Vec3{0.0f, 0.0f, 0.0f});
    voice->play(0.0f);
    voice->release();
}

gfx::TextureRecord* interfaceTexture(ResourceGroup* group, const char* name)
{
    return group ? static_cast<gfx::TextureRecord*>(ResourceManager::find(name, kSurfaceTag, group))
                 : nullptr;
}

// The held direction: +1 next (down or right), -1 previous (up or left), 0 none.
s32 menuStep(const MenuInput& menu)
{
    const Vec2 d = menuDirection(menu);
    // Positive y is up. The "next" test comes first, so a diagonal that satisfies both goes
    // forward: left and down together, (-1, -1), gives +1.
    if (d.x > 0.0f || d.y < 0.0f)
        return 1;
    if (d.x < 0.0f || d.y > 0.0f)
        return -1;
    return 0;
}

f32 clamp01(f32 v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

} // namespace

PauseMenuHost& pauseMenuHost()
{
    return g_host;
}

PauseMenu& PauseMenu::instance()
{
    static PauseMenu menu;
    return menu;
}

// No callback or a negative type means story play. The castle-attack type counts as story here as
// well, which gives it the story title and leaves the second player's input unread.
bool PauseMenu::storyLike()
{
    const s32 type = g_host.castleSmashGameType ? g_host.castleSmashGameType() : -1;
    return type < 0 || type == kPauseCastleAttackGameType;
}

void PauseMenu::fillQuestLog()
{
    // Rows from an earlier opening are wiped first, because drawQuestLog takes the first empty
    // text as the end of the list.
    for (PauseQuestEntry& q : quests) {
        q.done = false;
        q.questText.clear();
        q.markerText.clear();
    }
    const s32 type = g_host.castleSmashGameType ? g_host.castleSmashGameType() : -1;
    if (type >= 0)
        return; // castle-smash play lists nothing
    // Both stay -1 when there is no questPlace callback, which makes the place unknown below.
    s32 world = -1;
    s32 level = -1;
    if (g_host.questPlace)
        g_host.questPlace(world, level);
    const s32 n = std::min(kPauseQuestRows, g_host.questCount ? g_host.questCount(world, level) : 0);
    // A place the saved bits cannot hold (outside 0..7, the level list's unknown place among them)
    // counts every quest as done rather than reading a byte beside the table.
    const bool placeKnown = world >= 0 && world < 8 && level >= 0 && level < 8;
    for (s32 i = 0; i < n; ++i) {
        PauseQuestEntry& q = quests[i];
        q.done = placeKnown ? (g_host.questSavedDone && g_host.questSavedDone(world, level, i)) : true;
        if (g_host.questTexts)
            g_host.questTexts(i, q.questText, q.markerText);
    }
}

void PauseMenu::openMenu()
{
    closing = false;
    repeatTimer = kPauseRepeatAfterOpen;
    // Input is ignored until the fade has climbed past kPauseInputFade.
    fade = 0.0f;
    cycle = 0.0f;
    page = kPausePageEntries;
    fillQuestLog();
    ResourceGroup* group = g_host.interfaceGroup ? g_host.interfaceGroup() : nullptr;
    scrollSide = interfaceTexture(group, "interface/menu_scroll_side.tif");
    scrollMiddle = interfaceTexture(group, "interface/menu_scroll_middle.tif");
    flourish = interfaceTexture(group, "interface/title_flourish_01.tif");
    questCheck = interfaceTexture(group, "interface/pause_menu_quest_check.tif");
    buttonCross = interfaceTexture(group, "interface/button_x.tif");
    buttonCircle = interfaceTexture(group, "interface/button_circle.tif");
    // The menu advances only from its draw, which needs a font: without its own it takes the
    // default one, so that it never stays open, unseen, over a paused game.
    font = static_cast<const Font*>(ResourceManager::find(kFontName, kFontTag));
    if (!font)
        font = Font::getDefault();
    if (g_host.pause)
        g_host.pause();
    Mouse::instance().loadCursor(); // not loaded yet in a level started from the command line
    playSound("sounds/fairydust_in");
    MusicThemeManager::instance().pause(kPauseMusicFade);
    // -1 means nothing is chosen: the first step down lands on entry 0 and the first step up on
    // the last one.
    mainSelection = -1;
    confirmSelection = -1;
    open = true;
    menuActive = true;
    hoveredId = -1;
}

// Only begins the exit. The menu stays open and the game paused while update fades it out, but
// with menuActive false the pointer no longer counts.
void PauseMenu::close()
{
    menuActive = false;
    setPointerActive(false);
    playSound("sounds/fairydust_out");
    closing = true;
}

// The actual end of the menu, reached after the fade, from reset, or at once when quitting is
// confirmed. Clearing the font also makes draw return at its first test.
void PauseMenu::unload()
{
    scrollSide = scrollMiddle = flourish = questCheck = buttonCross = buttonCircle = nullptr;
    font = nullptr;
    // Resumes only a game that reports itself paused, so a pause already lifted elsewhere is not
    // lifted twice.
    if (g_host.isPaused && g_host.isPaused() && g_host.resume)
        g_host.resume();
    MusicThemeManager::instance().resume(kPauseMusicFade);
    open = false;
}

void PauseMenu::reset()
{
    const bool wasOpen = open;
    closing = false;
    page = kPausePageEntries;
    mainSelection = -1;
    confirmSelection = -1;
    fade = 0.0f;
    // A menu that is not open must not be unloaded here, as that would resume the game and the
    // music without a matching pause.
    if (wasOpen)
        unload();
    open = false;
    menuActive = false;
    hoveredId = -1;
    clickArmed = true;
    clickAccepted = false;
}

// Advances the fade and the pulse, then reads the pointer and the players. While input is blocked
// nothing moves, the fade included.
void PauseMenu::update(f32 dt)
{
    if (inputBlocked())
        return;
    if (!closing) {
        fade = std::min(1.0f, fade + kPauseFadeInRate * dt);
    } else {
        fade -= kPauseFadeOutRate * dt;
        // The menu is gone after this unload, so the return keeps the rest of the frame from
        // acting on it.
        if (fade < 0.0f) {
            unload();
            return;
        }
    }
    // Phase of the selected entry's pulse, one full swing a second.
    cycle += dt;
    if (cycle >= 1.0f)
        cycle -= 1.0f;
    if (closing || !(fade > kPauseInputFade))
        return;

    if (menuActive) {
        const bool wasOnEntry = !pointerOffEntries;
        hoveredId = Mouse::instance().getHoveredId();
        // Handles a pointer on an entry, plus the one frame in which it leaves. Moving off entry 1
        // gives id -1 with wasOnEntry true, so the selection clears once; the next frame skips
        // this block and a pad selection can stand. A pointer resting on an entry keeps overriding
        // the pad.
        if (hoveredId >= 0 || wasOnEntry) {
            s32& selection = page == kPausePageEntries ? mainSelection : confirmSelection;
            if (selection != hoveredId) {
                selection = hoveredId;
                if (hoveredId >= 0) {
                    playSound("sounds/sfx_scroll_vert");
                    // Restarts the wait, so a direction held meanwhile does not step off the entry
                    // just hovered.
                    repeatTimer = 0.0f;
                }
            }
        }
        pointerOffEntries = hoveredId < 0;
    }

    scanPlayer(0, dt);
    // The first player's scan may have closed or unloaded the menu, so both flags are tested again
    // before the second player is read.
    if (!storyLike() && open && !closing)
        scanPlayer(1, dt);
}

// Handles one player's steps, choice and way out. A null input still lets a mouse click through,
// because the click does not depend on a pad.
void PauseMenu::scanPlayer(int player, f32 dt)
{
    MenuInput* input = g_host.menuInput ? g_host.menuInput(player) : nullptr;

    const s32 direction = input ? menuStep(*input) : 0;
    repeatTimer += dt;
    // A new press steps at once; a held direction repeats.
    bool freshPress = false;
    for (int action : {MENU_UP, MENU_DOWN, MENU_LEFT, MENU_RIGHT})
        freshPress = freshPress || (input && menuPressed(*input, action));
    if (direction != 0 && (repeatTimer > kPauseRepeatSeconds || freshPress) && cameraMode() != 2) {
        if (page == kPausePageEntries) {
            const s32 n = entryCount();
            // Both directions wrap, and an unset or out-of-range selection is pulled back in. With
            // three entries, down goes -1, 0, 1, 2, 0 and up goes -1, 2, 1, 0, 2.
            if (direction > 0)
                mainSelection = mainSelection < 0 || mainSelection >= n - 1 ? 0 : mainSelection + 1;
            else
                mainSelection = mainSelection <= 0 || mainSelection > n - 1 ? n - 1 : mainSelection - 1;
        } else {
            // With two answers either direction is a toggle; from -1 it lands on 0, which is yes.
            confirmSelection = confirmSelection == 0 ? 1 : 0;
        }
        repeatTimer = 0.0f;
        playSound("sounds/sfx_scroll_vert");
    }

    clickAccepted = false;
    if (clickArmed && menuActive) {
        // The click is not tied to a region: it accepts whatever is selected, and with nothing
        // selected accept does nothing.
        clickAccepted = Mouse::instance().leftPressed();
        if (clickAccepted)
            clickArmed = false;
    }

    const bool accepted = (input && menuPressed(*input, MENU_CHOOSE)) || clickAccepted;
    if (accepted && cameraMode() != 2) {
        if (input)
            takeMenuPress(*input, MENU_CHOOSE);
        clickArmed = true;
        accept();
    } else if (input && (takeMenuPress(*input, MENU_BACK) || takeMenuPress(*input, MENU_PAUSE))) {
        close();
    }
}

// Acts on the current page's selection. Continue fades out through close, while a confirmed quit
// or restart goes through leave, which has no fade.
void PauseMenu::accept()
{
    auto toPage = [this](s32 to) {
        playSound("sounds/sfx_select");
        page = to;
        // Clearing both selections keeps an index from the old page from being accepted on the new
        // one, for instance by the other player in the same frame.
        mainSelection = -1;
        confirmSelection = -1;
        hoveredId = -1;
    };
    auto leave = [] {
        menuActive = false;
        setPointerActive(false);
        playSound("sounds/sfx_select");
    };
    if (page == kPausePageEntries) {
        if (mainSelection == 0)
            close();
        else if (mainSelection == 1)
            toPage(kPausePageQuit);
        else if (mainSelection == 2 && entryCount() == 3)
            toPage(kPausePageRestart);
        return;
    }
    if (confirmSelection == 1) {
        toPage(kPausePageEntries);
        return;
    }
    // Still -1: a press before either answer is picked is ignored.
    if (confirmSelection != 0)
        return;
    if (page == kPausePageQuit) {
        leave();
        // The menu is taken down, and the game and music resumed, before the request goes out.
        unload();
        if (g_host.requestMenuWithSave)
            g_host.requestMenuWithSave();
    } else if (page == kPausePageRestart && entryCount() == 3) {
        leave();
        // The level reload replaces the game-play state and resets this menu.
        if (g_host.requestRestart)
            g_host.requestRestart();
    }
}

void PauseMenu::drawEntry(const char* key, f32 y, bool selected, f32 unselectedScale, s32 id)
{
    const f32 s = widgetScaleFactor;
    const f32 pulse = 0.03f * std::sin(kTwoPi * cycle);
    const f32 selectedColour[4] = {0.27f, 0.89f, 0.27f, clamp01(fade)};
    const f32 plainColour[4] = {1.0f, 1.0f, 1.0f, fade};
    // The selected entry swings between 1.17 and 1.23 times the widget scale: at cycle 0.25 the
    // pulse is +0.03, at 0.75 it is -0.03.
    const f32 scale = selected ? (1.2f + pulse) * s : unselectedScale * s;
    const char* text = getTextByKey(key);
    drawText2D(font, text, 0.5f, y, selected ? selectedColour : plainColour, scale,
               kTextCentre | kTextShadow);
    // The pointer's region: centred on the text, as wide as it and one line high, in pixels.
    const f32 width = Font::getTextWidth(text, font) * scale;
    const f32 height = static_cast<f32>(font->lineHeight) * scale;
    Mouse::instance().addRectRegion(0.5f, y, width, height, id);
}

void PauseMenu::drawQuestLog()
{
    const f32 s = widgetScaleFactor;
    const f32 white[4] = {1.0f, 1.0f, 1.0f, fade};
    const f32 sideSize[2] = {0.06f, 0.279f};
    // Sizes are half extents, so the pieces meet: the left side spans 0.068 to 0.188, and the
    // first middle piece runs from 0.188 to about 0.401, slightly under the next one.
    const f32 middleSize[2] = {0.1063f, 0.279f};
    constexpr f32 kScrollY = 0.659f;
    drawSprite2D(kSpriteMirrorX | kSpriteClamp, sideSize, scrollSide, 0.128f, kScrollY, white);
    drawSprite2D(kSpriteClamp, sideSize, scrollSide, 0.872f, kScrollY, white);
    for (f32 x : {0.2943f, 0.5f, 0.7057f})
        drawSprite2D(kSpriteClamp, middleSize, scrollMiddle, x, kScrollY, white);
    const f32 headingColour[4] = {0.2f, 0.1f, 0.2f, fade};
    drawText2D(font, getTextByKey(kQuestHeading), 0.5f, 0.495f, headingColour, 0.75f * s, kTextCentre);

    const f32 black[4] = {0.0f, 0.0f, 0.0f, fade};
    const f32 strike[4] = {0.0f, 0.0f, 0.0f, 0.25f * fade};
    const f32 checkSize[2] = {0.02f, 0.035f};
    const f32 textScale = 0.6f * s;
    const f32 screenWidth = gfx::getViewportRect()[2];
    f32 y = 0.5905f;
    for (const PauseQuestEntry& q : quests) {
        if (q.questText.empty())
            break;
        if (!q.done) {
            drawText2D(font, q.markerText.c_str(), 0.15f, y, black, textScale, 0);
            drawText2D(font, q.questText.c_str(), 0.25f, y, black, textScale, 0);
        } else {
            drawText2D(font, q.questText.c_str(), 0.25f, y, black, textScale, 0);
            drawSprite2D(kSpriteClamp, checkSize, questCheck, 0.18f, y - 0.01f, white);
            // The measured width is in pixels; dividing by the viewport width turns it into a
            // screen fraction. A zero-width viewport gives 0 instead of a division by zero.
            const f32 textWidth = screenWidth > 0.0f
                                      ? getTextWidth2D(font, q.questText.c_str(), textScale) / screenWidth
                                      : 0.0f;
            // Half the length of the strike-through. For text 0.3 wide h is 0.15625, so the line
            // runs from 0.245 to 0.5575 and overshoots the text, 0.25 to 0.55, a little at both
            // ends.
            const f32 h = (textWidth + 0.0125f) / 2.0f;
            const f32 lineSize[2] = {h, 0.003f};
            drawSprite2D(kSpriteSnap, lineSize, nullptr, 0.245f + h, y - 0.01f, strike);
        }
        y += 0.065f;
    }
}

void PauseMenu::draw()
{
    if (!font)
        return;
    if (open) {
        const f32 fps = g_host.framesPerSecond ? g_host.framesPerSecond() : 60.0f;
        // The step is derived from the frame rate, and the floor of 0.01 keeps a rate of zero from
        // dividing by zero.
        update(1.0f / std::max(fps, 0.01f));
    }
    // Tested again because update may just have unloaded the menu, leaving no font or textures to
    // draw with.
    if (!open)
        return;

    const f32 dimSize[2] = {0.5f, 0.5f};
    const f32 dim[4] = {0.0f, 0.0f, 0.0f, 0.75f * fade};
    drawSprite2D(0, dimSize, nullptr, 0.5f, 0.5f, dim);
    // The regions are rebuilt on each draw, so entries of a page that was left cannot be hovered.
    Mouse::instance().beginRectRegions();

    const f32 white[4] = {1.0f, 1.0f, 1.0f, fade};
    const f32 flourishSize[2] = {0.117f, 0.045f};
    drawSprite2D(kSpriteMirrorX | kSpriteClamp, flourishSize, flourish, 0.383f, 0.095f, white);
    drawSprite2D(kSpriteClamp, flourishSize, flourish, 0.617f, 0.095f, white);

    const bool story = storyLike();
    const f32 s = widgetScaleFactor;
    const f32 titleColour[4] = {0.96f, 0.68f, 0.29f, fade};
    drawText2D(font, getTextByKey(story ? kStoryTitle : kSmashTitle), 0.5f, 0.114f, titleColour, 1.2f * s,
               kTextCentre | kTextShadow);

    if (page == kPausePageEntries) {
        const s32 n = entryCount();
        for (s32 i = 0; i < n; ++i)
            drawEntry(kEntryKeys[i], 0.2f + 0.08f * static_cast<f32>(i), mainSelection == i,
                      i == 0 ? 0.9f : 0.95f, i);
        // Castle attack passes the story test but has no quests filled in, so the empty first row
        // keeps the scroll away.
        if (story && !quests[0].questText.empty())
            drawQuestLog();
    } else {
        Mouse::instance().beginRectRegions();
        drawText2D(font, getTextByKey(page == kPausePageQuit ? kQuitQuestion : kRestartQuestion), 0.5f, 0.31f,
                   white, 1.1f * s, kTextCentre | kTextShadow);
        drawEntry(kYes, 0.46f, confirmSelection == 0, 0.95f, 0);
        drawEntry(kNo, 0.54f, confirmSelection == 1, 0.95f, 1);
    }

    // Skipped during the fade-out, so the pointer that close switched off is not switched on
    // again.
    if (menuActive) {
        setPointerActive(true);
        Mouse::instance().update();
    }
    flush2D();
}
