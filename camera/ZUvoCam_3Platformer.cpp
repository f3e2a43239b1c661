#include "camera/ZUvoCam_3Platformer.h"

#include "camera/CameraBehaviors.h"
#include "camera/CameraCommon.h"
#include "camera/CameraData.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/Tween.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <algorithm>
#include <cstring>

namespace {

// What every transition start and the reset request stop: the marker, rail and orient cameras and
// the timed move.
constexpr s32 kTransitionBehaviors[] = {kCameraToPointBehavior, kCameraToRailBehavior,
                                        kCameraDoOrientBehavior, kCameraMoveBehavior,
                                        kCameraTravelRailBehavior};

constexpr f32 kMinBlendTime = 0.01f; // the shortest blend the turn-rate boost is sized for
// The control frame's release: 1 + cos of the angle between the camera and the locked frame, kept
// above this, gives a rate of 4 / a^4 per second inside these bounds.
constexpr f32 kMinReleaseFacing = 0.01f;
constexpr f32 kMinReleaseRate = 2.0f;
constexpr f32 kMaxReleaseRate = 100.0f;

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct PlatformerCameraRegistrar {
    PlatformerCameraRegistrar()
    {
        GameObjectFactory::registerType(ZUvoCam_3Platformer::kTypeId, ZUvoCam_3Platformer::create);
    }
};
const PlatformerCameraRegistrar registrar;

} // namespace

extern const void* const platformerCameraRegistrar;
const void* const platformerCameraRegistrar = &registrar;

ZUvoCam_3Platformer::ZUvoCam_3Platformer() = default;

// The behaviours go while the object is still whole: the follow camera unhooks itself from
// activeFollowProperties and writes its framing back as it ends.
ZUvoCam_3Platformer::~ZUvoCam_3Platformer()
{
    destroyAllStacks();
    previousTarget.reset();
}

fw::GameObjectBase* ZUvoCam_3Platformer::create(const fw::GameObjectInitData*)
{
    return new ZUvoCam_3Platformer;
}

ZUvoCam_3Platformer* ZUvoCam_3Platformer::of(fw::GameObjectBase* object)
{
    void* found = nullptr;
    if (!object || !object->getInterface(kKindPlatformer, found) || !found)
        return nullptr;
    return static_cast<ZUvoCam_3Platformer*>(found);
}

ZUvoCam_3Platformer* ZUvoCam_3Platformer::fromCamera(CameraObject* camera)
{
    return camera ? of(camera->cameraGameObject()) : nullptr;
}

bool ZUvoCam_3Platformer::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != 0 && interfaceId != kKindCameraman && interfaceId != kKindPlatformer)
        return false;
    out = this;
    return true;
}

bool ZUvoCam_3Platformer::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId == kInterfaceFocus) {
        if (fw::GameObjectBase* followed = getTarget())
            return followed->queryInterface(interfaceId, out);
    }
    return Cameraman::queryInterface(interfaceId, out);
}

bool ZUvoCam_3Platformer::handleMessage(const ObjectMessage& message)
{
    if (message.id != kMessageCameraCell)
        return Cameraman::handleMessage(message);
    if (I_CAMERA* view = getCamera())
        view->setCell(static_cast<const CameraCellMessage&>(message).cell);
    return true;
}

void ZUvoCam_3Platformer::stopTransitions()
{
    for (const s32 id : kTransitionBehaviors)
        killById(id);
}

void ZUvoCam_3Platformer::update(f32 dt)
{
    CameraData& data = cameraData();
    if (resetRequest) {
        stopTransitions();
        resetRequest = 0;
    } else if (!nth(0)) {
        startById(kPlatformerFollowBehavior);
    }

    Vec3 focus;
    Quat aim;
    if (getFocus(focus, aim))
        data.lookOffsetGoal = cameraCommon::forwardOf(aim) * (data.framingScale * data.lookAheadOfTargDst);
    // More than the whole way in one step (a long frame at a high rate) would overshoot and, past
    // twice the way, grow without end: one step reaches the goal at most.
    const f32 step = std::min(data.lookOffsetRate * dt * 0.5f, 1.0f);
    data.lookOffset = data.lookOffset + (data.lookOffsetGoal - data.lookOffset) * step;

    updateControlFrameLock(dt);
    Tween::updateFloat(data.rotationSpeedScale, dt);
}

// While locked the frame stays put; released by the pad translator (the flag cleared, the amount
// left), it lets go faster the further the camera has turned away from it.
void ZUvoCam_3Platformer::updateControlFrameLock(f32 dt)
{
    CameraData& data = cameraData();
    const Quat view = getOrientation();
    if (data.lockCtrlStickCamFrame) {
        if (data.lockAmount != 1.0f)
            data.lockAmount = 1.0f;
        return;
    }
    if (data.lockAmount <= 0.0f) {
        data.lockAmount = 0.0f;
        data.lockedFrame = view;
        return;
    }
    const f32 facing =
        std::max(1.0f + vec3Dot(cameraCommon::forwardOf(view), cameraCommon::forwardOf(data.lockedFrame)),
                 kMinReleaseFacing);
    const f32 squared = facing * facing;
    const f32 rate = std::clamp(4.0f / (squared * squared), kMinReleaseRate, kMaxReleaseRate);
    data.lockAmount -= rate * dt;
    if (data.lockAmount <= 0.0f) {
        data.lockAmount = 0.0f;
        data.lockedFrame = view;
    }
}

bool ZUvoCam_3Platformer::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    if (command.id >= kCameraToPointBehavior && command.id <= kCameraTravelRailBehavior)
        stopTransitions();
    return Cameraman::createBehavior(command, behavior);
}

bool ZUvoCam_3Platformer::setProperty(const char* name, f32 value)
{
    CameraData& data = cameraData();
    if (name && std::strcmp(name, "lookAheadOfTargDst") == 0) {
        data.lookAheadOfTargDst = value;
    } else if (name && std::strcmp(name, "lockCtrlStickCamFrame") == 0) {
        data.lockCtrlStickCamFrame = value != 0.0f ? 1 : 0;
        data.lockAmount = value != 0.0f ? 1.0f : 0.0f;
    } else {
        forwardProperty(name, value);
    }
    return true;
}

void ZUvoCam_3Platformer::forwardProperty(const char* name, f32 value)
{
    bool started = false;
    if (!activeFollowProperties) {
        keepFraming = 1;
        startById(kPlatformerFollowBehavior);
        started = true;
    }
    // A follow camera that could not be made leaves the property unheard.
    if (activeFollowProperties && name)
        activeFollowProperties->setProp(name, value);
    if (started)
        resetRequest = 1;
}

void ZUvoCam_3Platformer::setTarget(fw::GameObjectBase* object, f32 transitionTime)
{
    if (!object || object == getTarget())
        return;
    previousTarget.set(getTarget());
    Cameraman::setTarget(object);

    CameraData& data = cameraData();
    if (transitionTime == 0.0f) {
        snapToTarget();
        return;
    }
    // A negative or not-a-number time blends as the shortest one does.
    const f32 blend = transitionTime > kMinBlendTime ? transitionTime : kMinBlendTime;
    const f32 duration = transitionTime > 0.0f ? transitionTime : kMinBlendTime;
    const f32 scale = 0.5f / blend;
    Tween::setFloat(data.rotationSpeedScale, scale * scale);
    Tween::startFloat(data.rotationSpeedScale, data.rotSpeedFactor, duration, EASE_IN_OUT);
}

// The camera turns at once to the new target's focus, lowered by the game flow's drop; a target
// without a focus, or a focus on the eye itself, leaves the orientation as it is.
void ZUvoCam_3Platformer::snapToTarget()
{
    const CameraData& data = cameraData();
    Vec3 focus;
    Quat aim;
    I_CAMERA* view = getCamera();
    if (!view || !getFocus(focus, aim))
        return;
    Vec3 lookPoint = focus + data.lookOffset;
    lookPoint.z -= data.focusDrop;
    Vec3 eye;
    view->getPosition(eye);
    const Vec3 along = lookPoint - eye;
    if (!(vec3LengthSq(along) > 0.0f) || !vec3IsFinite(along))
        return;
    view->setOrientation(cameraCommon::lookRotation(along, 0.0f));
}

void ZUvoCam_3Platformer::setTargetByName(const char* name, f32 transitionTime)
{
    if (!name || !*name) {
        setTarget(previousTarget.target(), transitionTime);
        return;
    }
    const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(name);
    if (fw::GameObjectBase* object = templ ? templ->getSpawned_GameObject() : nullptr)
        setTarget(object, transitionTime);
}

Quat ZUvoCam_3Platformer::controlFrameOrientation() const
{
    return ::controlFrameOrientation(getOrientation());
}
