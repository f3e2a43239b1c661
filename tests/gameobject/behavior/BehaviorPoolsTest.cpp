/*
 * Starts behaviours by id on plain game objects and checks which storage served them, by comparing
 * pool counts and slot addresses before and after. Weak references taken at the start show whether
 * a behaviour is still alive once a frame has run or the pools have been emptied. The pool list
 * and the registry of create functions are process-wide, so their state outlives a single test.
 * The fixture therefore empties the pools after its tests, and the last test, which must see them
 * empty first, does without the fixture.
 */
#include "gameobject/behavior/BehaviorPools.h"

#include "core/Log.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

// The factory of that name on the process-wide list; null when there is none.
BehaviorFactory* findPool(const char* name)
{
    // Names are compared by content, and the first match on the list wins.
    for (BehaviorFactory* factory = BehaviorFactoryList::instance().first(); factory;
         factory = BehaviorFactoryList::next(factory))
        if (std::strcmp(factory->name(), name) == 0)
            return factory;
    return nullptr;
}

// The slot of the pool whose storage the behaviour is; -1 when it is none of them.
int slotIn(const BehaviorFactory& pool, const void* behavior)
{
    // Compares bare addresses, so a behaviour is found only when its pointer is exactly the start
    // of a slot. The behaviour is not read, which lets a caller pass any address.
    for (int slot = 0; slot < pool.instanceCount(); ++slot)
        if (pool.instanceAt(slot) == behavior)
            return slot;
    return -1;
}

// Each test runs with every pool filled, as during a level, and empties them again.
class RootBehaviors : public testing::Test {
protected:
    void SetUp() override { prepareBehaviorPools(); }
    // Objects local to a test body are destroyed before this runs, so the pools are emptied after
    // the objects that used them are gone.
    void TearDown() override { destroyBehaviorInstances(); }
};

// Follows one slot through a full round: 8 free, 7 after the start, 8 again after the frame, then
// the same address handed out a second time.
TEST_F(RootBehaviors, PlayAnimComesFromItsPoolFinishesOnItsFirstPassAndGoesBack)
{
    BehaviorFactory* pool = findPool("PlayAnim");
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->instanceCount(), 8);
    objecttest::PlainObject object;

    // The weak reference becomes null when the behaviour is deleted; the raw pointer is kept
    // beside it to compare addresses later.
    WeakObjectRef<BehaviorBase> started = object.startById(17);
    BehaviorBase* behavior = started.target();
    ASSERT_NE(behavior, nullptr);
    EXPECT_STREQ(behavior->getName(), "PlayAnim");
    EXPECT_STREQ(behavior->getCategory(), "gameObjectBehavior");
    // The slots are numbered 0 to 7, so a full pool hands out storage from its end.
    EXPECT_EQ(slotIn(*pool, behavior), 7) << "the last free slot";
    EXPECT_EQ(pool->freeCount(), 7);
    EXPECT_TRUE(object.contains(17));

    object.updateFrame(kFrame);
    EXPECT_EQ(started.target(), nullptr) << "finished and deleted in its first pass";
    EXPECT_FALSE(object.contains(17));
    EXPECT_EQ(pool->freeCount(), 8) << "the storage is back in the pool";
    EXPECT_EQ(pool->instanceCount(), 8);
    EXPECT_EQ(pool->blockCount(), 1) << "no growth";

    // The old pointer no longer refers to a live behaviour here; it serves only as an address.
    // Slot 7 was given back last, so it is the next one out.
    EXPECT_EQ(object.startById(17).target(), behavior) << "the same storage again";
}

TEST_F(RootBehaviors, EachRootIdComesFromThePoolOfItsClass)
{
    // Pool and behaviour names are separate columns because they can differ: id 14 comes from the
    // pool NavigateToPoint but answers navToPoint.
    struct Case {
        s32 id;
        const char* pool;
        const char* name;
    };
    const Case cases[] = {
        {10, "WarpTo", "WarpTo"},
        {11, "TurnToPoint", "TurnToPoint"},
        {12, "MoveToPoint", "MoveToPoint"},
        {13, "MoveToPointWithoutWalking", "MoveToPointWithoutWalking"},
        {14, "NavigateToPoint", "navToPoint"},
        {15, "FollowPathOnce", "FollowPathOnce"},
        {16, "PlayDialog", "PlayDialog"},
        {17, "PlayAnim", "PlayAnim"},
        {24, "Idle", "Idle"},
        {25, "Fidget", "Fidget"},
        {26, "FaceTarget", "FaceTarget"},
        {27, "MoveToPoint2D", "MoveToPoint2D"},
        {28, "MoveFaceTarget2D", "MoveFaceTarget2D"},
    };
    // One object takes all thirteen behaviours. No frame is run, so none of them finishes and
    // returns its slot while the loop goes on.
    objecttest::PlainObject object;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BehaviorFactory* pool = findPool(c.pool);
        ASSERT_NE(pool, nullptr);
        // Read just before the start, so the check is a drop of exactly one, whatever the size of
        // the pool.
        const int free = pool->freeCount();
        BehaviorBase* behavior = object.startById(c.id).target();
        ASSERT_NE(behavior, nullptr);
        EXPECT_STREQ(behavior->getName(), c.name);
        EXPECT_EQ(behavior->id, c.id);
        EXPECT_NE(slotIn(*pool, behavior), -1);
        EXPECT_EQ(pool->freeCount(), free - 1);
    }
}

// A behaviour made with plain new, to tell a registered create function apart from the pools.
class HeapBehavior final : public ObjectBehavior {
public:
    HeapBehavior(BehaviorCommand& command, fw::GameObjectBase* target) : ObjectBehavior(command, target) {}
    const char* getName() const override { return "HeapBehavior"; }
};

// Three ids for three outcomes: 201 gets a function that makes a behaviour, 202 one that returns
// null, and 203 gets no function.
constexpr s32 kRegisteredId = 201;
constexpr s32 kNullId = 202;
constexpr s32 kUnregisteredId = 203;

BehaviorBase* createHeapBehavior(fw::GameObjectBase* object, BehaviorCommand& command)
{
    // The create function receives the object first, while the constructor takes the command
    // first.
    return new HeapBehavior(command, object);
}

BehaviorBase* createNothing(fw::GameObjectBase*, BehaviorCommand&)
{
    return nullptr;
}

TEST_F(RootBehaviors, OtherIdsAreMadeByTheirRegisteredCreateFunction)
{
    BehaviorFactory::registry().registerCreate(kRegisteredId, createHeapBehavior);
    objecttest::PlainObject object;
    BehaviorBase* behavior = object.startById(kRegisteredId).target();
    ASSERT_NE(behavior, nullptr);
    EXPECT_STREQ(behavior->getName(), "HeapBehavior");
    EXPECT_EQ(behavior->id, kRegisteredId);
    // 94 is the sum of the pool sizes listed in the last test, so an unchanged total also means
    // that no pool has grown.
    EXPECT_EQ(BehaviorFactoryList::instance().instanceCount(), 94) << "no pool served it";
}

TEST_F(RootBehaviors, IdsTheRootClassDoesNotMakeGiveNoBehaviour)
{
    BehaviorFactory::registry().registerCreate(kNullId, createNothing);
    // 18 is refused even with a create function of its own: the classes that support it make it.
    BehaviorFactory::registry().registerCreate(18, createHeapBehavior);
    objecttest::PlainObject object;
    // Three different reasons for the same result: an id the root class refuses, an id without a
    // create function, and a create function that returns null.
    for (s32 id : {18, kUnregisteredId, kNullId}) {
        SCOPED_TRACE(id);
        BehaviorCommand command(id, nullptr, 1);
        BehaviorBase* out = nullptr;
        // The direct call checks the return value and the out pointer; the start through the
        // object then checks that the failure leaves no entry in its set.
        EXPECT_FALSE(createRootBehavior(object, command, out));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(object.startById(id).target(), nullptr);
        EXPECT_FALSE(object.contains(id));
    }
    // The registry outlives this test, so the entry for 18 is replaced with null to keep later
    // tests from finding this function.
    BehaviorFactory::registry().registerCreate(18, nullptr);
}

// The log hook is a plain function with no context argument, so the text it receives has to go to
// a global.
std::string g_logged;

void keepLogLine(const char* text)
{
    // Appends, so lines logged before or after the expected one do not overwrite it.
    g_logged += text;
}

TEST(BehaviorPoolList, LevelStartFillsTheTwentyOnePoolsAndLevelEndEmptiesThem)
{
    struct Pool {
        const char* name;
        int count;
    };
    const Pool pools[] = {
        {"BEHFollow_Marker_Group", 6},
        {"BEHCallCndScr_OnDone_Beh", 8},
        {"BEHDelayed_AnimPlay", 2},
        {"BEHEffect_Move", 2},
        {"TurnToPoint", 4},
        {"MoveToPoint", 8},
        {"FollowPathOnce", 4},
        {"NavigateToPoint", 4},
        {"WarpTo", 4},
        {"PlayDialog", 4},
        {"PlayAnim", 8},
        {"LookAt", 4},
        {"MoveToPointWithoutWalking", 4},
        {"StartDecisionMaker", 4},
        {"StopDecisionMaker", 4},
        {"Idle", 4},
        {"Fidget", 4},
        {"FaceTarget", 4},
        {"MoveToPoint2D", 4},
        {"MoveFaceTarget2D", 4},
        {"ZUvoWarpTo", 4},
    };
    const BehaviorFactoryList& list = BehaviorFactoryList::instance();
    // The 21 pools are on the list before any of them holds an instance; filling them changes
    // their sizes, not their number.
    ASSERT_EQ(list.count(), 21);
    ASSERT_EQ(list.instanceCount(), 0) << "nothing before the first level";

    g_logged.clear();
    setLogHook(keepLogLine);
    EXPECT_TRUE(prepareBehaviorPools());
    // The hook is taken off before the checks, so that only text logged while the pools were being
    // filled is kept.
    setLogHook(nullptr);
    EXPECT_NE(g_logged.find("behaviour pools: 21 reserved, 94 instances\n"), std::string::npos) << g_logged;
    for (const Pool& expected : pools) {
        const BehaviorFactory* pool = findPool(expected.name);
        ASSERT_NE(pool, nullptr) << expected.name;
        EXPECT_EQ(pool->instanceCount(), expected.count) << expected.name;
        // Straight after filling, nothing has been handed out, so the free count equals the size.
        EXPECT_EQ(pool->freeCount(), expected.count) << expected.name;
    }

    // Behaviours the level leaves running go with their pools, out of their object's set.
    objecttest::PlainObject object;
    WeakObjectRef<BehaviorBase> warp = object.startById(10);
    WeakObjectRef<BehaviorBase> anim = object.startById(17);
    ASSERT_NE(warp.target(), nullptr);
    ASSERT_NE(anim.target(), nullptr);
    // No frame has run since the two starts and the object is still alive, so the weak references
    // and the object's set must be cleared by this call alone.
    destroyBehaviorInstances();
    EXPECT_EQ(warp.target(), nullptr);
    EXPECT_EQ(anim.target(), nullptr);
    EXPECT_FALSE(object.contains(10));
    EXPECT_FALSE(object.contains(17));
    EXPECT_EQ(list.instanceCount(), 0);
    for (const BehaviorFactory* pool = list.first(); pool; pool = BehaviorFactoryList::next(pool))
        EXPECT_FALSE(pool->holdsStorage()) << pool->name();
    object.updateFrame(kFrame); // the emptied stacks go
}

} // namespace
