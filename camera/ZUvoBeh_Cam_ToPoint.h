// The platformer camera's flight to a marker (id 31, "Camera_ToPoint_ZUvo"): an eased move of
// position and orientation to a level marker, the arrival scripts, and then holding there, aimed
// by its tracking mode and kept within its distance of the target point.
#pragma once

#include "camera/CameraBehaviors.h"
#include "core/IntrusiveList.h"
#include "core/RTTI.h"
#include "gameobject/GameObjTempl.h"

#include <string>

class ZUvoBeh_Cam_ToPoint : public CameraTrackTarget {
public:
    // Parameters: marker, trackTarget, maxDistance, transitionTime, onArrive.
    ZUvoBeh_Cam_ToPoint(fw::GameObjectBase* owner, BehaviorCommand& command);
    ~ZUvoBeh_Cam_ToPoint() override;

    static const fw::RTTI& classRecord(); // "ZUvoBeh_Cam_ToPoint", no parent
    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }

    void update(f32 dt) override;

    u8 instant = 0; // transitionTime was 0
    s32 trackMode = 0;
    VecTween positionTween;
    QuatTween orientationTween;
    f32 maxDistance = 0.0f; // 0: no limit
    f32 transitionTime = 0.0f;
    f32 lookBlendTime = 0.0f;
    WeakObjectRef<Marker> marker;
    std::string onArrive;
};
