// The "camera" node: places a camera in the world. It creates a camera-man of its own, keeps the
// camera at the node's position and at the parent's orientation turned into the camera's frame,
// gives it the node's field of view and cell, switches it on and off with `enable`, and hands it to
// the follow-the-player behaviour while `followPlayer` is on. The node's frame is the camera's
// with the view along its -z axis and up along its +y axis; the camera's own frame looks along +y
// with +z up, so the parent's orientation is composed with a quarter turn about -x first.
#pragma once

#include "core/Quat.h"
#include "scene/Node.h"

namespace fw {
class GameObjectBase;
}

class CameraNode final : public Locator {
public:
    static constexpr u32 kEnable = 4;
    static constexpr u32 kFollowPlayer = 5;
    static constexpr u32 kFov = 6; // radians
    // The camera-man behaviour that follows the player.
    static constexpr s32 kFollowPlayerBehavior = 3;

    // Hands the camera-man, when it is still there, to the object manager's deferred delete.
    ~CameraNode() override;

    // Hangs under the parent transform, creates the camera-man and gives its camera the first cell
    // of the graph and the node's placement; false without a camera-man or a camera interface.
    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    // The first cell of the list goes to the camera.
    void setCells(const CellIdList& cells) override;
    Node* asCamera() override { return this; }

    // The parent's orientation in the camera's frame and the node's world position.
    void getPlacement(Vec3& position, Quat& orientation) const;

    // The camera-man made by init; null once it is gone (a script may delete it).
    fw::GameObjectBase* cameraman() const;

    s32 cameramanId = -1; // owned, by the object manager's id; -1 for none
    u8 following = 0;     // the last state of followPlayer seen
};
