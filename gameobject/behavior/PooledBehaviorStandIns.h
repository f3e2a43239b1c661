// Stand-ins for 19 of the 21 pooled behaviour classes, until they are built: the decision-maker and
// movement behaviours of the AI (StartDecisionMaker, StopDecisionMaker, Idle, Fidget, FaceTarget,
// MoveToPoint2D, MoveFaceTarget2D, ZUvoWarpTo) and the scripted behaviours (BEHFollow_Marker_Group,
// BEHCallCndScr_OnDone_Beh, BEHDelayed_AnimPlay, BEHEffect_Move, TurnToPoint, FollowPathOnce,
// WarpTo, PlayDialog, PlayAnim, LookAt, MoveToPointWithoutWalking). The point walkers MoveToPoint
// and navToPoint are built (MoveToPoint.h, NavToPoint.h). Each stand-in is a behaviour on its game
// object that answers its class's name, comes from and goes back to its class's own pool, and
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

// What the on-done watcher keeps: the behaviour it watches (its object value) and the name of the
// level-script function it stands for (its string value).
struct OnDoneWatchData {
    explicit OnDoneWatchData(BehaviorCommand& command);

    WeakObjectRef<BehaviorBase> watched;
    std::string function;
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
struct FollowMarkerGroup {
    static constexpr const char* kName = "BEHFollow_Marker_Group";
};
struct CallCndScrOnDone {
    static constexpr const char* kName = "BEHCallCndScr_OnDone_Beh";
};
struct DelayedAnimPlay {
    static constexpr const char* kName = "BEHDelayed_AnimPlay";
};
struct EffectMove {
    static constexpr const char* kName = "BEHEffect_Move";
};
struct TurnToPoint {
    static constexpr const char* kName = "TurnToPoint";
};
struct FollowPathOnce {
    static constexpr const char* kName = "FollowPathOnce";
};
struct WarpTo {
    static constexpr const char* kName = "WarpTo";
};
struct PlayDialog {
    static constexpr const char* kName = "PlayDialog";
};
struct PlayAnim {
    static constexpr const char* kName = "PlayAnim";
};
struct MoveToPointWithoutWalking {
    static constexpr const char* kName = "MoveToPointWithoutWalking";
};
struct LookAt {
    static constexpr const char* kName = "LookAt";
};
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

using FollowMarkerGroupStandIn = PooledBehaviorStandIn<standin::FollowMarkerGroup>;
using CallCndScrOnDoneStandIn = PooledBehaviorStandIn<standin::CallCndScrOnDone, OnDoneWatchData>;
using DelayedAnimPlayStandIn = PooledBehaviorStandIn<standin::DelayedAnimPlay>;
using EffectMoveStandIn = PooledBehaviorStandIn<standin::EffectMove>;
using TurnToPointStandIn = PooledBehaviorStandIn<standin::TurnToPoint>;
using FollowPathOnceStandIn = PooledBehaviorStandIn<standin::FollowPathOnce>;
using WarpToStandIn = PooledBehaviorStandIn<standin::WarpTo>;
using PlayDialogStandIn = PooledBehaviorStandIn<standin::PlayDialog>;
using PlayAnimStandIn = PooledBehaviorStandIn<standin::PlayAnim>;
using MoveToPointWithoutWalkingStandIn = PooledBehaviorStandIn<standin::MoveToPointWithoutWalking>;
using LookAtStandIn = PooledBehaviorStandIn<standin::LookAt>;
using MoveToPoint2DStandIn = PooledBehaviorStandIn<standin::MoveToPoint2D>;
using StartDecisionMakerStandIn = PooledBehaviorStandIn<standin::StartDecisionMaker>;
using MoveFaceTarget2DStandIn = PooledBehaviorStandIn<standin::MoveFaceTarget2D>;
using ZUvoWarpToStandIn = PooledBehaviorStandIn<standin::ZUvoWarpTo>;
using FidgetStandIn = PooledBehaviorStandIn<standin::Fidget>;
using IdleStandIn = PooledBehaviorStandIn<standin::Idle>;
using FaceTargetStandIn = PooledBehaviorStandIn<standin::FaceTarget>;
using StopDecisionMakerStandIn = PooledBehaviorStandIn<standin::StopDecisionMaker>;

// Each pool is defined in BehaviorPools.cpp.
template <> PooledBehaviorFactory<FollowMarkerGroupStandIn> FollowMarkerGroupStandIn::pool;
template <> PooledBehaviorFactory<CallCndScrOnDoneStandIn> CallCndScrOnDoneStandIn::pool;
template <> PooledBehaviorFactory<DelayedAnimPlayStandIn> DelayedAnimPlayStandIn::pool;
template <> PooledBehaviorFactory<EffectMoveStandIn> EffectMoveStandIn::pool;
template <> PooledBehaviorFactory<TurnToPointStandIn> TurnToPointStandIn::pool;
template <> PooledBehaviorFactory<FollowPathOnceStandIn> FollowPathOnceStandIn::pool;
template <> PooledBehaviorFactory<WarpToStandIn> WarpToStandIn::pool;
template <> PooledBehaviorFactory<PlayDialogStandIn> PlayDialogStandIn::pool;
template <> PooledBehaviorFactory<PlayAnimStandIn> PlayAnimStandIn::pool;
template <> PooledBehaviorFactory<MoveToPointWithoutWalkingStandIn> MoveToPointWithoutWalkingStandIn::pool;
template <> PooledBehaviorFactory<LookAtStandIn> LookAtStandIn::pool;
template <> PooledBehaviorFactory<MoveToPoint2DStandIn> MoveToPoint2DStandIn::pool;
template <> PooledBehaviorFactory<StartDecisionMakerStandIn> StartDecisionMakerStandIn::pool;
template <> PooledBehaviorFactory<MoveFaceTarget2DStandIn> MoveFaceTarget2DStandIn::pool;
template <> PooledBehaviorFactory<ZUvoWarpToStandIn> ZUvoWarpToStandIn::pool;
template <> PooledBehaviorFactory<FidgetStandIn> FidgetStandIn::pool;
template <> PooledBehaviorFactory<IdleStandIn> IdleStandIn::pool;
template <> PooledBehaviorFactory<FaceTargetStandIn> FaceTargetStandIn::pool;
template <> PooledBehaviorFactory<StopDecisionMakerStandIn> StopDecisionMakerStandIn::pool;
