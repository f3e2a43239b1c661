/*
 * Moves a camera along an ordered list of markers, either in step with a target or on a clock. The
 * first behaviour projects the target on the straight line between the end markers, turns that
 * fraction into a place on one segment and eases the camera toward it; the previous fraction is
 * kept to tell which markers were crossed. The second runs one pair of tweens per leg and hands
 * leftover time to the next leg. Both constructors read their parameters in a fixed order and
 * finish at once when no rail is found. Both updates set the position first, because the aim is
 * taken from where the camera then stands.
 */
#include "camera/CameraRails.h"

#include "camera/CameraCommon.h"
#include "camera/CameraData.h"
#include "camera/CameraMarkers.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/Log.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kShortestTransition = 0.0001f; // seconds: a blend of 0 still takes one update
constexpr f32 kShortestRailLine = 0.00001f;  // the first-to-last line is never shorter
constexpr f32 kSmallestShare = 0.000001f;    // a segment's share is never divided by less
constexpr f32 kShortestRail = 0.0001f;       // the travelled length is never shorter
constexpr f32 kFollowRate = 6.0f;            // per second, once on the rail
constexpr f32 kLookBlendSeconds = 1.0f;      // TravelDownRail's turn toward the focus

BehaviorBase* createToRail(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new ZUvoBeh_Cam_ToRail(owner, command);
}

BehaviorBase* createTravelDownRail(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new ZUvoBeh_Cam_TravelDownRail(owner, command);
}

// Registered before the entry point runs; camera/CameraBehaviors.cpp names the registrar so the
// game's link keeps this file.
struct RailsRegistrar {
    RailsRegistrar()
    {
        BehaviorFactory::registry().registerCreate(kCameraToRailBehavior, createToRail);
        BehaviorFactory::registry().registerCreate(kCameraTravelRailBehavior, createTravelDownRail);
    }
};
const RailsRegistrar registrar;

// The blend's ease by name, compared exactly; any other name is linear.
struct InterpName {
    const char* name;
    s32 curve;
};
constexpr InterpName kInterpNames[] = {
    {"linear", EASE_LINEAR},
    {"ease-in", EASE_IN},
    {"ease-out", EASE_OUT},
    {"ease-in-ease-out", EASE_IN_OUT},
};

s32 interpCurve(const std::string& name)
{
    for (const InterpName& entry : kInterpNames)
        if (name == entry.name)
            return entry.curve;
    return EASE_LINEAR;
}

// A step of the follow toward a goal, never past it however long the frame.
f32 followFraction(f32 rate, f32 dt)
{
    // At 60 updates a second a rate of 6 covers 6 / 60 = 0.1 of the remaining gap each time. A
    // quarter-second frame would give 1.5 and is cut to 1, which lands on the goal instead of
    // beyond it.
    return std::clamp(rate * dt, 0.0f, 1.0f);
}

} // namespace

// A const at namespace scope has internal linkage by default; this extern declaration ahead of the
// definition makes the pointer visible to other source files.
extern const void* const railsRegistrar;
const void* const railsRegistrar = &registrar;

// ---- ToRail

ZUvoBeh_Cam_ToRail::ZUvoBeh_Cam_ToRail(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraTrackTarget(owner, command)
{
    Tween::initFloat(blendTween);

    std::string groupName;
    command.readString(groupName);
    railGroup.set(cameraMarkers::findMarkerGroup(groupName));
    // Without a rail the behaviour ends here, with the rest of the command unread.
    if (!railGroup.target()) {
        finish();
        return;
    }

    // The reads take the parameters in the order they were added. toRail in
    // camera/CameraScript.cpp adds the same sequence, so a parameter that is added or moved has to
    // change in both places.
    command.readFloat(maxDistance);
    std::string track;
    if (!command.readString(track))
        fatalError("ZUvoBeh_Cam_ToRail expected trackTarget param");
    trackMode = cameraMarkers::parseTrackMode(track);
    if (!command.readFloat(transitionTime))
        fatalError("ZUvoBeh_Cam_ToRail expected transitionTime param");
    // Noted before the clamp below hides a zero: a blend of no length is a jump, after which
    // update has the camera's cell traced once.
    instant = transitionTime == 0.0f;
    transitionTime = std::max(transitionTime, kShortestTransition);
    if (!command.readFloat(trailDistance))
        fatalError("ZUvoBeh_Cam_ToRail expected trailDistance param");
    f32 given[3];
    if (command.readVector(given))
        offset = {given[0], given[1], given[2]};
    // Without an interpType the blend is linear, so the camera still moves onto the rail.
    std::string interp = "linear";
    command.readString(interp);
    Tween::startFloat(blendTween, 1.0f, transitionTime, interpCurve(interp));

    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    camera.getPosition(startPosition);
    camera.getOrientation(startOrientation);
    lastRailPoint = startPosition;

    // Starts the fraction at the target's present place. Left at 0, the first update would look
    // like a run from the rail's start and could fire the script of a marker the target had
    // already passed.
    Vec3 point;
    if (railGroup.target()->ids.size() >= 2 && computeRailTargetPoint(point))
        railFraction = railParameter(point);
}

ZUvoBeh_Cam_ToRail::~ZUvoBeh_Cam_ToRail()
{
    railGroup.reset();
}

// railDirection is the one left by the last computeRailPoint, since the segment can't be known
// before the point is. Until a first segment has been found it is zero and the offset is left out.
bool ZUvoBeh_Cam_ToRail::computeRailTargetPoint(Vec3& out) const
{
    if (!cameraman->getTarget())
        return false;
    Vec3 focus;
    if (!cameraMarkers::focusPoint(*cameraman, focus))
        return false;
    Vec3 turned = {0.0f, 0.0f, 0.0f};
    // The finite check covers two markers at the same place, whose segment has no direction to
    // turn the offset by.
    if (vec3LengthSq(offset) != 0.0f && vec3LengthSq(railDirection) != 0.0f && vec3IsFinite(railDirection))
        quatRotateVector(turned, cameraCommon::lookRotation(railDirection, 0.0f), offset);
    out = focus + cameraData().lookOffset + turned;
    return true;
}

f32 ZUvoBeh_Cam_ToRail::railParameter(const Vec3& point) const
{
    const MarkerGroup* group = railGroup.target();
    if (!group || group->ids.size() < 2)
        return 0.0f;
    const Marker* first = cameraMarkers::markerAt(*group, 0);
    const Marker* last = cameraMarkers::markerAt(*group, s32(group->ids.size()) - 1);
    if (!first || !last)
        return 0.0f;
    const Vec3 a = first->getPosition();
    const Vec3 line = last->getPosition() - a;
    const f32 length = std::max(vec3Length(line), kShortestRailLine);
    const Vec3 e = line * (1.0f / length);
    return std::clamp(vec3Dot(point - a, e) / length - trailDistance / length, 0.0f, 1.0f);
}

// This is no plain query: besides its two results it changes railDirection, railFraction and
// lastRailPoint and may run scripts. An extra call would move the fraction that the next marker
// crossings are measured from.
void ZUvoBeh_Cam_ToRail::computeRailPoint(Vec3& position, Quat& orientation)
{
    Vec3 target;
    if (!computeRailTargetPoint(target)) {
        position = lastRailPoint;
        return;
    }
    const MarkerGroup* group = railGroup.target();
    const s32 count = group ? s32(group->ids.size()) : 0;
    if (count < 2) {
        const Marker* only = count == 1 ? cameraMarkers::markerAt(*group, 0) : nullptr;
        position = only ? only->getPosition() : Vec3{0.0f, 0.0f, 0.0f};
        orientation = only ? cameraMarkers::markerOrientation(*only) : kQuatIdentity;
        return;
    }
    const Marker* first = cameraMarkers::markerAt(*group, 0);
    const Marker* last = cameraMarkers::markerAt(*group, count - 1);
    if (!first || !last) {
        position = {0.0f, 0.0f, 0.0f};
        return;
    }

    const Vec3 a = first->getPosition();
    const Vec3 line = last->getPosition() - a;
    const f32 length = std::max(vec3Length(line), kShortestRailLine);
    const Vec3 e = line * (1.0f / length);
    const f32 uNew = railParameter(target);
    const f32 uOld = railFraction;
    f32 uRem = uNew;
    f32 uOldRem = uOld;

    // Each pass takes one segment's share off both fractions, so uRem and uOldRem count from the
    // current segment's start. If two segments project to 5 and 15 on a line of 20, their shares
    // are 0.25 and 0.75; a fraction of 0.5 leaves 0.25 for the second, and t is 0.25 / 0.75, a
    // third of the way along it.
    for (s32 k = 1; k < count; ++k) {
        const Marker* from = cameraMarkers::markerAt(*group, k - 1);
        const Marker* to = cameraMarkers::markerAt(*group, k);
        if (!from || !to) {
            // A marker of the rail has gone: no rail point can be found past it.
            position = {0.0f, 0.0f, 0.0f};
            return;
        }
        const Vec3 p0 = from->getPosition();
        const Vec3 segment = to->getPosition() - p0;
        // A segment that runs across the line or back against it has share 0. It is passed over
        // unless uRem is used up or it is the last one.
        const f32 share = std::clamp(vec3Dot(segment, e) / length, 0.0f, 1.0f);
        railDirection = vec3Normalized(segment);
        // The last segment takes whatever remains, so rounding in the shares can't end the loop
        // without a position.
        if (uRem <= share || k == count - 1) {
            const f32 t = std::clamp(uRem / std::max(share, kSmallestShare), 0.0f, 1.0f);
            position = p0 + segment * t;
            quatSlerp(orientation, cameraMarkers::markerOrientation(*from),
                      cameraMarkers::markerOrientation(*to), t);
            runSegmentEvents(*group, k, uNew, uOld, uOldRem, share);
            break;
        }
        uRem -= share;
        uOldRem -= share;
    }

    // Pulls the point toward the target, so a camera held by maxDistance leaves the rail itself.
    // lastRailPoint keeps the pulled-in position.
    position = cameraMarkers::clampToDistance(position, target, maxDistance);
    railFraction = uNew;
    lastRailPoint = position;
}

// Compares the old and new fractions as seen from segment k. With shares 0.25 and 0.75, a move
// from 0.2 to 0.3 ends in segment 2 with uOldRem at -0.05, so marker 1 runs. The way back ends in
// segment 1 with uOldRem at 0.3, above 0.25, and marker 1 runs again. Of several inner markers
// crossed in one update, only the one bordering the final segment runs.
void ZUvoBeh_Cam_ToRail::runSegmentEvents(const MarkerGroup& group, s32 k, f32 uNew, f32 uOld, f32 uOldRem,
                                          f32 share)
{
    // Without this test a target resting at either end would run that marker's script on every
    // update.
    if (uNew == uOld)
        return;
    const s32 lastSegment = s32(group.ids.size()) - 1;
    // The start of the rail is tested on the first segment; with two markers that is also the last
    // segment, so such a rail has no end event.
    if (k == 1) {
        if (uNew == 0.0f)
            cameraMarkers::runCameraEnter(cameraMarkers::markerAt(group, 0));
    } else if (k == lastSegment && uNew == 1.0f) {
        cameraMarkers::runCameraEnter(cameraMarkers::markerAt(group, lastSegment));
    }
    if (uOldRem < 0.0f)
        cameraMarkers::runCameraEnter(cameraMarkers::markerAt(group, k - 1));
    if (uOldRem > share)
        cameraMarkers::runCameraEnter(cameraMarkers::markerAt(group, k));
}

// Goes through three phases: a blend from the start pose, one update that lands exactly on the
// rail point, then a follow that closes part of the gap each time.
void ZUvoBeh_Cam_ToRail::update(f32 dt)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);

    Vec3 railPoint;
    Quat railOrientation;
    // computeRailPoint leaves the orientation alone when there is no focus, so it must hold a
    // usable value beforehand.
    camera.getOrientation(railOrientation);
    computeRailPoint(railPoint, railOrientation);
    const f32 prev = elapsed;
    elapsed += dt;
    const bool blending = elapsed < transitionTime;
    // True for a single update, the first to end past transitionTime. If elapsed lands exactly on
    // it, that update already follows, and the next one, whose prev equals transitionTime, counts
    // as the arrival.
    const bool justArrived = !blending && prev <= transitionTime && transitionTime < elapsed;

    Vec3 position;
    if (blending) {
        Tween::updateFloat(blendTween, dt);
        // The start is fixed while railPoint is new each update, so the blend ends at the rail
        // point of that moment even if the target has moved meanwhile.
        position = startPosition + (railPoint - startPosition) * blendTween.value;
    } else if (justArrived) {
        position = railPoint;
    } else {
        Vec3 current;
        camera.getPosition(current);
        position = current + (railPoint - current) * followFraction(kFollowRate, dt);
    }
    camera.setPosition(position);

    const s32 mode = cameraMarkers::effectiveTrackMode(trackMode);
    // Without a focus the camera has moved but doesn't turn. instant also stays set, so the cell
    // is traced by the first update that does have a focus.
    if (!cameraMarkers::requireFocusOrHandBack(*cameraman))
        return;

    Vec3 eye;
    camera.getPosition(eye);
    Quat current;
    camera.getOrientation(current);
    Vec3 target;
    const bool hasTarget = computeRailTargetPoint(target);
    Quat goal = railOrientation;
    if (hasTarget && mode == cameraMarkers::TRACK_TARGET)
        goal = cameraMarkers::aimAt(eye, target, current);
    else if (hasTarget && mode == cameraMarkers::TRACK_EDGES)
        goal = cameraMarkers::edgeCorrect(railOrientation, eye, target);

    Quat q;
    // The blend turns in plain proportion to time, whatever curve the position uses. Once
    // following, the tuning's scale counts too: at 0.5, a step of 1/60 s closes 0.05 of the
    // remaining angle.
    if (blending)
        quatSlerp(q, startOrientation, goal, elapsed / transitionTime);
    else if (justArrived)
        q = goal;
    else
        quatSlerp(q, current, goal, followFraction(kFollowRate * cameraData().rotationSpeedScale.value, dt));
    camera.setOrientation(q);

    if (instant) {
        cameraMarkers::traceCameraCell(camera, *cameraman);
        instant = 0;
    }
}

// ---- TravelDownRail

ZUvoBeh_Cam_TravelDownRail::ZUvoBeh_Cam_TravelDownRail(fw::GameObjectBase* owner, BehaviorCommand& command)
    : CameraTrackTarget(owner, command)
{
    Tween::init(positionTween);
    Tween::reset(orientationTween);

    std::string railStart;
    command.readString(railStart);
    Marker* startMarker = nullptr;
    MarkerGroup* group =
        railStart.empty() ? nullptr : cameraMarkers::findMarkerGroup(railStart, &startMarker);
    railGroup.set(group);
    // A group found by its own name starts at its first marker, one found through a marker's
    // number at that marker.
    markerIndex = group && startMarker ? cameraMarkers::indexInGroup(*group, *startMarker) : 0;
    const Marker* start = group ? cameraMarkers::markerAt(*group, markerIndex) : nullptr;
    if (!start) {
        finish();
        return;
    }

    bool forward = true;
    command.readBool(forward);
    forwardOnRail = forward;
    std::string track;
    if (!command.readString(track))
        fatalError("ZUvoBeh_Cam_TravelDownRail expected trackTarget param");
    trackMode = cameraMarkers::parseTrackMode(track);
    timeToRail = 1.0f;
    timeTravelOnRail = 1.0f;
    command.readFloat(timeToRail);
    command.readFloat(timeTravelOnRail);
    // A negative time would run the clock backwards: it is no time at all.
    timeToRail = std::max(timeToRail, 0.0f);
    timeTravelOnRail = std::max(timeTravelOnRail, 0.0f);

    // A jump passes through no cells on the way, so the start marker's cell is looked up here and
    // set by the first update. A null result leaves the camera's cell as it is.
    if (timeToRail == 0.0f)
        pendingCell = cameraMarkers::markerCell(*start);

    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    // The start calls take only a goal, so the camera's pose has to be in the tweens' values
    // before them.
    camera.getPosition(positionTween.value);
    Tween::startVec(positionTween, start->getPosition(), timeToRail, EASE_IN);
    camera.getOrientation(orientationTween.value);
    Tween::startQuat(orientationTween, cameraMarkers::markerOrientation(*start), timeToRail, EASE_IN);
    legDuration = timeToRail;
    legElapsed = 0.0f;
    lookBlendTime = 0.0f;

    const s32 step = forwardOnRail ? 1 : -1;
    railLength = 0.0f;
    // Adds up the way from the starting marker to the rail's end in the chosen direction. Starting
    // at index 0 and going backwards there is no leg, and the length stays 0.
    for (s32 i = markerIndex; i + step >= 0 && i + step < s32(group->ids.size()); i += step) {
        const Marker* from = cameraMarkers::markerAt(*group, i);
        const Marker* to = cameraMarkers::markerAt(*group, i + step);
        if (from && to)
            railLength += vec3Length(to->getPosition() - from->getPosition());
    }
}

ZUvoBeh_Cam_TravelDownRail::~ZUvoBeh_Cam_TravelDownRail()
{
    railGroup.reset();
}

// The reached marker's script runs before the next marker is looked up, so the last marker of the
// rail gets its script too.
bool ZUvoBeh_Cam_TravelDownRail::startNextLeg(const MarkerGroup& group, f32 overshoot)
{
    const Marker* reached = cameraMarkers::markerAt(group, markerIndex);
    cameraMarkers::runCameraEnter(reached);
    const s32 step = forwardOnRail ? 1 : -1;
    markerIndex += step;
    const Marker* next = cameraMarkers::markerAt(group, markerIndex);
    if (!next || !reached) {
        // Past the end, or a marker of the rail has gone: the camera stays where it is.
        finished = 1;
        return false;
    }
    const f32 legLength = vec3Length(next->getPosition() - reached->getPosition());
    // Time is shared out by length, which gives the legs the same mean speed: on a rail of 20
    // travelled in 8 seconds, a leg of 5 takes 5 / 20 * 8 = 2 seconds.
    legDuration = legLength / std::max(railLength, kShortestRail) * timeTravelOnRail;
    const s32 afterNext = markerIndex + step;
    // Only the leg with no place after it eases out; the others are linear, so the camera doesn't
    // slow down at each marker.
    const bool lastLeg = afterNext < 0 || afterNext >= s32(group.ids.size());
    const s32 curve = lastLeg ? EASE_OUT : EASE_LINEAR;
    Tween::startVec(positionTween, next->getPosition(), legDuration, curve);
    Tween::startQuat(orientationTween, cameraMarkers::markerOrientation(*next), legDuration, curve);
    // A frame that ends 1.03 s into a leg of 1 s starts the next leg 0.03 s in, so the position
    // doesn't wait at the marker.
    legElapsed = overshoot;
    if (overshoot != 0.0f)
        Tween::updateVec(positionTween, overshoot);
    return true;
}

// Reaching the rail's end sets finished but doesn't end the behaviour: it goes on holding the
// position and aiming the camera. One update starts at most one leg.
void ZUvoBeh_Cam_TravelDownRail::update(f32 dt)
{
    I_CAMERA& camera = cameraCommon::requireCamera(*cameraman);
    const MarkerGroup* group = railGroup.target();
    if (!group) {
        finish();
        return;
    }
    if (pendingCell) {
        camera.setCell(pendingCell);
        pendingCell = nullptr;
    }

    const auto running = [this] { return positionTween.timing.elapsed < positionTween.timing.duration; };
    f32 overshoot = 0.0f;
    if (running() || finished) {
        Tween::updateVec(positionTween, dt);
        legElapsed += dt;
        overshoot = std::max(legElapsed - legDuration, 0.0f);
    }
    // The update that ends the travel returns without touching the camera. Later ones, with
    // finished set, skip startNextLeg and set the tween's last position.
    if (!running() && !finished && !startNextLeg(*group, overshoot))
        return;
    camera.setPosition(positionTween.value);

    Vec3 eye;
    camera.getPosition(eye);
    Quat q;
    if (cameraMarkers::effectiveTrackMode(trackMode) == cameraMarkers::TRACK_TARGET) {
        Vec3 focus;
        // This camera looks above the focus by focusDrop, where the others look below it.
        if (!cameraMarkers::requireFocusOrHandBack(*cameraman) ||
            !cameraMarkers::focusPoint(*cameraman, focus, -1.0f))
            return;
        Quat current;
        camera.getOrientation(current);
        const Quat look = cameraMarkers::aimAt(eye, focus, current);
        lookBlendTime += dt;
        // lookBlendTime can serve as the slerp's fraction because kLookBlendSeconds is 1; another
        // length would need a division. The current orientation is read anew each update, so the
        // fraction applies to the angle still left and the turn closes faster than a linear one.
        if (lookBlendTime >= kLookBlendSeconds)
            q = look;
        else
            quatSlerp(q, current, look, lookBlendTime);
    } else {
        Tween::update(orientationTween, dt);
        q = orientationTween.value;
        Vec3 target;
        // In this branch the effective mode is trackMode itself, since an override would have
        // given TRACK_TARGET. The correction needs a target but no focus.
        if (trackMode == cameraMarkers::TRACK_EDGES && cameraMarkers::targetPoint(*cameraman, target))
            q = cameraMarkers::edgeCorrect(q, eye, target);
    }
    camera.setOrientation(q);
}
