// The widget's script side: its script object and class metatables, the property tables, the
// callback convention and the three widget globals.
#include "ui/widgets/Widget.h"

#include "render/text/UIUnits.h"
#include "scene/EffectHolder.h"
#include "script/LuaVector.h"
#include "script/ScriptState.h"
#include "ui/widgets/UIManager.h"

#include <lua.hpp>

#include <cstring>

bool (*widgetDisplayIsAnamorphic)() = nullptr;

namespace {

// The registry key of the set of widget class metatables (metatable -> its class name).
const char kClassSetKey = 0;

// Leaves the set on the stack, making it on first use. The key is the address of kClassSetKey, so
// it cannot collide with a class name or another string key in the registry.
void pushClassSet(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kClassSetKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kClassSetKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Lua's truth: nil and false are false, everything else is true, so a property set to the number 0
// is switched on.
bool truth(lua_State* L, int index)
{
    return lua_toboolean(L, index) != 0;
}

int w_getProperty(lua_State* L)
{
    Widget* w = methodSelf(L);
    if (!w)
        return 0;
    const char* name = toWidgetString(L, 2);
    w->getProperty(name, L);
    return 1;
}

// A property name copied into a buffer without a destructor: script errors unwind past it.
struct PropertyName {
    char text[128];
};

// strncpy writes no terminator when the name fills the space, hence the explicit one; longer names
// are cut to 127 characters.
void copyName(PropertyName& out, const char* name)
{
    std::strncpy(out.text, name, sizeof out.text - 1);
    out.text[sizeof out.text - 1] = 0;
}

void setPropertyBody(Widget* w, lua_State* L, void* data)
{
    w->setProperty(static_cast<PropertyName*>(data)->text, L);
}

int w_setProperty(lua_State* L)
{
    Widget* w = methodSelf(L);
    if (!w)
        return 0;
    // Makes index 3 exist and be the top: a missing value becomes nil and extra arguments are
    // dropped.
    lua_settop(L, 3);
    PropertyName name;
    copyName(name, toWidgetString(L, 2));
    // The guard inside has gone by the time the error is raised again, with the message on top
    // where lua_error takes it.
    if (runWidgetProtected(L, w, setPropertyBody, &name, 3) != 0)
        lua_error(L);
    return 0;
}

int w_getChild(lua_State* L)
{
    Widget* w = methodSelf(L);
    if (!w)
        return 0;
    w->pushChild(toWidgetInt(L, 2), L);
    return 1;
}

int w_refresh(lua_State* L)
{
    Widget* w = methodSelf(L);
    if (!w)
        return 0;
    WidgetGuard guard(w);
    w->requestLayout();
    return 0;
}

int w_resizeWidget4x3(lua_State* L)
{
    Widget* w = toWidget(L, 1);
    // Accepts aspects around 4:3 (1.333), which includes 5:4 (1.25); 16:10 (1.6) and 16:9 (1.78)
    // are left alone.
    if (!w || !(w->aspect > 1.2f && w->aspect < 1.35f) || !lua_istable(L, 2))
        return 0;
    int status;
    {
        WidgetGuard guard(w);
        status = applyDefinition(L, w, 2);
        if (status == 0 && !guard.doomed()) {
            // Set just around the layout request, so the flag is seen by what runs inside that
            // call and by no later layout.
            w->resizing4x3 = 1;
            w->requestLayout();
            w->resizing4x3 = 0;
        }
    }
    // Raised once the guard has gone: a bad property must not leave the widget undeletable.
    return status != 0 ? lua_error(L) : 0;
}

int w_widgetScaleFactor(lua_State* L)
{
    lua_pushnumber(L, widgetScaleFactor);
    return 1;
}

int w_dontStretchAnamorphic(lua_State* L)
{
    Widget* w = toWidget(L, 1);
    if (!w || !widgetDisplayIsAnamorphic || !widgetDisplayIsAnamorphic())
        return 0;
    // Narrows the reported size to nine tenths, so 200 by 50 becomes 180 by 50. Nothing records
    // that it was done, so a second call narrows again from whatever size is then reported.
    Vec2 current;
    w->getCurrentSize(&current);
    const Vec2 narrowed = {current.x * 0.9f, current.y};
    w->setSize(&narrowed);
    return 0;
}

// --- the base properties ------------------------------------------------------------------------

using PropertySetter = void (*)(Widget* w, lua_State* L);

struct PropertyEntry {
    const char* name;
    PropertySetter set;
};

// Lets go of the earlier locator before taking the new name. The name is kept even when the top
// controller offers no effect to attach to at this moment.
void setLocator(Widget* w, lua_State* L)
{
    w->clearLocator();
    w->locatorName = toWidgetString(L, -1);
    Widget* top = w->owner ? w->owner->topController() : nullptr;
    EffectHolder* holder = top ? top->getEffectOwner() : nullptr;
    if (holder && !holder->effect.isNull()) {
        // A copy, so that the argument stays valid if attachLocator assigns locatorName, whose
        // buffer it would otherwise point into.
        const std::string name = w->locatorName;
        w->attachLocator(name.c_str(), &holder->effect);
    }
    w->bindsEffect = 1;
}

const PropertyEntry kWidgetProperties[] = {
    {"offset",
     [](Widget* w, lua_State* L) {
         const Vec2 v = toWidgetVec2(L, -1);
         w->setOffset(&v);
     }},
    {"locator", setLocator},
    {"bindseffect", [](Widget* w, lua_State* L) { w->bindsEffect = truth(L, -1); }},
    {"size",
     [](Widget* w, lua_State* L) {
         const Vec2 v = toWidgetVec2(L, -1);
         w->setSize(&v);
     }},
    {"visible", [](Widget* w, lua_State* L) { w->setVisible(truth(L, -1)); }},
    {"enabled", [](Widget* w, lua_State* L) { w->setEnabled(truth(L, -1)); }},
    {"hAlign",
     [](Widget* w, lua_State* L) {
         w->hAlign = toWidgetInt(L, -1);
         w->requestLayout();
     }},
    {"vAlign",
     [](Widget* w, lua_State* L) {
         w->vAlign = toWidgetInt(L, -1);
         w->requestLayout();
     }},
    {"selected",
     [](Widget* w, lua_State* L) {
         const Vec2 none = {0.0f, 0.0f};
         w->setSelected(truth(L, -1), &none);
     }},
    {"stretchMargins", [](Widget* w, lua_State* L) { w->stretchMargins = toWidgetVec2(L, -1); }},
};

// Lives in runWidgetProtected's frame and is passed by address, which holds because the protected
// call finishes before that frame does.
struct ProtectedRun {
    WidgetBody body;
    Widget* w;
    void* data;
};

// Runs in its own stack frame: the run is at index 1 and a passed value at index 2, hence at the
// top, where the property setters read it.
int protectedTrampoline(lua_State* L)
{
    ProtectedRun* run = static_cast<ProtectedRun*>(lua_touserdata(L, 1));
    run->body(run->w, L, run->data);
    return 0;
}

void applyBody(Widget* w, lua_State* L, void* data)
{
    w->applyProperties(L, *static_cast<const LuaRef*>(data));
}

} // namespace

// --- Widget members that speak to the script library ------------------------------------------

void Widget::setProperty(const char* name, lua_State* L)
{
    for (const PropertyEntry& entry : kWidgetProperties) {
        if (std::strcmp(entry.name, name) == 0) {
            entry.set(this, L);
            return;
        }
    }
}

// "visible", "enabled" and "offset" are answered by the tree and layout queries rather than the
// stored fields, so a script can read back something other than what it set.
void Widget::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "parent") == 0) {
        pushWidget(L, parent);
    } else if (std::strcmp(name, "selected") == 0) {
        lua_pushboolean(L, selected);
    } else if (std::strcmp(name, "visible") == 0) {
        lua_pushboolean(L, isVisibleInTree());
    } else if (std::strcmp(name, "enabled") == 0) {
        lua_pushboolean(L, isEnabledInTree());
    } else if (std::strcmp(name, "vAlign") == 0) {
        lua_pushnumber(L, vAlign);
    } else if (std::strcmp(name, "hAlign") == 0) {
        lua_pushnumber(L, hAlign);
    } else if (std::strcmp(name, "size") == 0) {
        Vec2 v;
        getCurrentSize(&v);
        LuaVector::push(L, v.x, v.y, 0.0f);
    } else if (std::strcmp(name, "offset") == 0) {
        const Vec2 v = getLayoutOffset();
        LuaVector::push(L, v.x, v.y, 0.0f);
    } else {
        lua_pushnil(L);
    }
}

// Sets the entries one by one, each in its own protected call, and stops at the first error or
// once a delete was asked for. lua_next gives no fixed order, so a definition must not depend on
// one property being set before another.
void Widget::applyProperties(lua_State* L, const LuaRef& table)
{
    const int base = lua_gettop(L);
    table.push(L);
    if (!lua_istable(L, -1)) {
        lua_settop(L, base);
        return;
    }
    const int tableIndex = lua_gettop(L);
    int status = 0;
    bool doomed = false;
    lua_pushnil(L);
    ++operationDepth; // released by hand below: a script error must not skip it
    while (lua_next(L, tableIndex) != 0) {
        const int pair = lua_gettop(L); // key at pair - 1, value at pair
        const int keyType = lua_type(L, pair - 1);
        if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
            lua_pushvalue(L, pair - 1); // converted as a copy, so the iteration's key stays a number
            PropertyName key;
            // Copied out before the pop, since a string converted from a number may be collected
            // once it is off the stack.
            copyName(key, lua_tostring(L, -1));
            lua_pop(L, 1);
            status = runWidgetProtected(L, this, setPropertyBody, &key, pair);
            // Reading the member is still valid after the setter because the raised operationDepth
            // holds back the delete.
            doomed = deletePending;
            if (status != 0) {
                // With base 3 the table is at 4, the key at 5, the value at 6 and the message at
                // 7. The message moves to 4, and cutting the stack to 4 below leaves it on top for
                // lua_error.
                lua_replace(L, base + 1); // the message, where the table was
                break;
            }
            if (doomed)
                break;
        }
        // Drops the value but leaves the key, from which lua_next finds the following entry.
        lua_settop(L, pair - 1);
    }
    // Does by hand what the last guard does. The object may be gone after this, so the lines below
    // use locals and arguments alone.
    if (--operationDepth == 0 && deletePending)
        delete this;
    if (status != 0) {
        lua_settop(L, base + 1);
        lua_error(L);
    }
    lua_settop(L, base);
}

void Widget::applyPropertiesProtected(lua_State* L, const LuaRef& table)
{
    if (!L)
        return;
    const int base = lua_gettop(L);
    if (runWidgetProtected(L, this, applyBody, const_cast<LuaRef*>(&table)) != 0)
        scriptFatalError(L, nullptr);
    lua_settop(L, base);
}

// Returns the status instead of raising, so the local reference is released normally; an error
// unwinding past it could skip its destructor.
int applyDefinition(lua_State* L, Widget* w, int index)
{
    lua_pushvalue(L, index);
    LuaRef definition = LuaRef::fromTop(L);
    return runWidgetProtected(L, w, applyBody, &definition);
}

int runWidgetProtected(lua_State* L, Widget* w, WidgetBody body, void* data, int valueIndex)
{
    ProtectedRun run = {body, w, data};
    // Made absolute before anything is pushed: with five values on the stack, -1 becomes 5 and
    // still names the same value afterwards.
    if (valueIndex < 0)
        valueIndex = lua_gettop(L) + valueIndex + 1;
    // If this is the last guard, a pending delete happens on return. A caller that touches the
    // widget afterwards must hold a guard of its own, as w_resizeWidget4x3 does.
    WidgetGuard guard(w);
    lua_pushcfunction(L, protectedTrampoline);
    lua_pushlightuserdata(L, &run);
    if (valueIndex > 0)
        lua_pushvalue(L, valueIndex);
    // On success the function and its arguments are consumed and the stack is as before; on
    // failure one message is added.
    return scriptPCall(L, valueIndex > 0 ? 2 : 1, 0);
}

void Widget::fireCallback(const LuaRef& function, const LuaRef& params, lua_State* L)
{
    if (function.empty() || !L)
        return;
    // The function and params may be members of this widget, so the guard must be in place before
    // the script can delete it. Both are on the stack before the call, so a callback may also
    // replace its own property.
    WidgetGuard guard(this);
    const int base = lua_gettop(L);
    function.push(L);
    params.push(L);
    pushWidget(L, this);
    if (scriptPCall(L, 2, 0) != 0)
        scriptFatalError(L, nullptr);
    lua_settop(L, base);
}

// The class is stored in the registry under its name, so the first widget pushed with that name
// fixes the methods for all later ones.
void Widget::createLuaClass(lua_State* L, const char* className)
{
    lua_getfield(L, LUA_REGISTRYINDEX, className);
    if (!lua_isnil(L, -1))
        return;
    lua_pop(L, 1);
    WidgetMethodMap methods;
    registerLuaMethods(methods);
    luaL_newmetatable(L, className);
    lua_pushvalue(L, -1);
    // The metatable is its own __index, so method lookups on the userdata find the functions
    // stored in it.
    lua_setfield(L, -2, "__index");
    for (const auto& [name, function] : methods) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name.c_str());
    }
    // Entering the metatable in the class set is what makes toWidget accept objects that carry it.
    // The pop removes the set and leaves the metatable on top.
    pushClassSet(L);
    lua_pushvalue(L, -2);
    lua_pushstring(L, className);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// --- the binding's free functions -----------------------------------------------------------------

void registerWidgetMethods(WidgetMethodMap& methods)
{
    methods["getProperty"] = w_getProperty;
    methods["setProperty"] = w_setProperty;
    methods["getChild"] = w_getChild;
    methods["refresh"] = w_refresh;
}

void pushWidget(lua_State* L, Widget* w)
{
    if (!w) {
        lua_pushnil(L);
        return;
    }
    // Made once and held by luaSelf, so later pushes give the same object and scripts can compare
    // widgets with ==.
    if (w->luaSelf.empty()) {
        *static_cast<Widget**>(lua_newuserdata(L, sizeof(Widget*))) = w;
        w->registerLuaClass(L);
        lua_setmetatable(L, -2);
        w->luaSelf = LuaRef::fromTop(L);
    }
    w->luaSelf.push(L);
}

Widget* toWidget(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TLIGHTUSERDATA: {
        Widget* w = static_cast<Widget*>(lua_touserdata(L, index));
        // A light userdata is a bare address, so it is looked up among the live widgets before
        // anything reads through it.
        return isLiveWidget(w) ? w : nullptr;
    }
    case LUA_TUSERDATA: {
        // The size alone does not prove a widget, since other userdata can be pointer-sized; the
        // metatable must also be in the class set. The stack is back to its starting height before
        // index is used again, so negative indices work too.
        if (lua_objlen(L, index) != sizeof(Widget*) || !lua_getmetatable(L, index))
            return nullptr;
        pushClassSet(L);
        lua_insert(L, -2);
        lua_rawget(L, -2);
        const bool isClass = lua_toboolean(L, -1) != 0;
        lua_pop(L, 2);
        return isClass ? *static_cast<Widget**>(lua_touserdata(L, index)) : nullptr;
    }
    default:
        return nullptr;
    }
}

Widget* methodSelf(lua_State* L)
{
    return toWidget(L, 1);
}

void releaseScriptObject(Widget* w)
{
    if (w->luaSelf.empty() || !g_luaState)
        return;
    lua_State* L = g_luaState;
    w->luaSelf.push(L);
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        *static_cast<Widget**>(lua_touserdata(L, -1)) = nullptr;
        lua_pushnil(L);
        lua_setmetatable(L, -2);
    }
    lua_pop(L, 1);
    w->luaSelf.clear();
}

Vec2 toWidgetVec2(lua_State* L, int index)
{
    if (!LuaVector::is(L, index))
        return {0.0f, 0.0f};
    const f32* v = LuaVector::get(L, index);
    return {v[0], v[1]};
}

WidgetColour toWidgetColour(lua_State* L, int index)
{
    static const struct {
        const char* key;
        f32 fallback;
    } kFields[] = {{"r", 0.0f}, {"g", 0.0f}, {"b", 0.0f}, {"a", 1.0f}};
    const int at = index < 0 ? lua_gettop(L) + index + 1 : index;
    f32 out[4];
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, at, kFields[i].key);
        out[i] = lua_isnumber(L, -1) ? f32(lua_tonumber(L, -1)) : kFields[i].fallback;
        lua_pop(L, 1);
    }
    return {out[0], out[1], out[2], out[3]};
}

LuaRef referenceTop(lua_State* L)
{
    lua_pushvalue(L, -1);
    return LuaRef::fromTop(L);
}

LuaRef callbackTop(lua_State* L, Widget* w, const char* property)
{
    const int type = lua_type(L, -1);
    if (type != LUA_TFUNCTION && type != LUA_TNIL) {
        // Finds the class name for the message by looking the widget's metatable up in the class
        // set. luaL_error does not return, so the extra stack values need no cleaning up.
        w->registerLuaClass(L);
        pushClassSet(L);
        lua_insert(L, -2);
        lua_rawget(L, -2);
        luaL_error(L, "%s property '%s' takes a function or nil, not a %s", lua_tostring(L, -1), property,
                   lua_typename(L, type));
    }
    // nil clears the callback: a reference to nil would still be called, and fail.
    return type == LUA_TFUNCTION ? referenceTop(L) : LuaRef();
}

// Cuts toward zero, so -2.7 gives -2, and accepts numeric strings. The step through f32 rounds
// large integers: 16777217 becomes 16777216.
s32 toWidgetInt(lua_State* L, int index)
{
    return lua_isnumber(L, index) ? s32(f32(lua_tonumber(L, index))) : 0;
}

// lua_tostring turns a number into a string in its stack slot, so this must not be used on a key
// during lua_next. The pointer holds while the value stays on the stack.
const char* toWidgetString(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return "";
    return lua_tostring(L, index);
}

void registerWidgetLuaGlobals(lua_State* L)
{
    static const luaL_Reg kGlobals[] = {
        {"resizeWidget4x3", w_resizeWidget4x3},
        {"widgetScaleFactor", w_widgetScaleFactor},
        {"dontStretchAnamorphic", w_dontStretchAnamorphic},
    };
    for (const luaL_Reg& entry : kGlobals)
        lua_register(L, entry.name, entry.func);
}
