/*
 * Keeps each camera at most once in an ordered list and calls activateCamera on a camera that push
 * or remove leaves on top. The base camera's defaults serve cameras that override nothing.
 */
#include "scene/CameraStack.h"

#include <algorithm>

void CameraObject::activateCamera(CameraObject*) {}

Vec3 CameraObject::position() const
{
    return {0.0f, 0.0f, 0.0f};
}

Quat CameraObject::orientation() const
{
    return kQuatIdentity;
}

f32 CameraObject::fieldOfView() const
{
    return 70.0f;
}

f32 CameraObject::distanceScale() const
{
    return 1.0f;
}

void CameraStack::push(CameraObject* camera)
{
    if (!camera)
        return;
    // Read before the erase, which could take this very camera off the top.
    CameraObject* previous = top();
    auto found = std::find(cameras.begin(), cameras.end(), camera);
    if (found != cameras.end())
        cameras.erase(found);
    cameras.push_back(camera);
    camera->activateCamera(previous);
}

void CameraStack::remove(CameraObject* camera)
{
    if (!camera || !camera->onStack)
        return;
    auto found = std::find(cameras.begin(), cameras.end(), camera);
    if (found == cameras.end())
        return;
    const bool wasTop = camera == top();
    cameras.erase(found);
    if (wasTop && !cameras.empty())
        cameras.back()->activateCamera(camera);
}

bool CameraStack::topEligible() const
{
    return !cameras.empty() && cameras.back()->eligible != 0;
}

bool CameraStack::restoreTop()
{
    if (topEligible())
        return true;
    // Starts below the top, already found ineligible; an empty or single-camera stack skips the
    // loop. Push reorders the list, so the search ends right after it.
    for (int i = count() - 2; i >= 0; --i) {
        if (cameras[i]->eligible) {
            push(cameras[i]);
            return true;
        }
    }
    return false;
}

CameraObject* CameraStack::at(int index) const
{
    return index >= 0 && index < count() ? cameras[index] : nullptr;
}
