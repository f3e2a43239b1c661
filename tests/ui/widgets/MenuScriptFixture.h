// Menus built from script text on a fresh script state, with a UI manager that is enabled, every
// widget type registered and the user-interface units of a 640 x 480 screen. Menus close and the
// manager goes before the script state.
#pragma once

#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "script/LuaVector.h"
#include "tests/script/ScriptFixture.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/Widget.h"
#include "ui/widgets/WidgetFactory.h"

#include <memory>

class MenuScriptFixture : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        const f32 viewport[4] = {0.0f, 0.0f, 640.0f, 480.0f};
        gfx::setViewportRect(viewport);
        computeUIUnits(640.0f, 480.0f);
        resetUIButtonIds();
        dialogEntering = 0;
        registerWidgetTypes();
        manager = std::make_unique<UIManager>();
        manager->disabled = 0;
        manager->collectGarbageOnClose = 0;
        registerUIManagerLua(L, manager.get());
        registerWidgetLuaGlobals(L);
        lua_register(L, "vec", [](lua_State* state) {
            LuaVector::push(state, f32(lua_tonumber(state, 1)), f32(lua_tonumber(state, 2)), 0.0f);
            return 1;
        });
        ASSERT_EQ(run("said = {} function say(s) said[#said + 1] = tostring(s) end"), "");
    }
    void TearDown() override
    {
        manager.reset();
        registerUIManagerLua(L, nullptr);
        dialogEntering = 0;
        ScriptFixture::TearDown();
    }

    // One frame of the manager: the menu reading of the pad (a button the last frame's pad did not
    // hold is pressed), then a draw with the frame time.
    void frame(const PadState& pad, f32 dt = 1.0f / 60.0f)
    {
        manager->frameTime = dt;
        beginMenuTick(menu);
        addPadToMenu(menu, pad);
        manager->handleInput(menu, dt, 0);
        manager->draw();
    }
    // A pad with only the given button held.
    static PadState pressing(int button)
    {
        PadState pad{};
        pad.value[button] = 1.0f;
        return pad;
    }
    // Everything the scripts said, joined by spaces.
    std::string said() { return scriptValue(L, "table.concat(said, ' ')"); }

    std::unique_ptr<UIManager> manager;
    MenuInput menu = {}; // what the last frame read
};
