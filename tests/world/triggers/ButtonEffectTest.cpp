// The button's and the plate's effects: the button's bound to its parameter block, its bodies taken
// out of the world and put back as the lever, chest and push behaviours ask, and cut when the
// button goes; the plate's own effect, and the basic effect each press spawns at the plate.
#include "world/triggers/GOBTriggerButton.h"

#include "combat/CombatAttackData.h"
#include "combat/CombatWorld.h"
#include "gameobject/GameObjectFactory.h"
#include "tests/world/EffectPhysicsFixture.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/EffectBasic.h"
#include "world/smashables/GOBSmashable.h"
#include "world/triggers/GOBTriggerPressurePlate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;

// Runs the button and the plate against real effect instances: the base fixture supplies the
// physics world and the effects, and this class adds creation of the two triggers from written
// properties. The combat hooks are replaced for the length of a test and put back afterwards.
class ButtonEffectTest : public EffectPhysicsTest {
protected:
    // The hooks are copied before installCombatHooks overwrites them; the other way round the
    // destructor would restore the installed set. All three types are registered because the
    // factory creates by type id, and pressing the plate makes an EffectBasic of its own accord.
    ButtonEffectTest()
    {
        savedWorld = combatWorld::hooks();
        GOBSmashable::installCombatHooks();
        GameObjectFactory::registerType(GOBTriggerButton::kTypeId, GOBTriggerButton::create);
        GameObjectFactory::registerType(GOBTriggerPressurePlate::kTypeId, GOBTriggerPressurePlate::create);
        GameObjectFactory::registerType(EffectBasic::kTypeId, EffectBasic::create);
    }
    ~ButtonEffectTest() override { combatWorld::hooks() = savedWorld; }

    GOBTriggerButton* button(const char* effectName, const Vec3& at)
    {
        resbuild::AttributeBlockWriter writer;
        writer.addText("effectName", effectName);
        return GOBTriggerButton::of(make(GOBTriggerButton::kTypeId, writer, at));
    }
    // The record points at the node, and the node at the block and the matrix, so these are
    // members and not locals: they outlast the call. Each call overwrites them, so a second object
    // made in one test changes what the first one's node described.
    fw::GameObjectBase* make(s32 typeId, resbuild::AttributeBlockWriter& writer, const Vec3& at)
    {
        block = writer.build();
        mat44FromQuatTranslation(matrix, at, kQuatIdentity);
        node.attributeBlock = block.data();
        node.attributeBlockSize = u32(block.size());
        node.worldMatrix = &matrix;
        fw::GameObjectInitData record;
        record.typeId = typeId;
        record.position = at;
        record.definition = &node;
        record.cell = cell(0);
        return GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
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

    // Asking through the object reaches its effect's bodies: the entry's world becomes null on the
    // way out and is the same kit world again on the way back.
    combatWorld::setObjectPhysicsInWorld(lever, false, true);
    EXPECT_EQ(entryOf(instance)->world, nullptr);
    combatWorld::setObjectPhysicsInWorld(lever, true, false);
    EXPECT_EQ(entryOf(instance)->world, physics.world->kitWorld());

    // Deletion is queued, so the flush has to run before the instance can be expected dead.
    GameObjectManager::instance().deleteObject(lever);
    GameObjectManager::instance().flushDeletes();
    EXPECT_TRUE(instance->isDead());
}

TEST_F(ButtonEffectTest, EachPressOfThePlateSpawnsItsSoundEffectAtThePlate)
{
    resbuild::AttributeBlockWriter writer;
    writer.addText("effectName", "fx/fx_plain");
    writer.addText("effectSoundName", "fx/fx_spark");
    writer.addFloat("timeToReset", 1.0f);
    writer.addFloat("downTranslation", 0.5f);
    auto* plate = dynamic_cast<GOBTriggerPressurePlate*>(
        make(GOBTriggerPressurePlate::kTypeId, writer, {2.0f, 1.0f, 0.0f}));
    ASSERT_NE(plate, nullptr);
    NodeGraphInstance* own = plate->effectInstance();
    ASSERT_NE(own, nullptr);
    // Unlike the button's effect, the plate's has no owner to be found by, so the plate's combat
    // target answers for it, and it must say no to null.
    EXPECT_EQ(own->owner(), nullptr);
    EXPECT_TRUE(plate->target.ownsEffectInstance(own));
    EXPECT_FALSE(plate->target.ownsEffectInstance(nullptr));

    CombatAttackData stomp;
    // The shift is done in 64 bits because the press flag is bit 46, which a 32-bit one could not
    // hold.
    stomp.hittype = u64(1) << GOBTriggerPressurePlate::kPressFlag;
    HitRecord hit;
    hit.hitId = nextHitId();
    hit.attack = &stomp;
    plate->getCombatTarget()->deliverHit(hit);
    GameObjectManager::ObjectList spawned;
    ASSERT_TRUE(GameObjectManager::instance().copyGroup(EffectBasic::kGroup, spawned));
    ASSERT_EQ(spawned.size(), 1u);
    EffectBasic* sound = EffectBasic::of(spawned[0]);
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->effectName.c_str(), "fx/fx_spark");
    EXPECT_EQ(sound->life, 3.0f);
    EXPECT_EQ(sound->fadeCountdown, 2.0f); // it fades over its last second
    // Where the plate stood when it was pressed, before it sank.
    EXPECT_EQ(sound->position.x, 2.0f);
    EXPECT_EQ(sound->position.y, 1.0f);
    // With downTranslation at 0.5, an effect placed after the sinking would stand at z = -0.5.
    EXPECT_EQ(sound->position.z, 0.0f);
    EXPECT_EQ(sound->getCell(), cell(0));
}

} // namespace
