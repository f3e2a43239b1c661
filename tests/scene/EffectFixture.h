// The fixture of the effect tests: the node types, a game scheduler, a scene context that owns
// the instances, resources that outlive them, a pool of the test's own and loaded effect files.
#pragma once

#include "audio/SoundDefinition.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "scene/DynamicEffectPool.h"
#include "scene/EffectHandle.h"
#include "tests/scene/GraphOwners.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

using resbuild::NodeGraphDescription;

class EffectTest : public testing::Test {
protected:
    EffectTest()
    {
        installNodeTypes();
        gameScheduler = &clock;
    }
    ~EffectTest() override
    {
        pool.killAll();
        deleteAllInstances(scene.instances); // before the resources go
        gameScheduler = nullptr;
        for (ResourceGroup* group : groups) {
            group->unloadAll();
            destroyResourceGroup(group);
        }
    }

    NodeGraphResource* resourceOf(const NodeGraphDescription& description)
    {
        resources.push_back(std::make_unique<GraphResource>(description));
        EXPECT_TRUE(resources.back()->error.empty()) << resources.back()->error;
        return resources.back()->resource();
    }
    // A graph whose control node lets a test set autoUnload.
    NodeGraphResource* controlled() { return resourceOf(graphOf({graphNode("testControl", "ctl")})); }
    NodeGraphResource* plain() { return resourceOf(graphOf({graphNode("transform", "root")})); }

    static NodeGraphDescription graphOf(std::vector<resbuild::NodeDescription> nodes)
    {
        NodeGraphDescription description;
        description.nodes = std::move(nodes);
        return description;
    }

    void tick() { clock.run(clock.currentTick + 1, 1.0f); }

    // Loads a file of one small graph (a node "flame", a transform unless a type is given) under
    // each name and, when given, a short sound.
    void loadEffects(std::vector<const char*> names, const char* sound = nullptr,
                     const char* nodeType = "transform")
    {
        resbuild::ResourceFileWriter writer;
        resbuild::ResourceData torch;
        std::string error;
        ASSERT_TRUE(resbuild::writeNodeGraph(graphOf({graphNode(nodeType, "flame")}), torch, error)) << error;
        for (const char* name : names)
            writer.add(name, kNodeGraphTag, torch);
        resbuild::PcmSamples samples;
        samples.bytes.assign(64, 0);
        if (sound)
            writer.add(sound, kSoundDefinitionTag, resbuild::writeSoundDefinition(samples));
        writeResourceFile("fx.res", writer);
        groups.push_back(createResourceGroup(1 << 20, 8));
        groups.back()->load("fx.res", false, true);
    }

    DynamicEffectSlot* spawn(NodeGraphResource* node, s32 limit = 5)
    {
        return spawnDynamicGraph(pool, node, EffectSoundDesc(), CellIdList(), nullptr, nullptr, nullptr,
                                 limit, false);
    }

    TempDir dir;
    Scheduler clock;
    std::vector<ResourceGroup*> groups;
    std::vector<std::unique_ptr<GraphResource>> resources; // outlive the scene's instances
    scenetest::SceneContextScope scene;
    DynamicEffectPool pool;
};

} // namespace scenetest
