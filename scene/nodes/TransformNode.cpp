/*
 * Evaluation runs in two steps: computeLocal builds a local matrix from the attributes, then
 * updateWorld combines it with the surroundings and hands the result to the group. Dirty bits
 * choose the steps: transform bits rebuild the local matrix, while the parent bit alone only
 * recomposes the world. A matrix set from outside sets localOverride, which holds off the rebuild
 * until applySnapshot clears it. The joint replaces computeLocal, and the lod runs the shared
 * evaluation first because it measures from the world position of its pivot.
 */
#include "scene/nodes/TransformNode.h"

#include "core/DebugOption.h"
#include "core/Euler.h"
#include "scene/CameraStack.h"
#include "scene/NodeGraph.h"
#include "scene/PlayerPose.h"
#include "scene/SceneContext.h"
#include "scene/draw/TransformBuilders.h"

#include <cmath>
#include <cstring>

namespace {

// While this is null, LodNode::evaluate behaves as if crossfading were on.
DebugOption* crossfadeOption = nullptr;

struct CrossfadeOptionRegistrar {
    CrossfadeOptionRegistrar() { registerDebugOption(crossfadeOption, "lod/crossfade transitions"); }
} crossfadeOptionRegistrar;

// Compared with the change in scaled camera distance between two evaluations; a larger change
// skips the fade.
constexpr f32 kLodJump = 5.0f;

// The player frame counts too: like the camera, the player can move without any attribute or
// parent changing.
bool cameraDependent(u8 kind)
{
    return kind == FRAME_CAMERA_ORIENTATION || kind == FRAME_AXIAL_BILLBOARD || kind == FRAME_AT_CAMERA ||
           kind == FRAME_PLAYER || kind == FRAME_CAMERA;
}

f32 clamp01(f32 v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// The top camera of the game's camera stack; null without a scene context, a stack or a camera.
const CameraObject* topCamera()
{
    const SceneContext* scene = sceneContext();
    return scene && scene->cameraStack ? scene->cameraStack->top() : nullptr;
}

} // namespace

const char* checkTransformDefinition(const NodeDefinition& definition, const NodeResourceBounds&)
{
    const auto& record = reinterpret_cast<const TransformDefinition&>(definition);
    // axisOrder is unsigned, so the upper bound is the whole check.
    return record.axisOrder <= EULER_XZY ? nullptr : "the rotation order is none of the six";
}

TransformNode::TransformNode() : group(*this)
{
    mat44Identity(localMatrix);
}

void TransformNode::Group::getScale(Vec3& out) const
{
    out = owner.scale();
}

Node* TransformNode::Group::getNode() const
{
    return &owner;
}

bool TransformNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    // Virtual, so a joint gets its own matrix here; it reads the attributes and the definition,
    // hence after the base init.
    computeLocal(localMatrix);
    updateWorld();
    return true;
}

bool TransformNode::link(NodeBuildContext&)
{
    // applySnapshot reads this to skip the conversion to Euler angles when no connection uses
    // them.
    rotationIsOutput = 0;
    for (u32 axis = kRotateX; axis < kRotateX + 3; ++axis)
        if (hasOutgoingFrom(axis))
            rotationIsOutput = 1;
    return true;
}

Node* TransformNode::asShape()
{
    // Only a sole child is passed through, so a chain of single-child transforms resolves to the
    // shape at its end; with siblings the answer is null.
    DagNode* child = group.firstChild;
    return child && !child->nextSibling ? child->asShape() : nullptr;
}

void TransformNode::computeLocal(Matrix44& out) const
{
    buildPivotMatrix(out, transformDefinition(), translate(), scale(), rotate());
}

void TransformNode::updateWorld()
{
    if (localIsWorld) {
        group.setMatrix(localMatrix);
        return;
    }
    Matrix44 world;
    composeFrameWorld(world, localMatrix, *this, transformDefinition(), translate());
    group.setMatrix(world);
}

void TransformNode::evaluate(u32 dirtyMask)
{
    transformEvaluate(dirtyMask);
}

void TransformNode::transformEvaluate(u32 dirtyMask)
{
    const bool attributes = (dirtyMask & kTransformBits) != 0;
    if (attributes && !localOverride)
        computeLocal(localMatrix);
    if (dirtyMask & (kTransformBits | kDirtyParentMatrix)) {
        const u8 kind = transformDefinition().frameKind;
        if (cameraDependent(kind)) {
            // Raises the parent bit again, so the world matrix is composed anew on a later pass
            // even if nothing else changes.
            markDirty(kDirtyParentMatrix);
            updateWorld();
        } else if (kind == FRAME_IDENTITY) {
            // Must precede updateWorld, which then publishes the local matrix without composing a
            // frame.
            localIsWorld = 1;
            if (attributes)
                updateWorld();
        } else {
            updateWorld();
        }
    }
    if (dirtyMask & dirtyBitOf(0))
        group.setVisibility(getEffectiveVisibility());
}

void TransformNode::setLocalMatrix(const Matrix44& matrix)
{
    // Set even when the matrix is equal, so later attribute changes leave it alone.
    localOverride = 1;
    if (mat44Equal(localMatrix, matrix))
        return;
    localMatrix = matrix;
    // The parent bit rather than a transform bit: the world needs composing, the local matrix is
    // already final.
    markDirty(kDirtyParentMatrix);
}

void TransformNode::setWorldMatrixDirect(const Matrix44& matrix)
{
    localIsWorld = 1;
    setLocalMatrix(matrix);
}

void TransformNode::takeSnapshot(TransformSnapshot& out) const
{
    // Rotation comes from the attributes, which may disagree with localMatrix while an override is
    // in force.
    out.rotation = quatFromEuler(rotate(), EulerOrder(transformDefinition().axisOrder));
    const Vec3 t = translate();
    out.translation[0] = t.x;
    out.translation[1] = t.y;
    out.translation[2] = t.z;
    out.translation[3] = 0.0f;
    const Vec3 s = scale();
    out.scale[0] = s.x;
    out.scale[1] = s.y;
    out.scale[2] = s.z;
    out.localMatrix = localMatrix;
    out.hasMatrix = 1;
    out.attributesValid = 1;
}

void TransformNode::storeIfChanged(u32 attribute, f32 value)
{
    if (values[attribute] == value)
        return;
    values[attribute] = value;
    markDirty(dirtyBitOf(attribute));
}

void TransformNode::applySnapshot(const TransformSnapshot& snapshot)
{
    if (snapshot.attributesValid) {
        for (u32 axis = 0; axis < 3; ++axis) {
            storeIfChanged(kTranslateX + axis, snapshot.translation[axis]);
            storeIfChanged(kScaleX + axis, snapshot.scale[axis]);
        }
        // With a matrix present the angles matter only to connections; without one the local
        // matrix is rebuilt from them.
        if (rotationIsOutput || !snapshot.hasMatrix) {
            const Vec3 angles = eulerFromQuat(snapshot.rotation, EulerOrder(transformDefinition().axisOrder));
            for (u32 axis = 0; axis < 3; ++axis)
                storeIfChanged(kRotateX + axis, angles[int(axis)]);
        }
    }
    if (!snapshot.hasMatrix) {
        localOverride = 0;
        return;
    }
    setLocalMatrix(snapshot.localMatrix);
}

void TransformNode::getParentMatrix(Matrix44& out) const
{
    // Qualified because the overload declared in this class hides the base's.
    out = DagNode::getParentMatrix();
}

void TransformNode::getParentScale(Vec3& out) const
{
    if (parentGroup)
        parentGroup->getScale(out);
    else
        out = {1.0f, 1.0f, 1.0f};
}

void TransformNode::getCameraPosition(Vec3& out) const
{
    const CameraObject* camera = topCamera();
    out = camera ? camera->position() : Vec3{0.0f, 0.0f, 0.0f};
}

void TransformNode::getCameraOrientation(Quat& out) const
{
    const CameraObject* camera = topCamera();
    out = camera ? camera->orientation() : kQuatIdentity;
}

void TransformNode::getPlayerPosition(Vec3& out) const
{
    Quat orientation;
    playerPose(out, orientation);
}

void TransformNode::getPlayerOrientation(Quat& out) const
{
    Vec3 position;
    playerPose(position, out);
}

void JointNode::computeLocal(Matrix44& out) const
{
    buildJointMatrix(out, rotate(), *this, translate(), scale(), transformDefinition());
}

void JointNode::evaluate(u32 dirtyMask)
{
    // The local matrix of such a joint depends on the parent's scale, so a parent change must
    // rebuild it as well.
    if (transformDefinition().joint.compensateParentScale && (dirtyMask & kDirtyParentMatrix))
        dirtyMask |= kTransformBits;
    transformEvaluate(dirtyMask);
}

bool LodNode::init(NodeBuildContext& context)
{
    TransformNode::init(context);
    pivotWorld = {0.0f, 0.0f, 0.0f};
    // Matches the weights below: the last level alone is fully shown.
    currentLevel = 9.0f;
    previousScaledDistance = 0.0f;
    for (int level = 0; level < kLevels - 1; ++level)
        values[kFirstOutput + level] = 0.0f;
    values[kFirstOutput + kLevels - 1] = 1.0f;
    return true;
}

void LodNode::evaluate(u32 dirtyMask)
{
    rearm();
    const bool crossfade = !crossfadeOption || crossfadeOption->value != 0;
    const f32 tickLength = graph && graph->scheduler ? graph->scheduler->secondsPerTick : 0.0f;
    // A fade covers two thirds of a level per second, so one level takes 1.5 seconds; with
    // crossfading off, a step is a whole level.
    const f32 step = crossfade ? tickLength * 0.6666667f : 1.0f;

    // A pass with only the run bit skips the transform and keeps the last pivotWorld; the camera
    // may still have moved.
    if (dirtyMask & ~kDirtyRun) {
        transformEvaluate(dirtyMask);
        if (dirtyMask & (kTransformBits | kDirtyParentMatrix)) {
            const f32* rp = transformDefinition().rotatePivot;
            transformPoint3(pivotWorld, group.worldMatrix, Vec3{rp[0], rp[1], rp[2]});
        }
    }

    const CameraObject* camera = topCamera();
    // The weights and the distance keep their last values.
    if (!camera)
        return;
    const f32 distance = vec3Length(camera->position() - pivotWorld);
    values[kCameraDistance] = distance;
    const f32 scaled = distance * camera->distanceScale();

    // The first threshold not below the distance wins. With 10, 25, 0, a distance of 18 gives
    // level 1 and 40 gives level 2; if none of the nine matches, the target is 9.
    const f32* thresholds = transformDefinition().lodThresholds;
    f32 target = f32(kLevels - 1);
    for (int i = 0; i < kLevels - 1; ++i) {
        if (scaled <= thresholds[i] || thresholds[i] == 0.0f) {
            target = f32(i);
            break;
        }
    }
    const bool jump = std::fabs(scaled - previousScaledDistance) > kLodJump;
    previousScaledDistance = scaled;

    const f32 c = currentLevel;
    f32 n;
    if (c < target) {
        // Fades only within one level of the target: from 1.3 towards 2 it steps, from 1 to 3 it
        // switches at once. The clamp below stops a step from overshooting.
        n = target - 1.0f > c || jump ? target : c + step;
        if (n >= target)
            n = target;
    } else if (c > target) {
        n = target + 1.0f < c || jump ? target : c - step;
        if (n <= target)
            n = target;
    } else {
        return;
    }
    // Clear the old pair before writing the new one, since the two can share a slot.
    values[kFirstOutput + int(std::floor(c))] = 0.0f;
    values[kFirstOutput + int(std::ceil(c))] = 0.0f;
    currentLevel = n;
    const f32 low = std::floor(n), high = std::ceil(n);
    // At 2.25, level 2 gets 0.75 and level 3 gets 0.25. At a whole level both lines write 1 to the
    // same slot.
    values[kFirstOutput + int(low)] = clamp01(1.0f - (n - low));
    values[kFirstOutput + int(high)] = clamp01(1.0f - (high - n));
}
