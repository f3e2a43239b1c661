// The platformer camera's rails: a rail is a marker group of the level, an ordered list of markers.
// ZUvoBeh_Cam_ToRail (id 32, "Camera_ToRail_ZUvo") blends the camera onto the rail and keeps it at
// the rail point that matches the target's progress along it; ZUvoBeh_Cam_TravelDownRail (id 34,
// "Camera_TravelDownRail_ZUvo") flies to one marker and then down the rail on its own clock. Both
// run the markers' "onCameraEnter" scripts and aim by the tracking modes.
#pragma once

#include "camera/CameraBehaviors.h"
#include "core/IntrusiveList.h"
#include "gameobject/GameObjTempl.h"

namespace zym {
class Cell;
}

class ZUvoBeh_Cam_ToRail : public CameraTrackTarget {
public:
    // Parameters: markerGroup, maxDistance (optional), trackTarget, transitionTime,
    // trailDistance, offset (optional), interpType (optional).
    ZUvoBeh_Cam_ToRail(fw::GameObjectBase* owner, BehaviorCommand& command);
    ~ZUvoBeh_Cam_ToRail() override;

    void update(f32 dt) override;
    // The rail point and orientation matching the target's progress; runs the boundary events.
    // Without a focus point the position is the last rail point (the camera's start position
    // before there was one) and the orientation is left as it was.
    virtual void computeRailPoint(Vec3& position, Quat& orientation);

    // The point the rail follows: the focus (lowered by focusDrop) plus lookOffset plus the offset
    // turned into the frame of the current rail segment. False without a target or a focus.
    bool computeRailTargetPoint(Vec3& out) const;
    // Where the point lies along the line from the first marker to the last, less trailDistance,
    // in [0, 1]; 0 when the group or either end marker is missing.
    f32 railParameter(const Vec3& point) const;

    u8 instant = 0;
    WeakObjectRef<MarkerGroup> railGroup;
    f32 maxDistance = 0.0f;
    f32 transitionTime = 0.0f;
    f32 elapsed = 0.0f;
    f32 trailDistance = 0.0f;
    f32 railFraction = 0.0f;
    Vec3 startPosition = {0.0f, 0.0f, 0.0f};
    Quat startOrientation = kQuatIdentity;
    Vec3 offset = {0.0f, 0.0f, 0.0f};
    Vec3 railDirection = {0.0f, 0.0f, 0.0f};
    s32 trackMode = 0;
    FloatTween blendTween;
    Vec3 lastRailPoint = {0.0f, 0.0f, 0.0f}; // the last position computeRailPoint gave from a focus

private:
    // The events of reaching segment k (1 .. count - 1) with the rail parameter going from uOld
    // to uNew; uOldRem is uOld less the shares of the segments before k.
    void runSegmentEvents(const MarkerGroup& group, s32 k, f32 uNew, f32 uOld, f32 uOldRem, f32 share);
};

class ZUvoBeh_Cam_TravelDownRail : public CameraTrackTarget {
public:
    // Parameters: railStart, forwardOnRail (true when absent), trackTarget, timeToRail and
    // timeTravelOnRail (1 s each when absent; a negative time counts as none).
    ZUvoBeh_Cam_TravelDownRail(fw::GameObjectBase* owner, BehaviorCommand& command);
    ~ZUvoBeh_Cam_TravelDownRail() override;

    void update(f32 dt) override;

    u8 forwardOnRail = 1;
    u8 finished = 0;
    zym::Cell* pendingCell = nullptr;
    s32 trackMode = 0;
    WeakObjectRef<MarkerGroup> railGroup;
    s32 markerIndex = 0;
    f32 lookBlendTime = 0.0f;
    f32 timeToRail = 0.0f;
    f32 timeTravelOnRail = 0.0f;
    f32 railLength = 0.0f;
    f32 legDuration = 0.0f;
    f32 legElapsed = 0.0f;
    VecTween positionTween;
    QuatTween orientationTween;

private:
    // The marker at markerIndex is reached: its script runs and the next leg starts, or the travel
    // is finished. False when it is finished.
    bool startNextLeg(const MarkerGroup& group, f32 overshoot);
};
