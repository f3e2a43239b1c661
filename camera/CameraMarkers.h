// What the platformer camera's marker and rail behaviours share: finding a marker or a marker
// group by the name a camera command carries, the tracking modes that aim the camera, the focus
// and target points they aim at, the edge correction that keeps the target inside a window around
// the view centre, the cell repair after the camera jumps, and the markers' arrival scripts.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <string>

class Cameraman;
class I_CAMERA;
class Marker;
class MarkerGroup;
namespace zym {
class Cell;
}

namespace cameraMarkers {

// How a marker or rail behaviour aims the camera.
enum TrackMode : s32 {
    TRACK_TARGET = 0, // at the target's focus point
    TRACK_NEVER = 1,  // "never": the behaviour's own orientation
    TRACK_EDGES = 2,  // "edges": its own, corrected when the target nears the view's edges
};

// The property a marker names its arrival script by, and the one naming its world cell.
extern const char* const kCameraEnterProperty; // "onCameraEnter"
extern const char* const kCellProperty;        // "cell"

// "never" and "edges" in any case; anything else, the empty text included, is TRACK_TARGET.
s32 parseTrackMode(const std::string& text);
// TRACK_TARGET while the game flow's framingOverride is set, else the mode given.
s32 effectiveTrackMode(s32 mode);

// The marker a command names: the decimal id after the name's last '.', while the marker registry
// is active. Null when none is found.
Marker* findMarker(const std::string& name);
// A marker group by name (any case); failing that, the group of the marker the name numbers as
// findMarker does. viaMarker, when given, receives that marker (null when the group was found by
// its own name or not at all).
MarkerGroup* findMarkerGroup(const std::string& name, Marker** viaMarker = nullptr);
// The marker at a place in the group's list; null past either end or when that id is not
// registered.
Marker* markerAt(const MarkerGroup& group, s32 index);
// The place of the marker's id in the group's list; 0 when it is not listed.
s32 indexInGroup(const MarkerGroup& group, const Marker& marker);
// The marker's orientation, from the rotation of its transform.
Quat markerOrientation(const Marker& marker);
// The world cell the marker's "cell" property names; null without the property, an empty one, a
// name no cell of the current level has, or no level.
zym::Cell* markerCell(const Marker& marker);

// Starts the named level script; an empty name starts nothing.
void runScript(const std::string& name);
// The marker's "onCameraEnter" script, when it has a non-empty one.
void runCameraEnter(const Marker* marker);

// The focus point of mode TRACK_TARGET: the camera object's focus (interface 4), its height
// lowered by focusDrop times dropSign (1 lowers, -1 raises). False, out untouched, without one.
bool focusPoint(Cameraman& cameraman, Vec3& out, f32 dropSign = 1.0f);
// The target's position plus the tuning's lookOffset; false, out untouched, without a target.
bool targetPoint(Cameraman& cameraman, Vec3& out);
// What every behaviour does when the camera object answers no focus: the camera's target goes
// back to the game's player object, when there is one. False when there was no focus.
bool requireFocusOrHandBack(Cameraman& cameraman);

// The orientation looking from `from` to `to` with no roll; `fallback` when they coincide.
Quat aimAt(const Vec3& from, const Vec3& to, const Quat& fallback);

// Keeps point inside the window of kEdgeYaw radians either side of the view centre and kEdgePitch
// above and below it: q turns about its own up axis, then tilts about its own right axis, just far
// enough to bring the point to the window's edge. A corrected orientation is rebuilt from its
// forward axis with world up, so it has no roll; an uncorrected one comes back as it was.
constexpr f32 kEdgeYaw = 0.3f;
constexpr f32 kEdgePitch = 0.2f;
Quat edgeCorrect(const Quat& q, const Vec3& cameraPosition, const Vec3& point);

// Moves the camera into the cell the segment from the target's position, starting in the target's
// cell, to the camera's position ends in. Nothing changes without a target or a cell found.
void traceCameraCell(I_CAMERA& camera, Cameraman& cameraman);
// After a jump to a marker: the cell its "cell" property names, else the traced one.
void repairCameraCell(I_CAMERA& camera, Cameraman& cameraman, const Marker* marker);

// point scaled away from centre to the given distance when it lies farther than that.
Vec3 clampToDistance(const Vec3& point, const Vec3& centre, f32 distance);

} // namespace cameraMarkers
