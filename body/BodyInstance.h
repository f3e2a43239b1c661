// One live copy of a body: a root matrix, a pose per bone, a state per marker, the animated values,
// three animation channels and the draw state per material. The body resource must stay loaded
// for the instance's whole life: poses, markers and bindings point into it.
#pragma once

#include "body/AnimChannel.h"
#include "body/AnimTrack.h"
#include "body/BodyResource.h"
#include "core/Bounds.h"
#include "core/Matrix.h"
#include "core/Types.h"
#include "render/Device.h"
#include "scene/draw/RenderItem.h"

class Ragdoll;
class Scheduler;
namespace zym {
class SceneThing;
}

// Pose flags.
constexpr u8 BONE_MATRICES_VALID = 0x01;
constexpr u8 BONE_EVALUATE = 0x02;
constexpr u8 BONE_FORCED = 0x04;         // always evaluated
constexpr u8 BONE_SCALE_CHANGED = 0x08;  // at the last update
constexpr u8 BONE_LOCAL_EXTERNAL = 0x10; // local matrix set from outside, not recomputed

struct alignas(32) BonePose {
    Matrix44 local;     // relative to the parent
    Matrix44 model;     // in the instance's space: local x parent's model (or x root)
    PoseSample current; // the blend weight component is not stored
    const BoneDef* definition;
    BonePose* parent; // null for a root
    u8 flags;

    // The local matrix of a bone from its stored values: rotation post x sampled x pre, the
    // translation row, the parent's scale cancelled when the bone asks for it (and no component
    // of it is 0), then the bone's own scale on rows 0-2.
    static void composeLocal(const BoneDef& bone, const Vec3& parentScale, const PoseSample& pose,
                             Matrix44& out);
};

struct MarkerState {
    const MarkerDef* definition;
    PoseSample current;
};

// A bone or marker of one instance: bits 14-15 the kind, 0-13 the index; 0 is none.
using TransformRef = u16;
constexpr TransformRef kTransformRefBone = 0x4000;
constexpr TransformRef kTransformRefMarker = 0x8000;
constexpr TransformRef kTransformRefKindMask = 0xC000;
constexpr TransformRef kTransformRefIndexMask = 0x3FFF;

struct TransformRecord {
    Matrix44 matrix;
    f32 rotation[4];
    f32 translation[3];
    f32 radius;
    f32 scale[3];
    u8 valid[2]; // both 1 when valid
};

// Where a bone sphere of a body touched a box: the nearest box point and the direction towards
// the box centre, in world space.
struct BoxHit {
    Vec3 point;
    Vec3 normal;
    u32 words[2]; // set to 0
};

// The draw state of the skinned parts: one slot per distinct material, shared by every model.
// Bindings live in low memory, so that each one's geometry block reaches its part's data through
// 32-bit offsets; the renderer keeps pointers to the block until the frame's shadow passes end.
struct PartBinding {
    PartBinding* next; // the next part of the same slot
    s32 model;
    s32 part;
    s32 slot;
    gfx::GeometryBlock geometry; // the part's strip, in the model's vertex format
};

struct MaterialSlot {
    RenderItem item;
    // Owned (os::lowFree): a copy in low memory, whose self-relative references still reach the
    // resource data. Replaces the parts' own material.
    SurfaceShader* override = nullptr;
    PartBinding* head = nullptr; // the parts that use the slot
};

class BodyInstance {
public:
    BodyInstance() = default;
    ~BodyInstance() = default;
    BodyInstance(const BodyInstance&) = delete;
    BodyInstance& operator=(const BodyInstance&) = delete;

    // Resource and lifetime (an instance is used between init and release).
    BodyInstance* init(const BodyResource* body, Scheduler* clock);
    void release();

    BonePose* findBone(const char* name);
    MarkerState* findMarker(const char* name);
    // A marker of that name first, then a bone; a bone found is forced into evaluation with its
    // ancestors. 0 when nothing matches.
    TransformRef makeTransformRef(const char* name);
    // Fills the record (marker matrices relative to the root); ref 0 leaves it invalid.
    void resolveTransformRef(TransformRef ref, TransformRecord& out) const;
    // Evaluate flags for the current model: forced bones and the ancestors of every palette bone.
    void markUsedBones();

    int boneCount() const { return resource->boneCount; }
    int markerCount() const { return resource->markerCount; }
    int valueCount() const { return resource->valueCount; }

    // Playback.
    void playAnim(const Animation* clip, u32 flags, int channel);
    void advanceEntries();
    void setChannelSpeed(int channel, f32 speed);
    void getRootMotion(const Animation* clip, int channel, f32 dt, f32 translation[3], f32 rotation[4]);
    BlendEntry& currentEntryOf(int channel) { return channels[channel].entries[currentEntry[channel]]; }

    // Pose evaluation.
    void updatePose(const Matrix44& rootMatrix, f32 minimumInterval);
    void computeMatrices();
    void resetToBind();
    void updateMarkers();
    void updateValues();
    // The box of the bone spheres (radius x scale > 0) in instance space; inverted without any.
    void computeBounds(f32 scale, f32 box[6]) const;
    // The first bone sphere, in index order, that touches the box (given in its own space).
    bool collideBox(const Matrix44& bodyMatrix, f32 scale, const Aabb& box, const Matrix44& boxToWorld,
                    const Matrix44& worldToBox, BoxHit& hit) const;
    void markerPosition(const char* name, f32 out[3]);

    // Drawing. The override (from copySurfaceShader, or os::lowAlloc) becomes the slot's; for no
    // slot it is freed at once.
    void setSlotOverride(int slot, SurfaceShader* material);
    // The material of the slot's parts; null outside the slots or for parts without one.
    const SurfaceShader* slotMaterial(int slot) const;
    void freeSlotOverrides();
    static void initSharedItem();
    void draw(zym::SceneThing& drawer, bool translucentPass, bool sharedPass, f32 alpha, f32 levelOfDetail);
    void drawModel(zym::SceneThing& drawer, int model, bool translucentPass, bool sharedPass, f32 alpha);

    Matrix44 root;
    const BodyResource* resource = nullptr;
    Scheduler* scheduler = nullptr;
    BonePose* poses = nullptr;  // 32-byte aligned, owned
    Ragdoll* ragdoll = nullptr; // owned; built from the body's ragdoll packfile, or null
    MarkerState* markers = nullptr;
    f32* values = nullptr;
    s32 currentEntry[kAnimChannels] = {};
    f32 fadeTime[kAnimChannels] = {};
    s32 currentModel = 0;
    u32 lastPoseTick = 0; // 0: never
    u32 lastMarkerTick = 0;
    AnimChannel channels[kAnimChannels];
    s32 slotCount = 0;
    MaterialSlot* slots = nullptr;         // owned
    PartBinding** modelBindings = nullptr; // per model, an array of its parts' bindings; owned
    Matrix44 drawWorld; // the world transform of the last draw, for the renderer's later passes

private:
    void buildMaterialSlots();
    void releaseMaterialSlots();
};
