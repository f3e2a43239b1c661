// The body and clip resources, read in place: 'body' (BodyResource: skeleton, markers, level-of-
// detail models of skinned parts, animated values, links) and 'banm' (Animation: tracks that name
// their targets). Self-relative offsets count from the field that holds them; 1 means none.
//
// Layout decisions of this project (tools/resbuild/BodyWriter writes exactly this):
// - Everything a body draws lies inside its 'body' resource: the model table, each model's part
//   array, each part's palette, vertices and u16 indices and its material, a whole SurfaceShader
//   record (render/SurfaceShader.h) with its layers and embedded textures, used in place as a
//   level model's shader is. The load check below verifies all of it, and everything else the
//   body reaches, before the body is used.
// - A clip's value tracks are AnimCurve records (core/AnimCurve.h) whose channel byte is the body
//   value they drive; its link tracks are not read. The value mask has a byte per value target
//   up to the highest one the value tracks name.
// - 'bmsh' (version 40) is registered with the other types, but nothing reads or writes one: a
//   body reaches all its mesh data through its own offsets.
// The load hooks refuse a resource that fails its check through the corrupt-resource path,
// naming it, so the readers and the drawing trust what they find.
#pragma once

#include "body/AnimTrack.h"
#include "core/AnimCurve.h"
#include "core/Matrix.h"
#include "core/Types.h"

struct SurfaceShader;

constexpr u32 kBodyVersion = 76;
constexpr u32 kAnimationVersion = 18;
constexpr u32 kBodyMeshVersion = 40;

// A part's palette feeds the 15 skin matrices of the device.
constexpr int kMaxPartPalette = 15;

struct BoneDef {
    RelPtr<const char> name;
    u32 notRead04;
    s16 parent; // -1 for a root; below the bone's own index
    u8 notRead0a;
    u8 cancelsParentScale;
    u32 notRead0c;
    f32 preRotation[4];  // quaternion x, y, z, w
    f32 postRotation[4]; // quaternion
    PoseSample bind;     // with the blend weight (7) and collision radius (11)
    Matrix44 inverseBind;
};
static_assert(sizeof(BoneDef) == 160);
static_assert(offsetof(BoneDef, parent) == 0x08 && offsetof(BoneDef, cancelsParentScale) == 0x0b);
static_assert(offsetof(BoneDef, preRotation) == 0x10 && offsetof(BoneDef, bind) == 0x30 &&
              offsetof(BoneDef, inverseBind) == 0x60);

// Marker transforms are relative to the body's root, not to a bone.
struct MarkerDef {
    RelPtr<const char> name;
    PoseSample defaults;
};
static_assert(sizeof(MarkerDef) == 52);

struct LinkDef {
    RelPtr<const char> name;
    u32 notRead;
    s32 other; // index of another link record, or -1
};
static_assert(sizeof(LinkDef) == 12);

struct BodyValueDef {
    u32 notRead;
    f32 defaultValue;
};
static_assert(sizeof(BodyValueDef) == 8);

struct BodyMeshPart {
    u32 notRead00;
    s32 paletteSize;           // 0..15
    RelPtr<const s32> palette; // bone indices; a negative one has no matrix
    u32 notRead0c[2];
    s32 vertexCount;
    RelPtr<const u8> vertices; // in the model's vertex format
    s32 indexCount;
    RelPtr<const u16> indices; // 1: none
    u32 notRead24[2];
    RelPtr<SurfaceShader> material; // 1: none; written by render items when drawn

    const s32* paletteBones() const { return palette.get(); }
};
static_assert(sizeof(BodyMeshPart) == 48);
static_assert(offsetof(BodyMeshPart, vertexCount) == 0x14 && offsetof(BodyMeshPart, indices) == 0x20 &&
              offsetof(BodyMeshPart, material) == 0x2c);

struct BodyModel {
    s32 partCount;
    RelPtr<BodyMeshPart> parts;
    u32 vertexFormat; // gfx vertex format of every part
};
static_assert(sizeof(BodyModel) == 12);

struct BodyResource {
    RelPtr<const void> ragdollPackfile; // physics packfile record of the ragdoll; 1: none
    s32 boneCount;
    RelPtr<const BoneDef> bones;
    s32 modelCount;                         // index 0 the finest
    RelPtr<const RelPtr<BodyModel>> models; // modelCount entries, each 1 for none
    s32 markerCount;
    RelPtr<const MarkerDef> markers;
    s32 valueCount;
    RelPtr<const BodyValueDef> values;
    s32 linkCount;
    RelPtr<const LinkDef> links;
    RelPtr<const MarkerDef> rootMotionMarker; // 1: none

    const BoneDef& bone(int i) const { return bones.get()[i]; }
    const MarkerDef& marker(int i) const { return markers.get()[i]; }
    const BodyValueDef& value(int i) const { return values.get()[i]; }
    const LinkDef& link(int i) const { return links.get()[i]; }
    BodyModel* model(int i) const; // null when the entry is none
    const MarkerDef* rootMotion() const { return rootMotionMarker.get(); }
    const char* boneName(int i) const { return bone(i).name.get(); }
    const char* markerName(int i) const { return marker(i).name.get(); }

    // Index of the first record of that exact name, or -1. One cache per kind, shared by all
    // bodies, tries the index found last first.
    int findBoneIndex(const char* name) const;
    int findMarkerIndex(const char* name) const;
};
static_assert(sizeof(BodyResource) == 0x30);

struct Animation {
    s32 boneTrackCount;
    RelPtr<const RelPtr<const AnimTrack>> boneTracks; // table of track offsets, each 1 for none
    s32 markerTrackCount;
    RelPtr<const RelPtr<const AnimTrack>> markerTracks;
    s32 valueTrackCount;
    RelPtr<const RelPtr<const AnimCurve>> valueTracks; // channel byte = body value index
    s32 linkTrackCount;
    RelPtr<const RelPtr<const void>> linkTracks; // not read
    u32 notRead20;
    RelPtr<const u8> valueMask; // nonzero byte: the clip animates that value; 1: none
    f32 length;                 // seconds

    // Null where the table entry is none.
    const AnimTrack* boneTrack(int i) const;
    const AnimTrack* markerTrack(int i) const;
    const AnimCurve* valueTrack(int i) const;
    // Null when the clip has no mask.
    const u8* mask() const { return valueMask.get(); }

    // Components first .. end - 1 (0 <= first < end <= 12) of a marker at time seconds into out:
    // its defaults with every marker track of that name over the range sampled on top. Without a
    // marker, the default table's values; anim may be null then.
    static void sampleMarker(const MarkerDef* marker, const Animation* anim, f32 time, f32* out, int first,
                             int end);
};
static_assert(sizeof(Animation) == 0x2c);
static_assert(offsetof(Animation, valueMask) == 0x24 && offsetof(Animation, length) == 0x28);

// The load checks: null when the resource of size bytes at data holds, else what is wrong.
const char* checkBodyResource(const void* data, u32 size);
const char* checkAnimation(const void* data, u32 size);
