/*
 * Aims the character control of the owning object at a point when the behaviour is built, then
 * polls that control until it reports the facing reached. The point comes from a script table or
 * from positional values, and a turn rate given with it picks the control call that takes one.
 */
#include "gameobject/behavior/TurnToPoint.h"

#include "body/ZUvoCritterControl.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/PointParams.h"
#include "script/LuaRef.h"

namespace {

constexpr s32 kInterfaceControl = 2;

} // namespace

PooledBehaviorFactory<TurnToPoint> TurnToPoint::pool("TurnToPoint", 4);

TurnToPoint::TurnToPoint(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    ZUvoCritterControl* steering = control();
    if (!steering) {
        finish();
        return;
    }
    LuaRef table;
    if (command.peekTag() == kParamTable && command.readTable(table)) {
        if (!readParams(table))
            finish();
        return;
    }
    // A command with no point value at all passes this test: the turn then goes to the target's
    // initial value.
    if (readPoint(command, target) == PointRead::kNotFound) {
        finish();
        return;
    }
    f32 rate = 0.0f;
    if (command.readFloat(rate))
        steering->moveTowardWithTurnRate(target, rate);
    else
        steering->moveToward(target);
}

bool TurnToPoint::readParams(const LuaRef& table)
{
    ZUvoCritterControl* steering = control();
    if (!steering)
        return false;
    // A numeric object id wins over "targetVector". The position is copied once, so the turn does
    // not follow an object that moves afterwards.
    if (table.kindOf("targetObjectID") == kLuaKindNumber) {
        const s32 id = static_cast<s32>(table.getFloat("targetObjectID", 0.0f));
        const fw::GameObjectBase* other = GameObjectManager::instance().findObject(id);
        if (!other)
            return false;
        other->getPosition(target);
    } else {
        const f32 origin[3] = {0.0f, 0.0f, 0.0f};
        f32 vector[3];
        table.getVector3("targetVector", vector, origin);
        target = {vector[0], vector[1], vector[2]};
    }
    const f32 rate = table.getFloat("speed", 0.0f);
    if (rate > 0.0f)
        steering->moveTowardWithTurnRate(target, rate);
    else
        steering->moveToward(target);
    return true;
}

ZUvoCritterControl* TurnToPoint::control() const
{
    fw::GameObjectBase* owner = object.target();
    void* found = nullptr;
    if (!owner || !owner->queryInterface(kInterfaceControl, found))
        return nullptr;
    return static_cast<ZUvoCritterControl*>(found);
}

void TurnToPoint::update(f32)
{
    // The control is looked up afresh on each update instead of being kept, so an owner that has
    // gone, or no longer answers the interface, ends the behaviour.
    ZUvoCritterControl* steering = control();
    if (!steering || steering->isFacingReached())
        finish();
}
