/*
 * Helpers for marker-driven cameras: they find markers and groups by name, run scripts, choose the
 * point to look at and turn an orientation toward it. Groups hold marker ids, which are resolved
 * through the MarkerManager at each use. focusPoint and targetPoint yield points that aimAt or
 * edgeCorrect can turn into an orientation. The shared tuning record steers the results:
 * framingOverride forces target tracking, focusDrop shifts the focus in height and lookOffset
 * shifts the target point.
 */
#include "camera/CameraMarkers.h"

#include "camera/CameraCommon.h"
#include "camera/CameraData.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "scene/SceneContext.h"
#include "scene/World.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace cameraMarkers {

const char* const kCameraEnterProperty = "onCameraEnter";
const char* const kCellProperty = "cell";

namespace {

// asin of a dot product of unit vectors, kept in range when rounding takes it past +-1.
f32 safeAsin(f32 v)
{
    return std::asin(std::clamp(v, -1.0f, 1.0f));
}

// The turn theta that makes d_side cos(theta) + d_forward sin(theta) equal goal, the smaller of the
// two when there are two; the closest reachable one when the goal lies out of reach.
f32 turnToReach(f32 dSide, f32 dForward, f32 goal)
{
    const f32 reach = std::sqrt(dSide * dSide + dForward * dForward);
    if (reach == 0.0f)
        return 0.0f;
    // With R as reach, the sum equals R cos(theta - phi), so the solutions are phi plus or minus
    // acos(goal / R). For dSide 0, dForward 1 and goal 0.5, phi is 90 degrees and spread 60,
    // giving 150 or 30; 30 is returned.
    const f32 phi = std::atan2(dForward, dSide);
    const f32 spread = std::acos(std::clamp(goal / reach, -1.0f, 1.0f));
    const f32 a = wrapAngle(phi + spread);
    const f32 b = wrapAngle(phi - spread);
    return std::fabs(a) < std::fabs(b) ? a : b;
}

} // namespace

// Case is ignored, and any other text, the empty one included, means TRACK_TARGET.
s32 parseTrackMode(const std::string& text)
{
    if (strcasecmp(text.c_str(), "never") == 0)
        return TRACK_NEVER;
    if (strcasecmp(text.c_str(), "edges") == 0)
        return TRACK_EDGES;
    return TRACK_TARGET;
}

s32 effectiveTrackMode(s32 mode)
{
    return cameraData().framingOverride ? s32(TRACK_TARGET) : mode;
}

Marker* findMarker(const std::string& name)
{
    return MarkerManager::instance().findByQualifiedName(name.c_str());
}

// A group's own name wins over a marker's. viaMarker is set only when the group was reached
// through a marker, so null there with a group returned means the name was the group's.
MarkerGroup* findMarkerGroup(const std::string& name, Marker** viaMarker)
{
    if (viaMarker)
        *viaMarker = nullptr;
    MarkerManager& markers = MarkerManager::instance();
    if (MarkerGroup* group = markers.findGroupByName(name.c_str()))
        return group;
    Marker* marker = findMarker(name);
    MarkerGroup* group = marker ? markers.findGroupOfMarker(marker) : nullptr;
    if (group && viaMarker)
        *viaMarker = marker;
    return group;
}

Marker* markerAt(const MarkerGroup& group, s32 index)
{
    if (index < 0 || index >= s32(group.ids.size()))
        return nullptr;
    return MarkerManager::instance().findById(group.ids[std::size_t(index)]);
}

// A marker outside the group gives 0, the same answer as for the first member.
s32 indexInGroup(const MarkerGroup& group, const Marker& marker)
{
    const auto at = std::find(group.ids.begin(), group.ids.end(), marker.id);
    return at == group.ids.end() ? 0 : s32(at - group.ids.begin());
}

Quat markerOrientation(const Marker& marker)
{
    Quat q;
    getObjectOrientationQuat(q, marker.transform);
    return q;
}

zym::Cell* markerCell(const Marker& marker)
{
    const char* name = marker.getString(kCellProperty, nullptr);
    const SceneContext* scene = sceneContext();
    if (!name || !*name || !scene || !scene->cellTable)
        return nullptr;
    return scene->cellTable->findCellByName(name);
}

void runScript(const std::string& name)
{
    if (!name.empty())
        runLevelScript(g_luaState, name.c_str());
}

void runCameraEnter(const Marker* marker)
{
    if (!marker)
        return;
    const char* script = marker->getString(kCameraEnterProperty, nullptr);
    if (script && *script)
        runLevelScript(g_luaState, script);
}

// A dropSign of 1 lowers the point by focusDrop, -1 raises it and 0 leaves it. Without a focus,
// out is not written.
bool focusPoint(Cameraman& cameraman, Vec3& out, f32 dropSign)
{
    Vec3 where;
    Quat aim;
    if (!cameraman.getFocus(where, aim))
        return false;
    where.z -= cameraData().focusDrop * dropSign;
    out = where;
    return true;
}

bool targetPoint(Cameraman& cameraman, Vec3& out)
{
    Vec3 where;
    if (!cameraCommon::targetPosition(cameraman, where))
        return false;
    out = where + cameraData().lookOffset;
    return true;
}

// False means there is no focus, even when the player has just been made the target.
bool requireFocusOrHandBack(Cameraman& cameraman)
{
    void* found = nullptr;
    if (cameraman.queryInterface(Cameraman::kInterfaceFocus, found) && found)
        return true;
    if (fw::GameObjectBase* player = GameObjectManager::instance().player.target())
        cameraman.setTarget(player);
    return false;
}

Quat aimAt(const Vec3& from, const Vec3& to, const Quat& fallback)
{
    const Vec3 d = to - from;
    // A zero or non-finite direction has no usable heading, so the fallback orientation is kept.
    if (vec3LengthSq(d) == 0.0f || !vec3IsFinite(d))
        return fallback;
    return cameraCommon::lookRotation(d, 0.0f);
}

Quat edgeCorrect(const Quat& q, const Vec3& cameraPosition, const Vec3& point)
{
    const Vec3 d = vec3Normalized(point - cameraPosition);
    Vec3 right = cameraCommon::rightOf(q);
    Vec3 forward = cameraCommon::forwardOf(q);
    const Vec3 up = cameraCommon::upOf(q);
    bool changed = false;

    // Turn about the own up axis: right and forward swing in their plane.
    const f32 a = safeAsin(vec3Dot(d, right));
    if (std::fabs(a) > kEdgeYaw) {
        // Were kEdgeYaw 20 degrees and the point 30 degrees to the right at eye level, phi would
        // be 60 and spread 70, so theta is -10: forward swings 10 degrees toward right and the
        // point lands on the edge.
        const f32 theta =
            turnToReach(vec3Dot(d, right), vec3Dot(d, forward), std::sin(std::copysign(kEdgeYaw, a)));
        const f32 c = std::cos(theta);
        const f32 s = std::sin(theta);
        // Held apart because the next line still needs the old right.
        const Vec3 newRight = right * c + forward * s;
        forward = forward * c - right * s;
        right = newRight;
        changed = true;
    }
    // Tilt about the own right axis: up and forward swing in theirs.
    const f32 b = safeAsin(vec3Dot(d, up));
    if (std::fabs(b) > kEdgePitch) {
        // Uses the forward already turned above; up is unchanged by that turn, being its axis.
        const f32 psi =
            turnToReach(vec3Dot(d, up), vec3Dot(d, forward), std::sin(std::copysign(kEdgePitch, b)));
        forward = forward * std::cos(psi) - up * std::sin(psi);
        changed = true;
    }
    if (!changed)
        return q;
    // Rebuilt from forward alone with zero roll, so any roll in q is lost once a correction is
    // made.
    return aimAt({0.0f, 0.0f, 0.0f}, forward, q);
}

void traceCameraCell(I_CAMERA& camera, Cameraman& cameraman)
{
    fw::GameObjectBase* target = cameraman.getTarget();
    if (!target)
        return;
    Vec3 from;
    target->getPosition(from);
    Vec3 to;
    camera.getPosition(to);
    // The trace starts in the target's cell and runs to the camera; if it yields no cell, the
    // camera keeps its current one.
    if (zym::Cell* cell = zym::Cell::traceSegment(target->getCell(), from, to))
        camera.setCell(cell);
}

// A cell named by the marker takes precedence over the traced one.
void repairCameraCell(I_CAMERA& camera, Cameraman& cameraman, const Marker* marker)
{
    if (zym::Cell* cell = marker ? markerCell(*marker) : nullptr) {
        camera.setCell(cell);
        return;
    }
    traceCameraCell(camera, cameraman);
}

Vec3 clampToDistance(const Vec3& point, const Vec3& centre, f32 distance)
{
    const Vec3 d = point - centre;
    const f32 lengthSq = vec3LengthSq(d);
    // Written as negations so that a NaN, like a distance of zero or less, returns the point
    // unchanged. A point 10 away with distance 4 is scaled by 0.4 toward centre.
    if (!(distance > 0.0f) || !(lengthSq > distance * distance))
        return point;
    return centre + d * (distance / std::sqrt(lengthSq));
}

} // namespace cameraMarkers
