/*
 * Animates a game object from a copied message: it translates, rotates, scales or shakes the
 * object, or brings it back to its source placement. prepare records the start; update works out
 * progress from the time left and has apply set the pose from that start, so steps do not add up
 * errors. endPass then either pauses before another pass or runs the closing script text and
 * finishes. pauseLeft tells the two states apart: it is 0 while the object moves.
 */
#include "gameobject/behavior/EffectMove.h"

#include "core/Random.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/EffectMover.h"
#include "scene/Node.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr u32 kNoKind = 5;  // before a message is copied
constexpr u32 kNoSpace = 2; //
constexpr u32 kSpaceWorld = 1;
constexpr u32 kScaleAbsolute = 1;
constexpr u32 kSoundShapeOnAttribute = 4;
constexpr f32 kShortestShakeTime = 0.001f;
const char* const kMovingSoundShape = "movingSoundShape";
const char* const kPauseSoundShape = "pauseSoundShape";
const Vec3 kWorldAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

void switchSoundShape(EffectMover& mover, const char* name, bool on)
{
    Node* node = mover.findEffectNode(name);
    // A node of another type may carry the name with fewer attributes.
    if (node && node->values && node->attributeCount() > kSoundShapeOnAttribute)
        node->setFloatAttribute(kSoundShapeOnAttribute, on ? 1.0f : 0.0f);
}

// The turn by angle about axis (any length); none when the axis or the angle is too small to give
// a finite rotation.
Quat turnAbout(const Vec3& axis, f32 angle)
{
    const f32 lengthSq = vec3LengthSq(axis);
    if (std::fabs(lengthSq * angle) < FLT_MIN)
        return kQuatIdentity;
    const f32 s = std::sin(angle * 0.5f) / std::sqrt(lengthSq);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// The placement of the node that defined the object; false without one.
bool sourcePlacement(const EffectMover& mover, Vec3& position, Quat& rotation)
{
    const ObjectDefinitionNode* node = mover.getSourceNode();
    if (!node || !node->worldMatrix)
        return false;
    const Matrix44& m = *node->worldMatrix;
    position = {m.m[3][0], m.m[3][1], m.m[3][2]};
    getObjectOrientationQuat(rotation, m);
    return true;
}

EffectAnimationMessage noMessage()
{
    EffectAnimationMessage message;
    message.kind = kNoKind;
    message.space = kNoSpace;
    message.axis = kEffectNoAxis;
    return message;
}

} // namespace

f32 easeEffectProgress(f32 p, f32 easeInOut)
{
    if (easeInOut == 0.0f)
        return p;
    // The curved zones at both ends stop growing at 0.4, reached at an easeInOut of 4, so the
    // straight middle keeps at least a fifth of the range and its divisor stays at about 0.2 or
    // more.
    const f32 zone = std::min(easeInOut * 0.075f + 0.1f, 0.4f);
    // A zone of 0 is already linear; below it the power of a negative base is not a number.
    if (!(zone > 0.0f))
        return p;
    const f32 power = easeInOut * 0.4f + 1.0f;
    if (p < zone)
        return 0.5f * std::pow(2.0f * p, power);
    if (p >= 1.0f - zone)
        return 1.0f - 0.5f * std::pow(2.0f - 2.0f * p, power);
    // c is the height of the first curve at p = zone; the line climbs from c to 1 - c, so the
    // three pieces join without a jump.
    const f32 c = 0.5f * std::pow(2.0f * zone, power);
    return c + (1.0f - 2.0f * c) * (p - zone) / (1.0f - 2.0f * zone);
}

EffectMover* effectMoverOf(fw::GameObjectBase* object)
{
    if (!object || !object->isZUvoObject())
        return nullptr;
    GameObject* game = static_cast<zuvo::ZUvoGameObject*>(object)->asGameObject();
    return game ? game->getEffectMover() : nullptr;
}

BEHEffect_Move::BEHEffect_Move(fw::GameObjectBase* owner, BehaviorCommand& command)
    : ObjectBehavior(command, owner), message(noMessage())
{
    void* value = nullptr;
    if (!command.readPointer(value) || !value) {
        finish();
        return;
    }
    // The copy makes the behaviour independent of the sender's record, and the forced terminator
    // bounds the text that runOnDone later passes on.
    message = *static_cast<const EffectAnimationMessage*>(value);
    message.onDone[sizeof message.onDone - 1] = '\0';
    EffectMover* mover = effectMoverOf(owner);
    if (!mover || !prepare(*owner, *mover))
        finish();
}

bool BEHEffect_Move::prepare(fw::GameObjectBase& owner, EffectMover& mover)
{
    const bool rotates = message.kind == kEffectRotate;
    if (message.space > kSpaceWorld || message.kind > kEffectReset || (rotates && message.axis > 2))
        return false;
    mover.setEffectPhysicsKeyframed();
    takeStart(owner);
    if (message.kind == kEffectReset) {
        Vec3 position;
        Quat rotation;
        if (!sourcePlacement(mover, position, rotation)) {
            // With no source to return to, the closing text still runs, as if the reset were over;
            // the refusals above run nothing.
            runOnDone();
            return false;
        }
    }
    const bool local = message.space != kSpaceWorld;
    if (rotates) {
        // The pivot and axis are fixed once here and reused by later passes: a local message has
        // both turned by the start rotation, a world one takes the offset and axis as given.
        Vec3 offset = message.vector;
        if (local)
            quatRotateVector(offset, startRotation, message.vector);
        pivot = startPosition + offset;
        if (local)
            quatAxis(axisVector, static_cast<int>(message.axis), startRotation);
        else
            axisVector = kWorldAxes[message.axis];
        vec3Normalize(axisVector);
    }
    if (message.kind == kEffectScale) {
        scaleFrom = mover.getScale();
        scaleTo = (message.space == kScaleAbsolute ? 1.0f : scaleFrom) * message.vector.x;
    }
    switchSoundShape(mover, kMovingSoundShape, true);
    remaining = message.time;
    reversed = false;
    pauseLeft = 0.0f;
    return true;
}

void BEHEffect_Move::startFromMessage(GameObject& owner, const EffectAnimationMessage& message)
{
    // An effect already running is stopped first, so that two do not drive the same object. The
    // command carries only the address, so the message has to stay valid until the constructor
    // copies it.
    GameObject::stopBehavior(owner, kBehaviorId);
    BehaviorCommand command(kBehaviorId, nullptr, 1);
    command.addPointer(const_cast<EffectAnimationMessage*>(&message));
    owner.startBehavior(command);
}

void BEHEffect_Move::takeStart(const fw::GameObjectBase& owner)
{
    owner.getPosition(startPosition);
    startRotation = owner.getOrientation();
}

void BEHEffect_Move::update(f32 elapsed)
{
    fw::GameObjectBase* owner = object.target();
    EffectMover* mover = effectMoverOf(owner);
    if (!mover) {
        finish();
        return;
    }
    if (pauseLeft != 0.0f) {
        pauseLeft -= elapsed;
        if (pauseLeft > 0.0f)
            return;
        reversed = !reversed;
        pauseLeft = 0.0f;
        remaining = message.time;
        switchSoundShape(*mover, kPauseSoundShape, false);
        switchSoundShape(*mover, kMovingSoundShape, true);
        return;
    }
    remaining = std::max(0.0f, remaining - elapsed);
    const f32 linear = message.time > 0.0f ? 1.0f - remaining / message.time : 1.0f;
    if (!apply(*owner, *mover, easeEffectProgress(linear, message.easeInOut))) {
        finish();
        return;
    }
    // Comes after the final pose is set, because a looping endPass takes the new start from it.
    if (remaining <= 0.0f)
        endPass(*owner, *mover);
}

bool BEHEffect_Move::apply(fw::GameObjectBase& owner, EffectMover& mover, f32 p)
{
    // Only game objects answer a mover, and every game object is a placed one.
    auto& placed = static_cast<zuvo::ZUvoGameObject&>(owner);
    const f32 sign = reversed ? -1.0f : 1.0f;
    switch (message.kind) {
    case kEffectTranslate: {
        // On a reversed pass the start is where the last one ended: a world vector of 4 along x
        // goes from 0 to 4, then from 4 back to 0.
        Vec3 offset = message.vector * (p * sign);
        if (message.space != kSpaceWorld)
            quatRotateVector(offset, owner.getOrientation(), Vec3(offset));
        placed.setPosition(startPosition + offset);
        return true;
    }
    case kEffectRotate: {
        // d runs from the start to the pivot. With the start at x = 0, the pivot at x = 2 and a
        // half turn about z, d turns to -2 and the object lands at 0 + 2 + 2 = 4.
        const Vec3 d = pivot - startPosition;
        const Quat q = turnAbout(axisVector, sign * message.amount * p);
        Vec3 turned;
        quatRotateVector(turned, q, d);
        Quat rotation;
        quatMultiply(rotation, startRotation, q);
        // About the pivot: the pivot stays where it is and the object keeps its distance from it.
        mover.setPlacement(startPosition + d - turned, rotation, owner.getCell());
        return true;
    }
    case kEffectScale: {
        // The two scales stay fixed across passes, so progress is mirrored instead: from 1 to 3, a
        // reversed p of 0.25 gives t = 0.75 and a scale of 2.5.
        const f32 t = reversed ? 1.0f - p : p;
        mover.setScale(scaleFrom + (scaleTo - scaleFrom) * t);
        return true;
    }
    case kEffectShake: {
        Vec3 offset{};
        // The shake fades with the time left and ignores p: a time of 2 with 1 left and an amount
        // of 4 give m = 0.2. At 0 left the offset is zero, so the object ends on its start
        // position.
        if (remaining != 0.0f) {
            const f32 m = remaining / std::max(message.time, kShortestShakeTime) * message.amount * 0.1f;
            offset.z = randomRange(-0.3f, 0.3f) * m;
            offset.y = randomRange(-1.0f, 1.0f) * m;
            offset.x = randomRange(-1.0f, 1.0f) * m;
        }
        placed.setPosition(startPosition + offset);
        return true;
    }
    case kEffectReset: {
        Vec3 target;
        Quat targetRotation;
        if (!sourcePlacement(mover, target, targetRotation))
            return false;
        Quat rotation;
        quatSlerp(rotation, startRotation, targetRotation, p);
        mover.setPlacement(startPosition + (target - startPosition) * p, rotation, owner.getCell());
        return true;
    }
    default:
        return false;
    }
}

void BEHEffect_Move::endPass(fw::GameObjectBase& owner, EffectMover& mover)
{
    // A negative loopDelay means a single pass. A delay of 0 still gets the minimum pause, because
    // update reverses and restarts only after a nonzero pauseLeft.
    if (message.loopDelay >= 0.0f) {
        pauseLeft = std::max(message.loopDelay, kMinimumPause);
        takeStart(owner);
        switchSoundShape(mover, kMovingSoundShape, false);
        switchSoundShape(mover, kPauseSoundShape, true);
        return;
    }
    switchSoundShape(mover, kMovingSoundShape, false);
    switchSoundShape(mover, kPauseSoundShape, false);
    runOnDone();
    finish();
}

void BEHEffect_Move::runOnDone()
{
    if (message.onDone[0])
        runLevelScript(g_luaState, message.onDone);
    // Emptying the text keeps a second call from running it again.
    message.onDone[0] = '\0';
}
