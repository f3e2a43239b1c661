/*
 * Lays out bodies and animation clips as flat byte images in which references are offsets from
 * their own fields. writeBody and writeAnimation reserve zeroed records, fill them by byte offset
 * and append the variable-size data behind them; the helpers return the offset of what they
 * appended so that the caller can point at it. Names take another path: records only queue a
 * PendingName, and writeNames appends the strings as the last step, which keeps arrays of records
 * unbroken. Fields that are not set stay zero.
 */
#include "tools/resbuild/BodyWriter.h"

#include "body/AnimTrack.h"
#include "body/BodyResource.h"
#include "core/Matrix.h"
#include "core/Quat.h"
#include "render/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace resbuild {

namespace {

// Self-relative references are patched once every target has its place.
struct PendingName {
    u32 field;
    std::string text;
};

// Runs after the last record is placed. Strings end at arbitrary bytes, so numeric data appended
// behind them would need aligning again.
void writeNames(ResourceData& out, const std::vector<PendingName>& names)
{
    for (const PendingName& name : names)
        out.setRelative(name.field, out.appendString(name.text.c_str()));
}

void setF32(ResourceData& out, u32 offset, f32 value)
{
    u32 bits;
    // Copies the bits instead of converting the number: 1.0f is stored as 0x3F800000.
    std::memcpy(&bits, &value, 4);
    out.setU32(offset, bits);
}

void setF32s(ResourceData& out, u32 offset, const f32* values, int count)
{
    for (int i = 0; i < count; ++i)
        setF32(out, offset + 4 * u32(i), values[i]);
}

Quat quatOf(const std::array<f32, 4>& q)
{
    return {q[0], q[1], q[2], q[3]};
}

// The bone's local matrix from its bind pose: the pre-rotation, the bind rotation, then the
// post-rotation; the parent's scale cancelled when asked; the own scale on rows 0-2.
Matrix44 bindLocal(const BodyBoneDesc& bone, const std::array<f32, 3>& parentScale)
{
    Quat q;
    quatMultiply(q, quatOf(bone.preRotation), quatOf(bone.rotation));
    quatMultiply(q, q, quatOf(bone.postRotation));
    Matrix44 m = {};
    quatToMatrix33(m, q);
    // Row 3 is the translation of a row-vector matrix. The scale loop below stops at row 2, so
    // neither scale touches the position.
    m.m[3][0] = bone.position[0];
    m.m[3][1] = bone.position[1];
    m.m[3][2] = bone.position[2];
    m.m[3][3] = 1.0f;
    // Cancelling divides by the parent's scale, so a zero on one axis turns it off for all three.
    const bool cancel =
        bone.cancelsParentScale && parentScale[0] != 0.0f && parentScale[1] != 0.0f && parentScale[2] != 0.0f;
    // The own scale goes by row and the parent's inverse by column, since column c here meets row
    // c of the parent's matrix in the product, where the parent's scale sits. With a parent scale
    // of 2 and an own scale of 3 on x, m[0][0] is multiplied by 1.5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= (cancel ? 1.0f / parentScale[c] : 1.0f) * bone.scale[r];
    return m;
}

// The inverse of an affine row-vector matrix (last column 0, 0, 0, 1).
std::array<f32, 16> invertAffine(const Matrix44& m)
{
    const auto& a = m.m;
    // The cofactors of the first row serve twice: they give the determinant and, times k, the
    // first column of the inverse.
    const f32 c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const f32 c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const f32 c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const f32 det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // A bone with a zero scale has no inverse. k = 0 then gives a zero 3x3 part and translation
    // instead of infinities.
    const f32 k = det != 0.0f ? 1.0f / det : 0.0f;
    f32 inv[3][3] = {
        {c00 * k, (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k, (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k},
        {c01 * k, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k, (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k},
        {c02 * k, (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k, (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k},
    };
    std::array<f32, 16> out = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[size_t(4 * r + c)] = inv[r][c];
    // The translation is undone after the rotation and scale, so it is negated and carried through
    // the inverse 3x3. For a scale of 2 and a move of 4 along x, inv[0][0] is 0.5 and the result
    // is -2.
    for (int c = 0; c < 3; ++c)
        out[size_t(12 + c)] = -(a[3][0] * inv[0][c] + a[3][1] * inv[1][c] + a[3][2] * inv[2][c]);
    out[15] = 1.0f;
    return out;
}

// Fills a zeroed 60-byte record at fixed offsets, then cuts or pads it to the stride of the
// format. Bytes that no field covers, such as 48-55 in format 1, stay zero.
void writeVertex(std::vector<u8>& bytes, const SkinnedVertexDesc& v, u32 format)
{
    u8 record[60] = {};
    auto put = [&](u32 at, const f32* values, int count) {
        std::memcpy(record + at, values, 4 * size_t(count));
    };
    if (format == 1) {
        put(0, v.position.data(), 3);
        put(12, v.weights.data(), 4);
        put(28, v.normal.data(), 3);
        put(40, v.uv.data(), 2);
        std::memcpy(record + 56, v.bones.data(), 4);
    } else {
        put(0, v.position.data(), 3);
        put(12, v.normal.data(), 3);
        std::memcpy(record + 24, &v.colour, 4);
        put(28, v.uv.data(), 2);
    }
    // A format beyond the stride table is written with 60 bytes. A shorter stride drops the tail
    // of the record, a longer one gets zeros behind it, so consecutive vertices stay exactly one
    // stride apart.
    const u32 stride = format < u32(gfx::kVertexFormatCount) ? gfx::kVertexStrides[format] : 60;
    bytes.insert(bytes.end(), record, record + std::min<u32>(stride, sizeof record));
    bytes.resize(bytes.size() + (stride > sizeof record ? stride - sizeof record : 0));
}

// Fills the part record already reserved at `at` and appends its palette, vertices, indices and
// shader behind the data so far. An empty list gets a "none" reference, so that it does not point
// at whatever comes next.
void writePart(ResourceData& out, u32 at, const BodyPartDesc& part, u32 format)
{
    out.setU32(at + 0x04, u32(part.palette.size()));
    if (part.palette.empty()) {
        out.setNone(at + 0x08);
    } else {
        out.alignTo(4);
        out.setRelative(at + 0x08, out.size());
        for (s32 bone : part.palette)
            out.appendU32(u32(bone));
    }
    // Raw bytes win over described vertices and are taken unchanged; their count comes from
    // rawVertexCount, which must agree with the byte length and the format's stride.
    std::vector<u8> vertices = part.rawVertices;
    u32 vertexCount = part.rawVertexCount;
    if (vertices.empty()) {
        for (const SkinnedVertexDesc& v : part.vertices)
            writeVertex(vertices, v, format);
        vertexCount = u32(part.vertices.size());
    }
    out.setU32(at + 0x14, vertexCount);
    out.alignTo(4);
    if (vertices.empty())
        out.setNone(at + 0x18);
    else
        out.setRelative(at + 0x18, out.append(vertices.data(), u32(vertices.size())));
    out.setU32(at + 0x1c, u32(part.indices.size()));
    if (part.indices.empty())
        out.setNone(at + 0x20);
    else
        out.setRelative(at + 0x20, out.append(part.indices.data(), u32(part.indices.size() * 2)));
    // Indices take two bytes each, so an odd number of them ends off a 4-byte boundary: 3 indices
    // fill 6 bytes and 2 bytes of padding follow.
    out.alignTo(4);
    if (part.shader.empty())
        out.setNone(at + 0x2c);
    else
        out.setRelative(at + 0x2c, out.append(part.shader.data(), u32(part.shader.size())));
}

void writeModels(ResourceData& out, const BodyDescription& body)
{
    out.alignTo(4);
    const u32 table = out.appendZeros(4 * u32(body.models.size()));
    out.setRelative(0x10, table);
    // The table has one entry per model, including those marked `none`, so a model keeps its index
    // when another one is absent.
    for (size_t i = 0; i < body.models.size(); ++i) {
        const BodyModelDesc& model = body.models[i];
        const u32 entry = table + 4 * u32(i);
        if (model.none) {
            out.setNone(entry);
            continue;
        }
        out.alignTo(4);
        const u32 record = out.appendZeros(sizeof(BodyModel));
        out.setRelative(entry, record);
        out.setU32(record, u32(model.parts.size()));
        out.setU32(record + 8, model.vertexFormat);
        // All part records are reserved before the first part's data is appended. They have to lie
        // side by side, because part p is found at parts + p * sizeof(BodyMeshPart).
        const u32 parts = out.appendZeros(u32(model.parts.size() * sizeof(BodyMeshPart)));
        out.setRelative(record + 4, parts);
        for (size_t p = 0; p < model.parts.size(); ++p)
            writePart(out, parts + u32(p * sizeof(BodyMeshPart)), model.parts[p], model.vertexFormat);
    }
}

// Appends just the fixed-size record and queues its name, so calls in a row make a contiguous
// array. It does not align; the caller must have done so.
u32 writeMarker(ResourceData& out, const BodyMarkerDesc& marker, std::vector<PendingName>& names)
{
    const u32 at = out.appendZeros(sizeof(MarkerDef));
    names.push_back({at, marker.name});
    setF32s(out, at + 4, marker.defaults.data(), kPoseComponents);
    return at;
}

// ---- Clips.

s32 quantise(f32 value, f32 step, bool wide)
{
    // Works in f64 because an f32 cannot hold 2147483647 exactly and would round the limit up past
    // the s32 range. Values beyond the range are clamped, not wrapped; with a step of 0.5, 1.3
    // becomes 2.6 and then 3.
    const f64 q = std::round(f64(value) / f64(step));
    const f64 limit = wide ? 2147483647.0 : 32767.0;
    return s32(std::clamp(q, -limit - 1.0, limit));
}

void appendElement(ResourceData& out, u32 value, bool wide)
{
    if (wide) {
        out.appendU32(value);
    } else {
        // Keeps the low 16 bits. A negative sample survives this, as -1 arrives as 0xFFFFFFFF and
        // is stored as 0xFFFF; a key time must stay within 65535, about 1092 seconds, or the track
        // must be wide.
        const u16 narrow = u16(value);
        out.append(&narrow, 2);
    }
}

// The track's samples in storage order: four per segment and animated component, straight from
// the previous key's values to this key's.
std::vector<s32> trackSamples(const AnimTrackDesc& track, int animated, f32 step)
{
    const size_t keys = track.times.size();
    // Neighbouring segments share their border sample, hence 3 per key and one more at the end.
    // Two animated components with 2 keys take 2 * 7 = 14 samples.
    std::vector<s32> samples(size_t(animated) * (3 * keys + 1), 0);
    // A key or component missing from the description reads as 0, so short lists do not run out of
    // bounds.
    auto keyValue = [&](size_t k, int r) {
        return k < track.keys.size() && size_t(r) < track.keys[k].size() ? track.keys[k][size_t(r)] : 0.0f;
    };
    for (size_t k = 0; k < keys; ++k) {
        for (int r = 0; r < animated; ++r) {
            // The first segment has no previous key and takes key 0 at both ends, which makes it
            // constant.
            const f32 from = keyValue(k == 0 ? 0 : k - 1, r);
            const f32 to = keyValue(k, r);
            // The samples lie at thirds of the way: from 0 to 3 with a step of 1 they are 0, 1, 2,
            // 3. Sample 3 of one segment and sample 0 of the next have the same index, and the
            // later write puts the key's own value there.
            for (int j = 0; j < 4; ++j)
                samples[3 * size_t(animated) * k + size_t(r) + size_t(j * animated)] =
                    quantise(from + (to - from) * f32(j) / 3.0f, step, track.wide);
        }
    }
    return samples;
}

// Appends one track: name reference, key count and flags, then times, constants and samples, all
// in the width that `wide` selects. The order is fixed, since no offsets to the three lists are
// stored.
u32 writeTrack(ResourceData& out, const AnimTrackDesc& track, std::vector<PendingName>& names)
{
    const int constants = int(track.constants.size());
    int animated = track.animated;
    // Without raw samples the number of animated components is the length of the first key. With
    // them it cannot be derived, so the description must set `animated`.
    if (track.rawSamples.empty())
        animated = track.keys.empty() ? 0 : int(track.keys.front().size());
    // Clamped just for the table lookup. The step found here quantises the whole track, constants
    // included, even where it spans components of another kind.
    const int first = std::clamp(track.firstComponent, 0, kPoseComponents - 1);
    const f32 step = kPoseComponentSteps[first];
    // Sets one bit per animated component, counted from the track's first one, above the bits of
    // the constants. With 1 constant and 2 animated components this is 7 & ~1 = 6.
    const u32 mask = ((1u << (constants + animated)) - 1) & ~((1u << constants) - 1);
    const u32 flags = (mask & kTrackAnimatedMask) | u32(animated & 7) << kTrackAnimatedCountShift |
                      u32(constants & 7) << kTrackConstantCountShift | (track.wide ? kTrackWide : 0) |
                      u32(track.firstComponent & 15) << kTrackFirstComponentShift;
    out.alignTo(4);
    const u32 at = out.appendZeros(4);
    names.push_back({at, track.target});
    const u16 header[2] = {u16(track.times.size()), u16(flags)};
    out.append(header, 4);
    for (u32 time : track.times)
        appendElement(out, time, track.wide);
    for (f32 constant : track.constants)
        appendElement(out, u32(quantise(constant, step, track.wide)), track.wide);
    const std::vector<s32> samples =
        track.rawSamples.empty() ? trackSamples(track, animated, step) : track.rawSamples;
    for (s32 sample : samples)
        appendElement(out, u32(sample), track.wide);
    return at;
}

// Expects the reference field directly after the count field. The table is reserved first because
// tracks differ in size and can be found only through their offsets.
void writeTrackTable(ResourceData& out, u32 countField, const std::vector<AnimTrackDesc>& tracks,
                     std::vector<PendingName>& names)
{
    out.setU32(countField, u32(tracks.size()));
    out.alignTo(4);
    const u32 table = out.appendZeros(4 * u32(tracks.size()));
    out.setRelative(countField + 4, table);
    for (size_t i = 0; i < tracks.size(); ++i)
        out.setRelative(table + 4 * u32(i), writeTrack(out, tracks[i], names));
}

u32 writeCurve(ResourceData& out, const AnimValueDesc& value)
{
    out.alignTo(4);
    const u32 at = out.appendZeros(sizeof(AnimCurve));
    // Packs pre into bits 0-7, post into 8-15 and the target's low 8 bits into 24-31: pre 1, post
    // 2 and target 3 give 0x03000201.
    out.setU32(at, u32(value.pre) | u32(value.post) << 8 | u32(u8(value.target)) << 24);
    out.setU32(at + 4, u32(value.keys.size()));
    if (value.keys.empty()) {
        out.setNone(at + 8);
        return at;
    }
    const u32 keys = out.size();
    out.setRelative(at + 8, keys);
    for (const std::array<f32, 4>& key : value.keys)
        out.append(key.data(), 16);
    return at;
}

} // namespace

std::vector<std::array<f32, 16>> inverseBindMatrices(const std::vector<BodyBoneDesc>& bones)
{
    // Keeps the uninverted matrices as well, because children are chained onto them.
    std::vector<Matrix44> model(bones.size());
    std::vector<std::array<f32, 16>> inverse(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const int parent = bones[i].parent;
        // A parent counts only if it comes earlier, as its model matrix must be finished by now.
        // Otherwise the bone is treated as a root, with a parent scale of 1.
        const bool hasParent = parent >= 0 && size_t(parent) < i;
        const Matrix44 local =
            bindLocal(bones[i], hasParent ? bones[size_t(parent)].scale : std::array<f32, 3>{1, 1, 1});
        if (hasParent)
            mat44Multiply(model[i], local, model[size_t(parent)]);
        else
            model[i] = local;
        inverse[i] = invertAffine(model[i]);
    }
    return inverse;
}

// Strip triangle i is (s[i], s[i+1], s[i+2]), its winding flipped for odd i: each triangle starts
// at an even place, after a repeat of the previous end and of its own first index.
std::vector<u16> triangleStrip(const std::vector<u16>& triangles)
{
    std::vector<u16> strip;
    // Stops before an incomplete triple, so one or two leftover indices are dropped.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        // For 0 1 2, 3 4 5 the strip becomes 0 1 2 2 3 3 3 4 5. The second triangle starts at
        // place 6, and the five triangles in between repeat an index and so cover no area.
        if (!strip.empty()) {
            strip.push_back(strip.back());
            strip.push_back(triangles[t]);
            if (strip.size() % 2 != 0)
                strip.push_back(triangles[t]);
        }
        strip.insert(strip.end(), triangles.begin() + long(t), triangles.begin() + long(t) + 3);
    }
    return strip;
}

ResourceData writeBody(const BodyDescription& body)
{
    ResourceData out;
    std::vector<PendingName> names;
    out.appendZeros(sizeof(BodyResource));
    out.setNone(0x00); // no ragdoll
    out.setU32(0x04, u32(body.bones.size()));
    out.alignTo(16);
    const u32 bones = out.appendZeros(u32(body.bones.size() * sizeof(BoneDef)));
    out.setRelative(0x08, bones);
    const std::vector<std::array<f32, 16>> inverse = inverseBindMatrices(body.bones);
    for (size_t i = 0; i < body.bones.size(); ++i) {
        const BodyBoneDesc& bone = body.bones[i];
        const u32 at = bones + u32(i * sizeof(BoneDef));
        names.push_back({at, bone.name});
        // The parent takes the low 16 bits, so a root's -1 is stored as 0xFFFF without spilling
        // into the flag at bit 24. Parent 2 with cancelling gives 0x01000002.
        out.setU32(at + 0x08, u32(u16(s16(bone.parent))) | (bone.cancelsParentScale ? 1u << 24 : 0u));
        setF32s(out, at + 0x10, bone.preRotation.data(), 4);
        setF32s(out, at + 0x20, bone.postRotation.data(), 4);
        // Same component order as a marker's defaults: rotation, scale, weight, position, radius.
        const f32 bind[kPoseComponents] = {bone.rotation[0], bone.rotation[1], bone.rotation[2],
                                           bone.rotation[3], bone.scale[0],    bone.scale[1],
                                           bone.scale[2],    bone.weight,      bone.position[0],
                                           bone.position[1], bone.position[2], bone.radius};
        setF32s(out, at + 0x30, bind, kPoseComponents);
        setF32s(out, at + 0x60, inverse[i].data(), 16);
    }
    out.setU32(0x0c, u32(body.models.size()));
    writeModels(out, body);
    // Shader bytes may end anywhere, and writeMarker relies on an aligned start.
    out.alignTo(4);
    out.setU32(0x14, u32(body.markers.size()));
    out.setRelative(0x18, out.size());
    for (const BodyMarkerDesc& marker : body.markers)
        writeMarker(out, marker, names);
    out.setU32(0x1c, u32(body.values.size()));
    out.setRelative(0x20, out.size());
    // A value takes 8 bytes: a zero word, then the default.
    for (f32 value : body.values) {
        out.appendU32(0);
        out.appendF32(value);
    }
    out.setU32(0x24, u32(body.links.size()));
    out.setRelative(0x28, out.size());
    for (const BodyLinkDesc& link : body.links) {
        const u32 at = out.appendZeros(sizeof(LinkDef));
        names.push_back({at, link.name});
        out.setU32(at + 8, u32(link.other));
    }
    // Writes a second, separate copy of the marker's record. An index outside the marker list,
    // such as the default -1, means no root motion.
    if (body.rootMotionMarker >= 0 && size_t(body.rootMotionMarker) < body.markers.size())
        out.setRelative(0x2c, writeMarker(out, body.markers[size_t(body.rootMotionMarker)], names));
    else
        out.setNone(0x2c);
    // Replaces the "none" put at offset 0 at the start.
    if (!body.ragdoll.empty()) {
        // The record's own offset counts from itself, so the bytes go in as they are.
        out.alignTo(16);
        out.setRelative(0x00, out.append(body.ragdoll.data(), u32(body.ragdoll.size())));
    }
    writeNames(out, names);
    return out;
}

ResourceData writeAnimation(const AnimationDescription& clip)
{
    ResourceData out;
    std::vector<PendingName> names;
    out.appendZeros(sizeof(Animation));
    setF32(out, 0x28, clip.length);
    out.setNone(0x1c); // no link tracks
    out.setNone(0x24);
    writeTrackTable(out, 0x00, clip.boneTracks, names);
    writeTrackTable(out, 0x08, clip.markerTracks, names);
    out.setU32(0x10, u32(clip.values.size()));
    out.alignTo(4);
    const u32 table = out.appendZeros(4 * u32(clip.values.size()));
    out.setRelative(0x14, table);
    // Sizes the mask by the highest target. Targets 0 and 3 give the bytes 1, 0, 0, 1; negative
    // targets are left out, and with no other targets the reference stays "none".
    int highest = -1;
    for (size_t i = 0; i < clip.values.size(); ++i) {
        out.setRelative(table + 4 * u32(i), writeCurve(out, clip.values[i]));
        highest = std::max(highest, clip.values[i].target);
    }
    if (highest >= 0) {
        std::vector<u8> mask(size_t(highest) + 1, 0);
        for (const AnimValueDesc& value : clip.values)
            if (value.target >= 0)
                mask[size_t(value.target)] = 1;
        out.setRelative(0x24, out.append(mask.data(), u32(mask.size())));
    }
    writeNames(out, names);
    return out;
}

} // namespace resbuild
