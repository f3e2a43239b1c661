// Cost of starting and ending a scripted behaviour through a game-object message, against the
// floor: the bare take and release of the same pool instances. Each round sends message 17 (play
// an animation), 20 (turn to a point) or 23 (follow a route) in turn, each with a callback name so
// that its on-done watcher (55) starts beside it, then steps the object until the behaviour has
// ended and its watcher has seen it go. The floor takes a slot from the same two pools and gives
// it back. The difference is the message handling, the command, the behaviours' construction, the
// object's behaviour set and the watcher.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "gameobject/GameObject.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/CallScriptOnDone.h"
#include "gameobject/behavior/FollowMarkerRoute.h"
#include "gameobject/behavior/PlayAnim.h"
#include "gameobject/behavior/TurnToPoint.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kBehaviors = 10000;
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr int kMaxSteps = 4; // frames a round may take before it counts as stuck

class Actor final : public GameObject {
public:
    const char* getTypeName() const override { return "Actor"; }
};

struct Messages {
    Messages()
    {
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
    const ObjectMessage& operator[](int round) const
    {
        const int which = round % 3;
        return which == 0   ? static_cast<const ObjectMessage&>(anim)
               : which == 1 ? static_cast<const ObjectMessage&>(turn)
                            : static_cast<const ObjectMessage&>(route);
    }

    PlayAnimMessage anim;
    PointMessage turn{kMessageTurnToPoint};
    FollowRouteMessage route;
};

bool holdsAny(Actor& actor)
{
    for (s32 id : {17, 11, BEHFollow_Marker_Group::kBehaviorId, BEHCallCndScr_OnDone_Beh::kBehaviorId})
        if (actor.contains(id))
            return true;
    return false;
}

void throughMessages(benchmark::State& state)
{
    prepareBehaviorPools();
    const Messages messages;
    Actor actor;
    bool stuck = false;
    for (auto _ : state) {
        for (int round = 0; round < kBehaviors; ++round) {
            actor.handleMessage(messages[round]);
            for (int step = 0; step < kMaxSteps && holdsAny(actor); ++step)
                actor.updateFrame(kFrame);
            stuck = stuck || holdsAny(actor);
        }
        benchmark::ClobberMemory();
    }
    if (stuck)
        state.SkipWithError("a behaviour did not end");
    state.counters["per_behavior"] = secondsPer(double(state.iterations()) * kBehaviors);
    destroyBehaviorInstances();
}

template <typename T> void takeAndRelease(PooledBehaviorFactory<T>& pool)
{
    int slot = -1;
    void* storage = pool.allocate(slot);
    benchmark::DoNotOptimize(storage);
    pool.release(slot);
}

void floorPools(benchmark::State& state)
{
    prepareBehaviorPools();
    for (auto _ : state) {
        for (int round = 0; round < kBehaviors; ++round) {
            int behaviorSlot = -1;
            void* behavior = nullptr;
            switch (round % 3) {
            case 0:
                behavior = PlayAnim::pool.allocate(behaviorSlot);
                break;
            case 1:
                behavior = TurnToPoint::pool.allocate(behaviorSlot);
                break;
            default:
                behavior = BEHFollow_Marker_Group::pool.allocate(behaviorSlot);
                break;
            }
            benchmark::DoNotOptimize(behavior);
            takeAndRelease(BEHCallCndScr_OnDone_Beh::pool);
            switch (round % 3) {
            case 0:
                PlayAnim::pool.release(behaviorSlot);
                break;
            case 1:
                TurnToPoint::pool.release(behaviorSlot);
                break;
            default:
                BEHFollow_Marker_Group::pool.release(behaviorSlot);
                break;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["per_behavior"] = secondsPer(double(state.iterations()) * kBehaviors);
    destroyBehaviorInstances();
}

} // namespace

BENCHMARK(throughMessages);
BENCHMARK(floorPools);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_behavior");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double sent = reporter.value("throughMessages");
    const double floor = reporter.value("floorPools");
    if (sent > 0 && floor > 0) {
        std::printf("message behaviours, %d started and ended through messages 17, 20 and 23 with their "
                    "watchers: %8.2f ns per behaviour, floor %6.2f ns, ratio to floor %6.2f\n",
                    kBehaviors, sent * 1e9, floor * 1e9, sent / floor);
        reportRatio("message behaviours, 10 000 through messages 17, 20 and 23", sent / floor, 2.0);
    }
    return 0;
}
