// The game instance's camera stack: an ordered list of camera objects whose last entry, the top, is
// the active camera. Pushing a camera makes it the top and activates it with the camera that was
// active before; removing the top activates the one below. The stack owns none of its cameras:
// camera objects push and remove themselves as they are activated and deactivated.
#pragma once

#include "core/Quat.h"

#include <cstddef>
#include <vector>

namespace fw {
class GameObjectBase;
}
namespace zym {
class Cell;
}

// A camera of the camera family, as the stack and the camera's readers see it.
class CameraObject {
public:
    virtual ~CameraObject() = default;

    // The camera has become the top; previous is the camera active before it (null for none; the
    // camera itself when it already was the top).
    virtual void activateCamera(CameraObject* previous);
    virtual zym::Cell* currentCell() const = 0; // null for none
    virtual Vec3 position() const;              // the view position
    virtual Quat orientation() const;
    // Where the camera object itself stands in the scene; the view position for a camera that
    // has no place of its own.
    virtual Vec3 scenePosition() const { return position(); }
    virtual f32 fieldOfView() const; // degrees
    // The factor "lod" nodes and the frame renderer apply to distances from the camera.
    virtual f32 distanceScale() const;
    // The game object the camera is, for the cameras that are one; null for the others.
    virtual fw::GameObjectBase* cameraGameObject() { return nullptr; }
    // The size of the screen the camera is drawn to, handed over every frame it is drawn; a camera
    // that has no use for it ignores it.
    virtual void setScreenSize(f32 /*width*/, f32 /*height*/) {}
    // While set, the frame leaves the game's 2D layers and the user interface out.
    bool hidesHud() const { return hideHud != 0; }

    u8 eligible = 0; // restoreTop may make this camera the top
    u8 hideHud = 0;  // see hidesHud; clear for a new camera
    u8 onStack = 0;  // set by the camera while it is pushed; remove ignores a camera without it
};

class CameraStack {
public:
    CameraStack() = default;
    // Frees the list only: its cameras are neither activated, deactivated nor destroyed.
    virtual ~CameraStack() = default;
    CameraStack(const CameraStack&) = delete;
    CameraStack& operator=(const CameraStack&) = delete;

    // Takes the camera out of the list where it is, appends it and activates it with the previous
    // top (null when the stack was empty). Null is ignored.
    virtual void push(CameraObject* camera);
    // Only a camera with its on-stack flag that is in the list: the top is taken off and the new
    // top, if any, activated with it as the previous camera; from below the top it is taken out
    // without any activation.
    virtual void remove(CameraObject* camera);

    CameraObject* top() const { return cameras.empty() ? nullptr : cameras.back(); }
    bool topEligible() const; // false for an empty stack
    // True when the top is eligible, or when an eligible camera below it was found going down and
    // pushed; false when none is eligible.
    bool restoreTop();
    void clear() { cameras.clear(); } // activates nothing
    void reserve(std::size_t room) { cameras.reserve(room); }

    int count() const { return int(cameras.size()); }
    CameraObject* at(int index) const; // 0 is the bottom; null outside

private:
    std::vector<CameraObject*> cameras; // not owned; the last is the top
};
