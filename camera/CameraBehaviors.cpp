#include "camera/CameraBehaviors.h"

#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "camera/CameraCommon.h"
#include "camera/ZUvoBeh_Cam_DoOrient.h"
#include "camera/ZUvoBeh_Cam_ToPoint.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/DebugOption.h"
#include "core/Log.h"
#include "core/Truncate.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "input/InputManager.h"
#include "script/LuaRef.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The platformer camera's behaviours and object type, and the boss camera, register themselves as
// the program starts; naming their registrars here keeps their files in the game's link.
extern const void* const platformerCameraRegistrar;
extern const void* const platformerFollowRegistrar;
extern const void* const doOrientRegistrar;
extern const void* const toPointRegistrar;
extern const void* const railsRegistrar;
extern const void* const bossIceDragonCameraRegistrar;

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kDegToRad = kPi / 180.0f;
constexpr f32 kFollowFieldOfView = 60.0f;

// The orbit follow: both stick axes turn it by 180 degrees a second; its pitch stays in -70..0.
constexpr f32 kFollowYawRate = 180.0f * kDegToRad;
constexpr f32 kFollowPitchRate = 180.0f * kDegToRad;
constexpr f32 kFollowLowestPitch = -70.0f * kDegToRad;
constexpr f32 kFollowHighestPitch = 0.0f;
constexpr f32 kFollowDistances[] = {5.0f, 7.5f, 10.0f, 15.0f, 35.0f};

// Track and aim leave the orientation alone this close to the point (squared distance).
constexpr f32 kAimDeadZoneSq = 0.01f;

// The free-fly camera: units and degrees per second at full stick, and its lens range.
constexpr f32 kFreeMoveSpeed = 16.0f;
constexpr f32 kFreeTurnRate = 120.0f * kDegToRad;
constexpr f32 kFreeZoomRate = 45.0f; // degrees of field of view per second
constexpr f32 kFreeNarrowestFov = 1.0f;
constexpr f32 kFreeWidestFov = 179.0f;
constexpr int kFreeForwardFreezeButton = 2; // button value 2 of the pad record

// The first-person camera's settings from the script table "cameraInfo".
constexpr const char* kCameraInfoTable = "cameraInfo";
constexpr const char* kFovCloseKey = "fovClose";
constexpr const char* kTargetCloseKey = "targetClose";
constexpr f32 kFirstPersonDefaultFov = 70.0f;
constexpr f32 kFirstPersonNarrowestFov = 10.0f;
constexpr f32 kFirstPersonWidestFov = 90.0f;
constexpr const char* kFirstPersonDefaultBone = "Bip01_Neck";
constexpr const char* kNoFirstPersonCameraText = "Cameraman control must implement GO_CAMERA_I";

constexpr const char* kMovePointText = "CameraMove expected point param";
constexpr const char* kMoveOrientText = "CameraMove expected orient param";
constexpr const char* kMoveSpeedText = "CameraMove expected speed param";

// The orbit follow's debug options; their settings are the game's defaults, registered again here
// for the handles and the distance's change callback.
const char* const kFollowDistanceLabels[] = {"5.0m", "7.5m", "10.0m", "15.0m", "35.0m"};
DebugOption* followDistanceOption = nullptr;
DebugOption* lockTargetOffsetOption = nullptr;
DebugOption* invertRightStickOption = nullptr;

struct FollowOptionRegistrar {
    FollowOptionRegistrar()
    {
        registerDebugOption(followDistanceOption, "camera/basic follow/distance from target", 0, 0, 5,
                            kFollowDistanceLabels, setFollowDistanceFromOption);
        registerDebugOption(lockTargetOffsetOption, "camera/basic follow/lock target offset", 0, 0, 2);
        registerDebugOption(invertRightStickOption, "camera/basic follow/RightXY/invert", 0, 0, 2);
    }
} followOptionRegistrar;

bool optionOn(const DebugOption* option)
{
    return option && option->value != 0;
}

template <typename T> BehaviorBase* makeOn(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new T(owner, command);
}

// The camera-man's camera without the fatal check: the ticks that do not re-check skip a frame
// instead.
I_CAMERA* cameraOrNull(Cameraman& cameraman)
{
    void* found = nullptr;
    if (!cameraman.queryInterface(Cameraman::kInterfaceCamera, found))
        return nullptr;
    return static_cast<I_CAMERA*>(found);
}

// Position and orientation in one step through the placement part, or one after the other
// without it.
void placeCamera(Cameraman& cameraman, I_CAMERA& camera, const Vec3& position, const Quat& orientation)
{
    if (CameraPlacement* placement = cameraCommon::placementOf(cameraman)) {
        placement->setPositionAndOrientation(position, orientation);
        return;
    }
    camera.setPosition(position);
    camera.setOrientation(orientation);
}

Vec3 cameraPosition(const I_CAMERA& camera)
{
    Vec3 position;
    camera.getPosition(position);
    return position;
}

Quat cameraOrientation(const I_CAMERA& camera)
{
    Quat orientation;
    camera.getOrientation(orientation);
    return orientation;
}

// Turns the camera to look at p unless it stands within the dead zone of it.
void lookTowards(I_CAMERA& camera, const Vec3& p)
{
    const Vec3 d = p - cameraPosition(camera);
    if (vec3LengthSq(d) > kAimDeadZoneSq)
        camera.setOrientation(cameraCommon::lookRotation(d, 0.0f));
}

// The focus position when the camera-man answers one, else the target's; false with neither.
bool focusOrTarget(Cameraman& cameraman, Vec3& out)
{
    Quat aim;
    if (cameraman.getFocus(out, aim))
        return true;
    return cameraCommon::targetPosition(cameraman, out);
}

const PadState& firstPad()
{
    return InputManager::instance()->pad(0);
}

// The first player's character body; null without a first player or a body.
const ZUvoCritter* firstPlayerBody()
{
    fw::GameObjectBase* player = GameObjectManager::instance().playerInSlot(0);
    return player ? player->getCritter() : nullptr;
}

// q followed by a turn of angle radians about the world-space axis; a turn too small to matter
// (or a zero axis) leaves q as it is.
void turnAbout(Quat& q, const Vec3& axis, f32 angle)
{
    const f32 lengthSq = vec3LengthSq(axis);
    if (!(std::fabs(angle * lengthSq) >= FLT_MIN))
        return;
    const Vec3 n = axis * (1.0f / std::sqrt(lengthSq));
    const f32 s = std::sin(angle * 0.5f);
    const Quat turn = {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
    quatMultiply(q, q, turn);
}

// A number parameter: a float, or an integer as written in level data.
bool readNumber(BehaviorCommand& command, f32& out)
{
    s32 whole = 0;
    if (command.readFloat(out))
        return true;
    if (!command.readInt(whole))
        return false;
    out = f32(whole);
    return true;
}

// An integer parameter: an integer, or a script's number truncated toward zero; fallback when
// the next value is neither.
s32 readWhole(BehaviorCommand& command, s32 fallback)
{
    s32 whole = 0;
    f32 number = 0.0f;
    if (command.readInt(whole))
        return whole;
    if (command.readFloat(number))
        return truncateToS32(number);
    return fallback;
}

// The orientation parameter: one four-number value, or four numbers one after the other. The
// cursor is left where it was when neither is there.
bool readOrientation(BehaviorCommand& command, Quat& out)
{
    f32 q[4];
    if (!command.readVector4(q)) {
        const size_t start = command.cursor;
        for (f32& component : q) {
            if (!readNumber(command, component)) {
                command.cursor = start;
                return false;
            }
        }
    }
    out = {q[0], q[1], q[2], q[3]};
    return true;
}

// A goal orientation the tween can use: unit length; false for a zero or non-finite one.
bool normalizeGoal(Quat& q)
{
    const f32 lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!std::isfinite(lengthSq) || lengthSq <= 0.0f)
        return false;
    const f32 k = 1.0f / std::sqrt(lengthSq);
    q = {q.x * k, q.y * k, q.z * k, q.w * k};
    return true;
}

// The first-person settings of "cameraInfo"; the defaults for a missing table, a missing or
// mistyped key, and no script state. The field of view is held in 10..90.
void readCameraInfo(f32& fov, FixedString<64>& bone)
{
    fov = kFirstPersonDefaultFov;
    bone.assign(kFirstPersonDefaultBone);
    if (!LuaRef::readingStack())
        return;
    LuaRef globals;
    globals.setGlobals();
    if (globals.kindOf(kCameraInfoTable) != kLuaKindTable)
        return;
    const LuaRef info(globals, kCameraInfoTable);
    if (info.kindOf(kFovCloseKey) == kLuaKindNumber) {
        const f32 value = info.getFloat(kFovCloseKey, kFirstPersonDefaultFov);
        if (!std::isnan(value))
            fov = std::clamp(value, kFirstPersonNarrowestFov, kFirstPersonWidestFov);
    }
    if (info.kindOf(kTargetCloseKey) == kLuaKindString) {
        const char* name = info.getString(kTargetCloseKey, kFirstPersonDefaultBone);
        bone.assign(name ? name : kFirstPersonDefaultBone);
    }
}

} // namespace

f32 cameraDistanceFromTarget = 5.0f;

void setFollowDistanceFromOption(s32 value)
{
    const bool listed = value >= 0 && value < s32(std::size(kFollowDistances));
    cameraDistanceFromTarget = listed ? kFollowDistances[value] : kFollowDistances[0];
}

CameraBehavior::CameraBehavior(fw::GameObjectBase* owner, BehaviorCommand& command)
    : BehaviorBase(command), cameraman(&cameraCommon::requireCameraman(owner))
{}

// ---- CameraBasicFollow

CameraBasicFollow::CameraBasicFollow(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command), pitch(-30.0f * kDegToRad), offset{0.0f, 0.0f, 0.0f}
{
    cameraCommon::requireCamera(*cameraman).setFieldOfView(kFollowFieldOfView);
}

void CameraBasicFollow::update(f32 dt)
{
    Vec3 target;
    I_CAMERA* camera = cameraOrNull(*cameraman);
    if (!camera || !cameraCommon::targetPosition(*cameraman, target))
        return;
    if (optionOn(lockTargetOffsetOption)) {
        camera->setPosition(target + offset);
        return;
    }
    const Vec3 d = target - cameraPosition(*camera);
    f32 yaw = vec3LengthSq(d) > 0.0f ? cameraCommon::headingOf(d) : 0.0f;
    const Vec2 turn = stick(firstPad(), STICK_RIGHT);
    const f32 yawStep = kFollowYawRate * dt * turn.x;
    yaw += optionOn(invertRightStickOption) ? -yawStep : yawStep;
    pitch -= kFollowPitchRate * dt * turn.y;
    pitch = std::clamp(pitch, kFollowLowestPitch, kFollowHighestPitch);
    const Quat q = cameraCommon::orientationFromAngles(yaw, pitch, 0.0f);
    const Vec3 position = target - cameraCommon::forwardOf(q) * cameraDistanceFromTarget;
    placeCamera(*cameraman, *camera, position, q);
    offset = position - target;
}

// ---- CameraTrackTarget and CameraAimAtTarget

CameraTrackTarget::CameraTrackTarget(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    cameraCommon::requireCamera(*cameraman);
}

void CameraTrackTarget::update(f32)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    Vec3 point;
    if (focusOrTarget(*cameraman, point))
        lookTowards(camera, point);
}

CameraAimAtTarget::CameraAimAtTarget(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    cameraCommon::requireCamera(*cameraman);
    // An object value names what to aim at: the camera node starts it with the player.
    HandleTarget* object = nullptr;
    if (command.readObject(object) && object)
        cameraman->setTarget(static_cast<fw::GameObjectBase*>(object));
}

void CameraAimAtTarget::update(f32)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    if (!cameraman->getTarget())
        return;
    Vec3 point;
    if (focusOrTarget(*cameraman, point))
        lookTowards(camera, point);
}

// ---- CameraMove

CameraMove::CameraMove(fw::GameObjectBase* owner, BehaviorCommand& command) : CameraBehavior(owner, command)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    Tween::init(positionTween);
    Tween::reset(orientationTween);
    positionTween.value = cameraPosition(camera);
    orientationTween.value = cameraOrientation(camera);

    f32 point[3];
    if (!command.readVector(point) || !vec3IsFinite({point[0], point[1], point[2]}))
        fatalError("%s", kMovePointText);
    Quat goal;
    if (!readOrientation(command, goal) || !normalizeGoal(goal))
        fatalError("%s", kMoveOrientText);
    f32 duration = 0.0f;
    if (!readNumber(command, duration))
        fatalError("%s", kMoveSpeedText);
    const s32 positionCurve = readWhole(command, EASE_LINEAR);
    const s32 orientationCurve = readWhole(command, EASE_LINEAR);

    Tween::startVec(positionTween, {point[0], point[1], point[2]}, duration, positionCurve);
    Tween::startQuat(orientationTween, goal, duration, orientationCurve);
}

void CameraMove::update(f32 dt)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    Tween::updateVec(positionTween, dt);
    Tween::update(orientationTween, dt);
    const bool positionDone = !(positionTween.timing.elapsed < positionTween.timing.duration);
    const bool orientationDone = !(orientationTween.timing.elapsed < orientationTween.timing.duration);
    if (positionDone && orientationDone)
        finish();
    placeCamera(*cameraman, camera, positionTween.value, orientationTween.value);
}

// ---- CameramanFree

CameramanFree::CameramanFree(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    cameraCommon::requireCamera(*cameraman);
}

void CameramanFree::update(f32 dt)
{
    using cameraCommon::signedSquare;
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    const PadState& pad = firstPad();
    const Vec2 move = stick(pad, 0);
    const Vec2 look = stick(pad, 1);
    const Vec2 third = stick(pad, 2);
    const f32 forward = pad.value[kFreeForwardFreezeButton] > 0.0f ? 0.0f : move.y;

    const Vec3 m =
        Vec3{signedSquare(move.x), signedSquare(forward), signedSquare(third.y)} * (kFreeMoveSpeed * dt);
    if (m.x != 0.0f || m.y != 0.0f || m.z != 0.0f) {
        const Quat q = cameraOrientation(camera);
        const Vec3 position = cameraPosition(camera) + cameraCommon::rightOf(q) * m.x +
                              cameraCommon::forwardOf(q) * m.y + cameraCommon::upOf(q) * m.z;
        placeCamera(*cameraman, camera, position, q);
    }

    // Pitch, roll and yaw steps, in that order.
    const Vec3 r = Vec3{-signedSquare(look.y), 0.0f, -signedSquare(look.x)} * (kFreeTurnRate * dt);
    if (r.x != 0.0f || r.y != 0.0f || r.z != 0.0f) {
        Quat q = cameraOrientation(camera);
        turnAbout(q, cameraCommon::rightOf(q), r.x);
        turnAbout(q, cameraCommon::forwardOf(q), r.y);
        turnAbout(q, {0.0f, 0.0f, 1.0f}, r.z);
        camera.setOrientation(q);
    }

    const f32 zoom = -third.x;
    if (zoom != 0.0f) {
        const f32 fov = camera.getFieldOfView() + zoom * kFreeZoomRate * dt;
        camera.setFieldOfView(std::clamp(fov, kFreeNarrowestFov, kFreeWidestFov));
    }
}

// ---- CameraFirstPerson

CameraFirstPerson::CameraFirstPerson(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman, kNoFirstPersonCameraText);
    readCameraInfo(fov, bone);
    camera.setFieldOfView(fov);
    bool placeBehind = true;
    command.readBool(placeBehind);
    Vec3 target;
    if (!cameraCommon::targetPosition(*cameraman, target))
        return;
    const ZUvoCritter* body = firstPlayerBody();
    if (placeBehind && body)
        camera.setPosition(target - cameraCommon::forwardOf(body->orientation));
    lastTargetPosition = target;
}

void CameraFirstPerson::update(f32)
{
    I_CAMERA* camera = cameraOrNull(*cameraman);
    if (!camera)
        return;
    const ZUvoCritter* body = firstPlayerBody();
    if (body != player) {
        player = body;
        const BodyInstance* primary = body ? body->primaryInstance() : nullptr;
        boneHandle = primary && primary->resource ? primary->resource->findBoneIndex(bone.c_str()) : -1;
        // Bones outside the drawn palette are evaluated only when asked for.
        if (boneHandle >= 0 && !body->primaryInstance()->findMarker(bone.c_str()))
            body->primaryInstance()->makeTransformRef(bone.c_str());
    }

    if (camera->getFieldOfView() != fov)
        camera->setFieldOfView(fov);

    if (body) {
        // The handle is checked against the body each time: another body may have taken the
        // remembered one's place.
        const BodyInstance* primary = body->primaryInstance();
        if (primary && primary->resource && boneHandle >= 0 && boneHandle < primary->boneCount()) {
            Matrix44 world;
            mat44FromQuatTranslation(world, body->position, body->orientation);
            transformPoint3(lastTargetPosition, world, primary->poses[boneHandle].model.row(3));
        }
        placeCamera(*cameraman, *camera, lastTargetPosition, body->orientation);
    }

    if (fw::GameObjectBase* target = cameraman->getTarget())
        camera->setCell(target->getCell());
}

// ---- The listener switches

ListenFromCamera::ListenFromCamera(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    cameraman->listenFromCamera = 1;
    finish();
}

ListenFromTarget::ListenFromTarget(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    cameraman->listenFromCamera = 0;
    finish();
}

namespace cameraBehaviors {

BehaviorBase* make(Cameraman& owner, BehaviorCommand& command)
{
    switch (command.id) {
    case kCameraBasicFollowBehavior:
        return makeOn<CameraBasicFollow>(&owner, command);
    case kCameraTrackTargetBehavior:
        return makeOn<CameraTrackTarget>(&owner, command);
    case kCameraAimAtTargetBehavior:
        return makeOn<CameraAimAtTarget>(&owner, command);
    case kCameraMoveBehavior:
        return makeOn<CameraMove>(&owner, command);
    case kCameramanFreeBehavior:
        return makeOn<CameramanFree>(&owner, command);
    case kCameraFirstPersonBehavior:
        return makeOn<CameraFirstPerson>(&owner, command);
    case kListenFromCameraBehavior:
        return makeOn<ListenFromCamera>(&owner, command);
    case kListenFromTargetBehavior:
        return makeOn<ListenFromTarget>(&owner, command);
    default:
        return nullptr;
    }
}

void install()
{
    Cameraman::setBehaviorMaker(make);
    BehaviorCreateRegistry& registry = BehaviorFactory::registry();
    registry.registerCreate(kCameraBasicFollowBehavior, makeOn<CameraBasicFollow>);
    registry.registerCreate(kCameraTrackTargetBehavior, makeOn<CameraTrackTarget>);
    static const void* const linked[] = {platformerCameraRegistrar,
                                         platformerFollowRegistrar,
                                         doOrientRegistrar,
                                         toPointRegistrar,
                                         railsRegistrar,
                                         bossIceDragonCameraRegistrar};
    (void)linked;
    ZUvoBeh_Cam_3Platformer::classRecord();
    ZUvoBeh_Cam_ToPoint::classRecord();
    ZUvoBeh_Cam_DoOrient::classRecord();
}

} // namespace cameraBehaviors
