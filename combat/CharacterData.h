// The combat and movement row of each fighting character (hit points, base damage, jumps,
// gravity, fairy-dust values, damage threshold, alignment, attribute flags), read from the script
// table "characterdata_list" at the game's first start and kept for the run.
#pragma once

#include "core/Types.h"

#include <string>

class LuaRef;

struct CharacterData {
    std::string name;
    s32 texgroup = 0;
    s32 hp = 1000;
    s32 basedmg = 0;
    f32 chip = 0.1f;
    s32 jumpcount = 1;
    f32 jumpimpulse = 0.0f;
    f32 gravityscaler = 1.0f;
    s32 fairycount = 0;
    f32 critfairymult = 1.0f;
    f32 fairydustspew = 0.0f;
    f32 damagethreshhold = 0.0f;
    f32 threshholdregain = 0.0f;
    s32 alignment = 2;
    u32 attributes = 0;

    // Every entry of "characterdata_list", keyed by its key's text; a later entry of the same
    // text replaces the earlier row.
    static void load();
    static void read(CharacterData& row, const LuaRef& table);
    // The row of name (followed by the number when it is not 0), else that of its linked base.
    static const CharacterData* find(const char* name, s32 number);
    static void clear();
    static int count();
};
