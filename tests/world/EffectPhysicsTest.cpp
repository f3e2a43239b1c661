#include "world/EffectPhysics.h"

#include "EffectPhysicsFixture.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatState.h"
#include "combat/CombatTarget.h"
#include "physics/PhysicsWorld.h"
#include "script/ScriptState.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/support/Scripts.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/GOBEffectAnimated.h"
#include "world/GOBEffectPhysicsChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;

constexpr int kCrate = 0;
constexpr int kBall = 1;
constexpr int kPost = 2;

TEST_F(EffectPhysicsTest, NullMovesNothing)
{
    EffectHandle handle;
    NodeGraphInstance* props = play("fx/fx_props", handle);
    ASSERT_NE(entryOf(props), nullptr);
    setObjectPhysicsInWorld(nullptr, false, true);
    rescaleEffectPhysics(nullptr, 2.0f);
    EXPECT_TRUE(inKitWorld(body(props, kCrate)));
    EXPECT_FALSE(body(props, kCrate).hasProperty(PROPERTY_PHYSICS_SCALE));
}

// An effect without bodies of its own moves only its child's system.
TEST_F(EffectPhysicsTest, AnEffectWithoutBodiesMovesItsChildren)
{
    EffectHandle handle;
    NodeGraphInstance* holder = play("fx/fx_holder", handle);
    step(); // the effect node plays its child
    NodeGraphInstance* child = childOf(holder);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(entryOf(holder), nullptr);
    ASSERT_TRUE(inKitWorld(body(child, kCrate)));

    setObjectPhysicsInWorld(holder, false, true);
    EXPECT_EQ(entryOf(child)->world, nullptr);
    EXPECT_EQ(body(child, kCrate).world(), nullptr);
    EXPECT_EQ(body(child, kCrate).motionType(), phys::MOTION_FIXED) << "activate is not read going out";

    setObjectPhysicsInWorld(holder, true, true);
    EXPECT_EQ(entryOf(child)->world, physics.world->kitWorld());
    EXPECT_TRUE(inKitWorld(body(child, kPost)));
    EXPECT_EQ(body(child, kCrate).motionType(), phys::MOTION_DYNAMIC);
}

// Back in without activate: the bodies stay fixed and hear no contacts.
TEST_F(EffectPhysicsTest, InWithoutActivateKeepsTheMotionsAndAddsNoListener)
{
    EffectHandle handle;
    NodeGraphInstance* props = play("fx/fx_props", handle);
    setObjectPhysicsInWorld(props, false, false);
    setObjectPhysicsInWorld(props, true, false);
    EXPECT_EQ(entryOf(props)->world, physics.world->kitWorld());
    for (int i : {kCrate, kBall, kPost}) {
        EXPECT_TRUE(inKitWorld(body(props, i))) << i;
        EXPECT_EQ(body(props, i).motionType(), phys::MOTION_FIXED) << i;
        EXPECT_FALSE(hearsContactSounds(body(props, i))) << i;
    }
}

// The effect's own bodies turn dynamic before the listener goes on, so all of them hear contacts.
// A child's listener goes on first: only its bodies moving at that moment hear them.
TEST_F(EffectPhysicsTest, ActivatingWakesTheBodiesAndListensToTheMovingOnes)
{
    EffectHandle handle;
    NodeGraphInstance* rig = play("fx/fx_rig", handle);
    step();
    NodeGraphInstance* child = childOf(rig);
    ASSERT_NE(child, nullptr);
    body(child, kBall).setMotionType(phys::MOTION_DYNAMIC); // already moving
    setObjectPhysicsInWorld(rig, true, true);

    EXPECT_EQ(body(rig, 0).motionType(), phys::MOTION_DYNAMIC);
    EXPECT_TRUE(hearsContactSounds(body(rig, 0)));
    EXPECT_EQ(body(rig, 0).processContactCallbackDelay(), 2);
    EXPECT_EQ(body(child, kCrate).motionType(), phys::MOTION_DYNAMIC);
    EXPECT_FALSE(hearsContactSounds(body(child, kCrate)));
    EXPECT_TRUE(hearsContactSounds(body(child, kBall)));

    simulate(1.0f);
    EXPECT_LT(body(rig, 0).position().z, 0.25f) << "it rests on the floor";
}

// A box grows 1 -> 2 -> 3 (half extents x2, then x1.5) and keeps the scale in property 8; a sphere
// grows the same way; a capsule is left alone. The child's bodies grow with the effect's, and the
// systems end up in the world again.
TEST_F(EffectPhysicsTest, RescalingSizesSpheresAndBoxesBySteps)
{
    EffectHandle handle;
    NodeGraphInstance* rig = play("fx/fx_rig", handle);
    step();
    NodeGraphInstance* child = childOf(rig);
    ASSERT_NE(child, nullptr);
    const phys::Shape* post = &body(child, kPost).shape();

    rescaleEffectPhysics(rig, 2.0f);
    EXPECT_FLOAT_EQ(body(child, kCrate).shape().halfExtents().z, 1.0f);
    EXPECT_FLOAT_EQ(bodyPhysicsScale(body(child, kCrate)), 2.0f);
    EXPECT_FLOAT_EQ(body(child, kBall).shape().radius(), 0.5f);
    EXPECT_FLOAT_EQ(body(rig, 0).shape().radius(), 0.4f);

    rescaleEffectPhysics(rig, 3.0f);
    EXPECT_FLOAT_EQ(body(child, kCrate).shape().halfExtents().x, 1.5f);
    EXPECT_EQ(body(child, kCrate).getProperty(PROPERTY_PHYSICS_SCALE) >> 32, 0u) << "the second word";
    EXPECT_FLOAT_EQ(bodyPhysicsScale(body(child, kCrate)), 3.0f);
    EXPECT_FLOAT_EQ(body(child, kBall).shape().radius(), 0.75f);

    EXPECT_EQ(&body(child, kPost).shape(), post);
    EXPECT_FALSE(body(child, kPost).hasProperty(PROPERTY_PHYSICS_SCALE));
    for (const NodeGraphInstance* instance : {rig, child}) {
        EXPECT_EQ(entryOf(instance)->world, physics.world->kitWorld());
        EXPECT_TRUE(inKitWorld(body(instance, 0)));
    }
}

TEST_F(EffectPhysicsTest, RescalingToOrFromNoScaleLeavesTheBodies)
{
    EffectHandle handle;
    NodeGraphInstance* props = play("fx/fx_props", handle);
    phys::RigidBody& crate = body(props, kCrate);
    for (f32 bad : {0.0f, -2.0f}) {
        rescalePhysicsSystem(*entryOf(props), bad);
        EXPECT_FLOAT_EQ(crate.shape().halfExtents().x, 0.5f) << bad;
        EXPECT_FALSE(crate.hasProperty(PROPERTY_PHYSICS_SCALE)) << bad;
    }
    setBodyPhysicsScale(crate, 0.0f);
    rescalePhysicsSystem(*entryOf(props), 2.0f);
    EXPECT_FLOAT_EQ(crate.shape().halfExtents().x, 0.5f);
    EXPECT_FLOAT_EQ(body(props, kBall).shape().radius(), 0.5f) << "the others still grow";
}

// Two instances of one effect share their shapes: resizing one leaves the other as it was. A
// system out of the world stays out.
TEST_F(EffectPhysicsTest, RescalingOneInstanceLeavesAnotherOfTheSameEffect)
{
    EffectHandle first, second;
    NodeGraphInstance* a = play("fx/fx_props", first);
    NodeGraphInstance* b = play("fx/fx_props", second, {0, 10, 0});
    ASSERT_EQ(&body(a, kCrate).shape(), &body(b, kCrate).shape());
    setObjectPhysicsInWorld(b, false, false);
    rescaleEffectPhysics(b, 2.0f);
    EXPECT_FLOAT_EQ(body(b, kCrate).shape().halfExtents().x, 1.0f);
    EXPECT_FLOAT_EQ(body(a, kCrate).shape().halfExtents().x, 0.5f);
    EXPECT_EQ(entryOf(b)->world, nullptr);
    EXPECT_EQ(body(b, kCrate).world(), nullptr);
}

TEST_F(EffectPhysicsTest, ABodyLeadsToTheInstanceWhoseGraphMadeIt)
{
    EffectHandle handle;
    NodeGraphInstance* props = play("fx/fx_props", handle);
    EXPECT_EQ(effectInstanceOfBody(body(props, kBall)), props);
    EXPECT_EQ(effectInstanceOfBody(*physics.system->rigidBodies()[0]), nullptr) << "the level's floor";
}

// A character the hazards hit: its combat target keeps what it takes.
class Touching final : public GameObject, public CombatTarget {
public:
    const char* getTypeName() const override { return "Touching"; }
    void getPosition(Vec3& out) const override { out = {8.8f, 0, 0}; }
    CombatTarget* getCombatTarget() override { return this; }
    bool isTargetable() override { return true; }
    bool isCatchable() override { return false; }
    s32 getCombatState() override { return CS_GROUND; }
    bool onHit(HitRecord* record) override
    {
        taken.push_back(*record);
        return true;
    }
    std::vector<HitRecord> taken;
};

// A player in the game, the generic unblockable hit loaded, and an animated effect of 5 damage
// whose effect is "fx/fx_props", its crate at (10, 0, 0.5).
class HitListenerTest : public EffectPhysicsTest {
protected:
    void SetUp() override
    {
        createScriptState();
        fighters.declare(g_luaState);
        ASSERT_EQ(runScript(g_luaState, "combatattackdata_list = { { char = 'generic', "
                                        "name = 'unblockable_hit', atklvl = 3, damage = 9.0 } }"),
                  "");
        CombatAttackData::loadList("generic", 0);
        ASSERT_NE(commandfighters::CommandFighters::player("walker", {0, -8, 0}), nullptr);
        resbuild::AttributeBlockWriter writer;
        writer.addText("effectName", "fx/fx_props");
        writer.addFloat("hitDamage", 5.0f);
        block = writer.build();
        definition.attributeBlock = block.data();
        definition.attributeBlockSize = u32(block.size());
        fw::GameObjectInitData record;
        record.typeId = GOBEffectAnimated::kTypeId;
        record.position = {10, 0, 0};
        record.cell = cell(0);
        record.definition = &definition;
        hazard = static_cast<GOBEffectAnimated*>(GOBEffectAnimated::create(&record));
        GameObjectManager::instance().adopt(hazard);
        victim = new Touching;
        GameObjectManager::instance().adopt(victim);
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        fighters.forget();
        freeAttackData();
        closeScriptState();
    }

    commandfighters::CommandFighters fighters;
    std::vector<u8> block;
    ObjectDefinitionNode definition;
    GOBEffectAnimated* hazard = nullptr;
    Touching* victim = nullptr;
};

// The character walks into the crate and leans on it: one hit, for the first touch.
TEST_F(HitListenerTest, WalkingIntoAnAnimatedEffectsBodyHitsOnce)
{
    ASSERT_NE(entryOf(hazard->effectInstance()), nullptr);
    TestWalker walker({8.8f, 0, 0.75f});
    EffectHitListener listener(victim, &walker.frame);
    listener.attach();
    for (int i = 0; i < 60; ++i) {
        walker.frame.moveBy2D(2.0f * kTestStep, 0, kQuatIdentity);
        physics.tick();
    }
    ASSERT_EQ(victim->taken.size(), 1u);
    EXPECT_EQ(victim->taken[0].damage, 5);
    EXPECT_EQ(victim->taken[0].target, static_cast<CombatTarget*>(victim));
    listener.detach();
}

// The lookup goes by the held instance: another effect's instance, or none, hits nothing.
TEST_F(HitListenerTest, OnlyTheHolderOfTheInstanceHits)
{
    EffectHitListener listener(victim, nullptr);
    EffectHandle other;
    listener.hitFromInstance(play("fx/fx_props", other, {0, 20, 0}));
    listener.hitFromInstance(nullptr);
    EXPECT_TRUE(victim->taken.empty());
    listener.hitFromInstance(hazard->effectInstance());
    EXPECT_EQ(victim->taken.size(), 1u);
}

// A chain holds the effect whose crate the character walks into: the listener hears the touch and
// nothing hits the character.
TEST_F(HitListenerTest, TouchingAChainsBodyHitsNothing)
{
    fw::GameObjectInitData record;
    record.typeId = GOBEffectPhysicsChain::kTypeId;
    auto* chain = static_cast<GOBEffectPhysicsChain*>(GOBEffectPhysicsChain::create(&record));
    GameObjectManager::instance().adopt(chain);
    chain->place(cell(0), {0, 10, 0}, kQuatIdentity, 1.0f);
    chain->startEffect("fx/fx_props", nullptr);
    GameObjectManager::instance().addToGroup(kContactDamageGroup, chain);
    NodeGraphInstance* props = chain->effectInstance();
    ASSERT_NE(entryOf(props), nullptr);

    TestWalker walker({-1.2f, 10, 0.75f});
    struct Heard : EffectHitListener {
        using EffectHitListener::EffectHitListener;
        void onBodyTouched(const phys::RigidBody& body) override
        {
            touched.push_back(&body);
            EffectHitListener::onBodyTouched(body);
        }
        std::vector<const phys::RigidBody*> touched;
    } listener(victim, &walker.frame);
    listener.attach();
    for (int i = 0; i < 40; ++i) {
        walker.frame.moveBy2D(2.0f * kTestStep, 0, kQuatIdentity);
        physics.tick();
    }
    EXPECT_NE(std::find(listener.touched.begin(), listener.touched.end(), &body(props, kCrate)),
              listener.touched.end());
    EXPECT_TRUE(victim->taken.empty());
    listener.detach();
}

// A body that strikes for a fighter (a ragdoll finisher's flying body) hands the character it
// touches that fighter's current attack, once, until the character's contact slots are cleared; a
// fighter between attacks strikes nothing.
TEST_F(HitListenerTest, ABodyStrikingForAFighterDealsItsAttackOnceUntilTheSlotsClear)
{
    Combat* striker = commandfighters::CommandFighters::character("walker", {0, 8, 0});
    Combat* struck = commandfighters::CommandFighters::character("walker", {3, 0, 0});
    ASSERT_NE(striker, nullptr);
    ASSERT_NE(struck, nullptr);
    EffectHandle handle;
    phys::RigidBody& flying = body(play("fx/fx_props", handle, {0, 30, 0}), kCrate);
    flying.addProperty(PROPERTY_CONTACT_ATTACKER,
                       std::uint64_t(reinterpret_cast<std::uintptr_t>(striker->gameObject())));
    EffectHitListener listener(struck->gameObject(), nullptr);
    const s32 full = struck->CombatTarget::hitPoints;

    listener.onBodyTouched(flying);
    EXPECT_EQ(struck->CombatTarget::hitPoints, full) << "no attack under way";
    striker->AttackerObject::attack = findAttackData("generic", "unblockable_hit", nullptr, 0);
    ASSERT_NE(striker->AttackerObject::attack, nullptr);
    listener.onBodyTouched(flying);
    const s32 once = struck->CombatTarget::hitPoints;
    EXPECT_LT(once, full);
    EXPECT_EQ(struck->CombatTarget::current.attacker, static_cast<AttackerObject*>(striker));
    listener.onBodyTouched(flying);
    EXPECT_EQ(struck->CombatTarget::hitPoints, once) << "once per fighter";
    struck->clearContactAttackers();
    listener.onBodyTouched(flying);
    EXPECT_LT(struck->CombatTarget::hitPoints, once) << "again once the slots are cleared";
    striker->AttackerObject::attack = nullptr;
}

} // namespace
