/*
 * Takes the game from one state into the next level and draws the screen shown meanwhile. Other
 * code first sets the level path, version and state name; entering then ends the old level, runs
 * the new level's text script and picks a hint. update waits for the level group's files to be
 * released, requests the load, and changes to the named state once the level runs. The pictures
 * and hint lines live in one shared LoadingScreen, filled by onEnter and read by
 * drawLoadingScreen, which does not need the state object.
 */
#include "app/states/LoadingState.h"

#include "app/Application.h"
#include "app/GameFlow.h"
#include "app/GameValues.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelLaunch.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "scene/DynamicEffectPool.h"
#include "script/ScriptState.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr ResourceTag kSurfaceTag = makeResourceTag("surf");
constexpr ResourceTag kFontTag = makeResourceTag("font");
constexpr int kHintKeyCapacity = 48;
constexpr int kScriptTextCapacity = 128;
constexpr int kHintLineLength = kHintLineCapacity - 1; // 32
constexpr const char* kSmashHudTexture = "menus/ingame_multiplayer/wind_oldman.tif";
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// These defaults hold until a setter is called; passing null to a setter gives an empty name, not
// the default.
FixedString<kNextLevelNameCapacity> g_nextLevelPath("levels/basic_level");
FixedString<kNextLevelNameCapacity> g_nextLevelVersion("default");
FixedString<kNextLevelNameCapacity> g_nextStateName("game play");

void copyName(FixedString<kNextLevelNameCapacity>& name, const char* text)
{
    name.assign(text ? text : "");
}

// A resource of group key 0 of the application; null without the application or the group.
const void* findInGroup0(const char* name, ResourceTag tag)
{
    ResourceGroup* group = g_app ? g_app->getResourceGroup(0) : nullptr;
    return group ? ResourceManager::find(name, tag, group) : nullptr;
}

// The position of the break in text from start: the last space among positions start+32 down
// to start+17, else start+16.
size_t hintBreak(const char* text)
{
    // The text must hold at least 32 characters, since index 32 is read first; splitHintText calls
    // this only from 34 on. Searching downwards makes the line as long as it can be: with spaces
    // at 20 and 30 the result is 30.
    for (size_t i = 32; i >= 17; --i) {
        if (text[i] == ' ') {
            return i;
        }
    }
    return 16;
}

void setLine(FixedString<kHintLineCapacity>& line, const char* text, size_t count)
{
    char buffer[kHintLineCapacity];
    // Cutting at 32 characters leaves room for the terminator in the 33 bytes of the buffer.
    const size_t n = count < size_t(kHintLineLength) ? count : size_t(kHintLineLength);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    line.assign(buffer);
}

// A level short name may go into the level-end script text only when it is a plain name: the
// text is run as script code.
bool isPlainName(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

} // namespace

void setNextLevelPath(const char* path)
{
    copyName(g_nextLevelPath, path);
}
void setNextLevelVersion(const char* version)
{
    copyName(g_nextLevelVersion, version);
}
void setNextStateName(const char* name)
{
    copyName(g_nextStateName, name);
}
const char* nextLevelPath()
{
    return g_nextLevelPath.c_str();
}
const char* nextLevelVersion()
{
    return g_nextLevelVersion.c_str();
}
const char* nextStateName()
{
    return g_nextStateName.c_str();
}

LoadingScreen& loadingScreen()
{
    static LoadingScreen screen;
    return screen;
}

// The space at a break is dropped and the next line starts behind it. A text of 60 characters
// whose last space in reach is at 30 gives a first line of 30 characters and a second with the
// remaining 29; the third stays empty. All three lines are cleared first, so no part of an earlier
// hint is left.
void splitHintText(const char* text, FixedString<kHintLineCapacity> lines[3])
{
    for (int i = 0; i < 3; ++i) {
        lines[i].clear();
    }
    if (!text) {
        text = "";
    }
    const size_t length = std::strlen(text);
    if (length < 34) {
        setLine(lines[0], text, length);
    } else {
        const size_t first = hintBreak(text);
        setLine(lines[0], text, first);
        const char* rest = text + first + 1;
        const size_t restLength = std::strlen(rest);
        if (restLength < 34) {
            setLine(lines[1], rest, restLength);
        } else {
            const size_t second = hintBreak(rest);
            setLine(lines[1], rest, second);
            const char* last = rest + second + 1;
            setLine(lines[2], last, std::strlen(last));
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (lines[i].length() < kHintLineLength) {
            // strchr finds the first caret only, so one per line becomes a space, and a line of
            // the full 32 characters is left as it is.
            if (char* caret = std::strchr(lines[i].data(), '^')) {
                *caret = ' ';
            }
        }
    }
}

const void* getHintFont()
{
    static const void* font = nullptr;
    // Only a successful find is kept; until the font is loaded each call looks again.
    if (!font) {
        font = findInGroup0("interface/tessmoor handsc bold24", kFontTag);
    }
    return font;
}

const void* getMenuFont()
{
    static const void* font = nullptr;
    if (!font) {
        font = findInGroup0("interface/Plain Regular28", kFontTag);
    }
    return font;
}

// x and y give the centre, so 0.5, 0.5 with half extents of 0.5 covers the whole screen. The const
// is cast away because drawSprite2D takes a non-const record.
void drawSurfaceSprite(const void* texture, f32 x, f32 y, f32 halfX, f32 halfY, u32 flags,
                       const f32 colour[4])
{
    const f32 size[2] = {halfX, halfY};
    drawSprite2D(flags, size, static_cast<gfx::TextureRecord*>(const_cast<void*>(texture)), x, y, colour);
}

void drawLoadingScreen(f32 ox, f32 oy)
{
    LoadingScreen& screen = loadingScreen();
    // If either picture is missing, only a black band from 0.7575 to 0.9305 down the screen is
    // drawn, and emblemPhase stands still.
    if (!screen.titleScroll || !screen.background) {
        drawSurfaceSprite(nullptr, 0.5f, 0.844f, 0.5f, 0.0865f, 0, kBlack);
        return;
    }
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    // With no offset the left half ends at 0.505 and the right one begins at 0.5, so they overlap
    // slightly at the join.
    drawSurfaceSprite(screen.background, ox + 0.25f, oy + 0.5f, 0.255f, 0.5f, 4, kWhite);
    drawSurfaceSprite(screen.background, ox + 0.75f, oy + 0.5f, 0.25f, 0.5f, 12, kWhite);
    drawSurfaceSprite(screen.titleScroll, ox + 0.5f, oy + 0.35f, 0.35f, 0.125f, 4, kWhite);

    if (!(g_app && g_app->isSimulationPaused())) {
        screen.emblemPhase += gameValues().frameDelta * 0.2f;
        // Subtracting 1 instead of resetting to 0 keeps the overshoot: 0.98 plus 0.1 goes on at
        // 0.08.
        if (screen.emblemPhase >= 1.0f) {
            screen.emblemPhase -= 1.0f;
        }
    }

    if (!screen.hintHidden && !screen.hintLines[0].empty()) {
        const f32 y = oy + 0.735f;
        drawSurfaceSprite(screen.scrollSide, ox + 0.18f, y, 0.06f, 0.155f, 12, kWhite);
        drawSurfaceSprite(screen.scrollSide, ox + 0.82f, y, 0.06f, 0.155f, 4, kWhite);
        drawSurfaceSprite(screen.scrollMiddle, ox + 0.37f, y, 0.13f, 0.155f, 4, kWhite);
        drawSurfaceSprite(screen.scrollMiddle, ox + 0.63f, y, 0.13f, 0.155f, 4, kWhite);
        drawSurfaceSprite(screen.tipIcon, ox + 0.26f, y, 0.07f, 0.0931f, 4, kWhite);
        int lines = 1;
        if (!screen.hintLines[1].empty()) {
            lines = screen.hintLines[2].empty() ? 2 : 3;
        }
        // Keeps the middle of the text block at 0.74 for each line count: one line at 0.74, two at
        // 0.705 and 0.775, three at 0.67, 0.74 and 0.81.
        const f32 y0 = 0.67f + (lines == 1 ? 0.07f : (lines == 2 ? 0.035f : 0.0f));
        // The HUD's button-text call shows the pad-button tokens as icons; until the HUD draws
        // them the lines are plain text.
        const f32 size = 0.65f * widgetScaleFactor;
        for (int i = 0; i < 3 && !screen.hintLines[i].empty(); ++i) {
            drawText2D(static_cast<const Font*>(getHintFont()), screen.hintLines[i].c_str(), ox + 0.49f,
                       oy + y0 + 0.07f * f32(i), kBlack, size, 0);
        }
    }

    for (int i = 0; i < 5; ++i) {
        const f32 step = f32(i) / 3.0f;
        drawSurfaceSprite(screen.emblem, ox + 0.126f, oy + 4.0f / 3.0f - screen.emblemPhase / 3.0f + step,
                          0.05f, 0.16666667f, 4, kWhite);
    }
    for (int i = 0; i < 5; ++i) {
        const f32 step = f32(i) / 3.0f;
        drawSurfaceSprite(screen.emblem, ox + 0.88f, oy + screen.emblemPhase / 3.0f - 1.0f / 3.0f - step,
                          0.05f, 0.16666667f, 4, kWhite);
    }
    flush2D();
}

LoadingState::LoadingState()
{
    for (auto& line : loadingScreen().hintLines) {
        line.clear();
    }
}

const fw::RTTI& LoadingState::classRecord()
{
    static const fw::RTTI record("LoadingState", "zuvo::ZUvoGameState");
    return record;
}

void LoadingState::onEnter(const char*)
{
    LoadingScreen& screen = loadingScreen();
    screen.background = findInGroup0("interface/loading.tif", kSurfaceTag);
    screen.emblem = findInGroup0("interface/brolk_emblem_onrope.tif", kSurfaceTag);
    screen.scrollSide = findInGroup0("interface/menu_scroll_side.tif", kSurfaceTag);
    screen.scrollMiddle = findInGroup0("interface/menu_scroll_middle.tif", kSurfaceTag);
    screen.tipIcon = findInGroup0("interface/vazize_tip_icon.tif", kSurfaceTag);
    screen.titleScroll = ResourceManager::find("loc/eng/textures/loading_scroll.tif", kSurfaceTag);

    if (g_app) {
        const s32 state = g_app->getLevelState();
        // A level still present is ended here, because update requests the new one only when the
        // level is idle; one already unloading is left to finish.
        if (state != fw::LEVEL_NONE && state != fw::LEVEL_UNLOADING) {
            g_app->endLevel();
        }
    }
    killAllDynamicGraphs(DynamicEffectPool::instance());

    const char* path = nextLevelPath();
    // The part after the last slash names the level's text: "levels/menu" runs
    // "loc/eng/dialog/sec_menu" and stores "dialogueLines.sec_menu = nil" as the level-end script,
    // which drops those lines again when it is run.
    if (const char* slash = std::strrchr(path, '/')) {
        const std::string shortName = slash + 1;
        char text[kScriptTextCapacity];
        std::snprintf(text, sizeof text, "loc/eng/dialog/sec_%s", shortName.c_str());
        if (g_luaState) {
            runScriptResource(text, g_luaState);
        }
        if (isPlainName(shortName)) {
            std::snprintf(text, sizeof text, "dialogueLines.sec_%s = nil", shortName.c_str());
            gameValues().levelEndScript.assign(text);
        } else {
            logPrintf("LoadingState::onEnter - level name \"%s\" is not a plain name; its dialogue lines are "
                      "kept\n",
                      shortName.c_str());
            gameValues().levelEndScript.clear();
        }
    }

    if (g_app) {
        g_app->setLevelName(path);
    }
    gameValues().levelVersion.assign(nextLevelVersion());
    // Cleared on each entry, or update would take an earlier visit's request for this one and not
    // ask for the new level.
    loadRequested = false;

    const s32 index = levelMenuIndex();
    // An index of -1 shows no hint, while 3 looks up "dialogueLines.sec_menus.hint_3".
    // splitHintText turns a null result into empty lines.
    if (index == -1) {
        for (auto& line : screen.hintLines) {
            line.clear();
        }
    } else {
        char key[kHintKeyCapacity];
        std::snprintf(key, sizeof key, "dialogueLines.sec_menus.hint_%d", int(index));
        splitHintText(getTextByKey(key, nullptr), screen.hintLines);
    }
}

void LoadingState::update(f32, bool covered)
{
    if (!g_app) {
        return;
    }
    const bool smash = LevelFlow::instance().smashMode != 0;
    // The request waits until the level is idle and releaseFiles reports success; a false result
    // is tried again on the next update. This part also runs while covered, unlike the state
    // change below.
    if (!loadRequested && g_app->isLevelIdle()) {
        ResourceGroup* group = g_app->getResourceGroup(kLevelGroupKey);
        const bool released = !group || group->releaseFiles(2);
        if (released) {
            g_app->requestLevelLoad();
            loadRequested = true;
            if (smash && group) {
                group->load("menu_ingame_multi.res", false, false);
            }
        }
    }
    if (loadRequested && !covered && g_app->isLevelRunning()) {
        // In smash mode a running level is not enough: the change also waits until this texture
        // can be found.
        if (smash && !ResourceManager::find(kSmashHudTexture, kSurfaceTag)) {
            return;
        }
        if (g_gameFlow) {
            g_gameFlow->changeState(nextStateName(), 0.0f, false);
        }
    }
}

void LoadingState::onExit(const char*)
{
    LoadingScreen& screen = loadingScreen();
    for (auto& line : screen.hintLines) {
        line.clear();
    }
    // The shared screen outlives this visit, so without the reset a hint hidden once would stay
    // hidden on later loads.
    screen.hintHidden = false;
}

void LoadingState::renderPass3(bool)
{
    drawLoadingScreen(0.0f, 0.0f);
}
