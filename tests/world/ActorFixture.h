// Actors on the control tests' floor: the "ctl_fighter" species and, built from its table, a
// "dragon" and a "peasant_1"; the "actor_rope" property set; type 20 in the factory; the level
// scripts started recorded. A step is a fixed frame of the world, then every object's update.
//
//     Actor* actor = fighterActor({2, 0, 0});   // placed, set up, standing on the floor
//     step(30);                                  // half a second
#pragma once

#include "gameobject/Props.h"
#include "tests/combat/CombatLifeFixture.h"
#include "tests/script/ScriptFixture.h"
#include "world/characters/Actor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace actortest {

using controltest::kStep;

inline constexpr const char* kActorTables = R"(
    dragon = {}
    for k, v in pairs(ctl_fighter) do dragon[k] = v end
    dragon.name = "dragon"
    cNewSpecies(dragon)
    peasant_1 = {}
    for k, v in pairs(ctl_fighter) do peasant_1[k] = v end
    peasant_1.name = "peasant_1"
    cNewSpecies(peasant_1)
    cNewGoProps{ name = "actor_rope", resourceName = "ctl_fighter", hasPhysicsCollision = false }
)";

class ActorWorld : public lifetest::LifeWorld {
protected:
    void SetUp() override
    {
        LifeWorld::SetUp();
        registerPropsScripts(g_luaState);
        ASSERT_EQ(runScript(g_luaState, kActorTables), "");
        GameObjectFactory::registerType(Actor::kTypeId, Actor::create);
        scripts.attach(g_luaState);
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        scripts.detach();
        ZUvoGameObjectGenProps::clearNamedSets();
        GameObjectFactory::registry().erase(Actor::kTypeId);
        LifeWorld::TearDown();
    }

    // An object of the type the factory builds from a placement whose definition carries the
    // properties.
    template <typename Fill>
    fw::GameObjectBase* placedObject(s32 typeId, Fill fill, const Vec3& at = {0.0f, 0.0f, 0.0f})
    {
        resbuild::AttributeBlockWriter writer;
        fill(writer);
        blocks.push_back(writer.build());
        nodes.push_back(std::make_unique<ObjectDefinitionNode>());
        ObjectDefinitionNode& node = *nodes.back();
        node.attributeBlock = blocks.back().data();
        node.attributeBlockSize = u32(blocks.back().size());
        node.name = "placement";
        fw::GameObjectInitData record;
        record.typeId = typeId;
        record.position = at;
        record.definition = &node;
        return GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
    }
    template <typename Fill> Actor* placedActor(Fill fill, const Vec3& at = {0.0f, 0.0f, 0.0f})
    {
        return Actor::of(placedObject(Actor::kTypeId, fill, at));
    }
    Actor* fighterActor(const Vec3& at = {0.0f, 0.0f, 0.0f})
    {
        return placedActor(
            [](resbuild::AttributeBlockWriter& w) { w.addText("resourceName", "ctl_fighter"); }, at);
    }

    // One fixed frame of the world, then every object's update.
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            frame();
            GameObjectManager::instance().updateAll(kStep);
        }
    }
    static bool alive(s32 id) { return GameObjectManager::instance().findObject(id) != nullptr; }
    static bool inGroup(s32 group, fw::GameObjectBase* object)
    {
        GameObjectManager::ObjectList members;
        GameObjectManager::instance().copyGroup(group, members);
        return std::find(members.begin(), members.end(), object) != members.end();
    }

    LevelScriptsRan scripts;
    std::vector<std::vector<u8>> blocks;
    std::vector<std::unique_ptr<ObjectDefinitionNode>> nodes;
};

} // namespace actortest
