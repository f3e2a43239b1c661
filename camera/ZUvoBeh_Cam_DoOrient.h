// The platformer camera's heading swing (id 33, "Camera_DoOrient_ZUvo"): the follow camera keeps
// running while its heading turns to a marker's heading; turn input, the swing's end or the camera
// pulled in while facing away from the target end it, and the follow camera takes over with the
// distance and pitch it had.
#pragma once

#include "camera/ZUvoBeh_Cam_3Platformer.h"

class ZUvoBeh_Cam_DoOrient : public ZUvoBeh_Cam_3Platformer {
public:
    // Parameters: the marker (string; fatal "ZUvoBeh_Cam_DoOrient expected string param of
    // marker" without one), then an optional transition time.
    ZUvoBeh_Cam_DoOrient(fw::GameObjectBase* owner, BehaviorCommand& command);
    ~ZUvoBeh_Cam_DoOrient() override;

    static const fw::RTTI& classRecord(); // "ZUvoBeh_Cam_DoOrient", parent "ZUvoBeh_Cam_3Platformer"
    const fw::RTTI& getClassRecord() const override { return classRecord(); }

    void update(f32 dt) override;
    void updateAngles(f32 dt) override;

    QuatTween headingTween; // heading only, from the camera's heading to the marker's
    f32 transitionTime = 0.0f;
    // The finished swing's heading has placed the camera once; only then does the swing end.
    u8 swingPlaced = 0;
};
