#include "scene/GameStateRegistryScript.h"

#include "scene/GameStateRegistry.h"
#include "script/ScriptState.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

struct Watcher : GameStateListener {
    explicit Watcher(std::string& log, const char* name) : log(log), name(name) {}
    void onVariableChanged() override { log += name; }
    void releaseBindings() override {}
    std::string& log;
    const char* name;
};

class GamestateTable : public ScriptFixture {
protected:
    void SetUp() override
    {
        scriptStateRegistrars().gamestateTable = registerGamestateTable;
        ScriptFixture::SetUp();
    }
    void TearDown() override
    {
        ScriptFixture::TearDown();
        scriptStateRegistrars() = ScriptStateRegistrars{};
    }
};

TEST_F(GamestateTable, ReadingAnUnknownNameCreatesIt)
{
    EXPECT_EQ(GameStateRegistry::instance().find("neverSet"), nullptr);
    EXPECT_EQ(run("assert(gamestate.neverSet == 0)"), "");
    ASSERT_NE(GameStateRegistry::instance().find("neverSet"), nullptr);
    EXPECT_STREQ(GameStateRegistry::instance().nameOf(GameStateRegistry::instance().find("neverSet")),
                 "neverSet");
}

TEST_F(GamestateTable, AssignmentNotifiesEveryListenerInOrderEachTime)
{
    std::string log;
    Watcher first(log, "a"), second(log, "b");
    GameStateVariable* door = GameStateRegistry::instance().findOrAdd("door");
    door->addListener(&first);
    door->addListener(&second);
    door->addListener(&first);
    EXPECT_EQ(run("gamestate.door = 1 gamestate.door = 1"), "");
    EXPECT_EQ(log, "abab");
    EXPECT_EQ(door->value, 1.0f);
    door->removeListener(&first);
    door->removeListener(&second);
}

TEST_F(GamestateTable, ValuesAreReadAsNumbers)
{
    EXPECT_EQ(run("gamestate.lever = '2' assert(gamestate.lever == 2)"), "");
    EXPECT_EQ(run("gamestate.lever = true assert(gamestate.lever == 0)"), "");
    EXPECT_EQ(run("gamestate[7] = 3 assert(gamestate['7'] == 3)"), "");
    EXPECT_EQ(run("gamestate[{}] = 4 assert(gamestate[true] == 4)"), ""); // both the empty name
    EXPECT_EQ(GameStateRegistry::instance().find("")->value, 4.0f);
}

} // namespace
