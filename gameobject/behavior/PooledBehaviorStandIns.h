// Stand-ins for the AI's eight pooled behaviour classes, until the AI builds them: the
// decision-maker and movement behaviours StartDecisionMaker, StopDecisionMaker, Idle, Fidget,
// FaceTarget, MoveToPoint2D, MoveFaceTarget2D and ZUvoWarpTo. Each stand-in is a behaviour on its
// game object that answers its class's name, comes from and goes back to its class's own pool, and
// finishes on its first tick. The real classes replace them, each taking the place of its stand-in
// in the factory of BehaviorPools.cpp that holds it now.
#pragma once

#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>
#include <string>

// What a stand-in keeps of its command: nothing, for most.
struct NoStandInData {
    explicit NoStandInData(BehaviorCommand&) {}
};

// A pooled behaviour named by its tag's kName; its pool is defined with the other factories.
template <typename Tag, typename Data = NoStandInData>
class PooledBehaviorStandIn final : public ObjectBehavior, public Data {
public:
    PooledBehaviorStandIn(fw::GameObjectBase* object, BehaviorCommand& command)
        : ObjectBehavior(command, object), Data(command)
    {}

    const char* getName() const override { return Tag::kName; }
    int tick() override
    {
        finish();
        return state;
    }

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(PooledBehaviorStandIn* instance, std::destroying_delete_t)
    {
        pool.destroy(instance);
    }

    static PooledBehaviorFactory<PooledBehaviorStandIn> pool;
    int poolSlot = -1;
};

// The class names of the stand-ins.
namespace standin {
struct MoveToPoint2D {
    static constexpr const char* kName = "MoveToPoint2D";
};
struct StartDecisionMaker {
    static constexpr const char* kName = "StartDecisionMaker";
};
struct MoveFaceTarget2D {
    static constexpr const char* kName = "MoveFaceTarget2D";
};
struct ZUvoWarpTo {
    static constexpr const char* kName = "ZUvoWarpTo";
};
struct Fidget {
    static constexpr const char* kName = "Fidget";
};
struct Idle {
    static constexpr const char* kName = "Idle";
};
struct FaceTarget {
    static constexpr const char* kName = "FaceTarget";
};
struct StopDecisionMaker {
    static constexpr const char* kName = "StopDecisionMaker";
};
} // namespace standin

using MoveToPoint2DStandIn = PooledBehaviorStandIn<standin::MoveToPoint2D>;
using StartDecisionMakerStandIn = PooledBehaviorStandIn<standin::StartDecisionMaker>;
using MoveFaceTarget2DStandIn = PooledBehaviorStandIn<standin::MoveFaceTarget2D>;
using ZUvoWarpToStandIn = PooledBehaviorStandIn<standin::ZUvoWarpTo>;
using FidgetStandIn = PooledBehaviorStandIn<standin::Fidget>;
using IdleStandIn = PooledBehaviorStandIn<standin::Idle>;
using FaceTargetStandIn = PooledBehaviorStandIn<standin::FaceTarget>;
using StopDecisionMakerStandIn = PooledBehaviorStandIn<standin::StopDecisionMaker>;

// Each pool is defined in BehaviorPools.cpp.
template <> PooledBehaviorFactory<MoveToPoint2DStandIn> MoveToPoint2DStandIn::pool;
template <> PooledBehaviorFactory<StartDecisionMakerStandIn> StartDecisionMakerStandIn::pool;
template <> PooledBehaviorFactory<MoveFaceTarget2DStandIn> MoveFaceTarget2DStandIn::pool;
template <> PooledBehaviorFactory<ZUvoWarpToStandIn> ZUvoWarpToStandIn::pool;
template <> PooledBehaviorFactory<FidgetStandIn> FidgetStandIn::pool;
template <> PooledBehaviorFactory<IdleStandIn> IdleStandIn::pool;
template <> PooledBehaviorFactory<FaceTargetStandIn> FaceTargetStandIn::pool;
template <> PooledBehaviorFactory<StopDecisionMakerStandIn> StopDecisionMakerStandIn::pool;
