// Starting and ending behaviours through game-object messages reaches the heap only while the
// pools, the behaviour index and the spare stacks and flags fill: once warm, rounds of messages
// 17, 20 and 23 with their on-done watchers allocate nothing. This test program's operator new
// goes through the process heap, as the game's own does (app/HeapOperators.cpp), so that the
// heap's count of blocks sees every allocation.
#include "gameobject/GameObject.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/CallScriptOnDone.h"
#include "gameobject/behavior/FollowMarkerRoute.h"
#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

void* operator new(std::size_t size)
{
    if (void* block = os::heapAlloc(size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return os::heapAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return os::heapAlloc(size);
}
void operator delete(void* block) noexcept
{
    os::heapFree(block);
}
void operator delete[](void* block) noexcept
{
    os::heapFree(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    os::heapFree(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    os::heapFree(block);
}

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;
constexpr int kMaxSteps = 4; // frames a round may take before it counts as stuck

class Actor final : public GameObject {
public:
    const char* getTypeName() const override { return "Actor"; }
};

bool holdsAny(Actor& actor)
{
    for (s32 id : {17, 11, BEHFollow_Marker_Group::kBehaviorId, BEHCallCndScr_OnDone_Beh::kBehaviorId})
        if (actor.contains(id))
            return true;
    return false;
}

class MessageBehaviorHeap : public testing::Test {
protected:
    void SetUp() override
    {
        prepareBehaviorPools();
        setMessageText(anim.animName, "wave");
        setMessageText(anim.onDone, "waved");
        turn.point = {1.0f, 2.0f, 0.0f};
        turn.speed = 0.5f;
        setMessageText(turn.onArrive, "turned");
        setMessageText(route.routeStart, "nowhere");
        route.forwardOnRoute = 1;
        route.moveSpeed = 1.0f;
        setMessageText(route.onArrive, "walked");
    }
    void TearDown() override { destroyBehaviorInstances(); }

    // Each message in turn, the actor stepped until its behaviour and watcher have gone; the
    // heap blocks the rounds took.
    std::uint64_t blocksFor(Actor& actor, int rounds)
    {
        const ObjectMessage* messages[] = {&anim, &turn, &route};
        const std::uint64_t before = os::heapAllocationCount();
        for (int round = 0; round < rounds; ++round) {
            actor.handleMessage(*messages[round % 3]);
            for (int step = 0; step < kMaxSteps && holdsAny(actor); ++step)
                actor.updateFrame(kFrame);
            EXPECT_FALSE(holdsAny(actor)) << "round " << round << " did not end";
        }
        return os::heapAllocationCount() - before;
    }

    PlayAnimMessage anim;
    PointMessage turn{kMessageTurnToPoint};
    FollowRouteMessage route;
};

TEST_F(MessageBehaviorHeap, StartingAndEndingThroughMessagesAllocatesNothingOnceWarm)
{
    Actor actor;
    EXPECT_GT(blocksFor(actor, 30), 0u) << "the first rounds fill the index and the spare blocks";
    EXPECT_EQ(blocksFor(actor, 300), 0u);

    // A second object reuses what the first one's behaviours gave back.
    Actor other;
    blocksFor(other, 3);
    EXPECT_EQ(blocksFor(other, 30), 0u);
    EXPECT_EQ(blocksFor(actor, 30), 0u);
}

} // namespace
