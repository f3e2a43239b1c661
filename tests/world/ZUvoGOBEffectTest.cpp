/*
 * Checks an effect object from its definition record to its deferred delete, and separately the
 * tables that map effect names to ids. The fixture writes a one-node graph into a resource file,
 * loads it and registers the object's type; make then builds objects through the factory from a
 * block of text properties. Playing needs a resolvable effect name and a cell. The last test uses
 * no fixture and no loaded resource, so there adding an effect has to fail.
 */
#include "world/ZUvoGOBEffect.h"

#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "scene/NodeGraphInstance.h"
#include "scene/World.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/AttributeBlockWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class EffectObject : public testing::Test {
protected:
    // The members are built before this body runs, so the temporary directory and the scene are
    // there by the time the file is written and loaded.
    EffectObject()
    {
        installNodeTypes();
        gameScheduler = &clock;
        resbuild::NodeGraphDescription description;
        description.nodes = {graphNode("transform", "flame")};
        resbuild::ResourceData graph;
        std::string error;
        EXPECT_TRUE(resbuild::writeNodeGraph(description, graph, error)) << error;
        resbuild::ResourceFileWriter writer;
        // The name stored here is the one the tests pass as "effectName"; the lookup fails for a
        // name that is not in the file.
        writer.add("fx/fx_torch", kNodeGraphTag, graph);
        writeResourceFile("effects.res", writer);
        group = createResourceGroup(1 << 20, 8);
        group->load("effects.res", false, true);
        GameObjectFactory::registerType(ZUvoGOBEffect::kTypeId, ZUvoGOBEffect::create);
    }
    ~EffectObject() override
    {
        // The instances go first, since they were made from the graph that the group unloads
        // below.
        deleteAllInstances(scene.instances);
        gameScheduler = nullptr;
        group->unloadAll();
        destroyResourceGroup(group);
    }

    // An effect object of a record with these properties, placed at x = 4, in the cell given.
    std::unique_ptr<ZUvoGOBEffect> make(const std::vector<std::pair<std::string, std::string>>& texts,
                                        zym::Cell* in)
    {
        resbuild::AttributeBlockWriter writer;
        for (const auto& [name, text] : texts)
            writer.addText(name, text);
        block = writer.build();
        placement = identityMatrix();
        // Row 3 of the matrix holds the translation.
        placement.m[3][0] = 4.0f;
        // The definition points into the fixture's block and placement, which the next call to
        // make overwrites, so a definition describes only the object made last.
        definition.attributeBlock = block.data();
        definition.attributeBlockSize = u32(block.size());
        definition.worldMatrix = &placement;
        fw::GameObjectInitData record;
        record.typeId = ZUvoGOBEffect::kTypeId;
        record.cell = in;
        record.definition = &definition;
        auto* object = static_cast<ZUvoGOBEffect*>(GameObjectFactory::create(&record));
        // The caller owns the object through the returned pointer, so it is taken out of the
        // manager's group here.
        GameObjectManager::instance().removeFromGroup(1, object);
        return std::unique_ptr<ZUvoGOBEffect>(object);
    }

    TempDir dir;
    Scheduler clock;
    ResourceGroup* group = nullptr;
    scenetest::SceneContextScope scene;
    zym::Cell cell;
    std::vector<u8> block;
    Matrix44 placement;
    ObjectDefinitionNode definition;
};

// Four objects, each after the first lacking one thing: the property under its right name, the
// cell, or a resource of that name. All four are still created; the last three just stay inactive.
TEST_F(EffectObject, PlaysItsEffectAtItsPlacementOnlyWithANameAndACell)
{
    const auto playing = make({{"effectName", "fx/fx_torch"}}, &cell);
    ASSERT_TRUE(playing->active);
    EXPECT_EQ(playing->effect.getInstance()->getMatrix().m[3][0], 4.0f);
    EXPECT_EQ(playing->effect.getInstance()->getCells().count(), 0) << "a cell of no table: no cell id";

    const auto nameless = make({{"other", "fx/fx_torch"}}, &cell);
    EXPECT_FALSE(nameless->active);
    const auto cellless = make({{"effectName", "fx/fx_torch"}}, nullptr);
    EXPECT_FALSE(cellless->active);
    const auto missing = make({{"effectName", "fx/absent"}}, &cell);
    EXPECT_FALSE(missing->active);
}

TEST_F(EffectObject, MessageSixteenAsksForItsDeferredDelete)
{
    auto object = make({{"effectName", "fx/fx_torch"}}, &cell);
    // Kept aside because the instance is examined after its object is gone.
    NodeGraphInstance* instance = object->effect.getInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(object->handleMessage(ObjectMessage(ZUvoGOBEffect::kMessageRemove)));
    // The message only marks the object; it stays alive until the manager flushes its deletes.
    EXPECT_TRUE(object->pendingDelete);
    EXPECT_FALSE(object->handleMessage(ObjectMessage(99))) << "others go to the base";
    GameObjectManager::instance().flushDeletes(); // the deferred delete: the effect winds down
    // The flush has already deleted the object, so the pointer gives it up rather than deleting it
    // a second time.
    object.release();
    // The instance outlives its object: it is asked to unload, not destroyed on the spot.
    EXPECT_TRUE(instance->flags & NodeGraph::kUnloadRequested);
}

TEST(EffectAppearance, ActivatesOnlyAddedEffectsAndStopsWithNone)
{
    // The tables are static and outlast a test, so they are emptied at both ends; starting empty
    // is also what makes the id in the later message predictable.
    ZUvoEffectAppearance::clearEffectTables();
    const s32 spark = ZUvoEffectAppearance::registerEffect("spark");
    EXPECT_EQ(ZUvoEffectAppearance::registerEffect("spark"), spark) << "one id per name";
    const s32 smoke = ZUvoEffectAppearance::registerEffect("smoke");
    EXPECT_NE(smoke, spark);
    EXPECT_EQ(ZUvoEffectAppearance::lookupEffectId("smoke"), smoke);
    EXPECT_EQ(ZUvoEffectAppearance::lookupEffectId("fog"), ZUvoEffectAppearance::kNone);
    // A failed lookup leaves its message here, and the next failure replaces it, so each message
    // is read right after the call that caused it.
    EXPECT_STREQ(ZUvoEffectAppearance::lastDiagnostic(), "Effect Name (fog) lookup failed.");
    EXPECT_STREQ(ZUvoEffectAppearance::lookupEffectName(spark), "spark");
    EXPECT_EQ(ZUvoEffectAppearance::lookupEffectName(42), nullptr);
    EXPECT_STREQ(ZUvoEffectAppearance::lastDiagnostic(), "EffectID (42) lookup failed.");

    ZUvoEffectAppearance appearance(nullptr);
    // Having an id is not enough: "spark" is registered, but adding it also needs its resource.
    EXPECT_FALSE(appearance.addEffect(spark)) << "no such resource";
    EXPECT_STREQ(ZUvoEffectAppearance::lastDiagnostic(),
                 "Fatal error: ZUvoEffectAppearance Effect (spark) res file not found.");
    EXPECT_FALSE(appearance.activate(spark)) << "never added";
    // The 0 is the id of "spark", the first name registered after the tables were cleared.
    EXPECT_STREQ(ZUvoEffectAppearance::lastDiagnostic(), "Trying to activate an unknown effect (0)");
    // Choosing no effect succeeds even though nothing was ever added.
    EXPECT_TRUE(appearance.activate(ZUvoEffectAppearance::kNone));
    EXPECT_EQ(appearance.activeId, ZUvoEffectAppearance::kNone);
    ZUvoEffectAppearance::clearEffectTables();
}

} // namespace
