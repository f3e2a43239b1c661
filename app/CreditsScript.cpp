// The credits' script interface: "cCredits_Create" and "cCredits_Destroy", and the methods of the
// "CreditFrame" values they hand out. A value whose frame has gone answers every method with
// nothing; no method raises a script error of its own (an item table's raising metatable raises
// in the calling script).
#include "app/Credits.h"

#include "app/MiscScripts.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "script/ScriptCommand.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <algorithm>
#include <string>

namespace {

const char* const kFrameTypeName = "CreditFrame";
constexpr f32 kDefaultTextColour[4] = {0.5f, 0.5f, 1.0f, 1.0f};

// The payload of a "CreditFrame" value.
struct FrameObject {
    CreditFrame* frame; // not owned; null once the frame has gone
};

FrameObject* frameObjectAt(lua_State* L, int index)
{
    auto* object = static_cast<FrameObject*>(lua_touserdata(L, index));
    if (!object || !lua_getmetatable(L, index))
        return nullptr;
    luaL_getmetatable(L, kFrameTypeName);
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return ours ? object : nullptr;
}

CreditFrame* frameAt(lua_State* L, int index)
{
    FrameObject* object = frameObjectAt(L, index);
    return object ? object->frame : nullptr;
}

f32 optionalNumber(lua_State* L, int index, f32 fallback)
{
    return lua_isnumber(L, index) ? scriptFloat(lua_tonumber(L, index)) : fallback;
}

// t[key] of the table at index as text (a number gives its text); fallback otherwise.
std::string fieldText(lua_State* L, int table, const char* key, const char* fallback)
{
    lua_getfield(L, table, key);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : fallback;
    lua_pop(L, 1);
    return value;
}

f32 fieldNumber(lua_State* L, int table, const char* key, f32 fallback)
{
    lua_getfield(L, table, key);
    const f32 value = optionalNumber(L, -1, fallback);
    lua_pop(L, 1);
    return value;
}

void readColour(lua_State* L, int table, f32 out[4])
{
    lua_getfield(L, table, "color");
    if (!lua_istable(L, -1)) {
        std::copy(kDefaultTextColour, kDefaultTextColour + 4, out);
    } else {
        const int colour = lua_gettop(L);
        out[0] = fieldNumber(L, colour, "r", 0.0f);
        out[1] = fieldNumber(L, colour, "g", 0.0f);
        out[2] = fieldNumber(L, colour, "b", 0.0f);
        out[3] = fieldNumber(L, colour, "a", 1.0f);
    }
    lua_pop(L, 1);
}

// A function argument as a reference; anything else clears the callback.
LuaRef functionArgument(lua_State* L, int index)
{
    if (!lua_isfunction(L, index))
        return LuaRef();
    lua_pushvalue(L, index);
    return LuaRef::fromTop(L);
}

const Font* namedFont(const std::string& name)
{
    if (name.empty())
        return Font::getDefault();
    return static_cast<const Font*>(ResourceManager::find(name.c_str(), makeResourceTag("font")));
}

int m_beginLine(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        frame->beginLine(lua_isnumber(L, 2) ? scriptInteger(lua_tonumber(L, 2)) : CREDIT_ALIGN_LEFT);
    return 0;
}

// The item's texts live in the method's frame, outside the protected read: the table is a
// script's own, and its metatable may raise. The frame is looked up again after the reads, which
// may have run a script that deleted it.
struct CreditItemRead {
    std::string text;
    std::string name; // the text's font, or the image's path
    f32 colour[4];
    f32 scale = 1.0f;
};

CreditFrame* openFrameAt(lua_State* L, int index)
{
    CreditFrame* frame = frameAt(L, index);
    return frame && frame->lineOpen ? frame : nullptr;
}

// Runs the read of an item's table (argument 2) under the protected call, raising its error once
// the read's texts are gone.
int addItem(lua_State* L, ScriptFunctionBody read)
{
    if (!openFrameAt(L, 1))
        return 0;
    int status;
    {
        CreditItemRead item;
        status = callScriptFunctionBody(L, read, &item);
    }
    return status != 0 ? lua_error(L) : 0;
}

// A missing table gives every default.
int m_addText(lua_State* L)
{
    return addItem(L, [](lua_State* L, void* data) {
        CreditItemRead& item = *static_cast<CreditItemRead*>(data);
        if (!lua_istable(L, 2)) {
            lua_settop(L, 1);
            lua_newtable(L);
        }
        item.text = fieldText(L, 2, "text", "");
        item.name = fieldText(L, 2, "font", kCreditsDefaultFont);
        readColour(L, 2, item.colour);
        if (CreditFrame* frame = openFrameAt(L, 1))
            frame->addItem(std::make_unique<CreditTextItem>(namedFont(item.name), item.text.c_str(),
                                                            widgetScaleFactor, item.colour));
        return 0;
    });
}

int m_addImage(lua_State* L)
{
    return addItem(L, [](lua_State* L, void* data) {
        CreditItemRead& item = *static_cast<CreditItemRead*>(data);
        if (lua_istable(L, 2)) {
            item.name = fieldText(L, 2, "path", "");
            item.scale = fieldNumber(L, 2, "scale", 1.0f);
        }
        auto* texture = static_cast<gfx::TextureRecord*>(
            item.name.empty() ? nullptr : ResourceManager::find(item.name.c_str(), makeResourceTag("surf")));
        if (CreditFrame* frame = openFrameAt(L, 1))
            frame->addItem(std::make_unique<CreditImageItem>(texture, item.scale));
        return 0;
    });
}

int m_endLine(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        frame->endLine();
    return 0;
}

int m_callBack(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        frame->setTimedCallback(functionArgument(L, 2), optionalNumber(L, 3, 1.0f));
    return 0;
}

int m_beginScroll(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        frame->scrolling = true;
    return 0;
}

int m_stopScroll(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        frame->scrolling = false;
    return 0;
}

int m_deleteSelf(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        CreditFrame::destroy(frame);
    return 0;
}

int m_scrollSpeed(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        frame->speed = optionalNumber(L, 2, 1.0f);
    return 0;
}

int m_setDirection(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        frame->setDirection(lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr);
    return 0;
}

int m_keyPressed(lua_State* L)
{
    if (CreditFrame* frame = frameAt(L, 1))
        frame->setKeyCallback(functionArgument(L, 2));
    return 0;
}

const luaL_Reg kFrameMethods[] = {
    {"beginLine", m_beginLine},       {"addText", m_addText},       {"addImage", m_addImage},
    {"endLine", m_endLine},           {"callBack", m_callBack},     {"beginScroll", m_beginScroll},
    {"stopScroll", m_stopScroll},     {"deleteSelf", m_deleteSelf}, {"scrollSpeed", m_scrollSpeed},
    {"setDirection", m_setDirection}, {"keyPressed", m_keyPressed}, {nullptr, nullptr},
};

int w_cCredits_Create(lua_State* L)
{
    const s32 c1 = scriptInteger(lua_tonumber(L, 1)), c2 = scriptInteger(lua_tonumber(L, 2)),
              c3 = scriptInteger(lua_tonumber(L, 3)), c4 = scriptInteger(lua_tonumber(L, 4));
    auto* object = static_cast<FrameObject*>(lua_newuserdata(L, sizeof(FrameObject)));
    object->frame = nullptr;
    luaL_getmetatable(L, kFrameTypeName);
    lua_setmetatable(L, -2);
    CreditFrame* frame = CreditFrame::create(c1, c2, c3, c4);
    object->frame = frame;
    lua_pushvalue(L, -1);
    frame->scriptObject = LuaRef::fromTop(L);
    return 1;
}

int w_cCredits_Destroy(lua_State*)
{
    CreditFrame::destroyAll();
    return 0;
}

const luaL_Reg kCreditFunctions[] = {
    {"cCredits_Create", w_cCredits_Create},
    {"cCredits_Destroy", w_cCredits_Destroy},
    {nullptr, nullptr},
};

} // namespace

void callCreditCallback(const LuaRef& function, const LuaRef* frameObject, int button)
{
    lua_State* L = g_luaState;
    if (!L || function.empty())
        return;
    function.push(L);
    if (frameObject) {
        lua_pushnumber(L, button);
        frameObject->push(L);
    }
    scriptCallOrDie(L, frameObject ? 2 : 0, 0);
}

void detachCreditFrameObject(const LuaRef& frameObject)
{
    lua_State* L = g_luaState;
    if (!L || frameObject.empty())
        return;
    frameObject.push(L);
    if (FrameObject* object = frameObjectAt(L, -1))
        object->frame = nullptr;
    lua_pop(L, 1);
}

void registerCreditScripts(lua_State* L)
{
    registerScriptType(L, kFrameTypeName, kFrameMethods);
    for (const luaL_Reg* f = kCreditFunctions; f->name; ++f)
        lua_register(L, f->name, f->func);
}
