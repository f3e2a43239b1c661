#include "scene/GameStateRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Binds itself to variables and records what it hears.
struct Binder : GameStateListener {
    Binder(std::string& log, const char* name) : log(log), name(name) {}
    void bind(GameStateVariable* variable)
    {
        variable->addListener(this);
        bound.push_back(variable);
    }
    void onVariableChanged() override { log += name; }
    void releaseBindings() override
    {
        for (GameStateVariable* variable : bound)
            variable->removeListener(this);
        bound.clear();
        log += "-";
        log += name;
    }
    std::string& log;
    const char* name;
    std::vector<GameStateVariable*> bound;
};

TEST(GameStateRegistry, NamesAreCutTo79Characters)
{
    GameStateRegistry registry;
    const std::string longName(79, 'n');
    GameStateVariable* variable = registry.findOrAdd((longName + "a").c_str());
    EXPECT_EQ(variable, registry.findOrAdd((longName + "b").c_str()));
    EXPECT_EQ(variable, registry.findOrAdd(longName.c_str()));
    EXPECT_EQ(registry.findOrAdd(nullptr), registry.findOrAdd(""));
    EXPECT_EQ(registry.nameOf(variable), longName);
    EXPECT_STREQ(registry.nameOf(nullptr), "<unknown>");
    EXPECT_EQ(registry.count(), 2u);
}

TEST(GameStateRegistry, GrowsThroughThePrimesAndKeepsEveryVariable)
{
    GameStateRegistry registry;
    EXPECT_GE(registry.bucketCount(), 100u);
    std::vector<GameStateVariable*> made;
    for (int i = 0; i < 500; ++i)
        made.push_back(registry.findOrAdd(("v" + std::to_string(i)).c_str()));
    EXPECT_GE(registry.bucketCount(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(registry.find(("v" + std::to_string(i)).c_str()), made[size_t(i)]);
    std::vector<std::string> names{"stale"};
    registry.listNames(names);
    EXPECT_EQ(names.size(), 500u);
    EXPECT_NE(std::find(names.begin(), names.end(), "v499"), names.end());
}

TEST(GameStateRegistry, ListenersHearEverySettingOnceEach)
{
    std::string log;
    Binder first(log, "a"), second(log, "b");
    GameStateRegistry registry; // cleared before the binders go
    GameStateVariable* door = registry.findOrAdd("door");
    first.bind(door);
    first.bind(door); // listed once
    second.bind(door);
    door->set(1.0f);
    door->set(1.0f);
    EXPECT_EQ(log, "abab");
    door->removeListener(&first);
    door->notify();
    EXPECT_EQ(log, "ababb");
}

TEST(GameStateRegistry, ClearReleasesEveryBindingAndForgetsEveryName)
{
    std::string log;
    Binder first(log, "a"), second(log, "b");
    GameStateRegistry registry; // cleared before the binders go
    GameStateVariable* door = registry.findOrAdd("door");
    GameStateVariable* lever = registry.findOrAdd("lever");
    first.bind(door);
    first.bind(lever);
    second.bind(lever);
    registry.clear();
    EXPECT_TRUE(first.bound.empty());
    EXPECT_TRUE(second.bound.empty());
    EXPECT_NE(log.find("-a"), std::string::npos);
    EXPECT_NE(log.find("-b"), std::string::npos);
    EXPECT_EQ(registry.find("door"), nullptr);
    EXPECT_EQ(registry.find("lever"), nullptr);
    EXPECT_EQ(registry.count(), 0u);
    EXPECT_STREQ(registry.nameOf(door), "<unknown>"); // the freed variable is no longer known
}

} // namespace
