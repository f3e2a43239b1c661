// Menus built from script text on a UI manager of their own, with every widget type registered
// and a "vec" global making script vectors.
#pragma once

#include "script/LuaVector.h"
#include "tests/script/ScriptFixture.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/Widget.h"
#include "ui/widgets/WidgetFactory.h"

#include <memory>
#include <string>

// The helpers look a widget up by script expression and call it directly, without the manager's
// input handling or drawing, so a test sees the effect of one call at a time.
class ListWidgetsFixture : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        clearWidgetTypes();
        registerWidgetTypes();
        resetUIButtonIds();
        manager = std::make_unique<UIManager>();
        manager->disabled = 0;
        registerUIManagerLua(L, manager.get());
        lua_register(L, "vec", [](lua_State* S) {
            LuaVector::push(S, f32(lua_tonumber(S, 1)), f32(lua_tonumber(S, 2)), 0.0f);
            return 1;
        });
    }
    void TearDown() override
    {
        // The manager goes while the script state is still open, because the base class tears down
        // last; the null registration then keeps the state from holding a pointer to the destroyed
        // manager.
        manager.reset();
        registerUIManagerLua(L, nullptr);
        clearWidgetTypes();
        ScriptFixture::TearDown();
    }

    // The widget an expression ("list", "boxes[2]") gives; null for anything else.
    Widget* widget(const char* expression)
    {
        // The "return " makes the chunk leave its value on the stack. The call runs only if the
        // load succeeded, and either failure leaves one message on top, which is reported and
        // popped.
        const std::string code = std::string("return ") + expression;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return nullptr;
        }
        // The pointer is borrowed from the widget tree: a script that clears the parent ends its
        // life, so look it up again after such a script.
        Widget* w = toWidget(L, -1);
        lua_pop(L, 1);
        return w;
    }
    Vec2 sizeOf(const char* global)
    {
        Vec2 out = {0.0f, 0.0f};
        if (Widget* w = widget(global))
            w->getCurrentSize(&out);
        return out;
    }
    bool navigate(const char* global, Vec2 direction)
    {
        Widget* w = widget(global);
        return w && w->navigate(0, 0, &direction);
    }
    bool press(const char* global, int button)
    {
        Widget* w = widget(global);
        return w && w->handleButton(0, button);
    }
    int selectedIndex(const char* global) { return int(number(global, "selectedIndex")); }
    // A property read through the script binding.
    double number(const char* global, const char* property)
    {
        const std::string code = std::string(global) + ":getProperty('" + property + "')";
        return scriptNumber(L, code.c_str());
    }

    std::unique_ptr<UIManager> manager;
};
