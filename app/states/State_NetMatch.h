// The castle-smash set-up screen ("netmatch"): two players on one machine choose their characters
// and castles, the map, the game type, the rounds and the match limit, then launch the match. On
// entry it makes sure the front-end file and the menu level are loaded, opens the set-up menu
// through the script, and lets the script read and step the eight options on the players' behalf.
// Of player 1's menu actions it reads left and right (the selected row's value down and up) and
// choose (the launch, 1.5 s after entering), and back while no set-up menu is shown.
// The options live in the castle-smash record (smash::smashRecord); a changed option goes through
// the set-up event and the launch through the launch event, both applied at once (there is no
// network transport: the network script functions do nothing useful).
#pragma once

#include "app/ZUvoGameState.h"
#include "core/Types.h"

struct lua_State;

constexpr const char* kNetMatchStateName = "netmatch";

class State_NetMatch final : public zuvo::ZUvoGameState {
public:
    static constexpr int kOptionRows = 8;
    static constexpr int kJoinNames = 4;
    static constexpr int kJoinNameCapacity = 32;
    // The rows: 0 and 2 the sides' characters, 1 and 3 their castle styles, 4 the map, 5 the game
    // type, 6 the rounds, 7 the match limit (the count of target towers in game type 0, else the
    // time in seconds).
    enum Row : s32 {
        ROW_CHARACTER_1 = 0,
        ROW_CASTLE_1 = 1,
        ROW_CHARACTER_2 = 2,
        ROW_CASTLE_2 = 3,
        ROW_MAP = 4,
        ROW_GAME_TYPE = 5,
        ROW_ROUNDS = 6,
        ROW_LIMIT = 7,
    };

    void onEnter(const char* previousState) override;
    void update(f32 dt, bool covered) override; // covered is not looked at
    void onExit(const char* nextState) override;
    void renderPass3(bool covered) override; // the loading screen while waiting, else the backdrops
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "State_NetMatch" under "zuvo::ZUvoGameState"

    // Opens the set-up menu (cursors on rows 1 and 3), first taking back the one-player game type
    // and any option the profile may not choose; only while "netmatch" is the current state.
    void openSetup();
    // "cState_NetMatch_GameSetup_GetOptionValue": -2 and -1 the cursors, 0..7 the rows' values,
    // any other index 0.
    s32 optionValue(s32 index) const;
    // "cState_NetMatch_GameSetup_IncDec": actions 0 and 1 move a cursor (to row when hasRow), 2
    // raises and any other lowers the acting player's option; only while the set-up is open.
    void incDec(s32 action, s32 player, bool hasRow, s32 row);

    bool waitingForMenuRes = false;  // the front-end file or the menu level is still loading
    bool menuLevelRequested = false; // "levels/menu" has been asked for
    bool setupActive = false;        // the set-up menu is open
    f32 elapsed = 0.0f;              // seconds since entering; guards the back and start buttons
    u32 joinCount = 0;               // the join list, always empty
    u32 joinOffset = 0;
    s32 rowPlayer1 = 0; // player 1's cursor, 0..7
    s32 rowPlayer2 = 2; // player 2's cursor, 2..3
    char joinNames[kJoinNames][kJoinNameCapacity] = {};
};

// The lobby's operations on the castle-smash record, as the set-up event, the script and the
// state use them.
namespace netMatchLobby {

// Whether the current profile may choose the value on the row (its range, then its unlockable:
// characters 3 "multiCharCyl" and 4 "multiCharDwr", castle style 2 "multiCastleFire", map 2
// "multiMapFire"). Rows past 7 allow nothing.
bool isAllowed(s32 row, s32 value);
// The row's value in the record; row 7 by the game type. 0 for a row outside 0..7.
s32 optionValue(s32 row);
// The set-up event's set-setting operation: only while "netmatch" is the current state, stores
// a value its row allows (row 7 into the count or the time limit by the game type), then calls
// "menuMultiPlayer_1_Update". A row or value outside the row's range changes nothing.
void setSetting(u32 row, u32 value);
// The set-up event's re-check: while "netmatch" is current, the options the profile may not
// choose fall back (characters to 0 and 1, castle styles to 0 and 1, the map to 0), then the
// screen is refreshed ("menuMultiPlayer_1_Update").
void validateSettings();
// Side 2 moves off side 1's character, the key-remapping flag is set and the launch event (no
// name, a random match value 0..31) is applied at once.
void launchMatch();

} // namespace netMatchLobby

// The "netmatch" state when it is the current one; null otherwise.
State_NetMatch* currentNetMatchState();

// The "cState_NetMatch_*" script globals.
void registerNetMatchScripts(lua_State* L);
