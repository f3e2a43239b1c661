/*
 * Checks raw body and clip data before use, and provides the lookups and marker sampling that read
 * it afterwards. The check functions return null for data that passes, or a text naming the first
 * problem found. They work from the outside in: header size, then counts, then each table's
 * extent, and only then the entries and what those point to, so that nothing is dereferenced
 * before its range is known to lie inside the data. The accessors repeat none of this and rely on
 * the checks and on callers passing valid indices. The two load hooks at the end tie each check to
 * its resource type.
 */
#include "body/BodyResource.h"

#include "core/ResourceArea.h"
#include "core/ResourceFile.h"
#include "core/ResourceType.h"
#include "core/String.h"
#include "physics/PhysicsWorld.h"
#include "render/Device.h"
#include "render/SurfaceShader.h"

#include <cmath>
#include <cstring>

namespace {

// Bone and marker indices share a TransformRef's 14 index bits.
constexpr s32 kMaxTargets = 0x3FFF;

// Last index found by name, shared by every body. A value left by another body is harmless,
// because findCached() compares the count and the name before using it.
int s_boneIndexCache = 0;
int s_markerIndexCache = 0;

// Tries the remembered index first, then scans from 0. A miss returns -1 and leaves the cache as
// it was, so the cache never turns negative and needs no lower bound test.
template <typename Name> int findCached(int count, const char* name, int& cache, Name nameOf)
{
    if (cache < count && std::strcmp(nameOf(cache), name) == 0)
        return cache;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(nameOf(i), name) == 0) {
            cache = i;
            return i;
        }
    }
    return -1;
}

// Follows two relative pointers, first to the table and then to the entry. There is no range test
// on the index, and an empty entry comes back as null, which callers must expect.
template <typename T> const T* tableEntry(const RelPtr<const RelPtr<const T>>& table, int i)
{
    return table.get()[i].get();
}

// ---- The body check.

struct BodyCheck {
    const ResourceArea& area;
    const BodyResource& body;

    bool named(const RelPtr<const char>& name) const { return area.holdsName(name); }

    const char* bones() const
    {
        if (!area.holdsArray(ResourceArea::target(body.bones), body.boneCount, sizeof(BoneDef), 4))
            return "the bones lie outside the body";
        for (int i = 0; i < body.boneCount; ++i) {
            const BoneDef& bone = body.bone(i);
            if (!named(bone.name))
                return "a bone's name lies outside the body or is not terminated";
            // Bone 3 may name -1, 0, 1 or 2. This rules out cycles and lets a single pass in index
            // order meet each parent before its children.
            if (bone.parent < -1 || bone.parent >= i)
                return "a bone's parent does not come before it";
        }
        return nullptr;
    }

    const char* markers() const
    {
        if (!area.holdsArray(ResourceArea::target(body.markers), body.markerCount, sizeof(MarkerDef), 4))
            return "the markers lie outside the body";
        for (int i = 0; i < body.markerCount; ++i)
            if (!named(body.marker(i).name))
                return "a marker's name lies outside the body or is not terminated";
        // This reference points straight at a marker definition instead of holding an index, so
        // the loop over the table does not cover it and it needs its own extent and name test.
        if (!body.rootMotionMarker.isNone()) {
            const MarkerDef* root = ResourceArea::target(body.rootMotionMarker);
            if (!area.holdsArray(root, 1, sizeof(MarkerDef), 4) || !named(root->name))
                return "the root-motion marker lies outside the body";
        }
        return nullptr;
    }

    const char* valuesAndLinks() const
    {
        if (!area.holdsArray(ResourceArea::target(body.values), body.valueCount, sizeof(BodyValueDef), 4))
            return "the values lie outside the body";
        if (!area.holdsArray(ResourceArea::target(body.links), body.linkCount, sizeof(LinkDef), 4))
            return "the links lie outside the body";
        for (int i = 0; i < body.linkCount; ++i) {
            const LinkDef& link = body.link(i);
            if (!named(link.name))
                return "a link's name lies outside the body or is not terminated";
            // Unlike a bone's parent, the other link may come later in the table, so only the
            // range from -1 to linkCount - 1 is enforced.
            if (link.other < -1 || link.other >= body.linkCount)
                return "a link names a link that does not exist";
        }
        return nullptr;
    }

    // The format indexes the vertex stride table here without a test, so models() has to reject
    // unknown formats before calling this.
    const char* part(const BodyMeshPart& part, u32 vertexFormat) const
    {
        if (part.paletteSize < 0 || part.paletteSize > kMaxPartPalette)
            return "a part's palette holds more than 15 bones";
        const s32* palette = ResourceArea::target(part.palette);
        if (!area.holdsArray(palette, part.paletteSize, 4, 4))
            return "a part's palette lies outside the body";
        for (int k = 0; k < part.paletteSize; ++k)
            if (palette[k] >= body.boneCount)
                return "a part's palette names a bone that does not exist";
        if (part.vertexCount < 0 || part.indexCount < 0)
            return "a part has a negative vertex or index count";
        // A 16-bit index goes up to 65535, so a larger vertex count would leave vertices that no
        // index can name.
        if (part.vertexCount > 0xFFFF)
            return "a part has more vertices than 16-bit indices reach";
        if (part.vertexCount > 0 &&
            (part.vertices.isNone() || !area.holdsArray(ResourceArea::target(part.vertices), part.vertexCount,
                                                        gfx::kVertexStrides[vertexFormat], 4)))
            return "a part's vertices lie outside the body";
        const u16* indices = ResourceArea::target(part.indices);
        if (part.indexCount > 0 &&
            (part.indices.isNone() || !area.holdsArray(indices, part.indexCount, 2, 2)))
            return "a part's indices lie outside the body";
        // Reads the index data itself, which is possible only because the extent test above has
        // passed. A part with no vertices can therefore have no indices either.
        for (int i = 0; i < part.indexCount; ++i)
            if (indices[i] >= part.vertexCount)
                return "a part's index is not below its vertex count";
        if (!part.material.isNone()) {
            const SurfaceShader* shader = ResourceArea::target(part.material);
            if (!area.holdsArray(shader, 1, sizeof(SurfaceShader), 4))
                return "a part's surface shader lies outside the body";
            // The shader's layers and textures are measured against the bytes left from its start
            // to the end of the body, once its fixed-size header is known to fit.
            const auto* start = reinterpret_cast<const u8*>(shader);
            if (!surfaceShaderFits(*shader, u32(area.end - start)))
                return "a part's surface shader layers or textures lie outside the body";
        }
        return nullptr;
    }

    const char* models() const
    {
        const auto* table = ResourceArea::target(body.models);
        if (!area.holdsArray(table, body.modelCount, 4, 4))
            return "the model table lies outside the body";
        for (int i = 0; i < body.modelCount; ++i) {
            // Empty slots are allowed in the model table, and model() returns null for them.
            if (table[i].isNone())
                continue;
            const BodyModel* model = ResourceArea::target(table[i]);
            if (!area.holdsArray(model, 1, sizeof(BodyModel), 4))
                return "a model lies outside the body";
            if (model->partCount < 0)
                return "a model has a negative part count";
            if (model->vertexFormat >= u32(gfx::kVertexFormatCount))
                return "a model's vertex format is unknown";
            const BodyMeshPart* parts = ResourceArea::target(model->parts);
            if (!area.holdsArray(parts, model->partCount, sizeof(BodyMeshPart), 4))
                return "a model's parts lie outside the body";
            for (int p = 0; p < model->partCount; ++p)
                if (const char* reason = part(parts[p], model->vertexFormat))
                    return reason;
        }
        return nullptr;
    }
};

// ---- The clip check.

template <typename T>
const char* checkTable(const ResourceArea& area, s32 count, const RelPtr<const RelPtr<const T>>& table)
{
    // The count comes from the data and is signed, so it is tested before it is used as an array
    // size.
    if (count < 0)
        return "a clip has a negative track count";
    if (!area.holdsArray(ResourceArea::target(table), count, 4, 4))
        return "a track table lies outside the clip";
    return nullptr;
}

// Tests the table first, then hands each track that is present to checkAnimTrack() with the limits
// of the whole clip. Bone and marker tracks both go through here.
const char* checkTracks(const ResourceArea& area, s32 count,
                        const RelPtr<const RelPtr<const AnimTrack>>& table)
{
    if (const char* reason = checkTable(area, count, table))
        return reason;
    for (int i = 0; i < count; ++i) {
        const RelPtr<const AnimTrack>& entry = ResourceArea::target(table)[i];
        if (entry.isNone())
            continue;
        if (const char* reason = checkAnimTrack(ResourceArea::target(entry), area.begin, area.end))
            return reason;
    }
    return nullptr;
}

const char* checkValueTracks(const ResourceArea& area, const Animation& clip)
{
    if (const char* reason = checkTable(area, clip.valueTrackCount, clip.valueTracks))
        return reason;
    // Stays at -1 when no curve is present, in which case the clip needs no value mask.
    int highest = -1;
    for (int i = 0; i < clip.valueTrackCount; ++i) {
        const RelPtr<const AnimCurve>& entry = ResourceArea::target(clip.valueTracks)[i];
        if (entry.isNone())
            continue;
        const AnimCurve* curve = ResourceArea::target(entry);
        if (!area.holdsArray(curve, 1, sizeof(AnimCurve), 4) || !curve->fitsIn(area.begin, area.end))
            return "a value curve lies outside the clip";
        if (curve->channel > highest)
            highest = curve->channel;
    }
    // The mask needs a byte for each value up to the highest channel: curves on channels 2 and 5
    // require 6 bytes. Widening before adding 1 keeps the sum from overflowing.
    if (highest >= 0 &&
        (clip.valueMask.isNone() || !area.holds(ResourceArea::target(clip.valueMask), u64(highest) + 1)))
        return "the value mask does not reach the highest value a curve drives";
    return nullptr;
}

} // namespace

BodyModel* BodyResource::model(int i) const
{
    return models.get()[i].get();
}

int BodyResource::findBoneIndex(const char* name) const
{
    return findCached(boneCount, name, s_boneIndexCache, [this](int i) { return boneName(i); });
}

int BodyResource::findMarkerIndex(const char* name) const
{
    return findCached(markerCount, name, s_markerIndexCache, [this](int i) { return markerName(i); });
}

const AnimTrack* Animation::boneTrack(int i) const
{
    return tableEntry(boneTracks, i);
}

const AnimTrack* Animation::markerTrack(int i) const
{
    return tableEntry(markerTracks, i);
}

const AnimCurve* Animation::valueTrack(int i) const
{
    return tableEntry(valueTracks, i);
}

// Writes components first up to but not including end, packed from out[0], so first 3 and end 6
// fill three floats. An invalid range leaves out untouched. A null marker yields the general
// defaults, and a null clip yields the marker's own.
void Animation::sampleMarker(const MarkerDef* marker, const Animation* anim, f32 time, f32* out, int first,
                             int end)
{
    if (first < 0 || end > kPoseComponents || first >= end)
        return;
    if (!marker) {
        for (int j = first; j < end; ++j)
            out[j - first] = f32(kMarkerDefaultComponents[j]);
        return;
    }
    // A full pose is used as scratch space because a track writes all of its outputs, even those
    // outside the requested range. Components that no track drives keep the marker's defaults.
    PoseSample sample = marker->defaults;
    const int tracks = anim ? anim->markerTrackCount : 0;
    const char* name = marker->name.get();
    // The scan goes on after a match, since several tracks may carry the same marker name and
    // drive different components. Where they overlap, the later track wins.
    for (int i = 0; i < tracks; ++i) {
        const AnimTrack* track = anim->markerTrack(i);
        if (!track || std::strcmp(track->name.get(), name) != 0)
            continue;
        // Skips tracks that miss the requested range. One that starts at 3 with 4 outputs covers 3
        // to 6, so a request for 0 to 3 passes over it.
        const int from = track->firstComponent();
        if (from >= end || from + track->outputCount() <= first)
            continue;
        // The key cache starts afresh for each track, so a call depends on no earlier one and
        // times may be asked for in any order.
        u16 cache = 0;
        track->sample(time * kKeyTimesPerSecond, kPoseComponentSteps[from], cache, &sample[from]);
    }
    for (int j = first; j < end; ++j)
        out[j - first] = sample[j];
}

namespace {

// The ragdoll's packfile record and the packfile after it lie inside the body, and the packfile
// passes the physics loader's own checks.
const char* checkRagdollPackfile(const ResourceArea& area, const BodyResource& body)
{
    if (body.ragdollPackfile.isNone())
        return nullptr;
    const auto* record = static_cast<const u8*>(ResourceArea::target(body.ragdollPackfile));
    if (!area.holds(record, sizeof(PhysicsPackfileResource)) || u64(record - area.begin) % 4 != 0)
        return "the ragdoll record lies outside the body";
    const char* reason = checkPhysicsPackfileResource(record, u32(area.end - record));
    if (!reason)
        return nullptr;
    // The text is static so that the returned pointer outlives the call; the next ragdoll failure
    // overwrites it.
    static char text[160];
    formatBounded(text, sizeof text, "the ragdoll packfile: %s", reason);
    return text;
}

} // namespace

const char* checkBodyResource(const void* data, u32 size)
{
    if (size < sizeof(BodyResource))
        return "the body is shorter than its header";
    const ResourceArea area{data, size};
    const auto& body = *static_cast<const BodyResource*>(data);
    // Negative counts are refused before the other checks use them as array sizes and loop limits.
    if (body.boneCount < 0 || body.modelCount < 0 || body.markerCount < 0 || body.valueCount < 0 ||
        body.linkCount < 0)
        return "the body has a negative count";
    if (body.boneCount > kMaxTargets || body.markerCount > kMaxTargets)
        return "the body has more bones or markers than references reach";
    if (const char* reason = checkRagdollPackfile(area, body))
        return reason;
    const BodyCheck check{area, body};
    if (const char* reason = check.bones())
        return reason;
    if (const char* reason = check.markers())
        return reason;
    if (const char* reason = check.valuesAndLinks())
        return reason;
    return check.models();
}

const char* checkAnimation(const void* data, u32 size)
{
    if (size < sizeof(Animation))
        return "the clip is shorter than its header";
    const ResourceArea area{data, size};
    const auto& clip = *static_cast<const Animation*>(data);
    // The finite test is needed because a NaN is not less than zero and would pass the second
    // comparison. A length of exactly zero is accepted.
    if (!std::isfinite(clip.length) || clip.length < 0.0f)
        return "the clip's length is not a finite number of seconds";
    if (const char* reason = checkTracks(area, clip.boneTrackCount, clip.boneTracks))
        return reason;
    if (const char* reason = checkTracks(area, clip.markerTrackCount, clip.markerTracks))
        return reason;
    if (const char* reason = checkValueTracks(area, clip))
        return reason;
    return checkTable(area, clip.linkTrackCount, clip.linkTracks);
}

namespace {

// These tags match the ones BodyProp passes to ResourceManager::find(), so a change to either has
// to be made in both places.
CheckedResourceLoadHook bodyLoadHook(makeResourceTag("body"), "body", checkBodyResource);
CheckedResourceLoadHook animationLoadHook(makeResourceTag("banm"), "animation clip", checkAnimation);

} // namespace
