/*
 * Tests the shared behaviour of effect objects through a minimal subclass. An object is made and
 * adopted, optionally placed, and then starts an effect by name; from then on it passes its matrix
 * and cell to the running instance whenever it moves or is rescaled. Placing also activates the
 * object and sets the flag that decides whether a release cuts the effect or lets it finish. The
 * later tests cover messages, spawning through the factory, and the effect's rigid bodies, which
 * need a physics world before the effect starts.
 */
#include "world/GOBEffect.h"

#include "EffectObjectFixture.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/EffectMove.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using effecttest::EffectObjectTest;

// The smallest concrete effect object; the manager knows it.
class TestEffect final : public GOBEffect {
public:
    const char* getTypeName() const override { return "TestEffect"; }
};

// Objects from make are not placed yet. Tests call place, or write the fields directly when they
// need a state that place would alter.
class GOBEffectTest : public EffectObjectTest {
protected:
    TestEffect* make()
    {
        auto* object = new TestEffect;
        GameObjectManager::instance().adopt(object);
        return object;
    }
    // The instance is returned because tests go on looking at it after the object has dropped its
    // handle. It is null when the effect could not be started.
    NodeGraphInstance* playing(TestEffect& object, const char* name = "fx/fx_spark")
    {
        object.startEffect(name, nullptr);
        return object.effectInstance();
    }
};

// Two markers for "none" are used: the hint is an int with -1, while stored cell ids are u16 and
// use kNoCell.
struct CellCase {
    const char* what;
    u16 start; // the object's cell before the move; kNoCell: none
    Vec3 from;
    Vec3 to;
    int hint;     // the cell handed in; -1: none
    u16 expected; // kNoCell: none
};

// The rule in these rows: a hint that differs from the current cell wins without a trace.
// Otherwise the segment from the old to the new position is traced, which needs a cell to start
// from. In the first row x goes from 2 to 3, inside cell 0, and the result is still 2. In the
// fourth the hint 0 equals the current cell, so the trace to x = -2 decides and gives 1.
const CellCase kCellCases[] = {
    {"a hint that differs is taken, however far the cell", 0, {2, 0, 0}, {3, 0, 0}, 2, 2},
    {"no hint: the segment crosses the portal", 0, {2, 0, 0}, {-2, 0, 0}, -1, 1},
    {"no hint: the segment stays in the cell", 0, {2, 0, 0}, {4, 0, 0}, -1, 0},
    {"a hint equal to the current cell traces", 0, {2, 0, 0}, {-2, 0, 0}, 0, 1},
    {"no hint and no cell: still none", GOBEffect::kNoCell, {2, 0, 0}, {-2, 0, 0}, -1, GOBEffect::kNoCell},
    {"a hint with no cell yet is taken", GOBEffect::kNoCell, {2, 0, 0}, {-2, 0, 0}, 2, 2},
};

class GOBEffectCell : public GOBEffectTest, public testing::WithParamInterface<CellCase> {};

TEST_P(GOBEffectCell, SetPlacementFollowsTheCellRule)
{
    const CellCase& c = GetParam();
    TestEffect* object = make();
    // Cell and position are written directly so that no placement rule has run before the one
    // being tested. The effect starts afterwards and so takes over this state.
    object->cellId = c.start;
    object->position = c.from;
    NodeGraphInstance* instance = playing(*object);
    ASSERT_NE(instance, nullptr);

    object->setPlacement(c.to, kQuatIdentity, c.hint < 0 ? nullptr : cell(u16(c.hint)));
    EXPECT_EQ(object->cellId, c.expected) << c.what;
    // The object stores an id, and getCell turns it back into a location, or into null for
    // kNoCell.
    EXPECT_EQ(object->getCell(), c.expected == GOBEffect::kNoCell ? nullptr : cell(c.expected)) << c.what;
    const CellIdList& cells = instance->getCells();
    if (c.expected == GOBEffect::kNoCell) {
        // Having no cell means an empty list, not a list that holds the marker kNoCell.
        EXPECT_EQ(cells.count(), 0) << c.what;
    } else {
        ASSERT_EQ(cells.count(), 1) << c.what;
        EXPECT_EQ(cells.ids[0], c.expected) << c.what;
    }
    // The matrix follows whatever the cell did.
    EXPECT_EQ(instance->getMatrix().m[3][0], c.to.x) << c.what;
}

// Each table row becomes a test of its own, so a failing row doesn't stop the others.
INSTANTIATE_TEST_SUITE_P(Moves, GOBEffectCell, testing::ValuesIn(kCellCases));

TEST_F(GOBEffectTest, ScalesTheMatrixUnlessTheScaleIsExactlyOne)
{
    TestEffect* object = make();
    const Quat quarterTurn = {0.0f, 0.0f, 0.70710678f, 0.70710678f};
    // The scale is exactly 1, for which the matrix must equal the plain rotation and translation
    // built below.
    object->place(cell(0), {3, 4, 5}, quarterTurn, 1.0f);
    NodeGraphInstance* instance = playing(*object);
    ASSERT_NE(instance, nullptr);
    Matrix44 unscaled;
    mat44FromQuatTranslation(unscaled, {3, 4, 5}, quarterTurn);
    EXPECT_TRUE(mat44Equal(instance->getMatrix(), unscaled));

    // A float has 23 fraction bits and 2^23 = 8388608, so this is the smallest step above 1. A
    // comparison with a tolerance would take it for 1 and leave the matrix unscaled.
    const f32 justAbove = 1.0f + 1.0f / 8388608.0f; // the next float after 1
    object->setScale(justAbove);
    const Matrix44& m = instance->getMatrix();
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(m.m[r][col], unscaled.m[r][col] * justAbove) << r << "," << col;
    EXPECT_EQ(m.m[3][0], 3.0f) << "the position is not scaled";
    EXPECT_EQ(m.m[3][2], 5.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST_F(GOBEffectTest, SetScaleKeepsAFloorAndPlaceDoesNot)
{
    TestEffect* object = make();
    // Zero, a negative value and a tiny positive one all end at the same floor. The -2 is not
    // mirrored to 2.
    for (f32 value : {0.0f, -2.0f, 1e-7f}) {
        object->setScale(value);
        EXPECT_EQ(object->scale, GOBEffect::kMinScale) << value;
    }
    object->setScale(2.5f);
    EXPECT_EQ(object->scale, 2.5f);
    // Here the scale is stored unchecked, so a caller of place that passes 0 gets 0.
    object->place(cell(0), {1, 0, 0}, kQuatIdentity, 0.0f);
    EXPECT_EQ(object->scale, 0.0f);
}

TEST_F(GOBEffectTest, PlaceKeepsTheGivenCellWhereverTheObjectStoodBefore)
{
    TestEffect* object = make();
    object->position = {-3, 0, 0}; // a trace from here to x = 2 would cross the portal
    // The given cell is taken as it is, with no trace, even though x = 2 lies on the side of cell
    // 0 in the other tests.
    object->place(cell(1), {2, 0, 0}, kQuatIdentity, 1.0f);
    EXPECT_EQ(object->cellId, 1);
    EXPECT_TRUE(object->effectActive);
    // Placing sets this flag, so a test that wants a gentle finish has to clear it afterwards.
    EXPECT_TRUE(object->cutEffectOnRelease);
}

TEST_F(GOBEffectTest, StartingCutsThePreviousEffectAndANullNamePlaysNothing)
{
    TestEffect* object = make();
    object->place(cell(0), {1, 0, 0}, kQuatIdentity, 2.0f);
    // This comes after place, which would set the flag again.
    object->cutEffectOnRelease = false; // a start cuts all the same
    NodeGraphInstance* first = playing(*object);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getCells().count(), 1);
    EXPECT_EQ(first->getMatrix().m[0][0], 2.0f) << "the new instance takes the object's scale";
    NodeGraphInstance* second = playing(*object, "fx/fx_plain");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(cut(first));

    // A null name is a valid request to stop: the running effect is cut, no new one starts, and
    // the call still succeeds.
    EXPECT_TRUE(object->startEffect(nullptr, nullptr));
    EXPECT_TRUE(cut(second));
    EXPECT_EQ(object->effectInstance(), nullptr);
    // The check compares against what the object currently holds, so null matches when it holds
    // nothing.
    EXPECT_TRUE(object->holdsEffectInstance(nullptr));
    EXPECT_FALSE(object->holdsEffectInstance(second));

    EXPECT_TRUE(object->startEffect("fx/absent", nullptr)) << "a missing effect is no error";
    EXPECT_EQ(object->effectInstance(), nullptr);
}

TEST_F(GOBEffectTest, ReleaseCutsOrFinishesAsTheObjectSays)
{
    TestEffect* object = make();
    object->place(cell(0), {1, 0, 0}, kQuatIdentity, 1.0f);
    NodeGraphInstance* placed = playing(*object);
    // A release ends the effect, drops the handle and deactivates the object, whereas finishEffect
    // below keeps the handle.
    object->releaseEffect();
    EXPECT_TRUE(cut(placed)) << "a placed object cuts";
    EXPECT_FALSE(object->effectActive);
    EXPECT_EQ(object->effectInstance(), nullptr);

    // The object isn't placed again, so the flag stays cleared and the second effect can end
    // gently.
    object->cutEffectOnRelease = false;
    NodeGraphInstance* gentle = playing(*object);
    object->finishEffect();
    EXPECT_TRUE(finishing(gentle));
    EXPECT_TRUE(object->holdsEffectInstance(gentle)) << "a finish keeps the handle";
    // The handle still points at an effect that is already finishing. With the flag cleared, the
    // release must not turn that into a cut.
    object->releaseEffect();
    EXPECT_TRUE(finishing(gentle));
}

TEST_F(GOBEffectTest, DeathRequestLetsTheEffectFinishWhenTheObjectGoes)
{
    TestEffect* object = make();
    object->place(cell(0), {1, 0, 0}, kQuatIdentity, 1.0f);
    NodeGraphInstance* instance = playing(*object);
    // Placing had set the object to cut its effect, so the finish seen after the flush shows that
    // the request changes how the effect ends as well as marking the object.
    ASSERT_TRUE(object->handleMessage(ObjectMessage(GOBEffect::kMessageDeathRequest)));
    EXPECT_TRUE(object->pendingDelete);
    EXPECT_FALSE(finishing(instance)) << "nothing before the object goes";
    // The effect is told to finish here, when the marked object is actually removed.
    GameObjectManager::instance().flushDeletes();
    EXPECT_TRUE(finishing(instance));
}

TEST_F(GOBEffectTest, AnimationMessageReplacesTheRunningMove)
{
    TestEffect* object = make();
    object->place(cell(0), {1, 0, 0}, kQuatIdentity, 1.0f);
    EffectAnimationMessage first;
    first.time = 10.0f;
    first.vector = {1, 0, 0};
    // The messages differ in their vector alone, which later identifies the one still running.
    EffectAnimationMessage second = first;
    second.vector = {0, 7, 0};
    ASSERT_TRUE(object->handleMessage(first));
    ASSERT_TRUE(object->handleMessage(second));

    int moves = 0;
    const BEHEffect_Move* running = nullptr;
    // firstById begins a walk that nextById continues with the same id. The loop counts the movers
    // and keeps the last one found.
    for (BehaviorBase* b = object->firstById(GOBEffect::kBehaviorEffectMove); b;
         b = object->nextById(GOBEffect::kBehaviorEffectMove)) {
        ++moves;
        running = static_cast<const BEHEffect_Move*>(b);
    }
    ASSERT_EQ(moves, 1);
    // The first message had y = 0, so 7 belongs to the second: the newer move takes over and the
    // older one isn't kept beside it.
    EXPECT_EQ(running->message.vector.y, 7.0f);
}

TEST_F(GOBEffectTest, MakesTheMoverButNoneOfTheGameObjectBehaviours)
{
    TestEffect* object = make();
    // For an id it doesn't make, createBehavior returns false and the output pointer stays null.
    for (s32 id : {54, 55, 56}) {
        BehaviorCommand command(id, nullptr, 0);
        BehaviorBase* made = nullptr;
        EXPECT_FALSE(object->createBehavior(command, made)) << id;
        EXPECT_EQ(made, nullptr) << id;
    }
    BehaviorCommand move(GOBEffect::kBehaviorEffectMove, nullptr, 1);
    BehaviorBase* made = nullptr;
    ASSERT_TRUE(object->createBehavior(move, made));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getName(), "BEHEffect_Move");
    // The behaviour was created but not attached to the object, so the test owns it and deletes it
    // as its concrete type.
    delete static_cast<BEHEffect_Move*>(made);
}

TEST_F(GOBEffectTest, InterfaceZeroMovesTheObject)
{
    TestEffect* object = make();
    object->place(cell(0), {1, 0, 0}, kQuatIdentity, 1.0f);
    void* out = nullptr;
    // The interface comes back as an untyped pointer. It must be cast to WarpTarget exactly,
    // because a base class may sit at another address than the object.
    ASSERT_TRUE(object->queryInterface(0, out));
    // Without a location the move from x = 1 to x = -1 is traced through the portal, which leads
    // to cell 1. Setting the position to x = 2 below traces back to cell 0.
    static_cast<WarpTarget*>(out)->warpTo({-1, 0, 0}, kQuatIdentity, nullptr);
    EXPECT_EQ(object->cellId, 1);
    EXPECT_EQ(object->position.x, -1.0f);

    object->setPosition({2, 0, 0});
    EXPECT_EQ(object->cellId, 0) << "a move without a location traces";
    Vec3 at;
    object->getPosition(at);
    EXPECT_EQ(at.x, 2.0f);
}

TEST_F(GOBEffectTest, SpawnsOnlyEffectObjects)
{
    constexpr s32 kEffectType = 9001;
    constexpr s32 kOtherType = 9002;
    // Types must be registered before they are spawned. The id 9003 used at the end is left
    // unregistered.
    GameObjectFactory::registerType(
        kEffectType, [](const fw::GameObjectInitData*) -> fw::GameObjectBase* { return new TestEffect; });
    GameObjectFactory::registerType(kOtherType, [](const fw::GameObjectInitData*) -> fw::GameObjectBase* {
        return new objecttest::PlainGameObject;
    });
    // A turn by 180 degrees has the half angle 90, so z = sin 90 = 1 and w = cos 90 = 0.
    const Quat turn = {0.0f, 0.0f, 1.0f, 0.0f};
    GOBEffect* spawned = GOBEffect::spawnEffectObject(kEffectType, {-2, 1, 0}, cell(1), turn, 0.5f);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->cellId, 1);
    EXPECT_EQ(spawned->position.y, 1.0f);
    EXPECT_EQ(spawned->rotation.z, 1.0f);
    EXPECT_EQ(spawned->scale, 0.5f);
    // The spawned object has already been placed, as the active flag shows, so the caller needn't
    // call place.
    EXPECT_TRUE(spawned->effectActive);

    // An object of the wrong kind and an unknown type give the same null, so the caller can't tell
    // the two apart.
    EXPECT_EQ(GOBEffect::spawnEffectObject(kOtherType, {}, cell(0), kQuatIdentity, 1.0f), nullptr);
    EXPECT_EQ(GOBEffect::spawnEffectObject(9003, {}, cell(0), kQuatIdentity, 1.0f), nullptr);
}

TEST_F(GOBEffectTest, ReachesTheBodiesOfItsEffectAndMakesThemKeyframed)
{
    // The physics world has to be there before the effect starts, because a graph gets its bodies
    // when it is built.
    PhysicsScope physics(*this);
    TestEffect* object = make();
    object->place(cell(0), {1, 0, 0}, kQuatIdentity, 1.0f);
    NodeGraphInstance* instance = playing(*object, "fx/fx_crates");
    ASSERT_NE(instance, nullptr);
    // The key is made from the NodeGraph pointer, so the instance is cast to that base before the
    // lookup.
    PhysicsSystemEntry* entry = physics.world.findSystem(PhysicsOwnerKey(static_cast<NodeGraph*>(instance)));
    ASSERT_NE(entry, nullptr);
    const auto& bodies = entry->system->rigidBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(object->getEffectRigidBody(0), bodies[0]);
    EXPECT_EQ(object->getEffectRigidBody(1), bodies[1]);
    // Valid indices are 0 and 1 here; one past the end and a negative index both give null.
    EXPECT_EQ(object->getEffectRigidBody(2), nullptr);
    EXPECT_EQ(object->getEffectRigidBody(-1), nullptr);
    for (const phys::RigidBody* body : bodies)
        EXPECT_EQ(body->motionType(), phys::MOTION_FIXED) << "an effect's bodies start fixed";

    // One call switches the motion type of both bodies, with no index to give.
    object->setEffectPhysicsKeyframed();
    for (const phys::RigidBody* body : bodies)
        EXPECT_EQ(body->motionType(), phys::MOTION_KEYFRAMED);

    // A world is present this time, so null comes from the effect having no bodies of its own.
    TestEffect* other = make();
    playing(*other, "fx/fx_spark");
    EXPECT_EQ(other->getEffectRigidBody(0), nullptr) << "an effect without bodies";
}

TEST_F(GOBEffectTest, WithoutPhysicsTheEffectHasNoBodies)
{
    TestEffect* object = make();
    playing(*object);
    EXPECT_EQ(object->getEffectRigidBody(0), nullptr);
    object->setEffectPhysicsKeyframed(); // nothing to switch
    // Looking up nodes by name works on the effect's graph and doesn't depend on a physics world.
    EXPECT_NE(object->findEffectNode("flame"), nullptr);
    EXPECT_EQ(object->findEffectNode("absent"), nullptr);
}

} // namespace
