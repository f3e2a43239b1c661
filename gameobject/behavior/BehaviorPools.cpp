#include "gameobject/behavior/BehaviorPools.h"

#include "core/String.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "gameobject/behavior/NavToPoint.h"
#include "gameobject/behavior/PooledBehaviorStandIns.h"

// The 21 pools, 94 instances in all. Their order on the factory list follows static construction
// here, and nothing depends on it.
template <>
PooledBehaviorFactory<FollowMarkerGroupStandIn> FollowMarkerGroupStandIn::pool("BEHFollow_Marker_Group", 6);
template <>
PooledBehaviorFactory<CallCndScrOnDoneStandIn> CallCndScrOnDoneStandIn::pool("BEHCallCndScr_OnDone_Beh", 8);
template <>
PooledBehaviorFactory<DelayedAnimPlayStandIn> DelayedAnimPlayStandIn::pool("BEHDelayed_AnimPlay", 2);
template <> PooledBehaviorFactory<EffectMoveStandIn> EffectMoveStandIn::pool("BEHEffect_Move", 2);
template <> PooledBehaviorFactory<TurnToPointStandIn> TurnToPointStandIn::pool("TurnToPoint", 4);
PooledBehaviorFactory<MoveToPoint> MoveToPoint::pool("MoveToPoint", 8);
template <> PooledBehaviorFactory<FollowPathOnceStandIn> FollowPathOnceStandIn::pool("FollowPathOnce", 4);
PooledBehaviorFactory<navToPoint> navToPoint::pool("NavigateToPoint", 4);
template <> PooledBehaviorFactory<WarpToStandIn> WarpToStandIn::pool("WarpTo", 4);
template <> PooledBehaviorFactory<PlayDialogStandIn> PlayDialogStandIn::pool("PlayDialog", 4);
template <> PooledBehaviorFactory<PlayAnimStandIn> PlayAnimStandIn::pool("PlayAnim", 8);
template <> PooledBehaviorFactory<LookAtStandIn> LookAtStandIn::pool("LookAt", 4);
template <>
PooledBehaviorFactory<MoveToPointWithoutWalkingStandIn>
    MoveToPointWithoutWalkingStandIn::pool("MoveToPointWithoutWalking", 4);
template <>
PooledBehaviorFactory<StartDecisionMakerStandIn> StartDecisionMakerStandIn::pool("StartDecisionMaker", 4);
template <>
PooledBehaviorFactory<StopDecisionMakerStandIn> StopDecisionMakerStandIn::pool("StopDecisionMaker", 4);
template <> PooledBehaviorFactory<IdleStandIn> IdleStandIn::pool("Idle", 4);
template <> PooledBehaviorFactory<FidgetStandIn> FidgetStandIn::pool("Fidget", 4);
template <> PooledBehaviorFactory<FaceTargetStandIn> FaceTargetStandIn::pool("FaceTarget", 4);
template <> PooledBehaviorFactory<MoveToPoint2DStandIn> MoveToPoint2DStandIn::pool("MoveToPoint2D", 4);
template <>
PooledBehaviorFactory<MoveFaceTarget2DStandIn> MoveFaceTarget2DStandIn::pool("MoveFaceTarget2D", 4);
template <> PooledBehaviorFactory<ZUvoWarpToStandIn> ZUvoWarpToStandIn::pool("ZUvoWarpTo", 4);

OnDoneWatchData::OnDoneWatchData(BehaviorCommand& command)
{
    HandleTarget* object = nullptr;
    if (command.readObject(object) && object)
        watched.set(static_cast<BehaviorBase*>(object));
    command.readString(function);
}

namespace {

bool createRootBehaviorFor(fw::GameObjectBase* object, BehaviorCommand& command, BehaviorBase*& out)
{
    BehaviorBase* made = nullptr;
    switch (command.id) {
    case 10:
        made = WarpToStandIn::pool.create(object, command);
        break;
    case 11:
        made = TurnToPointStandIn::pool.create(object, command);
        break;
    case 12:
        made = MoveToPoint::pool.create(object, command);
        break;
    case 13:
        made = MoveToPointWithoutWalkingStandIn::pool.create(object, command);
        break;
    case 14:
        made = navToPoint::pool.create(object, command);
        break;
    case 15:
        made = FollowPathOnceStandIn::pool.create(object, command);
        break;
    case 16:
        made = PlayDialogStandIn::pool.create(object, command);
        break;
    case 17:
        made = PlayAnimStandIn::pool.create(object, command);
        break;
    case 18:
        return false;
    default:
        if (const BehaviorCreateFunction create = BehaviorFactory::registry().find(command.id)) {
            made = create(object, command);
            break;
        }
        const char* name = BehaviorNames::nameFromId(command.id);
        FixedString<128> warning;
        warning.format("Behavior Not Created: ID = %d   name = %s", command.id,
                       name ? name : "*NameLookupFailed*");
        return false;
    }
    if (!made)
        return false;
    out = made;
    return true;
}

} // namespace

bool createRootBehavior(fw::GameObjectBase& object, BehaviorCommand& command, BehaviorBase*& out)
{
    return createRootBehaviorFor(&object, command, out);
}
