// The third-person platformer camera: a camera operator that follows one game object through a
// weak reference.
#pragma once

#include "core/IntrusiveList.h"
#include "gameobject/Cameraman.h"

class ZUvoCam_3Platformer : public Cameraman {
public:
    // Lets go of the followed object before the camera operator's own destruction.
    ~ZUvoCam_3Platformer() override;

    WeakObjectRef<fw::GameObjectBase> followed;
};
