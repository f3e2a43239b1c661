// The fixture of the trigger tests: a physics floor, walkers whose proxies the trigger phantoms
// sense (each standing for a player object that answers the walker's position), the level
// scripts the triggers start listed by name, and a game scheduler on the fixed step. Triggers
// are made from a definition record whose world matrix and property block the test gives.
#pragma once

#include "core/GameSchedulers.h"
#include "core/Scheduler.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "script/ScriptState.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/Placements.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace triggertest {

using Properties = std::vector<std::pair<std::string, std::string>>;

// A player's object at his walker's place.
class WalkerObject final : public GameObject {
public:
    explicit WalkerObject(const TestCharacter& character) : character(character) {}
    const char* getTypeName() const override { return "WalkerObject"; }
    void getPosition(Vec3& out) const override { out = character.position; }
    const TestCharacter& character;
};

struct Walker {
    explicit Walker(const Vec3& at) : body(at), object(body.character)
    {
        body.character.gameObject = &object;
    }
    TestWalker body;
    WalkerObject object;
};

// The physics floor, the walkers, the level scripts run and the records of one test; the
// objects it made are destroyed with it, before the script state closes.
class TriggerScene {
public:
    TriggerScene() : level(PhysicsLevel::floorDesc())
    {
        createScriptState();
        scripts.attach(g_luaState);
    }
    ~TriggerScene()
    {
        GameObjectManager::instance().destroyAll();
        scripts.detach();
        closeScriptState();
    }

    // A record of a definition node with the properties (numeric texts become floats, "true" and
    // "false" booleans) and the placement, at the placement's position.
    fw::GameObjectInitData record(s32 typeId, const Properties& properties, const Matrix44& place)
    {
        resbuild::AttributeBlockWriter writer;
        for (const auto& [name, value] : properties) {
            char* end = nullptr;
            const f32 number = std::strtof(value.c_str(), &end);
            if (value == "true" || value == "false")
                writer.addBool(name, value == "true");
            else if (end && *end == '\0' && !value.empty())
                writer.addFloat(name, number);
            else
                writer.addText(name, value);
        }
        blocks.push_back(std::make_unique<std::vector<u8>>(writer.build()));
        matrices.push_back(std::make_unique<Matrix44>(place));
        definitions.push_back(std::make_unique<ObjectDefinitionNode>());
        ObjectDefinitionNode& definition = *definitions.back();
        definition.attributeBlock = blocks.back()->data();
        definition.attributeBlockSize = u32(blocks.back()->size());
        definition.worldMatrix = matrices.back().get();
        fw::GameObjectInitData made;
        made.typeId = typeId;
        made.position = place.row(3);
        made.definition = &definition;
        return made;
    }
    template <typename T> T* make(const Properties& properties, const Matrix44& place)
    {
        const fw::GameObjectInitData made = record(T::kTypeId, properties, place);
        return adopt<T>(made);
    }
    template <typename T> static T* adopt(const fw::GameObjectInitData& made)
    {
        auto* object = static_cast<T*>(T::create(&made));
        GameObjectManager::instance().adopt(object);
        return object;
    }

    Walker& walker(const Vec3& at)
    {
        walkers.push_back(std::make_unique<Walker>(at));
        return *walkers.back();
    }
    // The walkers move one fixed step by their velocities, then the physics.
    void moveWalkers()
    {
        for (size_t w = 0; w < walkers.size(); ++w)
            walkers[w]->body.frame.moveBy2D(velocity(w).x * kTestStep, velocity(w).y * kTestStep,
                                            kQuatIdentity);
        level.tick();
    }
    Vec3 velocity(size_t walker) const { return walker < velocities.size() ? velocities[walker] : Vec3{}; }
    void setVelocity(size_t walker, const Vec3& v)
    {
        if (velocities.size() <= walker)
            velocities.resize(walker + 1);
        velocities[walker] = v;
    }

    PhysicsLevel level;
    LevelScriptsRan scripts;
    std::vector<std::unique_ptr<Walker>> walkers;
    std::vector<Vec3> velocities;
    std::vector<std::unique_ptr<std::vector<u8>>> blocks;
    std::vector<std::unique_ptr<Matrix44>> matrices;
    std::vector<std::unique_ptr<ObjectDefinitionNode>> definitions;
};

// The scene with a game scheduler of its own: each step moves the walkers and the physics, then
// the objects and the clock.
class TriggerTest : public testing::Test, public TriggerScene {
protected:
    TriggerTest() { gameScheduler = &clock; }
    ~TriggerTest() override
    {
        GameObjectManager::instance().destroyAll();
        gameScheduler = nullptr;
    }

    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            moveWalkers();
            GameObjectManager::instance().updateAll(kTestStep);
            clock.run(clock.currentTick + 1, kTestStep);
        }
    }

    Scheduler clock;
};

// A box 2 units across at x = 5, standing on the floor.
inline Matrix44 boxAtFive()
{
    return placement({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {5, 0, 1});
}

} // namespace triggertest
