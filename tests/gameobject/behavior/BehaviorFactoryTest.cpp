/*
 * Exercises the pools that behaviour instances live in, the list that joins the pools, and the
 * table that maps a behaviour id to its create function. A pool hands out slots from a stack of
 * free ones, grows by adding a block when none is left, and takes a slot back when its instance is
 * deleted. Destroying a whole pool ends what is still in use and frees the blocks, after which it
 * can be reserved again. The list reserves its pools in construction order and stops at the first
 * that fails.
 */
#include "gameobject/behavior/BehaviorFactory.h"

#include "core/Log.h"
#include "gameobject/behavior/DispatchFrame.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Built on first use, which is during the construction of the static pool below. It is therefore
// destroyed after that pool, which still needs the list in order to leave it.
BehaviorFactoryList& testFactories()
{
    static BehaviorFactoryList factories;
    return factories;
}

// A pooled frame that counts its destructions; it may end a partner of its own pool when it ends.
class PooledFrame final : public DispatchFrame {
public:
    explicit PooledFrame(int* destroyed) : destroyed(destroyed) {}
    ~PooledFrame() override
    {
        ++*destroyed;
        // Goes through this class's operator delete as well, so the partner's slot returns to the
        // pool, possibly while destroyAll is still running.
        delete partner;
    }
    int tick() override { return 3; }

    // Makes a plain new expression a compile error, leaving the pool's create as the way to get an
    // instance.
    static void* operator new(std::size_t) = delete;
    // A destroying delete receives the object before its destructor has run, so the pool has to
    // both end the object and take back its slot. The virtual destructor makes a delete through a
    // base pointer arrive here too.
    static void operator delete(PooledFrame* frame, std::destroying_delete_t) { pool.destroy(frame); }

    static PooledBehaviorFactory<PooledFrame> pool;
    // Set by the pool when it hands the instance out, and equal to the index instanceAt takes.
    int poolSlot = -1;
    int* destroyed;
    PooledFrame* partner = nullptr;
};

PooledBehaviorFactory<PooledFrame> PooledFrame::pool("PooledFrame", 4, testFactories());

// Each test starts from a fresh pool of 4 and leaves none behind.
class BehaviorPool : public testing::Test {
protected:
    // The pool is static and outlives each test, while the counter its instances point to belongs
    // to the fixture. They must end here, before the fixture does.
    void TearDown() override { PooledFrame::pool.destroyAll(); }

    PooledFrame* take() { return PooledFrame::pool.create(&destroyed); }

    int destroyed = 0;
};

TEST_F(BehaviorPool, ReserveMakesOneBlockAndTheLastFreeSlotIsTakenFirst)
{
    BehaviorFactory& pool = PooledFrame::pool;
    EXPECT_FALSE(pool.holdsStorage()) << "nothing before the first reserve";
    ASSERT_TRUE(pool.reserveInitial());
    EXPECT_EQ(pool.instanceCount(), 4);
    EXPECT_EQ(pool.freeCount(), 4);
    EXPECT_EQ(pool.blockCount(), 1);
    const auto* first = static_cast<const u8*>(pool.instanceAt(0));
    // Slots go on the free stack as 0, 1, 2, 3, so they come off in reverse.
    for (int expected : {3, 2, 1, 0}) {
        PooledFrame* frame = take();
        EXPECT_EQ(frame->poolSlot, expected);
        EXPECT_EQ(static_cast<void*>(frame), pool.instanceAt(expected));
        EXPECT_EQ(reinterpret_cast<const u8*>(frame), first + expected * sizeof(PooledFrame))
            << "one block, in slot order";
    }
    EXPECT_EQ(pool.freeCount(), 0);
    EXPECT_EQ(pool.instanceCount(), 4) << "taking grows nothing while slots are free";
}

// The growth traced here is 4, then 2 * 4 + 1 = 9, then 2 * 9 + 1 = 19, with one block added each
// time. Instances already handed out must keep their addresses, since their users hold plain
// pointers.
TEST_F(BehaviorPool, TakingFromAFullPoolGrowsItToTwicePlusOneInOneNewBlock)
{
    BehaviorFactory& pool = PooledFrame::pool;
    pool.reserveInitial();
    std::vector<PooledFrame*> taken;
    for (int i = 0; i < 4; ++i)
        taken.push_back(take());
    PooledFrame* fifth = take();
    EXPECT_EQ(pool.instanceCount(), 9);
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(fifth->poolSlot, 8) << "the new block's slots 4 to 8 go on the stack in order";
    EXPECT_EQ(pool.freeCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<void*>(taken[size_t(i)]), pool.instanceAt(3 - i)) << "nothing moved";
    // Uses up the four free slots, so that the take after the loop is the tenth and forces the
    // second growth.
    for (int i = 0; i < 4; ++i)
        take();
    take();
    EXPECT_EQ(pool.instanceCount(), 19);
    EXPECT_EQ(pool.blockCount(), 3);
}

// Without a reserve, the same rule gives 2 * 0 + 1 = 1, so slot 0 is the only one.
TEST_F(BehaviorPool, AnEmptyPoolGrowsFromNothingOnTheFirstTake)
{
    PooledFrame* frame = take();
    EXPECT_EQ(PooledFrame::pool.instanceCount(), 1);
    EXPECT_EQ(frame->poolSlot, 0);
}

TEST_F(BehaviorPool, DeletingThroughTheFrameBaseGivesTheStorageBackToThePool)
{
    PooledFrame::pool.reserveInitial();
    FrameStack stack;
    PooledFrame* slot2 = nullptr;
    for (int i = 0; i < 4; ++i) {
        PooledFrame* frame = take();
        if (frame->poolSlot == 2)
            slot2 = frame;
    }
    ASSERT_NE(slot2, nullptr);
    // Linked by hand as the top of a stack, so that the base destructor's unlinking can be
    // observed.
    slot2->stack = &stack;
    stack.top = slot2;

    DispatchFrame* asFrame = slot2;
    delete asFrame; // the heap never saw this storage: freeing it would be caught
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(stack.top, nullptr) << "the frame's own destructor ran";
    EXPECT_EQ(PooledFrame::pool.freeCount(), 1);
    // The other three slots are still in use, so the freed one is the only one to hand out and the
    // pool need not grow.
    PooledFrame* again = take();
    EXPECT_EQ(again, slot2) << "the same storage";
    EXPECT_EQ(again->poolSlot, 2);
    EXPECT_EQ(PooledFrame::pool.instanceCount(), 4);
}

TEST_F(BehaviorPool, DestroyAllEndsTheInstancesInUseOnceAndFreesEverything)
{
    BehaviorFactory& pool = PooledFrame::pool;
    pool.reserveInitial();
    FrameStack stack;
    PooledFrame* kept = take();
    take();
    delete take(); // given back before: not ended again
    kept->stack = &stack;
    stack.top = kept;
    ASSERT_EQ(destroyed, 1);

    pool.destroyAll();
    EXPECT_EQ(destroyed, 3) << "the two in use, once each";
    EXPECT_EQ(stack.top, nullptr);
    EXPECT_FALSE(pool.holdsStorage());
    EXPECT_EQ(pool.instanceCount(), 0);
    EXPECT_EQ(pool.blockCount(), 0);

    pool.reserveInitial();
    EXPECT_EQ(pool.instanceCount(), 4) << "a later reserve starts from empty";
    EXPECT_EQ(pool.blockCount(), 1);
    EXPECT_EQ(take()->poolSlot, 3);
}

// Ending slot 2 also ends slot 3 through the partner. The pool must notice that slot 3 is already
// free when it gets there, or the count would be 3.
TEST_F(BehaviorPool, AnInstanceEndedByAnotherDuringDestroyAllIsEndedOnce)
{
    PooledFrame::pool.reserveInitial();
    PooledFrame* last = take();  // slot 3
    PooledFrame* first = take(); // slot 2, ended first
    first->partner = last;
    PooledFrame::pool.destroyAll();
    EXPECT_EQ(destroyed, 2);
}

// A factory whose reserve can be made to fail, noting each call in order.
class NotingFactory final : public BehaviorFactory {
public:
    NotingFactory(const char* name, int count, BehaviorFactoryList& list, std::vector<std::string>& calls)
        : BehaviorFactory(name, count, 16, list), calls(calls)
    {}
    bool reserveInitial() override
    {
        // Noted before the outcome is decided, so a failing reserve still appears among the calls.
        calls.push_back(name());
        return !fails && BehaviorFactory::reserveInitial();
    }

    bool fails = false;

private:
    // Nothing is created from these pools, so there is no instance to end.
    void deleteInstance(void*) override {}

    std::vector<std::string>& calls;
};

// Three factories on a list of their own, in construction order.
class BehaviorFactoryListOfThree : public testing::Test {
protected:
    // The list and the journal are declared before the factories because the factories take
    // references to them. Members are destroyed in reverse, so both outlive the factories.
    BehaviorFactoryList list;
    std::vector<std::string> calls;
    NotingFactory walk{"Walk", 2, list, calls};
    NotingFactory turn{"Turn", 4, list, calls};
    NotingFactory look{"Look", 3, list, calls};
};

TEST_F(BehaviorFactoryListOfThree, ReserveAllGrowsEachPoolInConstructionOrderAndDestroyAllEmptiesThem)
{
    int reserved = -1;
    EXPECT_TRUE(list.reserveAll(&reserved));
    EXPECT_EQ(calls, (std::vector<std::string>{"Walk", "Turn", "Look"}));
    // The out value counts pools, 3 here, whereas instanceCount adds up their slots: 2 + 4 + 3 =
    // 9.
    EXPECT_EQ(reserved, 3);
    EXPECT_EQ(list.instanceCount(), 9);
    EXPECT_TRUE(list.reserveAll()) << "again: each pool has its count already";
    EXPECT_EQ(list.instanceCount(), 9);

    list.destroyAll();
    EXPECT_EQ(list.instanceCount(), 0);
    for (const BehaviorFactory* factory = list.first(); factory; factory = BehaviorFactoryList::next(factory))
        EXPECT_FALSE(factory->holdsStorage()) << factory->name();
}

TEST_F(BehaviorFactoryListOfThree, ReserveAllStopsAtTheFirstFailure)
{
    turn.fails = true;
    int reserved = -1;
    EXPECT_FALSE(list.reserveAll(&reserved));
    EXPECT_EQ(calls, (std::vector<std::string>{"Walk", "Turn"}));
    // Only Walk succeeded. Turn was called and appears in the journal, but a failed reserve is not
    // counted.
    EXPECT_EQ(reserved, 1);
    EXPECT_FALSE(look.holdsStorage()) << "the factories after it are left alone";
}

// Middle and Last end with the inner scope. Had either stayed linked, reserveAll would walk into a
// dead object; instead it goes from First straight to After.
TEST(BehaviorFactoryList, AFactoryLeavesItsListWhenDestroyed)
{
    BehaviorFactoryList list;
    std::vector<std::string> calls;
    NotingFactory first("First", 1, list, calls);
    {
        NotingFactory middle("Middle", 1, list, calls);
        NotingFactory last("Last", 1, list, calls);
        EXPECT_EQ(list.count(), 3);
    }
    NotingFactory after("After", 1, list, calls);
    list.reserveAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"First", "After"}));
}

TEST(BehaviorFactory, NameIsCutTo79Characters)
{
    BehaviorFactoryList list;
    std::vector<std::string> calls;
    const std::string longName(100, 'n');
    NotingFactory factory(longName.c_str(), 1, list, calls);
    EXPECT_EQ(std::string(factory.name()), longName.substr(0, 79));
}

// This and the next function exist only for their addresses, which the registry test compares;
// neither is called.
BehaviorBase* createOne(fw::GameObjectBase*, BehaviorCommand&)
{
    return nullptr;
}
BehaviorBase* createOther(fw::GameObjectBase*, BehaviorCommand&)
{
    return nullptr;
}

// Id 30 is registered twice and yields the second function, 63 keeps its own, and 31, which was
// not registered, yields null.
TEST(BehaviorCreateRegistry, ALaterRegistrationOfAnIdReplacesTheEarlier)
{
    BehaviorCreateRegistry registry;
    registry.registerCreate(30, createOne);
    registry.registerCreate(63, createOne);
    registry.registerCreate(30, createOther);
    EXPECT_EQ(registry.find(30), createOther);
    EXPECT_EQ(registry.find(63), createOne);
    EXPECT_EQ(registry.find(31), nullptr);
}

TEST(BehaviorFactoryDeathTest, StorageBeyondWhatTheHeapCanCountIsFatal)
{
    // INT_MAX * 8 is 17179869176 bytes, more than 32 bits can hold. The call ends the process, so
    // GoogleTest runs it in a child and matches the message against what that child wrote to
    // stderr.
    EXPECT_EXIT(poolBytes(INT_MAX, 8), testing::ExitedWithCode(kFatalExitCode),
                "Out of memory -- allocation of");
}

} // namespace
