// The fixture of the effect-object tests: the node types, a game scheduler on a fixed step, a scene
// context with a cell table and the effects "fx/fx_spark" (a control node, so a finish and a cut
// differ), "fx/fx_plain" (no control node) and "fx/fx_crates" (two physics bodies) loaded from a
// file.
//
// Cells: 0 (x > 0) and 1 (x < 0) joined by a portal in the plane x = 0 (|y|, |z| < 5); cell 2
// touches neither.
#pragma once

#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsWorld.h"
#include "scene/NodeGraphInstance.h"
#include "scene/World.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace effecttest {

constexpr f32 kStep = 1.0f / 30.0f;

class EffectObjectTest : public testing::Test {
protected:
    EffectObjectTest()
    {
        installNodeTypes();
        scenetest::ensureScratchArea();
        gameScheduler = &clock;
        level = std::make_unique<scenetest::LevelBlock>(
            std::vector<resbuild::LevelCell>{{}, {}, {}},
            std::vector<resbuild::LevelPortal>{scenetest::wallPortal(0, 5, 0, 1)});
        world.init(level->definition(), 0);
        scene.cellTable = &world;

        resbuild::ResourceFileWriter writer;
        add(writer, "fx/fx_spark", true);
        add(writer, "fx/fx_plain", false);
        add(writer, "fx/fx_crates", false, true);
        writeResourceFile("effects.res", writer);
        group = createResourceGroup(1 << 20, 8);
        group->load("effects.res", false, true);
    }
    ~EffectObjectTest() override
    {
        GameObjectManager::instance().destroyAll();
        deleteAllInstances(scene.instances);
        gameScheduler = nullptr;
        group->unloadAll();
        destroyResourceGroup(group);
    }

    zym::Cell* cell(u16 id) { return world.getCellById(id); }
    // One fixed step of the objects, then of the effects.
    void step()
    {
        GameObjectManager::instance().updateAll(kStep);
        clock.run(clock.currentTick + 1, kStep);
    }

    static bool cut(const NodeGraphInstance* instance) { return instance->isDead(); }
    // Asked to play out its ending and not cut.
    static bool finishing(const NodeGraphInstance* instance)
    {
        return !instance->isDead() && instance->controlNode() &&
               instance->controlNode()->values[NodeGraphInstance::kRequestUnload] == 1.0f;
    }

    TempDir dir;
    Scheduler clock;
    scenetest::SceneContextScope scene;
    std::unique_ptr<scenetest::LevelBlock> level;
    zym::World world;
    ResourceGroup* group = nullptr;

    // The game's physics world for one test: the objects and instances go before it does.
    struct PhysicsScope {
        explicit PhysicsScope(EffectObjectTest& test) : test(test)
        {
            world.createWorld({-50, -50, -50, 0}, {50, 50, 50, 0});
            setCurrentPhysicsWorld(&world);
        }
        ~PhysicsScope()
        {
            GameObjectManager::instance().destroyAll();
            deleteAllInstances(test.scene.instances);
            setCurrentPhysicsWorld(nullptr);
        }
        EffectObjectTest& test;
        PhysicsWorld world;
    };

    // A graph of the name into the writer: with a control node when controlled, with two
    // physics bodies when bodies.
    static void add(resbuild::ResourceFileWriter& writer, const char* name, bool controlled,
                    bool bodies = false)
    {
        resbuild::NodeGraphDescription description;
        if (controlled)
            description.nodes.push_back(graphNode("effectControl", "control"));
        description.nodes.push_back(graphNode("transform", "flame"));
        if (bodies) {
            const std::uint32_t box = description.physics.addBox(0.5f, 0.5f, 0.5f);
            description.physics.addBody("crate|a", box, phys::MOTION_DYNAMIC, 1, 2, 3, 4);
            description.physics.addBody("crate|b", box, phys::MOTION_DYNAMIC, 2, 2, 3, 4);
            description.physics.addSystemOfAll("crates");
        }
        resbuild::ResourceData graph;
        std::string error;
        ASSERT_TRUE(resbuild::writeNodeGraph(description, graph, error)) << error;
        writer.add(name, kNodeGraphTag, graph);
    }
};

} // namespace effecttest
