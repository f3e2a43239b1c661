// A game application made for one test and destroyed after it, with the resource groups its heaps
// made and the script state it started: the fixture of the tests that start the game as the
// program does.
#pragma once

#include "app/GameApplication.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "script/ScriptCall.h"
#include "script/ScriptState.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GameApplicationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An application destroyed with its level running leaves new sounds ignored: its unload
        // never finishes.
        SoundVoices::setIgnoreNewSounds(false);
        app = new GameApplication;
        g_app = app;
    }
    void TearDown() override
    {
        delete app;
        g_app = nullptr;
        setPermanentGroup(nullptr);
        for (ResourceGroup* group : groups) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
        if (g_luaState)
            closeScriptState();
    }
    void createHeaps()
    {
        app->createHeaps();
        for (const auto& [key, group] : app->resourceGroups)
            groups.push_back(group);
    }
    std::string call(const char* expression)
    {
        const std::string text = "result = tostring(" + std::string(expression) + ")";
        EXPECT_TRUE(runScriptText(text.c_str())) << lastScriptWarning();
        return scriptGlobal(g_luaState, "result");
    }

    TempDir dir;
    GameApplication* app = nullptr;
    std::vector<ResourceGroup*> groups;
};
