// A fresh save-data manager per test, installed as the process's, with the user's folders inside a
// test folder, a display-mode list of the test's own and the key table at its defaults.
#pragma once

#include "app/GameFlow.h"
#include "app/level/LevelStats.h"
#include "app/save/MemcardManager.h"
#include "input/InputManager.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FakeDisplayModes : public DisplayModeList {
public:
    u32 count() const override { return u32(modes.size()); }
    void mode(s32 index, u32& width, u32& height) const override
    {
        if (modes.empty()) {
            width = height = 0;
            return;
        }
        const std::size_t i = index < 0                            ? 0
                              : std::size_t(index) >= modes.size() ? modes.size() - 1
                                                                   : std::size_t(index);
        width = modes[i].first;
        height = modes[i].second;
    }
    void switchTo(u32 width, u32 height) override { switches.emplace_back(width, height); }

    std::vector<std::pair<u32, u32>> modes = {{640, 480}, {800, 600}, {1024, 768}};
    std::vector<std::pair<u32, u32>> switches;
};

// The manager, the folders and the display list of a test.
class SaveEnvironment {
protected:
    void setUpSave()
    {
        dataHome = folder.path() + "/data";
        stateHome = folder.path() + "/state";
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
        manager = std::make_unique<MemcardManager>();
        manager->displayModes = &displays;
        MemcardManager::install(manager.get());
        InputManager::instance()->resetKeyMapping();
        InputManager::instance()->setMouseSensitivity(75); // the profile's default
    }
    void tearDownSave() { MemcardManager::install(nullptr); }

    Profile& profile() { return *manager->currentProfile; }
    std::string saveFile() const { return dataHome + "/Brolkhaven/" + kSaveFileName; }
    std::string optionsFile() const { return dataHome + "/Brolkhaven/" + kOptionsFileName; }

    TempDir folder;
    std::string dataHome;
    std::string stateHome;
    FakeDisplayModes displays;
    std::unique_ptr<MemcardManager> manager;
};

class SaveFixture : public testing::Test, protected SaveEnvironment {
protected:
    void SetUp() override { setUpSave(); }
    void TearDown() override { tearDownSave(); }
};

class EmptyGameState : public zuvo::ZUvoGameState {};

// The same with a fresh script state holding the save-data and level-statistics globals, and a
// game flow whose pushes the test can see.
class SaveScriptFixture : public ScriptFixture, protected SaveEnvironment {
protected:
    void SetUp() override
    {
        setUpSave();
        ScriptFixture::SetUp();
        registerMemcardScripts(L);
        registerLevelStatsScripts(L);
        flow.init();
        flow.registerState("front end", new EmptyGameState);
        flow.registerState(kMemcardSaveAutoState, new EmptyGameState);
        flow.registerState(kMemcardLoadAutoState, new EmptyGameState);
        flow.update(0.0f); // enters the bottom state
        g_gameFlow = &flow;
    }
    void TearDown() override
    {
        g_gameFlow = nullptr;
        ScriptFixture::TearDown();
        tearDownSave();
    }

    // The value of an expression as text: booleans "true"/"false", numbers exactly, "nil".
    std::string eval(const char* expression) { return scriptValue(L, expression); }

    // The states the game flow was asked to push since the last call, in order.
    std::vector<std::string> pushedStates()
    {
        const int before = flow.depth();
        flow.update(0.0f);
        std::vector<std::string> names;
        for (int i = before; i < flow.depth(); ++i)
            names.push_back(flow.nameAt(i));
        return names;
    }

    GameFlow flow;
};
