#include "app/save/SaveStandIns.h"

#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <cstring>

namespace {

struct KeyNameRow {
    u32 code;
    const char* name;
};

// The keys of the default table; the input manager's own table names every key.
const KeyNameRow kKeyNames[] = {
    {0x01, "DIK_ESCAPE"},   {0x0F, "DIK_TAB"}, {0x10, "DIK_Q"},    {0x11, "DIK_W"},     {0x12, "DIK_E"},
    {0x1D, "DIK_LCONTROL"}, {0x1E, "DIK_A"},   {0x1F, "DIK_S"},    {0x20, "DIK_D"},     {0x2A, "DIK_LSHIFT"},
    {0x39, "DIK_SPACE"},    {0xC8, "DIK_UP"},  {0xCB, "DIK_LEFT"}, {0xCD, "DIK_RIGHT"}, {0xD1, "DIK_NEXT"},
};

const KeyBindingStub kDefaultBindings[KeyMapperStub::kActions] = {
    {"MOVE_UP", 0x11, 0},          {"MOVE_DOWN", 0x1F, 0},          {"MOVE_LEFT", 0x1E, 0},
    {"MOVE_RIGHT", 0x20, 0},       {"MOVE_BASIC_ATTACK", 0xCB, 0},  {"MOVE_STRONG_ATTACK", 0xCD, 0},
    {"MOVE_SPECIAL", 0xC8, 0},     {"MOVE_JUMP", 0x39, 0},          {"MOVE_BLOCK", 0x0F, 0x12},
    {"MOVE_FAIRY_DUST", 0x10, 0},  {"MOVE_PAUSE_GAME", 0x01, 0x2A}, {"MOVE_TOGGLE_CAMERA", 0xD1, 0},
    {"MOVE_TOGGLE_WALK", 0x1D, 0},
};

} // namespace

KeyMapperStub& KeyMapperStub::instance()
{
    static KeyMapperStub mapper;
    return mapper;
}

void KeyMapperStub::resetBindings()
{
    std::memcpy(bindings, kDefaultBindings, sizeof(bindings));
}

s32 KeyMapperStub::findAction(const char* name) const
{
    for (int i = 0; name && i < kActions; ++i)
        if (std::strcmp(bindings[i].name, name) == 0)
            return i;
    return -1;
}

const char* KeyMapperStub::keyName(u32 keyCode)
{
    for (const KeyNameRow& row : kKeyNames)
        if (row.code == keyCode)
            return row.name;
    return "";
}

namespace languageStub {

void* loadingScrollImage = nullptr;
void* questCompleteImage = nullptr;

void refreshFrontEndBackdrops() {}
void reloadStyleMeterConfig() {}

} // namespace languageStub
