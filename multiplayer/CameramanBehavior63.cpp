/*
 * Computes a camera pose each frame from the followed object, the side's actor, the markers and
 * any shot in flight, and writes it to the camera and the sound listener. An update first
 * refreshes the blend between followed objects, then computes the pose for the current mode, then
 * the lens, and last the mode change, so a new mode shows from the next frame. The two pose
 * functions only read the state the update keeps. setMode ties the modes together: it stores the
 * camera's pose, from which the hand-over blends into play.
 */
#include "multiplayer/CameramanBehavior63.h"

#include "audio/SoundSystem.h"
#include "camera/CameraCommon.h"
#include "camera/adapter/CameramanCamera.h"
#include "combat/ZUvoPadTranslator.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "input/InputMapping.h"
#include "input/PadState.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/SmashRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kFirstSeenBlendTime = 1000.0f;
constexpr f32 kAmmoFollowLimit = 5.0f; // seconds of flight a shot is followed
constexpr f32 kZoomRate = 30.0f;       // degrees a second
constexpr f32 kViewBlendRise = 1.5f;   // per second while a view button is held
constexpr f32 kViewBlendFall = 2.5f;   // per second once none is
constexpr f32 kIntroLens = 60.0f;
constexpr f32 kBackViewLens = 90.0f;

// The pad slots: the view buttons in priority order (modes 5, 6, 7) and the zoom pair.
constexpr int kViewButtons[] = {0, 1, 4};
constexpr int kZoomInButton = 12;
constexpr int kZoomOutButton = 13;

// The play pose's constants per mode: half turns, view offset, view distance.
struct ViewRow {
    f32 turn;
    Vec3 offset;
    f32 distance;
};
constexpr ViewRow kPlainView = {0.0f, {0.0f, 0.0f, 0.0f}, 0.0f};
constexpr ViewRow kViewRows[] = {
    {0.73f, {0.0f, -10.0f, 1.0f}, 70.0f},  // mode 5
    {1.0f, {0.0f, -5.0f, 2.0f}, 61.0f},    // mode 6
    {-0.73f, {0.0f, -10.0f, 1.0f}, 70.0f}, // mode 7
};
// Only the direction of an offset counts, since computePlayPose normalises it and scales it by the
// distance. At 12 this one puts the camera about 11.97 behind the pivot and 0.88 below it, in the
// view's own axes.
constexpr Vec3 kPlayOffset = {0.0f, -46.0f, -3.4f};
constexpr f32 kPlayDistance = 12.0f;
constexpr f32 kPivotRaise = 3.0f;
constexpr f32 kLookAhead = 3.5f;
constexpr f32 kBehindLocator = 18.0f;

const ViewRow& viewRow(s32 mode)
{
    // The rows start at mode 5, so mode 6 reads row 1. Any mode outside 5 to 7 gets the plain row,
    // which keeps the index in range.
    return mode >= CameramanBehavior63::kModeViewLeft && mode <= CameramanBehavior63::kModeViewRight
               ? kViewRows[mode - CameramanBehavior63::kModeViewLeft]
               : kPlainView;
}

f32 easeInOut(f32 w)
{
    // Two parabolas that meet at 0.5, flat at both ends: 0.25 gives 0.125 and 0.75 gives 0.875.
    return w < 0.5f ? 2.0f * w * w : 1.0f - 2.0f * (1.0f - w) * (1.0f - w);
}

f32 lerp(f32 a, f32 b, f32 t)
{
    return a + (b - a) * t;
}

Vec3 lerp(const Vec3& a, const Vec3& b, f32 t)
{
    return a + (b - a) * t;
}

Quat slerp(const Quat& a, const Quat& b, f32 t)
{
    Quat out;
    quatSlerp(out, a, b, t);
    return out;
}

Quat rotationZ(f32 angle)
{
    return {0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle)};
}

// q turned by angle about its own Z axis.
Quat turnedAboutOwnZ(const Quat& q, f32 angle)
{
    Quat out;
    quatMultiply(out, rotationZ(angle), q);
    return out;
}

Vec3 axisY(const Quat& q)
{
    Vec3 out;
    quatAxisY(out, q);
    return out;
}

Vec3 axisZ(const Quat& q)
{
    Vec3 out;
    quatAxisZ(out, q);
    return out;
}

Vec3 rotated(const Quat& q, const Vec3& v)
{
    Vec3 out;
    quatRotateVector(out, q, v);
    return out;
}

Quat lookToward(const Vec3& from, const Vec3& to)
{
    return cameraCommon::lookRotation(to - from, 0.0f);
}

I_CAMERA* cameraOf(Cameraman& cameraman)
{
    // A null answer lets update skip its frame and setMode skip the capture, where requireCamera
    // is for callers that cannot go on without a camera.
    void* found = nullptr;
    if (!cameraman.queryInterface(Cameraman::kInterfaceCamera, found))
        return nullptr;
    return static_cast<I_CAMERA*>(found);
}

const PadState* padOf(s32 player)
{
    InputMapping* mapping = playerInputMappingHook ? playerInputMappingHook(player) : nullptr;
    return mapping ? mapping->getPadState() : nullptr;
}

bool held(const PadState& pad, int slot)
{
    return pad.value[slot] > 0.0f;
}

BehaviorBase* createCastleCamera(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new CameramanBehavior63(owner, command);
}

// Registered before the entry point runs; the castle-smash mode names the registrar so the
// game's link keeps this file.
struct CastleCameraRegistrar {
    CastleCameraRegistrar()
    {
        BehaviorFactory::registry().registerCreate(CameramanBehavior63::kBehaviorId, createCastleCamera);
    }
};
const CastleCameraRegistrar registrar;

} // namespace

// A const object at namespace scope has internal linkage by default; this declaration makes the
// name visible to other files, which the link depends on.
extern const void* const castleCameraRegistrar;
const void* const castleCameraRegistrar = &registrar;

CameramanBehavior63::MarkerQuery CameramanBehavior63::markerQuery = smash::findPlayerByIndex;

void* CameramanBehavior63::operator new(std::size_t size)
{
    // A size above INT_MAX is not passed on, because the allocator's argument is narrower than
    // size_t; it takes the same fatal path as a failed allocation.
    void* block = size <= std::size_t(INT_MAX) ? memAllocZeroedNoCheck(u32(size)) : nullptr;
    if (!block)
        fatalError("Out of memory -- allocation of %d bytes failed.",
                   int(std::min<std::size_t>(size, INT_MAX)));
    return block;
}

void CameramanBehavior63::operator delete(void* block)
{
    memFree(block);
}

CameramanBehavior63::CameramanBehavior63(fw::GameObjectBase* owner, BehaviorCommand& command)
    : BehaviorBase(command), cameraman(&cameraCommon::requireCameraman(owner))
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    // Cleared before applyPose below places the listener for the first time.
    defaultListenerEnabled = false;
    camera.setFieldOfView(zoomFov);
    // mode is still 0 here, so the call is not taken for a repeat, and cameraman is already set,
    // so the camera's present pose is captured.
    setMode(kModeFlyIn);
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = kQuatIdentity;
    // side is still 0 at this point, so the first pose is that of side 0 whatever setSide says
    // afterwards.
    computeIntroPose(position, orientation);
    applyPose(position, orientation);
}

CameramanBehavior63::~CameramanBehavior63()
{
    defaultListenerEnabled = true;
}

void CameramanBehavior63::setSide(s32 newSide)
{
    side = newSide;
    playerIndex = newSide;
}

void CameramanBehavior63::setMode(s32 newMode)
{
    if (newMode == mode)
        return;
    // Captured before the mode changes: the hand-over starts its blend from this pose, so it must
    // be where the camera stands now.
    if (I_CAMERA* camera = cameraman ? cameraOf(*cameraman) : nullptr) {
        camera->getPosition(capturedPosition);
        camera->getOrientation(capturedOrientation);
    }
    mode = newMode;
    modeTime = 0.0f;
}

void CameramanBehavior63::update(f32 dt)
{
    fw::GameObjectBase* followed = cameraman ? cameraman->getTarget() : nullptr;
    const PadState* pad = followed ? padOf(playerIndex) : nullptr;
    // pad is null without a followed object too, so this one test also covers a missing cameraman
    // before it is dereferenced. The mode clock stands still in such a frame.
    if (!pad || !cameraOf(*cameraman))
        return;
    modeTime += dt;
    trackFollowedObject(*followed, dt);

    Vec3 position;
    Quat orientation;
    const bool posed =
        mode < kModePlay ? computeIntroPose(position, orientation) : computePlayPose(position, orientation);
    // Without a pose the lens and the mode stay as they are, though modeTime has advanced; a
    // hand-over therefore cannot end before its pose can be built.
    if (!posed)
        return;
    applyPose(position, orientation);
    updateFieldOfView(*pad, dt);
    updateModeChange(*pad, dt);
}

void CameramanBehavior63::trackFollowedObject(fw::GameObjectBase& followed, f32 dt)
{
    bool refresh = false;
    if (!trackedSeen) {
        // Far above kTargetBlendTime, so the first object is shown at its own pose without a
        // blend.
        targetBlendTime = kFirstSeenBlendTime;
        refresh = true;
    } else if (trackedTarget.target() != &followed) {
        targetBlendTime = 0.0f; // the blend starts from the last object's last pose
    } else {
        targetBlendTime += dt;
        // While a blend runs the tracked pose stays frozen as its starting point. Once 0.75 s have
        // passed it follows the object each frame, ready for the next change.
        refresh = targetBlendTime >= kTargetBlendTime;
    }
    if (refresh) {
        followed.getPosition(trackedPosition);
        trackedOrientation = followed.getOrientation();
    }
    if (trackedTarget.target() != &followed)
        trackedTarget.set(&followed);
    trackedSeen = true;
}

void CameramanBehavior63::updateFieldOfView(const PadState& pad, f32 dt)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    if (mode == kModePlay) {
        if (held(pad, kZoomInButton)) {
            // At 30 degrees a second, a frame of 1/60 s moves the lens by 0.5 degrees. Zooming in
            // wins when both buttons are held.
            zoomFov = std::max(kNarrowestZoom, zoomFov - kZoomRate * dt);
            camera.setFieldOfView(zoomFov);
        } else if (held(pad, kZoomOutButton)) {
            zoomFov = std::min(kWidestZoom, zoomFov + kZoomRate * dt);
            camera.setFieldOfView(zoomFov);
        }
        return;
    }
    const f32 wide = mode == kModeViewBack ? kBackViewLens : kIntroLens;
    // In the intro modes a viewBlend of 0 leaves zoomFov unchanged. The back view widens from 37
    // to 90 degrees; halfway through the blend it is at 63.5.
    camera.setFieldOfView(lerp(zoomFov, wide, easeInOut(viewBlend)));
}

void CameramanBehavior63::updateModeChange(const PadState& pad, f32 dt)
{
    if (mode == kModeHandOver) {
        if (modeTime >= kHandOverTime)
            setMode(kModePlay);
        return;
    }
    if (mode < kModePlay)
        return; // the fly-in and the orbit wait for the castle-smash mode
    for (int i = 0; i < 3; ++i) {
        // The first held button in table order wins. The weight is shared by the three views and
        // takes 1 / 1.5, about 0.67 s, to fill.
        if (held(pad, kViewButtons[i])) {
            viewBlend = std::min(1.0f, viewBlend + kViewBlendRise * dt);
            setMode(kModeViewLeft + i);
            return;
        }
    }
    // The mode stays on the released view until the weight reaches 0, so the pose eases out of
    // that view's own row, in at most 0.4 s.
    viewBlend = std::max(0.0f, viewBlend - kViewBlendFall * dt);
    if (viewBlend == 0.0f)
        setMode(kModePlay);
}

void CameramanBehavior63::applyPose(const Vec3& position, const Quat& orientation)
{
    if (!cameraman)
        return;
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    camera.setPosition(position);
    camera.setOrientation(orientation);
    if (fw::GameObjectBase* followed = cameraman->getTarget())
        camera.setCell(followed->getCell());
    SoundSystem::setListener(position, orientation, {0.0f, 0.0f, 0.0f});
}

GOBMultiSmash_Ammo* CameramanBehavior63::findFlyingAmmo(s32 ammoSide)
{
    GameObjectManager::ObjectList shots;
    if (!GameObjectManager::instance().copyGroup(GOBMultiSmash_Ammo::kGroupAmmo, shots))
        return nullptr;
    GOBMultiSmash_Ammo* youngest = nullptr;
    for (fw::GameObjectBase* object : shots) {
        GameObject* game = GameObject::of(object);
        GOBMultiSmash_Ammo* ammo = game ? game->asMultiAmmo() : nullptr;
        // The negated comparison also drops a flight time that is not a number. The limit matches
        // the moment at which computePlayPose has fully let go of the shot.
        if (!ammo || !ammo->launched || ammo->side != ammoSide || !(ammo->flightTime < kAmmoFollowLimit))
            continue;
        if (!youngest || ammo->flightTime < youngest->flightTime)
            youngest = ammo;
    }
    return youngest;
}

bool CameramanBehavior63::computeIntroPose(Vec3& position, Quat& orientation) const
{
    fw::GameObjectBase* actor = smash::smashRecord().sideActor[side == 1 ? 1 : 0].target();
    Vec3 base;
    Quat q;
    // The marker's position goes unused; its orientation gives the axes of the fly-in and the
    // orbit. The lookup writes to locals, so a failure leaves the caller's pose untouched.
    if (!actor || !markerQuery || !markerQuery(side, 0, base, &q))
        return false;
    Vec3 k;
    actor->getPosition(k);

    if (mode == kModeHandOver) {
        Vec3 playPosition;
        Quat playOrientation;
        if (!computePlayPose(playPosition, playOrientation))
            return false;
        // computePlayPose runs here with mode 3, which gives it a view weight of 0, so the blend
        // ends in the plain play view.
        const f32 t = std::clamp(modeTime / kHandOverTime, 0.0f, 1.0f);
        position = lerp(capturedPosition, playPosition, t);
        orientation = slerp(capturedOrientation, playOrientation, t);
        return true;
    }
    if (mode == kModeOrbit) {
        // One full turn about the vertical takes pi / 0.4, about 7.85 s. It starts on the marker's
        // -Y side, where the fly-in ends.
        const f32 s = std::min(modeTime * 0.4f / kPi, 1.0f);
        const Vec3 around = rotated(rotationZ(2.0f * kPi * easeInOut(s)), -axisY(q));
        // Reaches 1 after 4 s. Squaring makes the retreat start slowly: at 2 s g is 0.25, so the
        // camera is 5 out and 0.375 up.
        const f32 g0 = std::clamp(0.25f * modeTime, 0.0f, 1.0f);
        const f32 g = g0 * g0;
        position = k + (2.5f + 10.0f * g) * around + (0.4f - 0.1f * g) * axisZ(q);
        orientation = lookToward(position, k + Vec3{0.0f, 0.0f, 1.35f * g});
        return true;
    }
    // The fly-in (mode 1, and any mode below play the castle-smash mode does not name).
    const f32 t = std::clamp(0.35f * modeTime, 0.0f, 1.0f);
    // The square root brings the camera in fast and slows it near the end: 7.5 behind the actor at
    // the start, about 4.5 after 1 s, and 2.5 from about 2.86 s on.
    const f32 u = 1.0f - std::sqrt(t);
    position = k - (2.5f + 5.0f * u) * axisY(q) + (0.25f + 0.5f * u) * axisZ(q);
    orientation = lookToward(position, k);
    return true;
}

bool CameramanBehavior63::computePlayPose(Vec3& position, Quat& orientation) const
{
    fw::GameObjectBase* followed = cameraman ? cameraman->getTarget() : nullptr;
    if (!followed)
        return false;
    Vec3 p;
    followed->getPosition(p);
    Quat q = followed->getOrientation();
    if (targetBlendTime < kTargetBlendTime) {
        const f32 b = targetBlendTime / kTargetBlendTime;
        p = lerp(trackedPosition, p, b);
        q = slerp(trackedOrientation, q, b);
    }

    const ViewRow& row = viewRow(mode);
    const f32 e = mode >= kModePlay ? easeInOut(viewBlend) : 0.0f;
    Vec3 t = p;
    Quat r = q;
    // t and r are set again on failure, so a lookup that wrote to them before failing has no
    // effect on the pose.
    if (!markerQuery || !markerQuery(1 - side, 1, t, &r)) {
        t = p;
        r = q;
    }
    const Vec3 ry = axisY(r);
    const Vec3 behind = t - kBehindLocator * ry;
    const Quat rBase = turnedAboutOwnZ(r, row.turn * kPi);
    const Vec3 o = lerp(kPlayOffset, row.offset, e);

    Vec3 anchor = behind;
    f32 distance = row.distance;
    Quat rView = rBase;
    f32 k = 1.0f;
    if (const GOBMultiSmash_Ammo* ammo = findFlyingAmmo(side)) {
        const f32 tau = ammo->flightTime;
        Vec3 a;
        ammo->getPosition(a);
        // The shot is followed fully for 4 s and released over the fifth: 4.5 s gives 0.5. At 5 s
        // k is 1, the same pose as with no shot, so nothing jumps when findFlyingAmmo drops it.
        k = std::clamp(tau - 4.0f, 0.0f, 1.0f);
        // Keeps the anchor 4 or 5 short of the shot along Y, but no further back than behind. With
        // ry.y = 1 and behind.y = -18, a shot at -40 gives -18 and one at 20 gives 15.
        const f32 ay =
            ry.y < 0.0f ? std::min(behind.y, a.y - 4.0f * ry.y) : std::max(behind.y, a.y - 5.0f * ry.y);
        const Vec3 shot = {std::clamp(a.x, -40.0f, 40.0f), ay, std::clamp(a.z, 2.0f, 30.0f)};
        anchor = lerp(shot, behind, k);
        distance = lerp(8.0f + 2.5f * tau, row.distance, k);
        // The side views swing further round while a shot is young: 0.73 half turns become about
        // 0.99 at launch and 0.90 at 4 s, then return to 0.73 as k reaches 1.
        const f32 turn =
            mode == kModeViewBack ? row.turn : row.turn * (1.0f + (1.0f - k) * (0.35f - 0.03f * tau));
        rView = slerp(turnedAboutOwnZ(r, turn * kPi), rBase, k);
    }

    const f32 d = kPlayDistance + e * (distance - kPlayDistance);
    // With e at 0 the raise is 3 whatever k is. In a full view it is 3 * k, so a closely followed
    // shot is not lifted.
    const Vec3 pivot = lerp(p, anchor, e) + Vec3{0.0f, 0.0f, kPivotRaise * (1.0f + e * (k - 1.0f))};
    const Quat view = slerp(q, rView, e);
    const Vec3 viewY = axisY(view);
    Vec3 ahead = {viewY.x, viewY.y, 0.0f};
    // A view pointing straight up or down has no horizontal part; the test avoids dividing by 0,
    // and the camera then looks at the pivot itself.
    if (vec3LengthSq(ahead) > 0.0f)
        ahead = ahead * (1.0f / vec3Length(ahead));
    const Vec3 look = pivot + kLookAhead * ahead;
    const f32 offsetLength = vec3Length(o);
    const Vec3 direction = offsetLength > 0.0f ? o * (1.0f / offsetLength) : o;
    position = pivot + d * rotated(view, direction);
    orientation = lookToward(position, look);
    return true;
}
