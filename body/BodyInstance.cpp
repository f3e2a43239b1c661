/*
 * Builds and tears down the working state of one body, finds its bones and markers by name, and
 * decides which bones need evaluating. Setup allocates poses, markers and values that point into
 * the resource, then builds the draw slots and, if a physics world exists, the ragdoll; teardown
 * needs that resource still loaded. A name can be turned into a compact reference, which is later
 * resolved into a transform record. Evaluate flags on the poses link this to drawing: forced
 * references and the current model's palettes both flag a bone together with its ancestors.
 */
#include "body/BodyInstance.h"

#include "body/Ragdoll.h"
#include "core/Memory.h"
#include "core/Quat.h"
#include "physics/PhysicsWorld.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

const Matrix44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Walks from bone up through its parents setting flags, and stops at the first bone that already
// has stopAt.
void flagChain(BonePose* bone, u8 flags, u8 stopAt)
{
    // Stopping early relies on flagged bones having flagged ancestors, which holds because each
    // walk goes on up to the root or to a bone already done.
    for (; bone && !(bone->flags & stopAt); bone = bone->parent)
        bone->flags |= flags;
}

template <typename T> T* allocArray(int count)
{
    return count > 0 ? static_cast<T*>(memAllocZeroed(u32(count) * u32(sizeof(T)))) : nullptr;
}

} // namespace

BodyInstance* BodyInstance::init(const BodyResource* body, Scheduler* clock)
{
    resource = body;
    scheduler = clock;
    ragdoll = nullptr;
    lastPoseTick = 0;
    lastMarkerTick = 0;
    currentModel = 0;
    for (int c = 0; c < kAnimChannels; ++c) {
        currentEntry[c] = 0;
        fadeTime[c] = kDefaultFadeTime;
    }
    root = kIdentity;

    const int bones = body->boneCount;
    // The block is aligned for BonePose and not zeroed, so the loop below sets each field. Parent
    // links point into this array, so it must not move.
    poses =
        bones > 0 ? static_cast<BonePose*>(memAllocAligned(32, u32(bones) * u32(sizeof(BonePose)))) : nullptr;
    for (int i = 0; i < bones; ++i) {
        BonePose& pose = poses[i];
        pose.local = kIdentity;
        pose.model = kIdentity;
        pose.current = {};
        pose.definition = &body->bone(i);
        const int parent = pose.definition->parent;
        pose.parent = parent >= 0 ? &poses[parent] : nullptr;
        // All bones start out evaluated, until markUsedBones narrows them to those the current
        // model needs.
        pose.flags = BONE_EVALUATE | BONE_SCALE_CHANGED;
    }
    markers = allocArray<MarkerState>(body->markerCount);
    for (int i = 0; i < body->markerCount; ++i)
        markers[i].definition = &body->marker(i);
    values = allocArray<f32>(body->valueCount);
    for (AnimChannel& channel : channels) {
        for (BlendEntry& entry : channel.entries) {
            entry.clip = nullptr;
            entry.flags = 0;
        }
    }
    buildMaterialSlots();
    // The packfile's user-tag word caches its loaded system, so the record is reached writable.
    if (PhysicsWorld* world = currentPhysicsWorld(); world && !body->ragdollPackfile.isNone())
        world->createRagdoll(const_cast<PhysicsPackfileResource*>(
                                 static_cast<const PhysicsPackfileResource*>(body->ragdollPackfile.get())),
                             *this);
    return this;
}

void BodyInstance::release()
{
    delete ragdoll;
    ragdoll = nullptr;
    // The instance's own address is the key under which its physics systems are removed.
    if (PhysicsWorld* world = currentPhysicsWorld())
        world->removeSystems(reinterpret_cast<PhysicsOwnerKey>(this), true);
    freeSlotOverrides();
    releaseMaterialSlots();
    memFree(markers);
    markers = nullptr;
    memFree(values);
    values = nullptr;
    if (poses)
        memFreeAligned(poses);
    poses = nullptr;
    for (AnimChannel& channel : channels) {
        for (BlendEntry& entry : channel.entries) {
            entry.releaseBindings();
            entry.clip = nullptr;
            entry.flags = 0;
        }
    }
}

// ---- Lookups.

BonePose* BodyInstance::findBone(const char* name)
{
    for (int i = 0; i < resource->boneCount; ++i)
        if (std::strcmp(resource->boneName(i), name) == 0)
            return &poses[i];
    return nullptr;
}

MarkerState* BodyInstance::findMarker(const char* name)
{
    for (int i = 0; i < resource->markerCount; ++i)
        if (std::strcmp(resource->markerName(i), name) == 0)
            return &markers[i];
    return nullptr;
}

TransformRef BodyInstance::makeTransformRef(const char* name)
{
    // The index goes into the low 14 bits under the kind: marker 5 gives 0x8005, bone 3 gives
    // 0x4003. An index above 0x3FFF would spill into the kind bits.
    if (MarkerState* marker = findMarker(name))
        return TransformRef(kTransformRefMarker | (marker - markers));
    BonePose* bone = findBone(name);
    if (!bone)
        return 0;
    flagChain(bone, BONE_EVALUATE | BONE_FORCED, BONE_FORCED);
    return TransformRef(kTransformRefBone | (bone - poses));
}

void BodyInstance::resolveTransformRef(TransformRef ref, TransformRecord& out) const
{
    const int index = ref & kTransformRefIndexMask;
    const PoseSample* sample = nullptr;
    switch (ref & kTransformRefKindMask) {
    case kTransformRefBone:
        if (index < resource->boneCount) {
            sample = &poses[index].current;
            // The matrix includes the parents' transforms, while the rotation, translation and
            // scale copied below are the bone's own sampled values; the two are not
            // interchangeable.
            out.matrix = poses[index].model;
        }
        break;
    case kTransformRefMarker:
        if (index < resource->markerCount) {
            sample = &markers[index].current;
            const PoseSample& s = *sample;
            Matrix44& m = out.matrix;
            quatToMatrix33(m, Quat{s[0], s[1], s[2], s[3]});
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    m.m[r][c] *= s[POSE_SCALE + r];
                m.m[r][3] = 0.0f;
            }
            m.m[3][0] = s[POSE_TRANSLATION];
            m.m[3][1] = s[POSE_TRANSLATION + 1];
            m.m[3][2] = s[POSE_TRANSLATION + 2];
            m.m[3][3] = 1.0f;
        }
        break;
    default:
        break;
    }
    if (!sample) {
        // Only the valid bytes are written for an unknown kind or an index out of range; the rest
        // of the record keeps its old contents, so callers must check them first.
        out.valid[0] = out.valid[1] = 0;
        return;
    }
    const PoseSample& s = *sample;
    for (int i = 0; i < 4; ++i)
        out.rotation[i] = s[POSE_ROTATION + i];
    for (int i = 0; i < 3; ++i) {
        out.translation[i] = s[POSE_TRANSLATION + i];
        out.scale[i] = s[POSE_SCALE + i];
    }
    out.radius = s[POSE_RADIUS];
    out.valid[0] = out.valid[1] = 1;
}

void BodyInstance::markUsedBones()
{
    const int bones = resource->boneCount;
    for (int i = 0; i < bones; ++i) {
        u8& flags = poses[i].flags;
        // Flags are cleared on all bones before any chain is walked, since a leftover evaluate
        // flag would stop a walk before it reached the ancestors. Forced bones keep theirs.
        flags = u8((flags & ~BONE_EVALUATE) | ((flags & BONE_FORCED) ? BONE_EVALUATE : 0));
    }
    const BodyModel* model = currentModel < resource->modelCount ? resource->model(currentModel) : nullptr;
    if (!model)
        return;
    for (int p = 0; p < model->partCount; ++p) {
        const BodyMeshPart& part = model->parts.get()[p];
        const s32* palette = part.paletteBones();
        for (int k = 0; k < part.paletteSize; ++k)
            if (palette[k] >= 0)
                flagChain(&poses[palette[k]], BONE_EVALUATE, BONE_EVALUATE);
    }
}
