// The button's effect: bound to its parameter block, its bodies taken out of the world and put
// back as the lever, chest and push behaviours ask, and cut when the button goes.
#include "world/triggers/GOBTriggerButton.h"

#include "combat/CombatWorld.h"
#include "gameobject/GameObjectFactory.h"
#include "tests/world/EffectPhysicsFixture.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/WorldObjectStandIns.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;

class ButtonEffectTest : public EffectPhysicsTest {
protected:
    ButtonEffectTest()
    {
        savedWorld = combatWorld::hooks();
        installWorldObjectStandIns();
        worldStub::requests().clear();
        GameObjectFactory::registerType(GOBTriggerButton::kTypeId, GOBTriggerButton::create);
    }
    ~ButtonEffectTest() override
    {
        combatWorld::hooks() = savedWorld;
        worldStub::requests().clear();
    }

    GOBTriggerButton* button(const char* effectName, const Vec3& at)
    {
        resbuild::AttributeBlockWriter writer;
        writer.addText("effectName", effectName);
        block = writer.build();
        mat44FromQuatTranslation(matrix, at, kQuatIdentity);
        node.attributeBlock = block.data();
        node.attributeBlockSize = u32(block.size());
        node.worldMatrix = &matrix;
        fw::GameObjectInitData record;
        record.typeId = GOBTriggerButton::kTypeId;
        record.position = at;
        record.definition = &node;
        record.cell = cell(0);
        return GOBTriggerButton::of(
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    }

    combatWorld::Hooks savedWorld;
    std::vector<u8> block;
    Matrix44 matrix;
    ObjectDefinitionNode node;
};

TEST_F(ButtonEffectTest, TheEffectFollowsTheParameterBlockAndItsBodiesLeaveTheWorldOnRequest)
{
    GOBTriggerButton* lever = button("fx/fx_props", {3.0f, 1.0f, 0.0f});
    ASSERT_NE(lever, nullptr);
    NodeGraphInstance* instance = lever->effectInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->owner(), &lever->parameters);
    EXPECT_NEAR(body(instance, 0).transform().translation.x, 3.0f, 1e-4f);
    ASSERT_TRUE(inKitWorld(body(instance, 0)));

    combatWorld::setObjectPhysicsInWorld(lever, false, true);
    EXPECT_EQ(entryOf(instance)->world, nullptr);
    combatWorld::setObjectPhysicsInWorld(lever, true, false);
    EXPECT_EQ(entryOf(instance)->world, physics.world->kitWorld());
    EXPECT_EQ(worldStub::requests().size(), 2u);

    GameObjectManager::instance().deleteObject(lever);
    GameObjectManager::instance().flushDeletes();
    EXPECT_TRUE(instance->isDead());
}

} // namespace
