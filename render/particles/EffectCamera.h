// The camera the effects face: trails drawn as billboards turn their ribbon towards its position,
// and lightning builds its bolts in the plane across its view. The effects live below the camera
// subsystem, so they ask through a query the game's start-up installs (app/GameHostHooks); without
// a query, or while the game has no camera, there is none and the effects leave out what needs it.
#pragma once

#include "core/Quat.h"

// The camera in the frame the renderer draws with: its x axis points right and it looks along the
// negated z axis of its orientation.
struct EffectCamera {
    Vec3 position;
    Quat orientation;

    Vec3 xAxis() const;
    Vec3 zAxis() const;
    Vec3 viewDirection() const { return -zAxis(); }
};

// False when there is no camera; camera is then untouched.
using EffectCameraQuery = bool (*)(EffectCamera& camera);

void setEffectCameraQuery(EffectCameraQuery query); // null: no camera
EffectCameraQuery effectCameraQuery();
bool currentEffectCamera(EffectCamera& camera);
