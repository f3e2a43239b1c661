/*
 * Carries the game from a finished level to the next one or to the menu. Entry ends the old level
 * and may push a save state; update then does nothing until it is uncovered. From there either
 * proceed sends it to moveOn, or menusPending makes it load the menu level and open the end
 * screen. The script starts the coin count and finally calls menuDone, which sets proceed. The
 * value coinCount doubles as the running flag: zero means that no count runs, and the shown figure
 * is then coinsMax.
 */
#include "app/states/State_NextLevel.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/level/LevelFlow.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "app/states/LoadingState.h"
#include "app/states/MenuState.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceManager.h"
#include "input/InputManager.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "script/ScriptCall.h"

#include <cmath>
#include <cstring>

bool g_showEndOfLevelMenus = false;

// Sorted by threshold, the piles cover icons 0 to 79 without gap or overlap: 0+5=5, 5+7=12,
// 12+10=22 and so on up to 70+10=80. The array order sets only what is drawn over what. Changing a
// capacity means moving the threshold of every pile that fills later.
const CoinPile kCoinPiles[kCoinPileCount] = {
    {0, 5, 0.10f, 0.87f, 0.88f, 0.0f},   {42, 8, 0.44f, 0.88f, 0.88f, 0.7f},
    {50, 8, 0.58f, 0.87f, 0.85f, 1.5f},  {22, 12, 0.25f, 0.90f, 0.93f, 2.5f},
    {70, 10, 0.71f, 0.87f, 0.86f, 0.9f}, {58, 12, 0.65f, 0.90f, 0.93f, 3.0f},
    {5, 7, 0.35f, 0.91f, 0.97f, 0.5f},   {34, 8, 0.50f, 0.91f, 0.97f, 1.2f},
    {12, 10, 0.18f, 0.92f, 1.00f, 1.9f},
};

namespace {

// Calling classRecord here builds the record during static initialisation instead of at its first
// use.
[[maybe_unused]] const fw::RTTI& registered = State_NextLevel::classRecord();

constexpr const char* kMenuLevel = "levels/menu";
constexpr const char* kEndGameFile = "menu_end_game.res";
// Released in this order when the screen goes.
const char* const kEndOfLevelFiles[] = {"menu_front.res", kEndGameFile};
constexpr const char* kEndBackdrop = "menus/end_game/backdrop_menu_endoflevel_0.tif";
constexpr const char* kCoinIcon = "menus/end_game/icon_coin_1.tif";
constexpr const char* kCountSound = "menus/end_game/sounds/sfx_coin_count";
constexpr const char* kFinalCoinSound = "menus/end_game/sounds/sfx_final_coin";
constexpr const char* kDismissScript = "g_dismissInfo.dismissOwner(false)";
constexpr f32 kIconsPerCoin = 0.06f;
constexpr f32 kIconWobble = 0.007f;
constexpr f32 kIconRise = 0.03f;
constexpr f32 kIconHalfWidth = 0.06f;
constexpr f32 kIconHalfHeight = 0.023994f;
const Vec3 kOrigin = {0.0f, 0.0f, 0.0f};

const ResourceTag kSurfaceTag = makeResourceTag("surf");

ResourceGroup* endOfLevelGroup()
{
    return g_app ? g_app->getResourceGroup(kLevelGroupKey) : nullptr;
}

const void* findInEndOfLevelGroup(const char* name, ResourceTag tag)
{
    ResourceGroup* group = endOfLevelGroup();
    return group ? ResourceManager::find(name, tag, group) : nullptr;
}

bool skipPressed()
{
    InputManager* input = InputManager::instance();
    return input && inputPressedOnce(input->pad(0), kCoinCountSkipSlot);
}

void requestSaveOfPlayedProfile()
{
    const Profile& profile = currentProfile();
    // A profile that was never loaded, or one in demo mode, is left unsaved and no state is
    // pushed.
    if (profile.version == kProfileNeverLoaded || profile.demoMode)
        return;
    MemcardManager::instance().profileDirty = 1;
    pushGameState(kMemcardSaveAutoState);
}

} // namespace

// A shown value of 210 gives 12.6, truncated to 12 icons. A running count of 10 gives 0.6, which
// truncates to 0 and is raised to 1.
s32 coinIconCount(f32 shown, f32 coinCount)
{
    const s32 count = s32(shown * kIconsPerCoin);
    return count == 0 && coinCount >= 1.0f ? 1 : count;
}

// For the pile with threshold 12 and capacity 10, a count of 9 gives 0 icons, 15 gives 3 and 40
// gives the full 10.
s32 coinPileIcons(const CoinPile& pile, s32 count)
{
    const s32 above = count - pile.threshold;
    return above < 0 ? 0 : above > pile.capacity ? pile.capacity : above;
}

void drawCoinPiles(const void* icon, s32 count)
{
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const CoinPile& pile : kCoinPiles) {
        const s32 icons = coinPileIcons(pile, count);
        // The scale changes only the icon size; the rise and the wobble between icons are the same
        // for all piles.
        const f32 halfX = kIconHalfWidth * pile.scale;
        const f32 halfY = kIconHalfHeight * pile.scale;
        f32 angle = pile.phase;
        for (s32 i = 0; i < icons; ++i) {
            drawSurfaceSprite(icon, pile.x + std::sin(angle) * kIconWobble, pile.y - kIconRise * f32(i),
                              halfX, halfY, 0, kWhite);
            // This recurrence scatters the icons sideways yet repeats exactly each frame, so no
            // positions need storing. A phase of 0 gives the angles 0, 8.1, 17.82.
            angle = 1.2f * angle + 8.1f;
        }
    }
}

// May be called repeatedly, as moveOn, onExit and the destructor do: a file without a record in
// the group is skipped, and without a group nothing happens.
void unloadEndOfLevelFiles()
{
    ResourceGroup* group = endOfLevelGroup();
    if (!group)
        return;
    // A file still loading has its reads cancelled by its release.
    for (const char* name : kEndOfLevelFiles)
        if (group->findRecord(name))
            group->releaseFile(name, kReleaseForce);
}

State_NextLevel* topNextLevelState()
{
    if (!g_gameFlow)
        return nullptr;
    const char* top = g_gameFlow->topName();
    zuvo::ZUvoGameState* state = g_gameFlow->currentState();
    // The name alone does not prove the type, so the record is checked as well before the
    // static_cast. Comparing addresses works because classRecord holds a single static record.
    if (!top || std::strcmp(top, kNextLevelStateName) != 0 || !state ||
        &state->getRTTI() != &State_NextLevel::classRecord())
        return nullptr;
    return static_cast<State_NextLevel*>(state);
}

const fw::RTTI& State_NextLevel::classRecord()
{
    static const fw::RTTI record("State_NextLevel", "zuvo::ZUvoGameState");
    return record;
}

State_NextLevel::~State_NextLevel()
{
    unloadEndOfLevelFiles();
}

void State_NextLevel::onEnter(const char*)
{
    // Exactly one of menusPending and proceed is set on entry, which picks the branch that update
    // takes.
    menusPending = g_showEndOfLevelMenus;
    proceed = !g_showEndOfLevelMenus;
    endScreenActive = false;
    countDelay = 0.0f;
    coinCount = 0.0f;
    coinsMax = 0;
    coinIcon = nullptr;
    countSound = nullptr;
    countVoice = nullptr;
    countVoiceHandle = nullptr;
    gfx::releaseAllRenderTargets();
    if (g_app) {
        const s32 levelState = g_app->getLevelState();
        // A level that is already gone or unloading is not ended a second time.
        if (levelState != fw::LEVEL_NONE && levelState != fw::LEVEL_UNLOADING)
            g_app->endLevel();
    }
    LevelFlow& flow = LevelFlow::instance();
    if (flow.active)
        flow.teardown();
    // Runs after the teardown so that script objects released by it can be collected too.
    collectScriptGarbageUntilSteady();
    // The save state runs on top of this one, which stays covered and idle until it pops.
    requestSaveOfPlayedProfile();
}

void State_NextLevel::onExit(const char*)
{
    endScreenActive = false;
    coinIcon = nullptr;
    countSound = nullptr;
    stopCountVoice();
    unloadEndOfLevelFiles();
}

void State_NextLevel::update(f32 dt, bool covered)
{
    if (covered)
        return;
    if (proceed) {
        moveOn();
        return;
    }
    if (menusPending) {
        // The two branches belong to different frames: the menu level is requested once the
        // application is idle, and the screen opens once that level runs and its backdrop can be
        // found. Until then each update just polls again.
        if (g_app && g_app->isLevelIdle()) {
            g_app->setLevelName(kMenuLevel);
            g_app->requestLevelLoad();
            if (ResourceGroup* group = endOfLevelGroup())
                group->load(kEndGameFile, false, false);
        } else if (g_app && g_app->isLevelRunning() && findInEndOfLevelGroup(kEndBackdrop, kSurfaceTag)) {
            openEndScreen();
        }
    }
    // Not an else branch, so a screen opened just above gets its first backdrop update in the same
    // frame.
    if (endScreenActive) {
        runCoinCount(dt);
        updateBackdrops(dt);
    }
}

// Nothing here clears proceed, so this runs again in each uncovered update until the state is
// left.
void State_NextLevel::moveOn()
{
    runScriptText(kDismissScript);
    gfx::releaseAllRenderTargets();
    unloadEndOfLevelFiles();
    const char* path = nextLevelPath();
    // An empty path means that no next level is set, and the menu is requested instead.
    if (path[0] != '\0') {
        if (g_app)
            g_app->requestLevel(path);
    } else if (GameApplication* game = gameApplication()) {
        game->requestMenu(false);
    }
}

void State_NextLevel::openEndScreen()
{
    if (UIManager* manager = g_app ? g_app->getUIManager() : nullptr)
        manager->inputSuspended = 0;
    loadBackdrops();
    // Both lookups come before the script call, because a count started from inside that script
    // needs countSound. Either result may be null; the count then runs without its sound or its
    // icons.
    coinIcon = findInEndOfLevelGroup(kCoinIcon, kSurfaceTag);
    countSound = soundDefinition(findInEndOfLevelGroup(kCountSound, kSoundDefinitionTag));
    callOptionalGlobal("gotoMenu_EndOfLevel_1", nullptr, 0);
    menusPending = false;
    endScreenActive = true;
}

void State_NextLevel::runCoinCount(f32 dt)
{
    if (coinCount == 0.0f || !(f32(coinsMax) > coinCount))
        return;
    // The step that ends the delay adds no coins. With a dt of 0.25 the delay goes 0.6, 0.35, 0.1,
    // 0, and the fourth step adds the first 50 coins.
    if (countDelay != 0.0f) {
        countDelay -= dt;
        if (countDelay <= 0.0f)
            countDelay = 0.0f;
    } else {
        coinCount += dt * kCoinCountRate;
    }
    // Tested outside the delay branch, so the skip also works before the count has begun to move.
    if (skipPressed())
        coinCount = f32(coinsMax);
    const bool finished = coinCount >= f32(coinsMax);
    // Finishing comes before the script call, so a script told 1 already finds coinCountDone true
    // and shownCoins at the full total.
    if (finished)
        finishCoinCount();
    const ScriptArgument finishedArg = scriptNumberArgument(finished ? 1.0 : 0.0);
    callOptionalGlobal("menuEndOfLevel_Update", &finishedArg, 1);
}

void State_NextLevel::finishCoinCount()
{
    coinCount = 0.0f;
    stopCountVoice();
    const auto* finalCoin = soundDefinition(ResourceManager::find(kFinalCoinSound, kSoundDefinitionTag));
    if (finalCoin && coinsMax != 0)
        SoundVoices::playOneShot(nullptr, finalCoin, 0, kOrigin);
}

// Both members are cleared whether or not the voice was still ours, so a repeated call does
// nothing.
void State_NextLevel::stopCountVoice()
{
    // The voice pool may have taken the voice back (a stop of every voice with release) and
    // handed it to another sound; that sound is not ours to stop.
    if (countVoice && SoundVoices::fromHandle(countVoiceHandle) == countVoice) {
        countVoice->stop();
        countVoice->release();
    }
    countVoice = nullptr;
    countVoiceHandle = nullptr;
}

void State_NextLevel::startCoinCount()
{
    u32 shownTotal = 0;
    LevelAwardTexts outputs;
    outputs.shownTotal = &shownTotal;
    LevelStats::instance().computeAward(0xFFFFFFFF, outputs);
    // With a maximum of 0, runCoinCount would return early on every step and the count would never
    // finish. A total of 0 therefore counts up to 1.
    coinsMax = shownTotal > 0 ? shownTotal : 1;
    // The start value is not zero because zero would mean that no count runs; shownCoins still
    // truncates it to 0.
    coinCount = kCoinCountStart;
    countDelay = kCoinCountDelay;
    // A second start must not leave the first count's voice playing with no owner.
    stopCountVoice();
    if (countSound) {
        countVoice = SoundVoices::startAt(nullptr, countSound, 0, kOrigin, 0.0f);
        countVoiceHandle = SoundVoices::handleOf(countVoice);
    }
}

u32 State_NextLevel::shownCoins() const
{
    return coinCount != 0.0f ? u32(coinCount) : coinsMax;
}

bool State_NextLevel::coinCountDone() const
{
    return coinCount == 0.0f;
}

// Clearing endScreenActive stops the count and the drawing at once, while leaving waits for
// update, outside the script's call.
void State_NextLevel::menuDone()
{
    endScreenActive = false;
    proceed = true;
}

void State_NextLevel::renderPass3(bool)
{
    if (!endScreenActive)
        return;
    drawBackdrops();
    // coinsMax stays 0 until the first count starts, so up to then only the backdrops are drawn.
    if (coinsMax == 0)
        return;
    // A missing icon leaves the piles undrawn: a null texture would draw plain quads.
    if (coinIcon) {
        // After the count has ended the total is used, which keeps the piles standing.
        const f32 shown = coinCount != 0.0f ? coinCount : f32(coinsMax);
        drawCoinPiles(coinIcon, coinIconCount(shown, coinCount));
    }
    flush2D();
}
