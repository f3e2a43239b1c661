// The rope from a placed spot to the "head" bone of a real actor: its 0.03 s frame cap, the sag of
// a rope at rest, the pull of a moving actor, and the rope that freezes or never starts when its
// actor or bone is missing.
#include "world/GOBEffectRope.h"

#include "gameobject/GameObjTempl.h"
#include "tests/world/ActorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using controltest::kStep;

// Ropes are made here through the factory with their attributes, not by a bare create, because
// target and bone names come from the attribute block.
class RopeWorld : public actortest::ActorWorld {
protected:
    void SetUp() override
    {
        ActorWorld::SetUp();
        // The factory can create a rope by type id once its create function is registered, so this
        // precedes the first rope.
        GameObjectFactory::registerType(GOBEffectRope_0::kTypeId, GOBEffectRope_0::create);
    }
    void TearDown() override
    {
        // The order matters: objects go first, then the template manager, which was given raw
        // pointers, and after it the templates those pointers lead to.
        GameObjectManager::instance().destroyAll();
        g_gameObjTemplMgr.reset();
        templates.clear();
        GameObjectFactory::registry().erase(GOBEffectRope_0::kTypeId);
        ActorWorld::TearDown();
    }

    // A level object of that name whose live object is the given one.
    void name(const char* levelName, fw::GameObjectBase* object)
    {
        templates.push_back(std::make_unique<GameObjTempl>());
        templates.back()->init(levelName, "actor", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
        // This ties the level name to a live object. The template's own placement is the plain
        // origin, while the rope's end comes from a bone of the live object.
        templates.back()->spawned.set(object);
        g_gameObjTemplMgr.registerTemplate(templates.back().get());
    }
    GOBEffectRope_0* rope(const char* target, const char* bone, const Vec3& at)
    {
        resbuild::AttributeBlockWriter writer;
        writer.addText("target", target);
        writer.addText("targetBone", bone);
        blocks.push_back(writer.build());
        nodes.push_back(std::make_unique<ObjectDefinitionNode>());
        ObjectDefinitionNode& node = *nodes.back();
        node.attributeBlock = blocks.back().data();
        node.attributeBlockSize = u32(blocks.back().size());
        fw::GameObjectInitData record;
        record.typeId = GOBEffectRope_0::kTypeId;
        record.position = at;
        record.definition = &node;
        // The result can be null, so callers check it before use.
        return GOBEffectRope_0::of(
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    }
    // An actor named "hanger" and a rope tied from 3 above its head to it, laid out.
    GOBEffectRope_0* hangingRope()
    {
        // The actor is made and named once, so several ropes in a test share it. A test may also
        // set hanger to an actor it has already named.
        if (!hanger) {
            hanger = fighterActor();
            name("hanger", hanger);
        }
        Vec3 head;
        // The rope starts at the origin because the bone's position is asked of the rope itself.
        // It must be moved to its real spot before the first update, which lays the points out
        // from wherever it then stands.
        GOBEffectRope_0* made = rope("hanger", "head", {0.0f, 0.0f, 0.0f});
        EXPECT_TRUE(made && made->boneWorldPosition(head));
        made->setPlacement(head + Vec3{0.0f, 0.0f, 3.0f}, kQuatIdentity, nullptr);
        made->update(kStep);
        // From here on updates simulate the points instead of laying them out again.
        EXPECT_FALSE(made->needsLayout);
        return made;
    }
    // Comparing z is enough because these ropes hang straight down above the head, and gravity and
    // springs act along that line.
    static void expectSamePoints(const GOBEffectRope_0& a, const GOBEffectRope_0& b)
    {
        for (int i = 0; i < GOBEffectRope_0::kPoints; ++i) {
            EXPECT_FLOAT_EQ(a.points[i].position.z, b.points[i].position.z) << i;
            EXPECT_FLOAT_EQ(a.points[i].velocity.z, b.points[i].velocity.z) << i;
        }
    }

    Actor* hanger = nullptr;
    std::vector<std::unique_ptr<GameObjTempl>> templates;
};

TEST_F(RopeWorld, TheFirstUpdateLaysThePointsOutEvenlyFromTheSpotToTheBone)
{
    GOBEffectRope_0* r = hangingRope();
    Vec3 head;
    ASSERT_TRUE(r->boneWorldPosition(head));
    for (int i = 0; i < GOBEffectRope_0::kPoints; ++i) {
        // Four equal gaps over a length of 3 are 0.75 each, so point 0 is at the spot and point 4
        // at head.z + 3 - 3, the bone itself.
        EXPECT_NEAR(r->points[i].position.z, head.z + 3.0f - 0.75f * f32(i), 1e-5f) << i;
        EXPECT_FLOAT_EQ(r->points[i].velocity.z, 0.0f);
    }
}

TEST_F(RopeWorld, AFrameOfThreeHundredthsOrMoreIsSimulatedAsThreeHundredths)
{
    // The three ropes start from identical layouts, so differences after the loop come from the
    // frame times alone.
    GOBEffectRope_0* capped = hangingRope();
    GOBEffectRope_0* exact = hangingRope();
    GOBEffectRope_0* shorter = hangingRope();
    for (int frame = 0; frame < 5; ++frame) {
        // Uncapped, five such frames would be 1.25 s; capped they are 5 * 0.03 = 0.15 s, the same
        // as the rope below.
        capped->update(0.25f);
        exact->update(0.03f);
        shorter->update(0.029f);
    }
    expectSamePoints(*capped, *exact);
    // The shorter frame lies under the cap and is used as it is, giving 0.145 s in total. An exact
    // comparison is enough to tell the two apart.
    EXPECT_NE(shorter->points[2].position.z, exact->points[2].position.z);
}

TEST_F(RopeWorld, AtRestTheMiddleSagsUnderTheLightGravityAgainstTheSprings)
{
    GOBEffectRope_0* r = hangingRope();
    // This runs 600 * 0.03 = 18 s of rope time, long enough for the swinging to die down to within
    // the tolerance below.
    for (int frame = 0; frame < 600; ++frame)
        r->update(0.03f);
    // Rest: 150 (z[i-1] - 2 z[i] + z[i+1]) = 4 for the inner points, so the deviations from the
    // straight line are (4 / 300) i (i - 4): 0.04, 0.0533, 0.04 below it.
    const f32 top = r->points[0].position.z;
    const f32 bottom = r->points[4].position.z;
    // For the middle point the formula gives (4 / 300) * 2 * (2 - 4) = -16 / 300, about -0.0533.
    // The end points are held, so their sag is 0.
    const f32 sag[] = {0.0f, -0.04f, -4.0f * 4.0f / 300.0f, -0.04f, 0.0f};
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(r->points[i].position.z, top + (bottom - top) * 0.25f * f32(i) + sag[i], 1e-4f) << i;
}

TEST_F(RopeWorld, MovingTheActorPullsTheLastPointAtOnceAndTheRestFollows)
{
    GOBEffectRope_0* r = hangingRope();
    Vec3 head;
    ASSERT_TRUE(r->boneWorldPosition(head));
    // The rope hangs straight, so this x is also the old x of point 3, and it is copied before the
    // actor moves.
    const Vec3 middle = r->points[2].position;
    // The bone moves together with the placement, without an update of the actor, so the rope sees
    // it in the very next update.
    hanger->place(hanger->getCritter()->getPosition() + Vec3{1.0f, 0.0f, 0.0f}, kQuatIdentity, nullptr);
    r->update(kStep);
    EXPECT_NEAR(r->points[4].position.x, head.x + 1.0f, 1e-5f);
    EXPECT_GT(r->points[3].position.x, middle.x);
    // The last point is set onto the bone, while its neighbour is drawn by springs and therefore
    // ends strictly between the old and the new x.
    EXPECT_LT(r->points[3].position.x, head.x + 1.0f);
}

TEST_F(RopeWorld, WithoutAnActorOrItsBoneTheRopeNeverStartsAndItFreezesWhenTheActorGoes)
{
    Actor* actor = fighterActor();
    name("hanger", actor);
    fw::GameObjectInitData bare;
    bare.typeId = GOBEffectRope_0::kTypeId;
    // A rope serves as the live object that isn't an actor, so the name resolves but the target
    // has no bones to offer.
    fw::GameObjectBase* plain = GOBEffectRope_0::create(&bare); // no actor, and not set up
    GameObjectManager::instance().adopt(plain);
    name("post", plain);

    // The three ropes fail at different stages: the target is no actor, the actor lacks the bone,
    // or the name is unknown. In each case the layout stays pending and the update must cope with
    // it.
    GOBEffectRope_0* notAnActor = rope("post", "head", {0.0f, 0.0f, 3.0f});
    GOBEffectRope_0* noBone = rope("hanger", "tail", {0.0f, 0.0f, 3.0f});
    GOBEffectRope_0* nobody = rope("nobody", "head", {0.0f, 0.0f, 3.0f});
    for (GOBEffectRope_0* r : {notAnActor, noBone, nobody}) {
        ASSERT_NE(r, nullptr);
        r->update(kStep);
        EXPECT_TRUE(r->needsLayout);
    }

    // Handing over the actor that is already named keeps hangingRope from registering a second one
    // under the same name.
    hanger = actor;
    GOBEffectRope_0* r = hangingRope();
    // The layout leaves the points at rest. This further update sets them moving, so a frozen rope
    // can be told from one that is still simulated.
    r->update(kStep);
    const GOBEffectRope_0::RopePoint before = r->points[2];
    GameObjectManager::instance().deleteObject(actor);
    GameObjectManager::instance().flushDeletes();
    r->update(kStep);
    EXPECT_FLOAT_EQ(r->points[2].position.z, before.position.z);
    // The velocity is kept and not set to zero: freezing skips the simulation and leaves the
    // points as they were.
    EXPECT_FLOAT_EQ(r->points[2].velocity.z, before.velocity.z);
}

} // namespace
