// Writes 'body' resources (skeletons with markers, values, links and level-of-detail models of
// skinned parts) and 'banm' clips (bone and marker tracks, value curves, value mask, length) in
// the layout body/BodyResource.h documents. Tests build them from the descriptions below;
// manifests give them as entries of type "body" and "banm":
//   { name = "props/lamp/body", type = "body",
//     bones = { { name = "hips", position = { 0, 0, 1 } },
//               { name = "spine", parent = "hips", position = { 0, 0, 0.3 }, rotation = { 0, 0, 0, 1 },
//                 scale = { 1, 1, 1 }, radius = 0.2, weight = 1, preRotation = { 0, 0, 0, 1 },
//                 postRotation = { 0, 0, 0, 1 }, cancelsParentScale = true } },
//     markers = { { name = "m_anchor" },
//                 { name = "m_head", position = { 0, 0, 1.8 }, rotation = { 0, 0, 0, 1 } } },
//     values = { 0, 0.5 }, links = { { name = "tail", other = "tip" }, { name = "tip" } },
//     rootMotion = "m_anchor",
//     models = { { format = 1, parts = { { palette = { "hips", "spine" },
//         vertices = { { position = { 0, 0, 1 }, normal = { 0, 0, 1 }, weights = { 1, 0, 0, 0 },
//                        bones = { 0, 0, 0, 0 }, uv = { 0, 0 } },
//                      { position = { 1, 0, 1 }, weights = { 0.5, 0.5, 0, 0 }, bones = { 0, 1, 0, 0 } },
//                      { position = { 0, 0, 2 }, weights = { 0, 1, 0, 0 }, bones = { 0, 1, 0, 0 } } },
//         triangles = { 0, 1, 2 }, shader = { shaderType = 0, colour = { 1, 0, 0 } } } } } } }
//   { name = "props/lamp/swing", type = "banm", length = 2,
//     bones = { { target = "spine", component = 0, times = { 60, 120 }, wide = false,
//                 keys = { { 0, 0, 0, 1 }, { 0, 0.7, 0, 0.7 } } } },
//     markers = { { target = "m_anchor", component = 8, constants = { 0, 0, 0 } } },
//     values = { { target = 1, curve = { { 0, 0, 0, 0 }, { 1, 1, 0, 0 } }, pre = 0, post = 0 } } }
// A bone's parent names an earlier bone (none: a root); its position, rotation, scale, weight and
// radius make its bind pose (defaults: origin, identity, 1, 1, 0), and its inverse bind matrix is
// computed from the bind poses down the chain. A marker without position, rotation or scale takes
// the marker defaults. `rootMotion` names the marker whose defaults become the root-motion record.
// A link's `other` names another link (none: -1). `ragdoll` gives the one physics system of the
// body's ragdoll, as a system of an "hkx " entry (tools/resbuild/PhysicsPackfileWriter.h) takes it:
//     ragdoll = { bodies = { { name = "hips_body", capsule = { a = {0, 0, 0.1}, b = {0, 0, -0.1},
//                 radius = 0.15 }, position = { 0, 0, 1 } }, { name = "spine_body", ... } },
//                 constraints = { { kind = "ragdoll", bodyA = 1, bodyB = 2, limits = { 0.5, 0.3, 0.2 } } } }
// Each body follows the first bone, in bone order, whose name its own name contains. Models go finest first;
// a part's palette names at most 15 bones (by name or index), its geometry is drawn as one indexed triangle
// strip, given as `indices` or made from a triangle list `triangles`, its vertices are skinned (format 1:
// `bones` are palette positions) or, with format 0, plain (`colour` 0xAARRGGBB), and its shader takes the
// fields of a 'gshd' entry (tools/resbuild/SurfaceShaderWriter.h), embedded in the body; a part without
// `shader` has no material. A track covers the components component .. component + n - 1 of its target (0
// rotation, 4 scale, 8 translation, 11 radius; at most four, ending by 12): `constants` fill the first ones,
// then each item of `keys` gives the animated ones at one key time; the sampler passes through the
// key values at the key times (in 1/60 s, rising; the first segment, from time 0, holds the first
// key) and runs straight between them. Values are quantised by the step of the first
// component; `wide` stores 32-bit times and values. A value curve drives body value `target`
// through AnimCurve keys { time, value, inTangent, outTangent } in seconds; the clip's value mask
// marks every target of its value curves.
#pragma once

#include "core/Types.h"
#include "tools/resbuild/ResourceFileWriter.h"
#include "tools/resbuild/SurfaceShaderWriter.h"

#include <array>
#include <string>
#include <vector>

struct lua_State;

namespace resbuild {

struct BodyBoneDesc {
    std::string name;
    int parent = -1; // an earlier bone
    std::array<f32, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<f32, 4> rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    std::array<f32, 3> scale = {1.0f, 1.0f, 1.0f};
    f32 weight = 1.0f;
    f32 radius = 0.0f;
    std::array<f32, 4> preRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    std::array<f32, 4> postRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    bool cancelsParentScale = false;
};

struct BodyMarkerDesc {
    std::string name;
    std::array<f32, 12> defaults = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0}; // PoseSample components
};

struct BodyLinkDesc {
    std::string name;
    int other = -1;
};

struct SkinnedVertexDesc {
    std::array<f32, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<f32, 4> weights = {1.0f, 0.0f, 0.0f, 0.0f};
    std::array<u8, 4> bones = {0, 0, 0, 0}; // palette positions
    std::array<f32, 3> normal = {0.0f, 0.0f, 1.0f};
    std::array<f32, 2> uv = {0.0f, 0.0f};
    u32 colour = 0xFFFFFFFF; // format 0 only
};

struct BodyPartDesc {
    std::vector<s32> palette; // bone indices
    std::vector<SkinnedVertexDesc> vertices;
    std::vector<u16> indices;
    std::vector<u8> shader; // a whole 'gshd' record (surfaceShaderBytes); empty: no material
    // Raw vertex bytes in place of `vertices` when not empty (with vertexCount of them).
    std::vector<u8> rawVertices;
    u32 rawVertexCount = 0;
};

struct BodyModelDesc {
    u32 vertexFormat = 1;
    std::vector<BodyPartDesc> parts;
    bool none = false; // a table entry of 1
};

struct BodyDescription {
    std::vector<BodyBoneDesc> bones;
    std::vector<BodyMarkerDesc> markers;
    std::vector<f32> values; // defaults
    std::vector<BodyLinkDesc> links;
    std::vector<BodyModelDesc> models;
    int rootMotionMarker = -1; // a marker whose defaults become the root-motion record
    // The ragdoll: an "hkx " resource (the packfile record, then the packfile) as
    // writePhysicsResource makes it, embedded in the body; empty: none.
    std::vector<u8> ragdoll;
};

ResourceData writeBody(const BodyDescription& body);
// One triangle strip (what bodies draw) through the triangles of a list, joined by degenerate
// triangles and keeping each triangle's winding.
std::vector<u16> triangleStrip(const std::vector<u16>& triangles);
// The inverse bind matrix of every bone, from the bind poses down the chain (row-major).
std::vector<std::array<f32, 16>> inverseBindMatrices(const std::vector<BodyBoneDesc>& bones);

struct AnimTrackDesc {
    std::string target;
    int firstComponent = 0;
    bool wide = false;
    std::vector<f32> constants;         // the first components, unquantised
    std::vector<u32> times;             // key times in 1/60 s, rising
    std::vector<std::vector<f32>> keys; // per key time, the animated components' values
    // Raw samples in place of the ones built from `keys` when not empty: Na x (3K + 1) quantised
    // values in storage order, with Na = animated.
    std::vector<s32> rawSamples;
    int animated = -1; // with rawSamples
};

struct AnimValueDesc {
    int target = 0;
    std::vector<std::array<f32, 4>> keys; // time (s), value, in and out tangents
    u8 pre = 0;
    u8 post = 0;
};

struct AnimationDescription {
    f32 length = 0.0f;
    std::vector<AnimTrackDesc> boneTracks;
    std::vector<AnimTrackDesc> markerTracks;
    std::vector<AnimValueDesc> values;
};

ResourceData writeAnimation(const AnimationDescription& clip);

// The manifest's writers of "body" and "banm" entries.
bool writeBodyEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                    std::string& error);
bool writeAnimationEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                         std::string& error);

} // namespace resbuild
