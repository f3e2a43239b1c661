// Widgets built headless for one test: a fresh script state with the widget and manager globals,
// an enabled UI manager, the base widget types, "makeVector", and a pad to inject input through
// (read as the input manager reads it for the menus).
#pragma once

#include "input/MenuInput.h"
#include "input/PadState.h"
#include "render/text/UIUnits.h"
#include "script/LuaVector.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"
#include "ui/widgets/ContainerWidget.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/WidgetFactory.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

class WidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        computeUIUnits(640.0f, 480.0f);
        createScriptState();
        L = g_luaState;
        lua_register(L, "makeVector", [](lua_State* S) {
            LuaVector::push(S, f32(lua_tonumber(S, 1)), f32(lua_tonumber(S, 2)), f32(lua_tonumber(S, 3)));
            return 1;
        });
        manager = std::make_unique<UIManager>();
        manager->disabled = 0;
        manager->collectGarbageOnClose = 0;
        registerUIManagerLua(L, manager.get());
        registerWidgetLuaGlobals(L);
        registerWidgetTypes();
        resetUIButtonIds();
        dialogEntering = 0;
        pad = {};
    }
    void TearDown() override
    {
        manager.reset();
        registerUIManagerLua(L, nullptr);
        closeScriptState();
        computeUIUnits(640.0f, 480.0f);
        for (int i = 0; i < kPlayerSlots; ++i)
            menuControllerEnabled[i] = i == 0;
    }

    // Runs the chunk; a failure fails the test.
    void run(const char* code) { ASSERT_EQ(runScript(L, code), "") << code; }
    std::string value(const char* expression) { return scriptValue(L, expression); }
    double number(const char* expression) { return scriptNumber(L, expression); }

    // The widget behind a global holding a script object.
    Widget* global(const char* name)
    {
        lua_getglobal(L, name);
        Widget* w = toWidget(L, -1);
        lua_pop(L, 1);
        return w;
    }

    // The menu reading of one tick made from the pad, as the input manager makes it (a button
    // the last reading did not hold is pressed); fresh: as if the tick before held nothing.
    MenuInput& readPad(bool fresh = false)
    {
        beginMenuTick(menu);
        if (fresh)
            beginMenuTick(menu);
        addPadToMenu(menu, pad);
        return menu;
    }
    // One frame of input for the player: the button pressed, then released.
    void press(int button, int player = 0)
    {
        pad.value[button] = 1.0f;
        manager->handleInput(readPad(true), 1.0f / 60.0f, player);
        pad.value[button] = 0.0f;
    }

    lua_State* L = nullptr;
    std::unique_ptr<UIManager> manager;
    PadState pad = {};
    MenuInput menu = {};
};
