/*
 * Computes a camera pose from two positions and a tuned set of numbers, and makes the behaviour
 * available through the factory. The constructor loads both sets and the ledge height once from
 * Lua. After that, each update lets selectAndCompute choose the set by mode, poseFrom derive the
 * eye and look point, and applyPose write them to the camera and sound listener. The mode persists
 * between frames, and no pose results until both hooks are filled and answer.
 */
#include "camera/BossIceDragonCameraBehavior.h"

#include "audio/SoundSystem.h"
#include "body/Critter.h"
#include "camera/CameraCommon.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "physics/PhysicsFrame.h"
#include "script/LuaRef.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kDegToRad = 3.14159265f / 180.0f;

constexpr const char* kTable = "bossIceDragon";
constexpr const char* kLedgeHeightKey = "ledgeCameraHeight";
constexpr const char* kNormalCamPath = "bossIceDragon.normalCam";
constexpr const char* kLedgeCamPath = "bossIceDragon.ledgeCam";

// The entries of a camera set, from 0: each pair is (near, far).
enum SetEntry {
    // Each constant names the near entry of a pair and pairAt reads the far one right after it, so
    // the constants step by two; kLookHeight uses 10 and 11, the last of the 12.
    kNearDistance = 0,
    kFarDistance = 1,
    kTurn = 2,
    kDistance = 4,
    kHeight = 6,
    kLookFraction = 8,
    kLookHeight = 10,
};

BehaviorBase* createBossCamera(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new BossIceDragonCameraBehavior(owner, command);
}

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct BossCameraRegistrar {
    BossCameraRegistrar()
    {
        BehaviorFactory::registry().registerCreate(kBossIceDragonCameraBehavior, createBossCamera);
    }
};
const BossCameraRegistrar registrar;

// The number at a finite value, else 0: a missing, non-numeric or non-finite entry reads as 0.
f32 finiteOrZero(f32 value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The 12 numbers of the array at the dotted path, by position; all 0 without one.
void readCameraSet(const char* path, f32 (&out)[BossIceDragonCameraBehavior::kSetSize])
{
    // Cleared first so that each early return below leaves a fully zeroed set.
    std::fill(std::begin(out), std::end(out), 0.0f);
    if (!LuaRef::readingStack())
        return;
    LuaRef set;
    set.setGlobals();
    if (!set.descend(path))
        return;
    for (int i = 0; i < BossIceDragonCameraBehavior::kSetSize; ++i)
        out[i] = finiteOrZero(set.getFloatAt(i, 0.0f));
}

f32 readLedgeHeight()
{
    if (!LuaRef::readingStack())
        return 0.0f;
    LuaRef globals;
    globals.setGlobals();
    if (globals.kindOf(kTable) != kLuaKindTable)
        return 0.0f;
    const LuaRef table(globals, kTable);
    // A NaN height would make both comparisons in selectAndCompute false and freeze the mode.
    return finiteOrZero(table.getFloat(kLedgeHeightKey, 0.0f));
}

f32 lerp(f32 nearValue, f32 farValue, f32 t)
{
    return nearValue + (farValue - nearValue) * t;
}

// The pair of entries from first at t.
f32 pairAt(const f32 (&p)[BossIceDragonCameraBehavior::kSetSize], int first, f32 t)
{
    return lerp(p[first], p[first + 1], t);
}

// Where the distance D falls in the set's range, 0 to 1; 0 for a set whose two ends are one.
f32 rangeFraction(const f32 (&p)[BossIceDragonCameraBehavior::kSetSize], f32 distance)
{
    // With near 10 and far 30, distance 15 gives 5 / 20 = 0.25 and distance 40 is clamped to 1. A
    // reversed range works too, since both differences change sign.
    const f32 span = p[kFarDistance] - p[kNearDistance];
    if (span == 0.0f)
        return 0.0f;
    const f32 t = (distance - p[kNearDistance]) / span;
    return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

// Whether the player character stands on ground, by its body's physics frame.
bool standsOnGround(const fw::GameObjectBase& player)
{
    const ZUvoCritter* body = player.getCritter();
    const PhysicsFrame* frame = body ? body->getPhysicsFrame() : nullptr;
    // A missing body or physics frame counts as not grounded, which makes the caller keep its
    // current mode.
    return frame && frame->onGround;
}

} // namespace

extern const void* const bossIceDragonCameraRegistrar;
// The extern declaration above gives this const external linkage; without it the name would be
// local to this file and the reference from the camera behaviours would not link.
const void* const bossIceDragonCameraRegistrar = &registrar;

namespace bossCamera {

Hooks& hooks()
{
    // Constructed on first call, so the rows can be filled even during static initialization.
    static Hooks rows;
    return rows;
}

} // namespace bossCamera

BossIceDragonCameraBehavior::BossIceDragonCameraBehavior(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraBehavior(owner, command)
{
    ledgeCameraHeight = readLedgeHeight();
    readCameraSet(kNormalCamPath, normalCam);
    readCameraSet(kLedgeCamPath, ledgeCam);
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    defaultListenerEnabled = false;
    camera.setFieldOfView(kFieldOfView);
    // Must precede selectAndCompute, which finds no pose while mode is 0; the sets and ledge
    // height it reads are loaded above for the same reason.
    mode = kModeFloor;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = kQuatIdentity;
    selectAndCompute(position, orientation);
    applyPose(position, orientation);
}

BossIceDragonCameraBehavior::~BossIceDragonCameraBehavior()
{
    defaultListenerEnabled = true;
}

void BossIceDragonCameraBehavior::update(f32)
{
    if (!cameraman || !cameraman->getTarget())
        return;
    void* camera = nullptr;
    // Checked without the fatal path, so requireCamera in applyPose is reached only on frames
    // where a camera was found.
    if (!cameraman->queryInterface(Cameraman::kInterfaceCamera, camera) || !camera)
        return;
    Vec3 position;
    Quat orientation;
    if (selectAndCompute(position, orientation))
        applyPose(position, orientation);
}

void BossIceDragonCameraBehavior::applyPose(const Vec3& position, const Quat& orientation)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    camera.setPosition(position);
    camera.setOrientation(orientation);
    fw::GameObjectBase* followed = cameraman->getTarget();
    if (!followed)
        return;
    camera.setCell(followed->getCell());
    Vec3 listener;
    followed->getPosition(listener);
    SoundSystem::setListener(listener, orientation, {0.0f, 0.0f, 0.0f});
}

bool BossIceDragonCameraBehavior::selectAndCompute(Vec3& position, Quat& orientation)
{
    const bossCamera::PlayerQuery playerQuery = bossCamera::hooks().player;
    fw::GameObjectBase* player = playerQuery ? playerQuery() : nullptr;
    if (!player)
        return false;
    // Height counts only on ground, so a jump doesn't flip the set. With a ledge height of 5,
    // landing at 5 selects the ledge set, standing at 4.9 returns to the floor set, and jumping
    // from the floor to 6 changes nothing.
    if (standsOnGround(*player)) {
        Vec3 at;
        player->getPosition(at);
        if (mode == kModeFloor && at.z >= ledgeCameraHeight)
            mode = kModeLedge;
        else if (mode == kModeLedge && at.z < ledgeCameraHeight)
            mode = kModeFloor;
    }
    if (mode == kModeFloor)
        return poseFrom(normalCam, position, orientation);
    if (mode == kModeLedge)
        return poseFrom(ledgeCam, position, orientation);
    return false;
}

bool BossIceDragonCameraBehavior::poseFrom(const f32 (&p)[kSetSize], Vec3& position, Quat& orientation) const
{
    Vec3 b;
    if (!cameraCommon::targetPosition(*cameraman, b))
        return false;
    const bossCamera::DragonBodyQuery dragonQuery = bossCamera::hooks().dragonBody;
    Vec3 a;
    if (!dragonQuery || !dragonQuery(a))
        return false;
    // Runs from the dragon (a) to the followed object (b). Only x and y are used below, so the
    // followed object's height doesn't affect the pose.
    const Vec3 d = b - a;
    const f32 distance = std::sqrt(d.x * d.x + d.y * d.y);
    // Written as a negated comparison so that NaN is rejected along with zero, before the division
    // by distance.
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return false; // the player right above the dragon: no direction to stand in
    const f32 t = rangeFraction(p, distance);

    // Divided by distance because d is not unit length. For d = (3, 4), distance 5 and a tuned
    // distance of 10, reach is 2 and an unturned u is (6, 8); a 90 degree turn makes it (-8, 6).
    const f32 reach = pairAt(p, kDistance, t) / distance;
    const f32 turn = pairAt(p, kTurn, t) * kDegToRad;
    const f32 c = std::cos(turn);
    const f32 s = std::sin(turn);
    const Vec3 u = {(d.x * c - d.y * s) * reach, (d.x * s + d.y * c) * reach, 0.0f};
    const Vec3 eye = a + u + Vec3{0.0f, 0.0f, pairAt(p, kHeight, t)};

    const f32 fraction = pairAt(p, kLookFraction, t);
    // A fraction of 0 looks above or below the dragon and 1 does so at the followed object; the
    // height is added to the dragon's z in both cases.
    const Vec3 look = a + Vec3{d.x * fraction, d.y * fraction, pairAt(p, kLookHeight, t)};
    const Vec3 v = look - eye;
    if (!(vec3LengthSq(v) > 0.0f))
        return false; // looking at its own place: no direction to look in
    // The outputs are written only after the last check, which keeps the caller's values intact on
    // failure; the constructor relies on this for its default pose.
    position = eye;
    orientation = cameraCommon::lookRotation(v, 0.0f);
    return true;
}
