#include "scene/GameStateVariableRef.h"

#include <gtest/gtest.h>

namespace {

class CountingListener final : public GameStateListener {
public:
    void onVariableChanged() override { ++changes; }
    void releaseBindings() override { ++releases; }
    int changes = 0;
    int releases = 0;
};

class GameStateVariableRefTest : public testing::Test {
protected:
    ~GameStateVariableRefTest() override { GameStateRegistry::instance().clear(); }
};

TEST_F(GameStateVariableRefTest, BindingWithAValueSetsItAndTellsTheWatchers)
{
    CountingListener watcher;
    GameStateRegistry::instance().findOrAdd("door")->addListener(&watcher);
    GameStateVariableRef ref;
    EXPECT_EQ(ref.value(), 0.0f);
    ref.bind("door", 2.5f);
    EXPECT_EQ(ref.value(), 2.5f);
    EXPECT_EQ(watcher.changes, 1) << "the reference's own watch is told nothing to do";
    ref.bindIfUnbound("other", 7.0f);
    EXPECT_EQ(ref.value(), 2.5f) << "already bound";
    setGameStateVariable("door", 4.0f);
    EXPECT_EQ(ref.value(), 4.0f);
    EXPECT_EQ(watcher.changes, 2);
    ref.reset();
    EXPECT_EQ(ref.value(), 0.0f);
    ref.bindIfUnbound("other", 7.0f);
    EXPECT_EQ(GameStateRegistry::instance().find("other")->value, 7.0f);
    GameStateRegistry::instance().find("door")->removeListener(&watcher);
}

TEST_F(GameStateVariableRefTest, ARegistryClearedUnderTheReferenceLeavesItEmpty)
{
    GameStateVariableRef ref;
    ref.bind("count", 3.0f);
    GameStateRegistry::instance().clear();
    EXPECT_EQ(ref.variable, nullptr);
    EXPECT_EQ(ref.value(), 0.0f);
    ref.bind("count");
    EXPECT_EQ(ref.value(), 0.0f) << "a new variable";
}

} // namespace
