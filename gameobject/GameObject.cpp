/*
 * Translates script messages into behaviour commands and starts them on the object, adding a
 * second behaviour that watches the first when a callback is named. handleMessage casts the
 * message by its id, fills a command and passes it to startWithCallback, except for a teleport,
 * which is started exclusively and has no callback. Turn, move, navigate and route messages first
 * clear earlier movement together with its watchers, so a new movement replaces the old one.
 * Behaviours 54 to 56 come from their own pools, and other ids and messages fall through to the
 * base class.
 */
#include "gameobject/GameObject.h"

#include "core/RTTI.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/CallScriptOnDone.h"
#include "gameobject/behavior/DelayedAnimPlay.h"
#include "gameobject/behavior/FollowMarkerRoute.h"

#include <cstring>

namespace {

// Shared by all objects and read again for each spoken line, so a row installed later applies from
// the next line on.
dialogueHost::SubtitleFn g_subtitleRow = nullptr;

// The record is in the registry from the start, so kind-of tests of derived classes reach it.
[[maybe_unused]] const fw::RTTI& registered = GameObject::classRecord();

// Behaviour ids that the commands carry. createBehavior switches on the last three, so senders and
// that switch must agree on them.
constexpr s32 kWarpTo = 10;
constexpr s32 kTurnToPoint = 11;
constexpr s32 kMoveToDestination = 12;
constexpr s32 kNavToPoint = 14;
constexpr s32 kPlayDialog = 16;
constexpr s32 kPlayAnim = 17;
constexpr s32 kFollowMarkerRoute = 54;
constexpr s32 kCallScriptOnDone = 55;
constexpr s32 kDelayedAnimPlay = 56;

// The turn message gives its speed in turns the behaviour scales by this.
constexpr f32 kTurnSpeedScale = 300.0f;

void addVector(BehaviorCommand& command, const Vec3& value)
{
    const f32 values[3] = {value.x, value.y, value.z};
    command.addVector(values);
}

// The on-done watcher of the behaviour, when that is what the behaviour of id 55 is.
bool watches(BehaviorBase* candidate, const BehaviorBase* watched)
{
    // The name is tested before the cast because static_cast checks nothing, and the id alone does
    // not prove the class.
    if (std::strcmp(candidate->getName(), "BEHCallCndScr_OnDone_Beh") != 0)
        return false;
    return static_cast<BEHCallCndScr_OnDone_Beh*>(candidate)->watched.target() == watched;
}

} // namespace

void dialogueHost::setSubtitleRow(SubtitleFn fn)
{
    g_subtitleRow = fn;
}
dialogueHost::SubtitleFn dialogueHost::subtitleRowQuery()
{
    return g_subtitleRow;
}

const fw::RTTI& GameObject::classRecord()
{
    // Built on the first call, so the reference at the top can ask for it during static
    // initialisation.
    static const fw::RTTI record("GameObject", "zuvo::ZUvoGameObject");
    return record;
}

GameObject* GameObject::of(fw::GameObjectBase* object)
{
    if (!object || !object->isZUvoObject())
        return nullptr;
    return static_cast<zuvo::ZUvoGameObject*>(object)->asGameObject();
}

void* GameObject::kindOf(fw::GameObjectBase* object, GameObjectKind kind)
{
    GameObject* game = of(object);
    return game ? game->asKind(kind) : nullptr;
}

bool GameObject::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    BehaviorBase* made = nullptr;
    switch (command.id) {
    case kFollowMarkerRoute:
        made = BEHFollow_Marker_Group::pool.create(this, command);
        break;
    case kCallScriptOnDone:
        made = BEHCallCndScr_OnDone_Beh::pool.create(this, command);
        break;
    case kDelayedAnimPlay:
        made = BEHDelayed_AnimPlay::pool.create(this, command);
        break;
    default:
        return ZUvoGameObject::createBehavior(command, behavior);
    }
    // On this failure behavior keeps its old value, so the caller has to go by the result.
    if (!made)
        return false;
    behavior = made;
    return true;
}

BehaviorBase* GameObject::startWithCallback(BehaviorCommand& command, const char* callback)
{
    BehaviorBase* made = startBehavior(command).target();
    // callback must not be null, as its first character is read once a behaviour exists; an empty
    // text means no callback. Without a behaviour there is nothing to watch and no watcher is
    // started.
    if (made && callback[0]) {
        BehaviorCommand watcher(kCallScriptOnDone, nullptr, 1);
        watcher.addObject(made);
        watcher.addString(callback);
        startBehavior(watcher);
    }
    return made;
}

// Covers turning, moving, navigating and marker routes, but not warping. Call it before starting
// the new movement, since afterwards it would stop that one too.
void GameObject::stopMovement()
{
    for (s32 id : {kTurnToPoint, kMoveToDestination, kNavToPoint, kFollowMarkerRoute})
        stopBehavior(*this, id);
}

void GameObject::stopBehavior(fw::GameObjectBase& object, s32 behaviorId)
{
    // The loop ends because each pass removes the behaviour it found, letting firstById reach the
    // next one or null.
    while (BehaviorBase* behavior = object.firstById(behaviorId)) {
        // Watchers are removed before the kill so that ending the behaviour cannot set off their
        // callback. Those watching another behaviour fail the test and stay.
        for (BehaviorBase* watcher = object.firstById(kCallScriptOnDone); watcher;
             watcher = object.nextById(kCallScriptOnDone))
            if (watches(watcher, behavior))
                object.remove(watcher);
        behavior->kill();
        object.remove(behavior);
    }
}

bool GameObject::handleMessage(const ObjectMessage& message)
{
    switch (message.id) {
    case kMessagePlayAnim: {
        const auto& anim = static_cast<const PlayAnimMessage&>(message);
        // An empty name counts as handled: no behaviour starts, and onDone is not used.
        if (!anim.animName[0])
            return true;
        BehaviorCommand command(kPlayAnim, nullptr, 1);
        command.addString(anim.animName);
        command.addBool(anim.animLoop != 0);
        command.addFloat(anim.animFadeInTime);
        // Objects that answer the combat query get five more arguments after the usual three. The
        // base asKind answers null, so a plain game object skips this.
        if (asKind(GameObjectKind::Combat)) {
            command.addBool(false);
            command.addBool(false);
            command.addFloat(0.0f);
            command.addFloat(1.0f);
            command.addString("bp_idle");
        }
        startWithCallback(command, anim.onDone);
        return true;
    }
    case kMessagePlayDialog: {
        const auto& dialog = static_cast<const PlayDialogMessage&>(message);
        BehaviorCommand command(kPlayDialog, nullptr, 1);
        command.addString(dialog.soundRes);
        // The function argument stays an empty reference, because the script's callback is a name
        // and goes to the watcher instead.
        command.addFunction(LuaRef());
        command.addBool(true);
        BehaviorBase* speaker = startWithCallback(command, dialog.onDone);
        // The row is called even when no behaviour was made, so it must accept a null speaker.
        if (dialogueHost::SubtitleFn row = dialogueHost::subtitleRowQuery())
            row(dialog.soundRes, speaker);
        return true;
    }
    case kMessageTurnToPoint:
    case kMessageMoveToPoint:
    case kMessageNavigateToPoint: {
        const auto& move = static_cast<const PointMessage&>(message);
        stopMovement();
        const bool turn = message.id == kMessageTurnToPoint;
        const s32 id = turn                                ? kTurnToPoint
                       : message.id == kMessageMoveToPoint ? kMoveToDestination
                                                           : kNavToPoint;
        BehaviorCommand command(id, nullptr, 1);
        addVector(command, move.point);
        // Only turns are scaled: a speed of 0.5 becomes 150 for a turn and stays 0.5 for a move or
        // navigation.
        command.addFloat(turn ? move.speed * kTurnSpeedScale : move.speed);
        startWithCallback(command, move.onArrive);
        return true;
    }
    case kMessageFollowRoute: {
        const auto& route = static_cast<const FollowRouteMessage&>(message);
        stopMovement();
        BehaviorCommand command(kFollowMarkerRoute, nullptr, 1);
        command.addString(route.routeStart);
        command.addBool(route.forwardOnRoute != 0);
        command.addFloat(route.moveSpeed);
        startWithCallback(command, route.onArrive);
        return true;
    }
    case kMessageTeleport: {
        const auto& teleport = static_cast<const TeleportMessage&>(message);
        // The arguments are the position, the four orientation values and the target, in that
        // order.
        BehaviorCommand command(kWarpTo, nullptr, 1);
        addVector(command, teleport.position);
        for (int i = 0; i < 4; ++i)
            command.addFloat(teleport.orientation[i]);
        command.addObject(teleport.target);
        startExclusive(command);
        return true;
    }
    default:
        return ZUvoGameObject::handleMessage(message);
    }
}
