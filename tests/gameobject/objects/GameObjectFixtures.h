// Game objects for tests: a placed object and an actor whose behaviour set writes down every
// command it is asked to make (its id and values) before the real creation chain makes it.
#pragma once

#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace placedtest {

// One value of a command as a text: "s:walk", "b:1", "f:2.5", "v:1,2,3", "o:<set>", "fn", "o:null".
std::string describeValue(const BehaviorParamValue& value);

struct RecordedCommand {
    s32 id;
    std::vector<std::string> values;
    std::vector<HandleTarget*> objects; // the object values, in order
};

// Placed objects join the manager's group 1 when they are made; the test objects, which the tests
// delete themselves, leave it again.
class PlacedObject : public zuvo::ZUvoGameObject {
public:
    PlacedObject() = default;
    explicit PlacedObject(const ZUvoGameObjectInit& init) : ZUvoGameObject(init) {}
    ~PlacedObject() override { GameObjectManager::instance().removeFromGroup(1, this); }
    const char* getTypeName() const override { return "placed"; }
};

class Actor : public GameObject {
public:
    Actor() { setLocation(new ZUvoLocation({0.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr)); }
    ~Actor() override { GameObjectManager::instance().removeFromGroup(1, this); }
    const char* getTypeName() const override { return "actor"; }
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;
    void* asKind(GameObjectKind kind) override
    {
        return combat && kind == GameObjectKind::Combat ? this : nullptr;
    }

    std::vector<RecordedCommand> commands;
    bool combat = false;
};

// Each test runs with every pool filled, as during a level, and empties them again.
class PooledObjects : public testing::Test {
protected:
    void SetUp() override { prepareBehaviorPools(); }
    void TearDown() override { destroyBehaviorInstances(); }
};

} // namespace placedtest
