// The save-data script globals: the menus, the level scripts and the front end read and change the
// saved profile through them. Arguments are positional: numbers are truncated to integers, names
// are strings (a number is taken as its text), flags are false when missing, nil or false. Masks
// and money are whole 32-bit words, so they pass as script numbers unrounded.
#include "app/save/MemcardManager.h"
#include "script/ScriptNumbers.h"

#include <lua.hpp>

namespace {

// Registers the Lua globals through which scripts read and change the saved profile. Each wrapper
// reads its arguments from the Lua stack with the small readers below, calls the current profile
// or the manager, and returns how many results it pushed. The profile and the manager are looked
// up on each call, so a wrapper follows a change of slot or an installed test manager. Setters
// change memory only; the file is written when a save is requested, as cSaveCurProfile and
// cMemCard_clearSlot do.
Profile& profile()
{
    return currentProfile();
}
MemcardManager& manager()
{
    return MemcardManager::instance();
}

// lua_tonumber answers 0 for a missing or non-numeric argument, so such a call works with 0
// instead of raising a script error.
s32 intArg(lua_State* L, int index)
{
    return scriptInteger(lua_tonumber(L, index));
}
// This follows Lua's idea of truth, not C's: the number 0 and the empty string both count as true.
bool flagArg(lua_State* L, int index)
{
    return lua_toboolean(L, index) != 0;
}
// Anything but a string or number gives null, which the callee must accept. lua_tostring turns a
// number into a string in its stack slot, and the pointer belongs to Lua: it is good only while
// the argument stays on the stack, so a callee that keeps the name has to copy it.
const char* nameArg(lua_State* L, int index)
{
    return lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
}

// A 32-bit mask or sum of money: the script number's whole value, not its float. Values below 0
// are taken as the signed 32-bit words a script may have built; values beyond the range saturate.
u32 wordArg(lua_State* L, int index)
{
    const double value = lua_tonumber(L, index);
    // Only NaN differs from itself. It has to go first, since it fails every range test below and
    // converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // The two range tests keep the casts at the end defined: 5000000000 becomes 4294967295 and
    // -3000000000 becomes 0x80000000.
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    if (value <= -2147483648.0)
        return 0x80000000u;
    // Negative values go through s32 because converting a negative double straight to u32 is
    // undefined. So -1 becomes 0xFFFFFFFF, all bits set, while 3000000000 takes the unsigned way
    // and is kept as it is.
    return value < 0 ? u32(s32(value)) : u32(value);
}

// The word is pushed as unsigned, so a mask stored from -1 comes back to the script as 4294967295,
// not as -1.
int pushWord(lua_State* L, u32 value)
{
    lua_pushnumber(L, lua_Number(value));
    return 1;
}

int pushFlag(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int w_beenLoaded(lua_State* L)
{
    return pushFlag(L, profile().beenLoaded());
}
int w_finishedFirstLevel(lua_State* L)
{
    return pushFlag(L, profile().finishedFirstLevel());
}

int w_setScreenResolution(lua_State*)
{
    // True marks the call as a script's, which makes the manager run the layout hook after the
    // switch.
    manager().applyScreenResolution(true);
    return 0;
}

int w_resetScreenResolution(lua_State*)
{
    manager().resetScreenResolution();
    return 0;
}

int w_getString(lua_State* L)
{
    // lua_pushstring copies the text, so the script's string survives the next option call, which
    // overwrites the manager's message buffer.
    lua_pushstring(L, manager().getString(nameArg(L, 1)));
    return 1;
}

int w_incDecValue(lua_State* L)
{
    manager().incDecValue(nameArg(L, 1), flagArg(L, 2));
    return 0;
}

int w_canIncDecValue(lua_State* L)
{
    return pushFlag(L, manager().canIncDecValue(nameArg(L, 1), flagArg(L, 2)));
}

int w_setValue(lua_State* L)
{
    manager().setValue(nameArg(L, 1), intArg(L, 2));
    return 0;
}

int w_getDifficulty(lua_State* L)
{
    // The effective difficulty is computed by the profile; it is not a plain read of the
    // difficulty field that the options menu steps.
    return pushWord(L, profile().effectiveDifficulty());
}
int w_getMusicVolume(lua_State* L)
{
    return pushWord(L, profile().volumeMusic);
}
int w_getSoundFXVolume(lua_State* L)
{
    return pushWord(L, profile().volumeFX);
}
int w_getSubtitles(lua_State* L)
{
    return pushFlag(L, profile().subtitles != 0);
}
int w_getRumble(lua_State* L)
{
    // Rumble has no field in the options table, so the answer is fixed, matching the "on" text the
    // menu shows for it.
    return pushFlag(L, true);
}
int w_getCash(lua_State* L)
{
    return pushWord(L, profile().dinars);
}

int w_setCash(lua_State* L)
{
    profile().dinars = wordArg(L, 1);
    return 0;
}

int w_getUnlockables(lua_State* L)
{
    return pushWord(L, profile().unlockables);
}

int w_setUnlockables(lua_State* L)
{
    // The whole mask is replaced. A script that wants to add one bit has to read the mask with
    // cMemCard_getUnlockables and write it back with the bit added.
    profile().unlockables = wordArg(L, 1);
    return 0;
}

int w_hasUnlockable(lua_State* L)
{
    return pushFlag(L, profile().hasUnlockable(nameArg(L, 1)));
}

int w_purchaseUnlockable(lua_State* L)
{
    profile().purchase(nameArg(L, 1), wordArg(L, 2));
    return 0;
}

int w_costumeSelected(lua_State* L)
{
    return pushFlag(L, profile().costumeSelected(nameArg(L, 1), flagArg(L, 2)));
}

// The five characters' costume numbers.
template <u32 Profile::*Costume> int w_getCostume(lua_State* L)
{
    // The field is a template argument, so each character gets a function of its own with the
    // plain signature that Lua registration needs.
    return pushWord(L, profile().*Costume);
}

template <u32 Profile::*Costume> int w_setCostume(lua_State* L)
{
    profile().*Costume = u32(intArg(L, 1));
    return 0;
}

int w_getSelectedCommentary(lua_State* L)
{
    return pushWord(L, profile().selUnlockables);
}

int w_setSelectedCommentary(lua_State* L)
{
    profile().selUnlockables = wordArg(L, 1);
    return 0;
}

int w_commentarySelected(lua_State* L)
{
    return pushFlag(L, profile().commentarySelected(nameArg(L, 1), flagArg(L, 2)));
}

int w_cheatGiveCash(lua_State* L)
{
    profile().giftCash(intArg(L, 1));
    return 0;
}

int w_cheatUnlockLevels(lua_State*)
{
    profile().unlockAllLevels();
    return 0;
}

int w_commentaryOverride(lua_State* L)
{
    const char* track = nameArg(L, 1);
    // A missing name is passed on as an empty string and a null answer is returned as one, so the
    // script gets a string in each case.
    const char* result = currentCommentaryTrack(track ? track : "");
    lua_pushstring(L, result ? result : "");
    return 1;
}

int w_costumeCheat(lua_State* L)
{
    profile().costumeCheat(nameArg(L, 1));
    return 0;
}

int w_setSlot(lua_State* L)
{
    manager().selectSlot(intArg(L, 1));
    return 0;
}

int w_saveCurProfile(lua_State*)
{
    // Only the profile file is marked; changed options are not marked by this call.
    manager().requestSave(true, false);
    return 0;
}

// Clearing the slot is saved as any other change: the save state writes the file only when the
// profile is marked.
int w_clearSlot(lua_State*)
{
    profile().reset();
    manager().requestSave(true, false);
    return 0;
}

int w_getPercentDone(lua_State* L)
{
    lua_pushnumber(L, manager().percentDone(intArg(L, 1)));
    return 1;
}

// Keeps a script global callable where there is nothing to do; a script calling a name that is not
// registered would stop with an error.
int w_nothing(lua_State*)
{
    return 0;
}

int w_setLeavingLanguage(lua_State* L)
{
    manager().setLeavingLanguage(intArg(L, 1));
    return 0;
}

int w_getLanguage(lua_State* L)
{
    return pushWord(L, profile().language);
}

// The names are the interface to the scripts, so renaming one breaks its callers. The null pair at
// the end must stay last, because the registration loop stops there.
const luaL_Reg kMemcardFunctions[] = {
    {"cMemCard_beenLoaded", w_beenLoaded},
    {"cMemCard_finishedFirstLevel", w_finishedFirstLevel},
    {"cMemCard_setScreenResolution", w_setScreenResolution},
    {"cMemCard_resetScreenResolution", w_resetScreenResolution},
    {"cMemCard_getString", w_getString},
    {"cMemCard_incDecValue", w_incDecValue},
    {"cMemCard_canIncDecValue", w_canIncDecValue},
    {"cMemCard_setValue", w_setValue},
    {"cMemCard_getDifficulty", w_getDifficulty},
    {"cMemCard_getMusicVolume", w_getMusicVolume},
    {"cMemCard_getSoundFXVolume", w_getSoundFXVolume},
    {"cMemCard_getSubtitles", w_getSubtitles},
    {"cMemCard_getRumble", w_getRumble},
    {"cMemCard_getCash", w_getCash},
    {"cMemCard_setCash", w_setCash},
    {"cMemCard_getUnlockables", w_getUnlockables},
    {"cMemCard_setUnlockables", w_setUnlockables},
    {"cMemCard_hasUnlockable", w_hasUnlockable},
    {"cMemCard_purchaseUnlockable", w_purchaseUnlockable},
    {"cMemCard_costumeSelected", w_costumeSelected},
    {"cMemCard_getCostumeSelectedBrolk", w_getCostume<&Profile::costumeBrolk>},
    {"cMemCard_setCostumeSelectedBrolk", w_setCostume<&Profile::costumeBrolk>},
    {"cMemCard_getCostumeSelectedVesk", w_getCostume<&Profile::costumeVesk>},
    {"cMemCard_getCostumeSelectedLirra", w_getCostume<&Profile::costumeLirra>},
    {"cMemCard_getCostumeSelectedMaiden", w_getCostume<&Profile::costumeMaiden>},
    {"cMemCard_getCostumeSelectedPavrik", w_getCostume<&Profile::costumePavrik>},
    {"cMemCard_setCostumeSelectedVesk", w_setCostume<&Profile::costumeVesk>},
    {"cMemCard_setCostumeSelectedLirra", w_setCostume<&Profile::costumeLirra>},
    {"cMemCard_setCostumeSelectedMaiden", w_setCostume<&Profile::costumeMaiden>},
    {"cMemCard_setCostumeSelectedPavrik", w_setCostume<&Profile::costumePavrik>},
    {"cMemCard_getSelectedCommentary", w_getSelectedCommentary},
    {"cMemCard_setSelectedCommentary", w_setSelectedCommentary},
    {"cMemCard_commentarySelected", w_commentarySelected},
    {"cMemCard_cheat_GiveCash", w_cheatGiveCash},
    {"cMemCard_cheat_UnlockLevels", w_cheatUnlockLevels},
    {"cMemCard_musicCalc_Commentary_Override", w_commentaryOverride},
    {"cMemCard_costumeCheat", w_costumeCheat},
    {"cMemCard_setSlot", w_setSlot},
    {"cSaveCurProfile", w_saveCurProfile},
    {"cMemCard_clearSlot", w_clearSlot},
    {"cMemCard_getPercentDone", w_getPercentDone},
    {"cMemCard_setLeavingOptions", w_nothing},
    {"cMemCard_setLeavingLanguage", w_setLeavingLanguage},
    {"cMemCard_getLanguage", w_getLanguage},
    {"loadMemcardData", w_nothing},
    {nullptr, nullptr},
};

} // namespace

// Has to run on a Lua state before the scripts that use these globals; it sets each one anew,
// replacing a global of the same name.
void registerMemcardScripts(lua_State* L)
{
    for (const luaL_Reg* f = kMemcardFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
