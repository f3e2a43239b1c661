/*
 * Edits the castle-smash options, keeps them within what the profile has unlocked, and starts the
 * match from them. The values live in the shared smash record, not in the state, which holds only
 * the cursors, the loading flags and a timer. A step runs from incDec through steppedOption, which
 * finds the new value, to a set-up event that has it stored, after which the script redraws the
 * screen. Entering either opens the set-up at once or leaves update to wait for the front-end file
 * and then the menu level. Most operations first ask currentNetMatchState, so they do nothing once
 * another state is on top.
 */
#include "app/states/State_NetMatch.h"

#include "app/Application.h"
#include "app/GameFlow.h"
#include "app/GameValues.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "app/states/LoadingState.h"
#include "app/states/MenuState.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "input/InputManager.h"
#include "input/MenuInput.h"
#include "multiplayer/net/NetEvent.h"
#include "render/Frame.h"
#include "script/ScriptCall.h"
#include "ui/widgets/UIManager.h"
#include "world/smash/SmashRecord.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ResourceTag kSurfaceTag = makeResourceTag("surf");
constexpr int kFrontEndGroupKey = 2;
constexpr const char* kMenuLevel = "levels/menu";
constexpr const char* kMenuLevelVersion = "default";
constexpr const char* kOpenSetupScript = "gotoMenu_MultiPlayer_1";
constexpr const char* kRefreshScript = "menuMultiPlayer_1_Update";
constexpr const char* kBackToMainScript = "gotoMenu_Main_WithStateSwitch";

// The seconds after entering before player 0's back and choose count.
constexpr f32 kBackGuard = 1.0f;
// Both guards are compared with elapsed, which openSetup sets back to zero, so they run from the
// opening of the menu and not from the start of loading.
constexpr f32 kStartGuard = 1.5f;

// These counts serve both as the range limits in inRange and as the wrap-around length in
// stepAllowed, so a new character, style or map has to be counted here to be reachable.
constexpr s32 kCharacters = 5;
constexpr s32 kCastleStyles = 3;
constexpr s32 kMaps = 3;
constexpr u32 kOnePlayerGameType = 2;
constexpr s32 kFewestTowers = 1;
constexpr s32 kMostTowers = 10;
constexpr s32 kShortestTime = 30;
constexpr s32 kLongestTime = 600;
constexpr s32 kTimeStep = 10;
constexpr s32 kFewestRounds = 1;
constexpr s32 kMostRounds = 5;
constexpr f32 kMatchValues = 32.0f; // the launch's random match value is 0..31

// The unlockable a value needs, or null.
const char* requiredUnlockable(s32 row, s32 value)
{
    // Null means the value is free to use, but also that it is unknown; isAllowed therefore checks
    // the range first.
    switch (row) {
    case State_NetMatch::ROW_CHARACTER_1:
    case State_NetMatch::ROW_CHARACTER_2:
        return value == 3 ? "multiCharCyl" : value == 4 ? "multiCharDwr" : nullptr;
    case State_NetMatch::ROW_CASTLE_1:
    case State_NetMatch::ROW_CASTLE_2:
        return value == 2 ? "multiCastleFire" : nullptr;
    case State_NetMatch::ROW_MAP:
        return value == 2 ? "multiMapFire" : nullptr;
    default:
        return nullptr;
    }
}

bool inRange(s32 row, s32 value, u32 gameType)
{
    switch (row) {
    case State_NetMatch::ROW_CHARACTER_1:
    case State_NetMatch::ROW_CHARACTER_2:
        return value >= 0 && value < kCharacters;
    case State_NetMatch::ROW_CASTLE_1:
    case State_NetMatch::ROW_CASTLE_2:
        return value >= 0 && value < kCastleStyles;
    case State_NetMatch::ROW_MAP:
        return value >= 0 && value < kMaps;
    case State_NetMatch::ROW_GAME_TYPE:
        return value == 0 || value == 1;
    case State_NetMatch::ROW_ROUNDS:
        return value == 1 || value == 3 || value == 5;
    case State_NetMatch::ROW_LIMIT:
        // The limit is judged by the game type passed in: 120 is a valid time but far above the 10
        // towers of game type 0.
        return gameType == 0 ? value >= kFewestTowers && value <= kMostTowers
                             : value >= kShortestTime && value <= kLongestTime;
    default:
        return false;
    }
}

// The record's field of a row; row 7 by the game type. Null outside 0..7.
u32* optionField(smash::SmashRecord& r, s32 row)
{
    // The pointer leads into the record itself, so writing through it changes the option directly.
    switch (row) {
    case State_NetMatch::ROW_CHARACTER_1:
        return &r.character[0];
    case State_NetMatch::ROW_CASTLE_1:
        return &r.castleType[0];
    case State_NetMatch::ROW_CHARACTER_2:
        return &r.character[1];
    case State_NetMatch::ROW_CASTLE_2:
        return &r.castleType[1];
    case State_NetMatch::ROW_MAP:
        return &r.mapChoice;
    case State_NetMatch::ROW_GAME_TYPE:
        return &r.gameType;
    case State_NetMatch::ROW_ROUNDS:
        return &r.rounds;
    case State_NetMatch::ROW_LIMIT:
        // Towers and time are separate fields, so switching the game type and back finds the
        // earlier limit unchanged. The pointer is only right for the game type at the time of the
        // call.
        return r.gameType == 0 ? &r.targetTowers : &r.timeLimit;
    default:
        return nullptr;
    }
}

// The next (step 1) or previous (step -1) allowed value of the row after value, wrapping within
// 0..count-1; the value itself when no other is allowed.
s32 stepAllowed(s32 row, s32 value, s32 step, s32 count)
{
    s32 v = value;
    // After count steps the search is back at the starting value, so it ends even when every other
    // value is locked.
    for (s32 i = 0; i < count; ++i) {
        // The remainder of a negative number is negative in C++, hence the added count: from 0
        // down with count 3, -1 % 3 is -1, plus 3 is 2. If 2 is locked, the next round gives 1.
        v = ((v + step) % count + count) % count;
        if (netMatchLobby::isAllowed(row, v))
            return v;
    }
    return value;
}

// Steps past the character the other side holds: from 0 upwards with the other side on 1, the
// first step gives 1 and the second 2. Characters 0 to 2 need no unlockable, so the second step
// always finds one that differs from the other side's.
s32 steppedCharacter(s32 row, s32 value, s32 step, s32 other)
{
    s32 v = stepAllowed(row, value, step, kCharacters);
    if (v == other)
        v = stepAllowed(row, v, step, kCharacters);
    return v;
}

// Moves by two to stay on the odd counts 1, 3 and 5 that inRange accepts. Raising 5 would give 7
// and wraps to 1; lowering 1 would give -1 and wraps to 5.
s32 steppedRounds(s32 value, bool raise)
{
    if (raise)
        return value + 2 > kMostRounds ? kFewestRounds : value + 2;
    return value - 2 < kFewestRounds ? kMostRounds : value - 2;
}

// Towers move by 1 and wrap between 1 and 10, times by 10 seconds between 30 and 600. Raising 600
// gives 610, which is past the end, so 30 is returned; lowering 30 returns 600.
s32 steppedLimit(s32 value, bool raise, u32 gameType)
{
    if (gameType == 0) {
        if (raise)
            return value + 1 > kMostTowers ? kFewestTowers : value + 1;
        return value - 1 < kFewestTowers ? kMostTowers : value - 1;
    }
    if (raise)
        return value + kTimeStep > kLongestTime ? kShortestTime : value + kTimeStep;
    return value - kTimeStep < kShortestTime ? kLongestTime : value - kTimeStep;
}

// The row's value one step up or down; the value itself for a row without options.
s32 steppedOption(s32 row, bool raise)
{
    const smash::SmashRecord& r = smash::smashRecord();
    const s32 value = netMatchLobby::optionValue(row);
    const s32 step = raise ? 1 : -1;
    switch (row) {
    case State_NetMatch::ROW_CHARACTER_1:
        // Each side is given the other's current character as the one to step past.
        return steppedCharacter(row, value, step, s32(r.character[1]));
    case State_NetMatch::ROW_CHARACTER_2:
        return steppedCharacter(row, value, step, s32(r.character[0]));
    case State_NetMatch::ROW_CASTLE_1:
    case State_NetMatch::ROW_CASTLE_2:
        return stepAllowed(row, value, step, kCastleStyles);
    case State_NetMatch::ROW_MAP:
        return stepAllowed(row, value, step, kMaps);
    case State_NetMatch::ROW_GAME_TYPE:
        // With two choices, raising and lowering both switch to the other one.
        return value == 0 ? 1 : 0;
    case State_NetMatch::ROW_ROUNDS:
        return steppedRounds(value, raise);
    case State_NetMatch::ROW_LIMIT:
        return steppedLimit(value, raise, r.gameType);
    default:
        return value;
    }
}

// A changed option takes the set-up event's road: {kind 1, row, value} applied at once; the
// event's set-setting row (start-up fills it) stores it.
void applySetupEvent(s32 row, s32 value)
{
    NetEvent_GameSetup event;
    event.kind = 1;
    event.setting = u32(row);
    event.value = u32(value);
    event.applyLocal();
}

void refreshScreen()
{
    callOptionalGlobal(kRefreshScript, nullptr, 0);
}

// The options the profile may not choose fall back; the one-player game type is not offered.
void resetDisallowedOptions()
{
    smash::SmashRecord& r = smash::smashRecord();
    using netMatchLobby::isAllowed;
    // The two characters fall back as a pair. Resetting only the locked one to 0 could put it on
    // the character the other side already has.
    if (!isAllowed(State_NetMatch::ROW_CHARACTER_1, s32(r.character[0])) ||
        !isAllowed(State_NetMatch::ROW_CHARACTER_2, s32(r.character[1]))) {
        r.character[0] = 0;
        r.character[1] = 1;
    }
    if (!isAllowed(State_NetMatch::ROW_CASTLE_1, s32(r.castleType[0])) ||
        !isAllowed(State_NetMatch::ROW_CASTLE_2, s32(r.castleType[1]))) {
        r.castleType[0] = 0;
        r.castleType[1] = 1;
    }
    if (!isAllowed(State_NetMatch::ROW_MAP, s32(r.mapChoice)))
        r.mapChoice = 0;
}

ResourceGroup* frontEndGroup()
{
    return g_app ? g_app->getResourceGroup(kFrontEndGroupKey) : nullptr;
}

bool mainBackdropLoaded()
{
    // The main backdrop surface stands for the whole front-end file: update takes the file as
    // loaded once this surface can be found in the group.
    ResourceGroup* group = frontEndGroup();
    return group && ResourceManager::find(kMainBackdrop, kSurfaceTag, group);
}

bool menuControllerShown()
{
    UIManager* manager = g_app ? g_app->getUIManager() : nullptr;
    return manager && manager->topController();
}

// Player 0's press of the menu action, taken; never before the guard has passed.
bool takePress(int action, bool guardPassed)
{
    InputManager* input = InputManager::instance();
    // The guard is tested first, so before it has passed the press is not taken and stays
    // available.
    return guardPassed && input && takeMenuPress(input->menu(0), action);
}

[[maybe_unused]] const fw::RTTI& registered = State_NetMatch::classRecord();

} // namespace

// ---- the lobby's operations

namespace netMatchLobby {

bool isAllowed(s32 row, s32 value)
{
    if (!inRange(row, value, smash::smashRecord().gameType))
        return false;
    const char* unlockable = requiredUnlockable(row, value);
    return !unlockable || currentProfile().hasUnlockable(unlockable);
}

s32 optionValue(s32 row)
{
    const u32* field = optionField(smash::smashRecord(), row);
    return field ? s32(*field) : 0;
}

void setSetting(u32 row, u32 value)
{
    // The value is compared while still unsigned. Anything above 600, the largest value of any
    // row, is refused before the conversion to s32, so a huge number cannot turn negative there.
    if (!currentNetMatchState() || row >= u32(State_NetMatch::kOptionRows) || value > u32(kLongestTime))
        return;
    // The limit is checked against the game type now in the record, so a new game type has to be
    // stored before a limit meant for it. Passing this check also means that optionField has a
    // field for the row.
    if (!inRange(s32(row), s32(value), smash::smashRecord().gameType))
        return;
    *optionField(smash::smashRecord(), s32(row)) = value;
    refreshScreen();
}

void validateSettings()
{
    if (!currentNetMatchState())
        return;
    resetDisallowedOptions();
    refreshScreen();
}

void launchMatch()
{
    smash::SmashRecord& r = smash::smashRecord();
    // Two sides on character 0 become 0 and 1. With both on 2 and the characters 3 and 4 locked,
    // side 2 wraps round to 0.
    if (r.character[0] == r.character[1])
        r.character[1] =
            u32(stepAllowed(State_NetMatch::ROW_CHARACTER_2, s32(r.character[1]), 1, kCharacters));
    if (InputManager* input = InputManager::instance())
        input->setGameKeysActive(true);
    NetEvent_LaunchGame launch;
    launch.text[0] = '\0';
    // The conversion drops the fraction, so 31.9 gives 31; the minimum covers a draw of exactly
    // 32, which would otherwise fall outside the range.
    launch.seed = std::min(u32(randomRange(0.0f, kMatchValues)), u32(kMatchValues) - 1);
    launch.apply(nullptr);
}

} // namespace netMatchLobby

State_NetMatch* currentNetMatchState()
{
    if (!g_gameFlow)
        return nullptr;
    // The name and the class record must both match before the cast. classRecord returns the same
    // static object on each call, so comparing addresses is enough to tell the class.
    const char* top = g_gameFlow->topName();
    zuvo::ZUvoGameState* state = g_gameFlow->currentState();
    if (!top || std::strcmp(top, kNetMatchStateName) != 0 || !state ||
        &state->getRTTI() != &State_NetMatch::classRecord())
        return nullptr;
    return static_cast<State_NetMatch*>(state);
}

// ---- the state

const fw::RTTI& State_NetMatch::classRecord()
{
    static const fw::RTTI record("State_NetMatch", "zuvo::ZUvoGameState");
    return record;
}

void State_NetMatch::onEnter(const char*)
{
    joinCount = 0;
    joinOffset = 0;
    elapsed = 0.0f;
    rowPlayer1 = 0;
    rowPlayer2 = 2;
    setupActive = false;
    waitingForMenuRes = false;
    menuLevelRequested = false;
    ResourceGroup* group = frontEndGroup();
    // With the file already known to the group, or with no group at all, the set-up opens straight
    // away. Otherwise the load is only started here and update carries on from waitingForMenuRes.
    if (group && !group->findRecord(kFrontEndFile)) {
        waitingForMenuRes = true;
        group->load(kFrontEndFile, false, false);
    } else {
        openSetup();
    }
}

void State_NetMatch::openSetup()
{
    // The set-up is not opened while the state is not the current one; setupActive then stays
    // false and incDec ignores its calls.
    if (currentNetMatchState() != this)
        return;
    setupActive = true;
    rowPlayer1 = ROW_CASTLE_1;
    rowPlayer2 = ROW_CASTLE_2;
    elapsed = 0.0f;
    smash::SmashRecord& r = smash::smashRecord();
    if (r.gameType == kOnePlayerGameType)
        r.gameType = 0;
    // The options are put right before the script opens the menu, so that it does not show a value
    // the profile may not choose.
    resetDisallowedOptions();
    callOptionalGlobal(kOpenSetupScript, nullptr, 0);
}

void State_NetMatch::update(f32 dt, bool)
{
    // Waiting has two stages: first the front-end file, during which nothing else in update runs,
    // then the menu level. The set-up opens in the first update that finds a level running.
    if (waitingForMenuRes) {
        if (!mainBackdropLoaded())
            return;
        if (g_app && g_app->isLevelRunning()) {
            openSetup();
            waitingForMenuRes = false;
            menuLevelRequested = false;
        } else if (g_app && !menuLevelRequested) {
            // The level's name and version are set before the load is requested.
            g_app->setLevelName(kMenuLevel);
            gameValues().levelVersion.assign(kMenuLevelVersion);
            g_app->requestLevelLoad();
            // Keeps the request from being repeated in each update until the level runs.
            menuLevelRequested = true;
        }
    }
    elapsed += dt;
    // The set-up menu's own back (its root's cancel) comes first; this one serves without it.
    if (takePress(MENU_BACK, elapsed > kBackGuard && !menuControllerShown())) {
        // Without an open set-up the press is already taken, but the script is not called and the
        // update ends.
        if (!setupActive)
            return;
        callOptionalGlobal(kBackToMainScript, nullptr, 0);
    }
    if (takePress(MENU_CHOOSE, elapsed > kStartGuard && setupActive)) {
        netMatchLobby::launchMatch();
        // Leaves at once, so no option is stepped after the launch has been applied.
        return;
    }
    // Left and right step player 1's row down and up.
    if (takePress(MENU_LEFT, setupActive))
        incDec(3, 0, false, 0);
    else if (takePress(MENU_RIGHT, setupActive))
        incDec(2, 0, false, 0);
    updateBackdrops(dt);
}

void State_NetMatch::onExit(const char*)
{
    waitingForMenuRes = false;
    menuLevelRequested = false;
    gfx::releaseAllRenderTargets();
}

void State_NetMatch::renderPass3(bool)
{
    if (waitingForMenuRes)
        drawLoadingScreen(0.0f, 0.0f);
    else
        drawBackdrops();
}

s32 State_NetMatch::optionValue(s32 index) const
{
    if (index == -2)
        return rowPlayer2;
    if (index == -1)
        return rowPlayer1;
    return netMatchLobby::optionValue(index);
}

void State_NetMatch::incDec(s32 action, s32 player, bool hasRow, s32 row)
{
    // Calls can also come from the script, so the state checks for itself that it is current and
    // that the set-up is open.
    if (currentNetMatchState() != this || !setupActive)
        return;
    if (action == 0 || action == 1) {
        if (hasRow) {
            rowPlayer1 = row;
        } else if (player == 0) {
            // Player 1's cursor runs through all eight rows and wraps: action 0 goes from 7 to 0,
            // action 1 from 0 to 7.
            rowPlayer1 = action == 0 ? (rowPlayer1 >= ROW_LIMIT ? 0 : rowPlayer1 + 1)
                                     : (rowPlayer1 <= 0 ? ROW_LIMIT : rowPlayer1 - 1);
        } else {
            // Player 2's cursor only swaps between rows 2 and 3, that side's character and castle,
            // so both actions have the same effect.
            rowPlayer2 = action == 0 ? (rowPlayer2 >= ROW_CASTLE_2 ? ROW_CHARACTER_2 : rowPlayer2 + 1)
                                     : (rowPlayer2 <= ROW_CHARACTER_2 ? ROW_CASTLE_2 : rowPlayer2 - 1);
        }
        refreshScreen();
        return;
    }
    // Only player 1 as an index, the second player, uses the second cursor; any other index acts
    // on the first.
    const s32 acting = player == 1 ? rowPlayer2 : rowPlayer1;
    if (acting == -1)
        return;
    // A row handed in with hasRow is stored as given, so it may lie outside 0 to 7. Row -1 has
    // already returned above; any other such row sends no event and only refreshes the screen.
    if (acting >= 0 && acting < kOptionRows)
        applySetupEvent(acting, steppedOption(acting, action == 2));
    refreshScreen();
}
