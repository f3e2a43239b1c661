// Pose evaluation of a body instance: the clips of its three channels sampled and blended into
// every evaluated bone, the bones' local and model matrices, the markers and values of channel 0,
// and the consumers of the pose (bounds, the box test of the bone spheres, marker positions).
#include "body/BodyInstance.h"

#include "core/Bounds.h"
#include "core/Memory.h"
#include "core/Quat.h"
#include "core/Scheduler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Above this share an entry is taken as the channel's whole pose, and the others need no sampling.
// Weights 1 and 0.002 give 0.998, above 0.9961; weights 1 and 0.01 give 0.990 and are blended.
constexpr f32 kDominantShare = 255.0f / 256.0f;
// Weights grow towards a target of 1, so 100 more sorts an entry that fades in after those that do
// not.
constexpr f32 kFadingInBias = 100.0f;

// A bone's scratch record: the sampled PoseSample, then the accumulated rotation, scale, weight,
// translation and radius.
constexpr int kAccRotation = 12;
constexpr int kAccScale = 16;
constexpr int kAccWeight = 19;
constexpr int kAccTranslation = 20; // then the radius at 23
// Floats 0 to 11 take a fresh sample for each blended entry, while 12 to 23 carry the running
// blend across entries and channels.
constexpr int kBoneScratchFloats = 24;

// Floats from the frame scratch stack, or from the heap when the stack cannot give them all.
class ScratchFloats {
public:
    explicit ScratchFloats(u32 count) : mark(count * u32(sizeof(f32)))
    {
        const u32 size = count * u32(sizeof(f32));
        if (mark.granted() >= size) {
            data = reinterpret_cast<f32*>(mark.base);
        } else {
            heap = memAllocZeroed(size);
            data = static_cast<f32*>(heap);
        }
    }
    ~ScratchFloats() { memFree(heap); }
    ScratchFloats(const ScratchFloats&) = delete;
    ScratchFloats& operator=(const ScratchFloats&) = delete;

    f32* data = nullptr;

private:
    ScratchMark mark;
    void* heap = nullptr;
};

// q / |q| with w >= 0; a zero (or not finite) quaternion gives the identity.
Quat normalised(const f32* q)
{
    const f32 length2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (!(length2 > 0.0f) || !std::isfinite(length2))
        return kQuatIdentity;
    // q and -q are the same rotation; choosing the one with w >= 0 gives equal rotations with
    // nonzero w the same signs, so they can be compared and blended. {0, 0, 0, -2} becomes {0, 0,
    // 0, 1}.
    const f32 k = (q[3] < 0.0f ? -1.0f : 1.0f) / std::sqrt(length2);
    return {q[0] * k, q[1] * k, q[2] * k, q[3] * k};
}

void storeQuat(f32* out, const Quat& q)
{
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

bool sameFloats(const f32* a, const f32* b, int count)
{
    return std::memcmp(a, b, std::size_t(count) * sizeof(f32)) == 0;
}

// The weights of one channel's entries with nonzero flags, and its dominant entry: the first whose
// share of the sum exceeds 255/256 (-1 for none).
struct ChannelShare {
    f32 sum = 0.0f;
    int dominant = -1;
    bool active = false;
};

ChannelShare shareOf(const AnimChannel& channel)
{
    ChannelShare share;
    for (const BlendEntry& entry : channel.entries)
        if (entry.flags != 0) {
            share.sum += entry.weight;
            share.active = true;
        }
    for (int i = 0; i < kChannelEntries && share.dominant < 0; ++i) {
        const BlendEntry& entry = channel.entries[i];
        // With weights that are all 0 the division gives NaN, the comparison fails and no entry is
        // dominant.
        if (entry.flags != 0 && entry.weight / share.sum > kDominantShare)
            share.dominant = i;
    }
    return share;
}

// Slot indices by effective weight, ascending: an entry fading in counts 100 more, one without a
// clip 0. The sort is stable, as the passes of a bubble sort are.
void blendOrder(const AnimChannel& channel, int order[kChannelEntries])
{
    f32 key[kChannelEntries];
    for (int i = 0; i < kChannelEntries; ++i) {
        const BlendEntry& entry = channel.entries[i];
        key[i] = !entry.clip ? 0.0f : entry.weight + ((entry.flags & ENTRY_FADING_IN) ? kFadingInBias : 0.0f);
        order[i] = i;
    }
    std::stable_sort(order, order + kChannelEntries, [&](int a, int b) { return key[a] < key[b]; });
}

bool maskSet(const Animation* clip, int value)
{
    const u8* mask = clip ? clip->mask() : nullptr;
    if (!mask)
        return false;
    // The mask has a byte per value up to the highest one the clip's value tracks drive.
    int limit = 0;
    for (int i = 0; i < clip->valueTrackCount; ++i)
        if (const AnimCurve* curve = clip->valueTrack(i))
            limit = std::max(limit, int(curve->channel) + 1);
    return value < limit && mask[value] != 0;
}

u32 poseInterval(f32 minimumInterval, f32 tickRate)
{
    const f32 ticks = minimumInterval * tickRate;
    if (!(ticks > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32; capping there keeps the conversion to u32
    // defined. Smaller counts are rounded: 0.04 s at 60 ticks per second is 2.4, so 2.
    return ticks >= 4294967040.0f ? 0xFFFFFF00u : u32(ticks + 0.5f);
}

// Pose evaluation over one update: the scratch records and the mode chosen for it.
class PoseEvaluation {
public:
    PoseEvaluation(BodyInstance& body, bool blend)
        : body(body), blend(blend), bones(u32(std::max(body.boneCount(), 0))),
          scratch(bones * kBoneScratchFloats)
    {
        // Memory from the scratch stack may hold old data, and accumulate needs the weights to
        // start at 0.
        std::fill(scratch.data, scratch.data + bones * kBoneScratchFloats, 0.0f);
    }

    void evaluateChannel(int channel, const ChannelShare& share)
    {
        AnimChannel& slots = body.channels[channel];
        if (!blend) {
            // blend is false only when each active channel has a dominant entry, so the index is
            // valid here. The bind pose is copied once, for the first evaluated channel; a later
            // channel overwrites just the components it has tracks for.
            sample(slots, slots.entries[share.dominant], !bindCopied);
            bindCopied = true;
            for (u32 b = 0; b < bones; ++b)
                if (takesPart(slots, b))
                    storeQuat(record(b), normalised(record(b)));
            return;
        }
        int order[kChannelEntries];
        blendOrder(slots, order);
        for (int i : order) {
            BlendEntry& entry = slots.entries[i];
            if (entry.flags == 0)
                continue;
            // Blending copies the bind pose for each entry, so that components without a track do
            // not carry over from the entry sampled before.
            sample(slots, entry, true);
            // The shares of one channel add up to 1, so two channels that both drive a bone with a
            // sampled weight of 1 end up with half each.
            accumulate(slots, entry.weight / share.sum);
        }
    }

    // The evaluated values into the poses, compared bit for bit with the stored ones.
    void store()
    {
        const int rotation = blend ? kAccRotation : POSE_ROTATION;
        const int scale = blend ? kAccScale : POSE_SCALE;
        const int translation = blend ? kAccTranslation : POSE_TRANSLATION;
        for (u32 b = 0; b < bones; ++b) {
            const f32* source = record(b);
            BonePose& pose = body.poses[b];
            f32* stored = pose.current.c;
            const bool scaleSame = sameFloats(stored + POSE_SCALE, source + scale, 3);
            if (sameFloats(stored + POSE_ROTATION, source + rotation, 4) && scaleSame &&
                sameFloats(stored + POSE_TRANSLATION, source + translation, 4)) {
                // The scale flag describes this update alone; left set, it would make child bones
                // that cancel the parent's scale recompose their matrices for nothing.
                pose.flags &= u8(~BONE_SCALE_CHANGED);
                continue;
            }
            std::copy(source + rotation, source + rotation + 4, stored + POSE_ROTATION);
            std::copy(source + scale, source + scale + 3, stored + POSE_SCALE);
            std::copy(source + translation, source + translation + 4, stored + POSE_TRANSLATION);
            pose.flags &= u8(~BONE_MATRICES_VALID);
            pose.flags =
                scaleSame ? u8(pose.flags & ~BONE_SCALE_CHANGED) : u8(pose.flags | BONE_SCALE_CHANGED);
        }
    }

private:
    f32* record(u32 bone) { return scratch.data + bone * kBoneScratchFloats; }

    bool takesPart(const AnimChannel& channel, u32 bone) const
    {
        return (body.poses[bone].flags & BONE_EVALUATE) && (!channel.boneMask || channel.boneMask[bone] != 0);
    }

    void sample(const AnimChannel& channel, BlendEntry& entry, bool copyBind)
    {
        if (copyBind)
            for (u32 b = 0; b < bones; ++b) {
                const PoseSample& bind = body.resource->bone(int(b)).bind;
                std::copy(bind.c, bind.c + kPoseComponents, record(b));
            }
        if (!entry.clip)
            return;
        const f32 keyTime = entry.time * kKeyTimesPerSecond;
        const int tracks = std::min(int(entry.boneBindings.size()), entry.clip->boneTrackCount);
        for (int i = 0; i < tracks; ++i) {
            const u16 bone = entry.boneBindings[std::size_t(i)].index;
            const AnimTrack* track = entry.clip->boneTrack(i);
            if (bone == kUnboundTrack || bone >= bones || !track || !takesPart(channel, bone))
                continue;
            const int first = track->firstComponent();
            track->sample(keyTime, kPoseComponentSteps[first], entry.boneBindings[std::size_t(i)].keyCache,
                          record(bone) + first);
        }
    }

    // Keeps a running weighted mean, so no final division is needed however many entries and
    // channels take part. Values 0 and 4 with weights 0.25 and 0.75 start at 0, then move by 0.75
    // / 1 of the difference, to 3.
    void accumulate(const AnimChannel& channel, f32 share)
    {
        for (u32 b = 0; b < bones; ++b) {
            if (!takesPart(channel, b))
                continue;
            f32* r = record(b);
            const f32 product = share * r[POSE_WEIGHT];
            const f32 w = product > 0.0f ? product : 0.0f;
            r[kAccWeight] += w;
            const Quat sampled = normalised(r);
            // True for the first contribution, and also while the sum is still 0, so a bone whose
            // samples have no weight takes the latest sample instead of keeping zeros.
            if (w == r[kAccWeight]) {
                storeQuat(r + kAccRotation, sampled);
                std::copy(r + POSE_SCALE, r + POSE_SCALE + 3, r + kAccScale);
                std::copy(r + POSE_TRANSLATION, r + POSE_TRANSLATION + 4, r + kAccTranslation);
                continue;
            }
            if (w == 0.0f)
                continue;
            const f32 s = w / r[kAccWeight];
            for (int k = 0; k < 3; ++k)
                r[kAccScale + k] += (r[POSE_SCALE + k] - r[kAccScale + k]) * s;
            for (int k = 0; k < 4; ++k)
                r[kAccTranslation + k] += (r[POSE_TRANSLATION + k] - r[kAccTranslation + k]) * s;
            const Quat accumulated = {r[kAccRotation], r[kAccRotation + 1], r[kAccRotation + 2],
                                      r[kAccRotation + 3]};
            // Equal rotations skip the blend and stay bit for bit the same, which lets store
            // recognise an unchanged pose.
            if (sampled.x != accumulated.x || sampled.y != accumulated.y || sampled.z != accumulated.z ||
                sampled.w != accumulated.w) {
                Quat blended;
                quatSwingTwistLerpX(blended, accumulated, sampled, s);
                storeQuat(r + kAccRotation, blended);
            }
        }
    }

    BodyInstance& body;
    const bool blend;
    // Must stay declared before scratch, which is sized from it: members are initialised in
    // declaration order. 50 bones take 1200 floats.
    const u32 bones;
    ScratchFloats scratch;
    bool bindCopied = false;
};

} // namespace

void BonePose::composeLocal(const BoneDef& bone, const Vec3& parentScale, const PoseSample& pose,
                            Matrix44& out)
{
    const Quat pre = {bone.preRotation[0], bone.preRotation[1], bone.preRotation[2], bone.preRotation[3]};
    const Quat post = {bone.postRotation[0], bone.postRotation[1], bone.postRotation[2],
                       bone.postRotation[3]};
    const Quat sampled = {pose[0], pose[1], pose[2], pose[3]};
    // post x sampled x pre as Hamilton products: the pre-rotation first, the post-rotation last.
    Quat q;
    quatMultiply(q, pre, sampled);
    quatMultiply(q, q, post);
    mat44Identity(out);
    quatToMatrix33(out, q);
    out.setRow(3, {pose[POSE_TRANSLATION], pose[POSE_TRANSLATION + 1], pose[POSE_TRANSLATION + 2]});
    // The cancelling is left out when a parent scale component is 0, as it would divide by it.
    // With a parent scale of 2 the columns are halved here and doubled again by the parent's model
    // matrix, so the bone keeps its own size.
    if (bone.cancelsParentScale && parentScale.x != 0.0f && parentScale.y != 0.0f && parentScale.z != 0.0f)
        mat44ScaleColumns(out, {1.0f / parentScale.x, 1.0f / parentScale.y, 1.0f / parentScale.z});
    mat44ScaleRows(out, {pose[POSE_SCALE], pose[POSE_SCALE + 1], pose[POSE_SCALE + 2]});
}

void BodyInstance::updatePose(const Matrix44& rootMatrix, f32 minimumInterval)
{
    const u32 now = scheduler->currentTick;
    // A lastPoseTick of 0 forces evaluation; playAnim sets it so that a new clip shows at once. A
    // negative interval forces it as well. With an interval of 2 ticks and the last pose at tick
    // 100, ticks 101 and 102 are skipped and 103 is evaluated.
    if (lastPoseTick != 0 && !(minimumInterval < 0.0f) &&
        lastPoseTick + poseInterval(minimumInterval, scheduler->tickRate) >= now)
        return;
    // A skipped update leaves the old root in place too, so root and the model matrices stay in
    // step.
    root = rootMatrix;
    lastPoseTick = now;
    // An entry already advanced to this tick is left alone, so the second call in updateMarkers
    // does not move its time twice.
    advanceEntries();

    ChannelShare shares[kAnimChannels];
    f32 total = 0.0f;
    bool blend = false;
    for (int c = 0; c < kAnimChannels; ++c) {
        shares[c] = shareOf(channels[c]);
        total += shares[c].sum;
        // One active channel without a dominant entry switches the whole evaluation to blending,
        // since store reads the same part of the record for all bones.
        blend = blend || (shares[c].active && shares[c].dominant < 0);
    }
    if (total == 0.0f) {
        resetToBind();
        return;
    }
    PoseEvaluation evaluation(*this, blend);
    for (int c = 0; c < kAnimChannels; ++c)
        if (shares[c].sum != 0.0f)
            evaluation.evaluateChannel(c, shares[c]);
    evaluation.store();
    computeMatrices();
}

void BodyInstance::computeMatrices()
{
    // Ascending order requires a parent to have a lower bone index than its children, since
    // parent->model is read as already finished.
    for (int b = 0; b < boneCount(); ++b) {
        BonePose& pose = poses[b];
        if (!(pose.flags & BONE_EVALUATE))
            continue;
        const BonePose* parent = pose.parent;
        const Vec3 parentScale = parent ? Vec3{parent->current[POSE_SCALE], parent->current[POSE_SCALE + 1],
                                               parent->current[POSE_SCALE + 2]}
                                        : Vec3{1.0f, 1.0f, 1.0f};
        // The child's local matrix contains the inverse of the parent's scale, so it goes stale
        // when that scale changes, even if the child's own sample did not.
        const bool parentRescaled =
            parent && (parent->flags & BONE_SCALE_CHANGED) && pose.definition->cancelsParentScale;
        if (!(pose.flags & BONE_MATRICES_VALID) || parentRescaled) {
            // The flag is set for a bone with an external local matrix too; that matrix is used as
            // it stands, without being composed from the sample.
            pose.flags |= BONE_MATRICES_VALID;
            if (!(pose.flags & BONE_LOCAL_EXTERNAL))
                BonePose::composeLocal(*pose.definition, parentScale, pose.current, pose.local);
        }
        // Done even when the local matrix is still valid, because the parent or the root may have
        // moved.
        mat44Multiply(pose.model, pose.local, parent ? parent->model : root);
    }
}

void BodyInstance::resetToBind()
{
    for (int b = 0; b < boneCount(); ++b) {
        poses[b].current = resource->bone(b).bind;
        poses[b].flags &= u8(~BONE_MATRICES_VALID);
    }
    for (int m = 0; m < markerCount(); ++m)
        markers[m].current = resource->marker(m).defaults;
    computeMatrices();
}

void BodyInstance::updateMarkers()
{
    const u32 now = scheduler->currentTick;
    // A second call in the same tick has nothing to add, unless playAnim has set lastMarkerTick to
    // 0 in between.
    if (lastMarkerTick == now)
        return;
    lastMarkerTick = now;
    advanceEntries();
    updateValues();

    const ChannelShare share = shareOf(channels[0]);
    const int count = std::max(markerCount(), 0);
    // When channel 0 has no weight but another channel does, the markers keep their last values.
    if (share.sum != 0.0f && count > 0) {
        for (int m = 0; m < count; ++m)
            markers[m].current = {};
        ScratchFloats scratch(u32(count) * kPoseComponents);
        f32 total = 0.0f;
        for (BlendEntry& entry : channels[0].entries) {
            if (entry.flags == 0)
                continue;
            const f32 f = entry.weight / share.sum;
            total += f;
            for (int m = 0; m < count; ++m) {
                const PoseSample& defaults = resource->marker(m).defaults;
                std::copy(defaults.c, defaults.c + kPoseComponents, scratch.data + m * kPoseComponents);
            }
            const int tracks =
                entry.clip ? std::min(int(entry.markerBindings.size()), entry.clip->markerTrackCount) : 0;
            for (int i = 0; i < tracks; ++i) {
                const u16 marker = entry.markerBindings[std::size_t(i)].index;
                const AnimTrack* track = entry.clip->markerTrack(i);
                if (marker == kUnboundTrack || int(marker) >= count || !track)
                    continue;
                const int first = track->firstComponent();
                track->sample(entry.time * kKeyTimesPerSecond, kPoseComponentSteps[first],
                              entry.markerBindings[std::size_t(i)].keyCache,
                              scratch.data + marker * kPoseComponents + first);
            }
            // The components from POSE_SCALE on are plain weighted sums, as the shares add up to
            // 1. Rotations are blended step by step with f / total instead: with shares 0.25 and
            // 0.75 the first is taken as it is and the second is blended in by 0.75.
            for (int m = 0; m < count; ++m) {
                const f32* sampled = scratch.data + m * kPoseComponents;
                PoseSample& current = markers[m].current;
                for (int k = POSE_SCALE; k < kPoseComponents; ++k)
                    current[k] += f * sampled[k];
                const Quat q = normalised(sampled);
                if (total == f) {
                    storeQuat(current.c, q);
                } else {
                    Quat blended;
                    quatNlerp(blended, {current[0], current[1], current[2], current[3]}, q, f / total);
                    storeQuat(current.c, blended);
                }
            }
        }
    }
    // updatePose makes the same test, but it may have been skipped for its interval while the last
    // entry faded out here.
    f32 weights = share.sum;
    for (int c = 1; c < kAnimChannels; ++c)
        weights += shareOf(channels[c]).sum;
    if (weights == 0.0f)
        resetToBind();
}

void BodyInstance::updateValues()
{
    const int count = valueCount();
    if (count <= 0)
        return;
    std::fill(values, values + count, 0.0f);
    const ChannelShare share = shareOf(channels[0]);
    // The mask of the current entry's clip decides how a value is formed: masked values are
    // blended over the active entries by weight, the others come from the current entry alone.
    const BlendEntry& current = currentEntryOf(0);
    ScratchFloats scratch{u32(count)};
    for (const BlendEntry& entry : channels[0].entries) {
        if (entry.flags == 0)
            continue;
        const f32 f = share.sum != 0.0f ? entry.weight / share.sum : 0.0f;
        const bool isCurrent = &entry == &current;
        for (int v = 0; v < count; ++v)
            scratch.data[v] = resource->value(v).defaultValue;
        const int tracks = entry.clip ? entry.clip->valueTrackCount : 0;
        for (int i = 0; i < tracks; ++i) {
            const AnimCurve* curve = entry.clip->valueTrack(i);
            const int v = curve ? int(curve->channel) : count;
            if (v >= count || !(isCurrent || maskSet(current.clip, v)))
                continue;
            int cursor =
                i < int(entry.valueBindings.size()) ? entry.valueBindings[std::size_t(i)].keyCache : 0;
            scratch.data[v] = curve->evaluate(entry.time, cursor);
        }
        for (int v = 0; v < count; ++v) {
            if (maskSet(current.clip, v))
                values[v] += f * scratch.data[v];
            else if (isCurrent)
                values[v] = scratch.data[v];
        }
    }
}

void BodyInstance::computeBounds(f32 scale, f32 box[6]) const
{
    // The inverted box makes the first union yield the sphere itself. It comes back unchanged when
    // no bone has a positive radius, so callers must expect min above max.
    Aabb bounds = {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    for (int b = 0; b < boneCount(); ++b) {
        const BonePose& pose = poses[b];
        // scale enlarges the radius alone: a radius of 0.5 at scale 2 reaches 1 to each side of
        // the bone's model position.
        const f32 r = scale * pose.current[POSE_RADIUS];
        if (!(r > 0.0f))
            continue;
        const Vec3 p = pose.model.row(3);
        const Aabb sphere = {{p.x - r, p.y - r, p.z - r}, {p.x + r, p.y + r, p.z + r}};
        aabbUnion(bounds, bounds, sphere);
    }
    const f32 out[6] = {bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z};
    std::copy(out, out + 6, box);
}

// Answers with the first bone in index order that touches the box, which need not be the closest
// one. On a miss hit is left as it was.
bool BodyInstance::collideBox(const Matrix44& bodyMatrix, f32 scale, const Aabb& box,
                              const Matrix44& boxToWorld, const Matrix44& worldToBox, BoxHit& hit) const
{
    for (int b = 0; b < boneCount(); ++b) {
        const BonePose& pose = poses[b];
        const f32 r = scale * pose.current[POSE_RADIUS];
        if (!(r > 0.0f))
            continue;
        Vec3 world;
        Vec3 p;
        transformPoint3(world, bodyMatrix, pose.model.row(3));
        // The radius is used in box space as it is, so worldToBox has to preserve lengths.
        transformPoint3(p, worldToBox, world);
        Vec3 nearest;
        if (!aabbSphereClosest(&nearest, p, box, r))
            continue;
        transformPoint3(hit.point, boxToWorld, nearest);
        const Vec3 centre = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                             (box.min.z + box.max.z) * 0.5f};
        Vec3 normal;
        // Points from the bone towards the centre of the box, turned into world space. When the
        // two centres coincide there is no direction, and the normal becomes zero.
        rotateVector(normal, boxToWorld, {centre.x - p.x, centre.y - p.y, centre.z - p.z});
        const f32 length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        hit.normal = length > 0.0f ? Vec3{normal.x / length, normal.y / length, normal.z / length}
                                   : Vec3{0.0f, 0.0f, 0.0f};
        hit.words[0] = 0;
        hit.words[1] = 0;
        return true;
    }
    return false;
}

// Uses the root stored by the last evaluated pose and the marker's current sample, so updatePose
// and updateMarkers have to run first. An unknown name gives 0, 0, 0, not the position of root.
void BodyInstance::markerPosition(const char* name, f32 out[3])
{
    const MarkerState* marker = findMarker(name);
    Vec3 p = {0.0f, 0.0f, 0.0f};
    if (marker)
        transformPoint3(p, root,
                        {marker->current[POSE_TRANSLATION], marker->current[POSE_TRANSLATION + 1],
                         marker->current[POSE_TRANSLATION + 2]});
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}
