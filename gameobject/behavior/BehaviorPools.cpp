#include "gameobject/behavior/BehaviorPools.h"

#include "core/String.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/EffectMove.h"
#include "gameobject/behavior/FollowPathOnce.h"
#include "gameobject/behavior/IdleBehaviors.h"
#include "gameobject/behavior/LookAt.h"
#include "gameobject/behavior/Move2D.h"
#include "gameobject/behavior/MoveToPoint.h"
#include "gameobject/behavior/MoveToPointWithoutWalking.h"
#include "gameobject/behavior/NavToPoint.h"
#include "gameobject/behavior/PlayAnim.h"
#include "gameobject/behavior/PlayDialog.h"
#include "gameobject/behavior/TurnToPoint.h"
#include "gameobject/behavior/WarpTo.h"

// Every pooled behaviour class defines its own pool beside its code. The order of the factory list
// follows static construction, and nothing depends on it.
// LookAt is made by no id, and the effect mover only by effect objects of the world: their pools
// are defined here, where the game surely links them.
PooledBehaviorFactory<LookAt> LookAt::pool("LookAt", 4);
PooledBehaviorFactory<BEHEffect_Move> BEHEffect_Move::pool("BEHEffect_Move", 2);

namespace {

// The character behaviours 24 to 28 belong to the game's placed objects; any other owner gets a
// behaviour without one, which ends at its first tick.
zuvo::ZUvoGameObject* placedObjectOf(fw::GameObjectBase* object)
{
    return object && object->isZUvoObject() ? static_cast<zuvo::ZUvoGameObject*>(object) : nullptr;
}

template <typename T> BehaviorBase* createPooled(fw::GameObjectBase* object, BehaviorCommand& command)
{
    return T::pool.create(placedObjectOf(object), command);
}

// Entered before the entry point runs, as the pools are made.
[[maybe_unused]] const bool characterBehaviorsRegistered = [] {
    BehaviorCreateRegistry& registry = BehaviorFactory::registry();
    registry.registerCreate(Idle::kBehaviorId, createPooled<Idle>);
    registry.registerCreate(Fidget::kBehaviorId, createPooled<Fidget>);
    registry.registerCreate(FaceTarget::kBehaviorId, createPooled<FaceTarget>);
    registry.registerCreate(MoveToPoint2D::kBehaviorId, createPooled<MoveToPoint2D>);
    registry.registerCreate(MoveFaceTarget2D::kBehaviorId, createPooled<MoveFaceTarget2D>);
    return true;
}();

bool createRootBehaviorFor(fw::GameObjectBase* object, BehaviorCommand& command, BehaviorBase*& out)
{
    BehaviorBase* made = nullptr;
    switch (command.id) {
    case 10:
        made = WarpTo::pool.create(object, command);
        break;
    case 11:
        made = TurnToPoint::pool.create(object, command);
        break;
    case 12:
        made = MoveToPoint::pool.create(object, command);
        break;
    case 13:
        made = MoveToPointWithoutWalking::pool.create(object, command);
        break;
    case 14:
        made = navToPoint::pool.create(object, command);
        break;
    case 15:
        made = FollowPathOnce::pool.create(object, command);
        break;
    case 16:
        made = PlayDialog::pool.create(object, command);
        break;
    case 17:
        made = PlayAnim::pool.create(object, command);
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
