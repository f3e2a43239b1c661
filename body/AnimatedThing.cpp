/*
 * Runs one character in the scene. The constructor puts the thing in its cell and schedules it,
 * and from then on run() re-schedules itself for the following tick, advancing the pose, then the
 * animation script, then the waiting sounds. Drawing goes through drawAt() and drawPass(), and the
 * distance that drawAt() records comes back in advancePose() to space out poses. Position, origin
 * and orientation belong together: the origin is the position moved by the species' anchor along
 * the local Z axis, so the placement methods write both and then refresh the bounds that culling
 * and collision read.
 */
#include "body/AnimatedThing.h"

#include "audio/SoundVoices.h"
#include "body/CharacterKind.h"
#include "body/Ragdoll.h"
#include "core/DebugOption.h"
#include "core/Intersect.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Scheduler.h"
#include "render/Device.h"
#include "scene/SceneContext.h"
#include "scene/World.h"
#include "scene/draw/QuadShadow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

u8 g_recordViewDistance = 0;

namespace {

// Resource type under which findAnimation() looks up both of its names.
constexpr ResourceTag kAnimationTag = makeResourceTag("banm");
constexpr u32 kSequenceBits = 0x00FFFFFFu;
constexpr u16 kThingRenderFlags = 0x0007;
constexpr u16 kShadowFlag = 0x2000;
// Offset along the local Z axis, applied by getWorldMatrix() before scaling, so it keeps the same
// length at every scale.
constexpr f32 kWorldOffsetZ = -0.05f;
// Width of the fade band before the far clip distance. drawAt() multiplies by 0.2, the reciprocal
// of this value, so the two must change together.
constexpr f32 kFarFadeSpan = 5.0f;
// Divides the level step in updateLod(). At a tick rate of 30 the step is 1 / (30 * 0.5) = 1/15,
// so one level takes 15 calls.
constexpr f32 kLodStepsPerSecond = 0.5f;
// Distance, per unit of size, that adds one tick to the pose interval in advancePose().
constexpr f32 kPoseDistancePerTick = 30.0f;
// Lower limit of the size that advancePose() divides by, so a tiny or zero scale can't blow up the
// interval.
constexpr f32 kMinPoseSize = 0.25f;
constexpr u32 kVoiceStartFlag = 0x20;
constexpr s32 kPassOpaque = 0x01;
constexpr s32 kPassTransparent = 0x04;
constexpr s32 kPassShadowCaster = 0x40;
// Half-diagonal of the bounds below which an attachment is drawn in the shadow caster pass. A cube
// of side 0.4 has about 0.35 and is drawn; one of side 0.5 has about 0.43 and is not.
constexpr f32 kSmallAttachment = 0.4f;
constexpr u32 kEffectPlayFlags = 9;

DebugOption* g_lodEnable = registerDebugOption(g_lodEnable, "lod/critter lod enable", 1, 0, 2);

Vec3 axisZ(const Quat& q)
{
    Vec3 z;
    quatAxisZ(z, q);
    return z;
}

Vec3 scaled(const Vec3& v, f32 s)
{
    return {v.x * s, v.y * s, v.z * s};
}
f32 dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Squared distance from p to the box, and the box's nearest point.
f32 boxDistanceSq(const Aabb& box, const Vec3& p, Vec3& nearest)
{
    // Clamping each coordinate gives the nearest point; a point inside the box is its own nearest
    // point, at distance 0.
    nearest = {std::clamp(p.x, box.min.x, box.max.x), std::clamp(p.y, box.min.y, box.max.y),
               std::clamp(p.z, box.min.z, box.max.z)};
    const Vec3 d = p - nearest;
    return dot(d, d);
}

Vec3 normalisedOrZero(const Vec3& v)
{
    const f32 length = std::sqrt(dot(v, v));
    return length > 0.0f ? scaled(v, 1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

// A segment against a sphere with the z axis squashed by k, so that an upright ellipsoid of
// horizontal radius r becomes a sphere of radius r. The hit comes back unsquashed.
bool castAgainstEllipsoid(const Vec3& start, const Vec3& end, const Vec3& centre, f32 radius, f32 k,
                          Vec3& point, Vec3& normal, f32& fraction)
{
    // Start, end and centre get the same linear squash, so the fraction found along the squashed
    // segment also holds for the real one. With a radius of 1 and k = 0.5, an ellipsoid reaching 2
    // up becomes a unit sphere.
    const Vec3 s = {start.x, start.y, start.z * k};
    const Vec3 e = {end.x, end.y, end.z * k};
    const Vec3 c = {centre.x, centre.y, centre.z * k};
    const Vec3 d = e - s;
    f32 t = 0.0f;
    if (!rayHitsSphere(s, d, c, radius, &t) || t > 1.0f)
        return false;
    const Vec3 hit = s + scaled(d, t);
    const Vec3 n = hit - c;
    point = {hit.x, hit.y, hit.z / k};
    // The surface normal is the gradient of x² + y² + (kz)², whose z part carries k twice: once
    // already in n.z from the squash, and once more here. Dividing by k, as for the point, would
    // tilt the normal the wrong way.
    const Vec3 stretched = {n.x, n.y, n.z * k};
    const f32 length = std::sqrt(dot(stretched, stretched));
    normal = length > 0.0f ? scaled(stretched, 1.0f / length) : stretched;
    fraction = t;
    return true;
}

// The ragdoll's root: the origin and orientation as a matrix, and back.
void getRootMatrix(Matrix44& out, void* context)
{
    Vec3 at;
    Quat q;
    // The context has to be exactly the AnimatedThing pointer that bindRagdoll() passes. With
    // several base classes, a pointer to one of the bases could hold another address, and this
    // cast wouldn't correct it.
    static_cast<const AnimatedThing*>(context)->getOriginAndOrientation(at, q);
    mat44FromQuatTranslation(out, at, q);
}

void setRootMatrix(const Matrix44& m, void* context)
{
    Quat q;
    quatFromMatrix(q, m);
    // Goes through the virtual setOrigin(), so a body moved by its ragdoll also updates its
    // position, cell and bounds.
    static_cast<AnimatedThing*>(context)->setOrigin(m.row(3), q);
}

} // namespace

AnimatedThing::AnimatedThing(const AnimatedThingInit& init) : BodyInstanceList(init.scheduler)
{
    linkOwner(init.owner);
    ownerData = init.ownerData;
    setScheduler(init.scheduler);
    // The task group sits in the high byte of the order word, above the creation sequence.
    orderWord = (orderWord & kSequenceBits) | (u32(init.taskGroup) << 24);
    flags = u16((flags & ~kThingRenderFlags) | kThingRenderFlags);
    species = init.species;
    update(0.0f);
    updateBounds();
    if (Task::scheduler)
        scheduleAt(Task::scheduler->currentTick);
    // The destructor takes the thing out of this set again, so the set holds no deleted things.
    if (SceneContext* scene = sceneContext(); scene && scene->liveAnimatedThings)
        scene->liveAnimatedThings->insert(this);
    // The quad shadow is made only for a species with a positive shadow size; drawAt() relies on
    // this when it reads the species' fade distances without testing the species.
    if (species && species->shadowSize > 0.0f) {
        shadow = new QuadShadow;
        shadow->maxDistance = species->shadowFadeFar;
        carriedShadow = shadow;
        flags |= kShadowFlag;
    }
    // Comes last because it derives the origin from the species' anchor and recomputes the bounds
    // at the real position; the earlier updateBounds() ran before the thing was placed.
    placeInCell(init.position, init.orientation, init.cell);
}

AnimatedThing::~AnimatedThing()
{
    if (SceneContext* scene = sceneContext(); scene && scene->liveAnimatedThings)
        scene->liveAnimatedThings->erase(this);
    if (currentCell) {
        zym::Cell* old = currentCell;
        // The member is cleared before the scene is told, so code called from setCells() no longer
        // finds this thing in its old cell.
        currentCell = nullptr;
        setCells(old, nullptr);
    }
    // Drops the second pointer to the shadow before the shadow is deleted.
    carriedShadow = nullptr;
    delete shadow;
    animScript.clear();
    unlinkOwner();
}

void AnimatedThing::linkOwner(AnimatedThingOwner* owner)
{
    if (!owner)
        return;
    // Pushes the thing at the head of the owner's list, so the newest thing comes first.
    ownerLink.owner = owner;
    ownerLink.next = owner->firstThing;
    owner->firstThing = this;
}

void AnimatedThing::unlinkOwner()
{
    AnimatedThingOwner* owner = ownerLink.owner;
    if (!owner)
        return;
    // Walks the links rather than the things, so removing the head needs no special case. The list
    // is singly linked, hence the search from the front.
    for (AnimatedThing** at = &owner->firstThing; *at; at = &(*at)->ownerLink.next)
        if (*at == this) {
            *at = ownerLink.next;
            break;
        }
    ownerLink.owner = nullptr;
    ownerLink.next = nullptr;
}

void AnimatedThing::release()
{
    if (AnimatedThingOwner* owner = ownerLink.owner) {
        // The owner is told while the thing is still in its list. Unlinking then clears the owner,
        // so a second release() doesn't notify it again.
        owner->onThingReleased(ownerData);
        unlinkOwner();
    }
    SceneContext* scene = sceneContext();
    std::vector<zym::Thing*>* deletes = scene ? scene->deferredDeleteList : nullptr;
    if (!deletes) {
        // The object is gone after this, so a caller must not touch the thing once release()
        // returns.
        delete this;
        return;
    }
    // Releasing twice must not queue the thing twice, or it would be deleted twice.
    if (std::find(deletes->begin(), deletes->end(), this) == deletes->end())
        deletes->push_back(this);
}

// Placement

Vec3 AnimatedThing::originOf(const Vec3& at, const Quat& q) const
{
    const f32 anchor = species ? species->anchorZ : 0.0f;
    // The anchor is a length in unscaled model units, so it grows with the scale. An anchor of 0.5
    // at scale 2 puts the origin 1 unit along the local Z axis.
    return at + scaled(axisZ(q), anchor * scale);
}

void AnimatedThing::placeInCell(const Vec3& to, const Quat& q, zym::Cell* cell)
{
    origin = originOf(to, q);
    moveTo(to, cell);
    orientation = q;
    updateBounds();
}

void AnimatedThing::setPositionOrientation(const Vec3& to, const Quat& q)
{
    origin = originOf(to, q);
    moveAlong(to);
    orientation = q;
    updateBounds();
}

void AnimatedThing::setOrigin(const Vec3& at, const Quat& q)
{
    origin = at;
    const f32 anchor = species ? species->anchorZ : 0.0f;
    // The inverse of originOf(): here the origin is given and the position follows from it. A
    // change to one formula needs the same change in the other.
    moveAlong(at - scaled(axisZ(q), anchor * scale));
    orientation = q;
    updateBounds();
}

void AnimatedThing::translate(const Vec3& delta)
{
    // Orientation and scale stay as they are, so moving both points by the same delta keeps their
    // anchor offset without recomputing it.
    origin = origin + delta;
    moveAlong(position + delta);
    updateBounds();
}

void AnimatedThing::setOrientation(const Quat& q)
{
    orientation = q;
    // The position is the pivot: it stays put, and the origin swings around it with the new Z
    // axis.
    origin = originOf(position, q);
    updateBounds();
}

void AnimatedThing::setScale(f32 s)
{
    scale = s;
    updateBounds();
}

void AnimatedThing::getOriginAndOrientation(Vec3& originOut, Quat& orientationOut) const
{
    originOut = origin;
    orientationOut = orientation;
}

void AnimatedThing::getOriginMatrix(Matrix44& out) const
{
    mat44FromQuatTranslation(out, origin, orientation);
}

void AnimatedThing::getWorldMatrix(Matrix44& out) const
{
    mat44FromQuatTranslation(out, origin, orientation);
    Vec3 offset;
    // The offset is transformed while the matrix is still unscaled. Scaling the rotation rows
    // first would scale the offset too.
    transformPoint3(offset, out, {0.0f, 0.0f, kWorldOffsetZ});
    out.setRow(3, offset);
    for (int r = 0; r < 3; ++r)
        out.setRow(r, scaled(out.row(r), scale));
}

void AnimatedThing::worldToLocal(Vec3& out, const Vec3& point) const
{
    const f32 norm = orientation.x * orientation.x + orientation.y * orientation.y +
                     orientation.z * orientation.z + orientation.w * orientation.w;
    // The conjugate over the squared length is the inverse quaternion even when the orientation
    // isn't of unit length.
    const Quat inverse = {-orientation.x / norm, -orientation.y / norm, -orientation.z / norm,
                          orientation.w / norm};
    Vec3 turned;
    quatRotateVector(turned, inverse, point - origin);
    // Undoes localToWorld() in reverse order: subtract the origin, turn back, divide by the scale.
    // The scale must not be 0. Neither method includes the small Z offset of the world matrix.
    out = scaled(turned, 1.0f / scale);
}

void AnimatedThing::localToWorld(Vec3& out, const Vec3& point) const
{
    Vec3 turned;
    quatRotateVector(turned, orientation, scaled(point, scale));
    out = turned + origin;
}

f32 AnimatedThing::getRadius() const
{
    // Zero means no collision shape for rayTest() and sweepTest(), which then report no hit;
    // clearing radiusEnabled uses this.
    return radiusEnabled && species ? species->baseCollisionRadius * scale : 0.0f;
}

void AnimatedThing::getPlacement(zym::Placement& out) const
{
    Thing::getPlacement(out);
    f32 head[3];
    BodyInstanceList::markerPosition(head, "m_head");
    Matrix44 world;
    getWorldMatrix(world);
    // Replaces the base class's position with the head marker's, which is in model space and so
    // needs the scaled world matrix.
    transformPoint3(out.position, world, {head[0], head[1], head[2]});
}

// Animation requests

BodyInstance* AnimatedThing::primaryInstance() const
{
    return findById(0);
}

void AnimatedThing::playAnim(const Animation* animation, u32 playFlags, int channel)
{
    if (channel < 0 || channel >= kAnimChannels)
        return;
    // A different animation drops the waiting sounds and the script of the previous one. Both are
    // shared by the three channels, so a change on one channel clears them for the others too;
    // sounds and script for the new animation must therefore be set after this call. Voices
    // already started keep being followed, as their pointers stay.
    if (currentAnim[channel] != animation) {
        for (QueuedAnimSound& queued : queuedSounds)
            queued.sound = nullptr;
        animScript.clear();
    }
    currentAnim[channel] = animation;
    playAnimAll(animation, playFlags, channel);
}

bool AnimatedThing::isAnimDone(int channel) const
{
    const int first = channel == -1 ? 0 : channel;
    const int last = channel == -1 ? kAnimChannels - 1 : channel;
    BodyInstance* primary = primaryInstance();
    for (int c = first; c <= last; ++c) {
        // Without a primary instance, or for a channel out of range, the flags are 0, which counts
        // as not active and therefore done.
        const u32 entryFlags = primary && c >= 0 && c < kAnimChannels ? primary->currentEntryOf(c).flags : 0;
        // An entry played with PLAY_DONE_TIME is done once its done time has passed; others must
        // reach their end.
        const u32 doneFlag = (entryFlags & PLAY_DONE_TIME) ? ENTRY_DONE_PASSED : ENTRY_ENDED;
        if ((entryFlags & doneFlag) || !(entryFlags & ENTRY_ACTIVE))
            return true;
    }
    return false;
}

Ragdoll* AnimatedThing::getPhysicsObject() const
{
    BodyInstance* primary = primaryInstance();
    return primary ? primary->ragdoll : nullptr;
}

void AnimatedThing::setChannelBoneMask(int channel, const u8* mask)
{
    if (channel < 0 || channel >= kAnimChannels)
        return;
    // Reaches the instances in the list at this moment; one added later gets no mask from this
    // call.
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        node->instance.channels[channel].boneMask = mask;
}

const Animation* AnimatedThing::findAnimation(const char* name) const
{
    // The name is first tried as a full resource name, then below the species' folder: "walk" for
    // a species resource "x" becomes "characters/x/walk". A path longer than 259 characters is cut
    // off, so it would be looked up under the shortened name.
    if (const void* found = ResourceManager::find(name, kAnimationTag))
        return static_cast<const Animation*>(found);
    char path[260];
    std::snprintf(path, sizeof path, "characters/%s/%s", species ? species->resourceName : "", name);
    return static_cast<const Animation*>(ResourceManager::find(path, kAnimationTag));
}

// Sounds and script

void AnimatedThing::queueAnimSound(const SoundDefinition* sound, f32 offset, f32 nearDistance,
                                   f32 farDistance, f32 pitchSemitones, f32 volume, u32 voiceFlags)
{
    if (!sound)
        return;
    // Takes the first free slot; when all eight hold waiting sounds the new one is dropped. A free
    // slot may still follow a playing voice, and reusing it ends the following, so that voice
    // stays at its last set position.
    for (QueuedAnimSound& queued : queuedSounds)
        if (!queued.sound) {
            // Semitones become octaves here: 6 semitones are stored as 0.5.
            queued = {sound,        nullptr,     offset,    0.0f, volume, pitchSemitones / 12.0f,
                      nearDistance, farDistance, voiceFlags};
            return;
        }
}

void AnimatedThing::setAnimScript(const LuaRef& script)
{
    animScript = script;
    animScriptStarted = false;
}

s32 AnimatedThing::attachEffect(const void* effect)
{
    // Counting up before use makes 1 the first id, so 0 is never handed out.
    const s32 id = ++lastEffectId;
    auto handle = std::make_unique<EffectHandle>();
    handle->play(static_cast<NodeGraphResource*>(const_cast<void*>(effect)), nullptr, cellListOf(getCellId()),
                 kEffectPlayFlags, this, nullptr, Task::scheduler, SCHED_FX);
    effects[id] = std::move(handle);
    return id;
}

void AnimatedThing::detachEffect(s32 id, bool forget)
{
    const auto at = effects.find(id);
    if (at == effects.end())
        return;
    // Without forget, the handle stays in the map, and stopEffect() can still end the effect by
    // its id.
    at->second->clearOwner();
    if (forget)
        effects.erase(at);
}

void AnimatedThing::stopEffect(s32 id)
{
    const auto at = effects.find(id);
    if (at == effects.end())
        return;
    // The unload is requested through the handle, so it must come before the erase that destroys
    // the handle.
    at->second->requestUnload(false);
    effects.erase(at);
}

s32 AnimatedThing::owningObjectId() const
{
    return 0;
}

f32 AnimatedThing::primarySpeed() const
{
    // Without a main body the queue runs at normal speed.
    BodyInstance* primary = primaryInstance();
    return primary ? primary->currentEntryOf(0).speed : 1.0f;
}

Vec3 AnimatedThing::voicePosition() const
{
    Vec3 y;
    quatAxisY(y, orientation);
    // One unit from the position along the thing's own Y axis.
    return position + y;
}

void AnimatedThing::runAnimScript()
{
    if (animScript.empty())
        return;
    // The flag holds the script to one start. It is lowered by setAnimScript(), or below near the
    // end of a looping clip, so a clip that doesn't loop runs its script once.
    if (!animScriptStarted) {
        startAnimScript(animScript, Task::scheduler, group(), owningObjectId());
        animScriptStarted = true;
    }
    BodyInstance* primary = primaryInstance();
    if (!primary || !Task::scheduler)
        return;
    const BlendEntry& entry = primary->currentEntryOf(0);
    if (!(entry.flags & PLAY_LOOP) || !entry.clip)
        return;
    // Within one tick of the end: the script runs again next tick for the next loop's sounds.
    if (entry.clip->length <= entry.time + Task::scheduler->scaledSecondsPerTick)
        animScriptStarted = false;
}

void AnimatedThing::runQueuedSounds()
{
    const f32 step = Task::scheduler ? Task::scheduler->scaledSecondsPerTick : 0.0f;
    for (QueuedAnimSound& queued : queuedSounds) {
        // A voice that has stopped or is no longer in use is let go, so its position isn't written
        // any further. This happens before the test for a waiting sound, since a slot can hold a
        // voice without a sound.
        if (queued.voice) {
            if (queued.voice->inUse() && queued.voice->isPlaying())
                queued.voice->setPosition(voicePosition());
            else
                queued.voice = nullptr;
        }
        if (!queued.sound)
            continue;
        // Elapsed time is in animation seconds, so sounds stay in step with the clip. At speed 2,
        // a sound with offset 0.5 starts after about 0.25 s.
        queued.elapsed += step * primarySpeed();
        if (queued.elapsed < queued.offset)
            continue;
        if (SoundVoice* voice = SoundVoices::start(nullptr, queued.sound, queued.flags | kVoiceStartFlag)) {
            if (voice->is3D())
                voice->setPosition(voicePosition());
            voice->setVolume(queued.volume);
            voice->setPitch(queued.pitch);
            voice->setMaxDistance(queued.farDistance);
            voice->setMinDistance(queued.nearDistance);
            // Position, volume, pitch and distances are set before play(), so the sound doesn't
            // begin with other values.
            voice->play(0.0f);
            queued.voice = voice;
        }
        // The slot is freed even when no voice could be started: the sound is skipped rather than
        // tried again late.
        queued.sound = nullptr;
    }
}

void AnimatedThing::bindRagdoll()
{
    if (Ragdoll* ragdoll = getPhysicsObject())
        ragdoll->setRootTransformCallbacks(getRootMatrix, setRootMatrix, this);
}

// A primary body made after the first run gets the callbacks at once; before it, the first run
// hands them over.
void AnimatedThing::instanceCreated(BodyInstanceNode& node)
{
    if (node.id == 0 && runStarted)
        bindRagdoll();
}

void AnimatedThing::run()
{
    if (!runStarted)
        bindRagdoll();
    // Raised after the first binding; from here on instanceCreated() binds a new primary body
    // itself.
    runStarted = true;
    advancePose();
    runAnimScript();
    runQueuedSounds();
    // A run is scheduled for one tick at a time, so without this the thing would stop after the
    // current one.
    if (Task::scheduler)
        scheduleAt(Task::scheduler->currentTick + 1);
}

// Bounds, level of detail and drawing

void AnimatedThing::setEllipsoidBox(Aabb& out) const
{
    const f32 r = getRadius();
    const f32 aspect = species ? species->collisionAspectRatio : 1.0f;
    // Radius sideways, radius times aspect upwards: a radius of 0.5 with aspect 2 gives a box 1
    // wide and 2 high. It stays upright whatever the orientation.
    const Vec3 half = {r, r, r * aspect};
    out = {position - half, position + half};
}

void AnimatedThing::updateBounds()
{
    Aabb box;
    const f32 boundRadius = species ? species->boundRadius : 1.0f;
    // Two boxes are kept. The one given to SceneThing::setBounds() is the tight collision box; the
    // member bounds, which getBounds() returns, is the wider one for drawing.
    if (!species || !species->useSkeletonCollision) {
        setEllipsoidBox(box);
        SceneThing::setBounds(box);
        const Vec3 b = {boundRadius, boundRadius, boundRadius};
        bounds = {position - b, position + b};
    } else {
        // Starts inside out, minimum above maximum, so the test below can tell that no bone
        // contributed or that there is no primary instance; the ellipsoid box then stands in.
        f32 local[6] = {std::numeric_limits<f32>::max(),  std::numeric_limits<f32>::max(),
                        std::numeric_limits<f32>::max(),  -std::numeric_limits<f32>::max(),
                        -std::numeric_limits<f32>::max(), -std::numeric_limits<f32>::max()};
        if (BodyInstance* primary = primaryInstance())
            primary->computeBounds(scale, local);
        if (local[0] > local[3]) {
            setEllipsoidBox(box);
        } else {
            Matrix44 placed;
            mat44FromQuatTranslation(placed, position, orientation);
            for (int r = 0; r < 3; ++r)
                placed.setRow(r, scaled(placed.row(r), scale));
            box = kEmptyAabb;
            // The bits of corner choose minimum or maximum for x, y and z: corner 5 is maximum x,
            // minimum y, maximum z. A turned box needs all eight corners to find its upright
            // extent.
            for (int corner = 0; corner < 8; ++corner) {
                Vec3 p;
                transformPoint3(
                    p, placed,
                    {local[corner & 1 ? 3 : 0], local[corner & 2 ? 4 : 1], local[corner & 4 ? 5 : 2]});
                box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
                box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
            }
        }
        SceneThing::setBounds(box);
        // The drawing box grows by what the bound radius has beyond the collision radius: 1.5
        // against 0.5 adds 1 on each side. A negative difference doesn't shrink it.
        const f32 pad = boundRadius - getRadius();
        if (pad > 0.0f) {
            const Vec3 grow = {pad, pad, pad};
            box = {box.min - grow, box.max + grow};
        }
        bounds = box;
    }
    markBoundsDirty();
}

f32 AnimatedThing::updateLod(f32 distance)
{
    int level = 0;
    // Counts the thresholds passed, giving a level from 0 to 4; the count stops at the first one
    // not exceeded, so they must rise. Without a species the level is 0.
    while (level < 4 && species && distance > species->lodThreshold[level])
        ++level;
    if (g_lodEnable && g_lodEnable->value == 0)
        level = 0;
    lodTarget = f32(level);
    if (lodCurrent != lodTarget) {
        const Scheduler* frame = Scheduler::instance();
        const f32 rate = frame ? frame->tickRate : 0.0f;
        const f32 step = 1.0f / (std::max(rate, 1.0f) * kLodStepsPerSecond);
        // Moves one step towards the target but is never left more than one level away: from 0 to
        // target 3 it jumps to 2 and eases from there. The outer limit stops it from passing the
        // target.
        if (lodCurrent < lodTarget)
            lodCurrent = std::min(std::max(lodCurrent + step, lodTarget - 1.0f), lodTarget);
        else
            lodCurrent = std::max(std::min(lodCurrent - step, lodTarget + 1.0f), lodTarget);
    }
    return lodCurrent;
}

void AnimatedThing::advancePose()
{
    const f32 size = std::max(scale * (species ? species->boundRadius : 1.0f), kMinPoseSize);
    const f32 rate = Task::scheduler ? Task::scheduler->scaledTickRate : 0.0f;
    // A stopped clock gives every tick a pose.
    const f32 interval =
        rate > 0.0f ? std::max(viewDistance, 0.0f) / size / (rate * kPoseDistancePerTick) : 0.0f;
    update(interval);
    // Skeleton bounds depend on the pose, so they are refreshed here even when the thing hasn't
    // moved; the ellipsoid box depends on placement alone.
    if (species && species->useSkeletonCollision)
        updateBounds();
}

bool AnimatedThing::isNearPoint(const Vec3& point) const
{
    const Vec3 centre = scaled(box.min + box.max, 0.5f);
    const Vec3 d = point - centre;
    return isNearDistance(std::sqrt(dot(d, d)));
}

f32 AnimatedThing::drawDistance() const
{
    return species ? species->farClip : 1000.0f;
}

Quat& AnimatedThing::renderOrientation(Quat& out) const
{
    out = orientation;
    return out;
}

void AnimatedThing::draw(s32 pass)
{
    // The shadow caster bit takes precedence: other bits in the same mask are ignored.
    if (pass & kPassShadowCaster)
        drawPass(kPassShadowCaster);
    else
        drawAt(pass, viewDistance);
}

void AnimatedThing::render(s32 pass, const zym::RenderEntry& entry)
{
    if (pass & kPassShadowCaster)
        drawPass(kPassShadowCaster);
    else
        drawAt(pass, entry.distance);
}

void AnimatedThing::drawAt(s32 pass, f32 distance)
{
    // Recorded before the far clip test, so a thing too far away to be drawn still gets its slower
    // pose rate.
    if (g_recordViewDistance)
        viewDistance = distance;
    const f32 farClip = species ? species->farClip : 1000.0f;
    if (distance > farClip)
        return;
    f32 faded = alpha;
    // Falls linearly to 0 at the far clip: with a clip of 1000 and a distance of 998, 2 * 0.2
    // leaves 0.4 of alpha.
    if (distance > farClip - kFarFadeSpan)
        faded = (farClip - distance) * alpha * 0.2f;
    for (zym::Renderable* attachment : attachments)
        attachment->fade = faded;
    if (shadow) {
        const f32 s0 = species->shadowFadeNear, s1 = species->shadowFadeFar;
        // Full up to the near distance, none from the far one, linear between: with 10 and 20, a
        // distance of 15 gives half. Set before the return below, so a fully faded thing also
        // turns its shadow off.
        shadow->opacity = distance <= s0  ? faded
                          : distance < s1 ? (1.0f - (distance - s0) / (s1 - s0)) * faded
                                          : 0.0f;
    }
    if (faded <= 0.0f)
        return;
    if (const MarkerState* marker = BodyInstanceList::findMarker("m_alpha")) {
        // The marker's z translation serves as an opacity factor. It comes after the attachments
        // and the shadow have their values, so it affects the body instances alone.
        faded *= marker->current[POSE_TRANSLATION + 2];
        if (faded <= 0.0f)
            return;
    }
    // The level moves in the opaque pass only, so a transparent pass drawn after it uses the same
    // level and the easing doesn't advance twice.
    if (pass & kPassOpaque)
        lodCurrent = updateLod(distance);
    Matrix44 world;
    getWorldMatrix(world);
    if (gfx::g_device)
        gfx::g_device->setWorld(world);
    if (pass & kPassOpaque)
        drawAll(*this, false, false, faded, lodCurrent);
    if (pass & kPassTransparent)
        drawAll(*this, true, false, faded, lodCurrent);
}

void AnimatedThing::drawPass(s32 pass)
{
    Matrix44 world;
    getWorldMatrix(world);
    if (gfx::g_device)
        gfx::g_device->setWorld(world);
    if (pass != kPassShadowCaster)
        return;
    // Uses the plain alpha without the distance fade, and a fixed level, so casting doesn't
    // disturb the level easing of the main draw.
    drawAll(*this, true, true, alpha, 1.0f);
    for (zym::Renderable* attachment : attachments) {
        const Aabb& b = attachment->getBounds();
        const Vec3 diagonal = b.max - b.min;
        if (std::sqrt(dot(diagonal, diagonal)) * 0.5f < kSmallAttachment)
            attachment->draw(kPassShadowCaster);
    }
}

bool AnimatedThing::collideBox(const Aabb& query, const Matrix44 transforms[2], Vec3& pointOut,
                               Vec3& normalOut) const
{
    if (species && species->useSkeletonCollision) {
        BodyInstance* primary = primaryInstance();
        if (!primary)
            return false;
        Matrix44 world;
        getWorldMatrix(world);
        BoxHit hit;
        if (!primary->collideBox(world, scale, query, transforms[0], transforms[1], hit))
            return false;
        pointOut = hit.point;
        normalOut = hit.normal;
        return true;
    }
    const f32 r = getRadius();
    const f32 aspect = species ? species->collisionAspectRatio : 1.0f;
    Vec3 c;
    // The test runs in the query box's own space, where the box is axis-aligned; the hit point is
    // taken back to world space at the end.
    transformPoint3(c, transforms[1], position);
    Vec3 nearest;
    bool hit = boxDistanceSq(query, c, nearest) <= r * r;
    if (!hit && aspect > 1.0f) {
        // Row 2 of the world-to-query matrix is the world Z axis seen from the box. Shifting by
        // (aspect - 1) * r makes the outer spheres end at aspect * r: a radius of 0.5 with aspect
        // 2 shifts by 0.5 and reaches 1.
        const Vec3 d = scaled(transforms[1].row(2), (aspect - 1.0f) * r);
        // The second sphere is tested only if the first misses, so nearest belongs to the sphere
        // that hit.
        hit = boxDistanceSq(query, c + d, nearest) <= r * r || boxDistanceSq(query, c - d, nearest) <= r * r;
    }
    if (!hit)
        return false;
    transformPoint3(pointOut, transforms[0], nearest);
    normalOut = normalisedOrZero(scaled(query.min + query.max, 0.5f) - position);
    return true;
}

bool AnimatedThing::rayTest(const zym::RayQuery& query, zym::RayHit& hit)
{
    const f32 r = getRadius();
    if (r == 0.0f)
        return false;
    // An aspect of 0 or less counts as 1, a sphere, since its reciprocal is the squash factor.
    const f32 aspect = species && species->collisionAspectRatio > 0.0f ? species->collisionAspectRatio : 1.0f;
    const Vec3 centre = scaled(box.min + box.max, 0.5f);
    return castAgainstEllipsoid(query.start, query.end, centre, r, 1.0f / aspect, hit.point, hit.normal,
                                hit.fraction);
}

bool AnimatedThing::sweepTest(const zym::SweepQuery& query, zym::SweepHit& hit)
{
    const f32 r = getRadius();
    if (r == 0.0f)
        return false;
    const f32 aspect = species && species->collisionAspectRatio > 0.0f ? species->collisionAspectRatio : 1.0f;
    const f32 height = r * aspect + query.halfHeight;
    // The swept shape is folded into the ellipsoid, which leaves a plain segment to cast. Radius
    // 0.5, aspect 2, query radius 0.5 and half height 1 give a height of 2 and k = 1 / 2, against
    // a sphere of radius 1.
    const f32 k = height > 0.0f ? (r + query.radius) / height : 1.0f;
    const Vec3 centre = scaled(box.min + box.max, 0.5f);
    return castAgainstEllipsoid(query.start, query.end, centre, r + query.radius, k, hit.point, hit.normal,
                                hit.fraction);
}

// Effect host

void AnimatedThing::getCellIds(std::vector<u16>& out) const
{
    out.clear();
    const u16 id = getCellId();
    // The list holds one id or none; a thing outside the cells leaves it empty.
    if (id != zym::kNoCell)
        out.push_back(id);
}

u32 AnimatedThing::findPoint(const char* name) const
{
    return const_cast<AnimatedThing*>(this)->findRef(name);
}

void AnimatedThing::getPoint(u32 reference, TransformRecord& out) const
{
    // Reference 0 stands for no point. It and a reference that fails to resolve both give a
    // cleared record.
    if (reference == 0 || !resolveRef(reference, out))
        clearPointRecord(out);
}

void AnimatedThing::addAttachment(zym::Renderable* drawable)
{
    // Duplicates aren't checked, and removeAttachment() takes out one entry per call, so adds and
    // removes must pair up. The pointer isn't owned and must be removed before the drawable dies.
    attachments.push_back(drawable);
}

void AnimatedThing::removeAttachment(zym::Renderable* drawable)
{
    const auto at = std::find(attachments.begin(), attachments.end(), drawable);
    if (at != attachments.end())
        attachments.erase(at);
}

const void* AnimatedThing::getAnimTable() const
{
    // The per-animation table belongs to the species' animation table, which the characters
    // issue builds; a main body is needed either way.
    return nullptr;
}

// Physics character

ThingOwnerQueries& thingOwnerQueries()
{
    // Built at the first call, so the start-up code can install the answers without depending on
    // the order of static initialisation.
    static ThingOwnerQueries queries;
    return queries;
}

const GameObject* AnimatedThing::getGameObject() const
{
    const ThingOwnerQueries& queries = thingOwnerQueries();
    return queries.owner ? queries.owner(this) : nullptr;
}

bool AnimatedThing::isPlayerThing() const
{
    const ThingOwnerQueries& queries = thingOwnerQueries();
    return queries.isPlayer && queries.isPlayer(this);
}

f32 AnimatedThing::getCollisionAspectRatio() const
{
    return species ? species->collisionAspectRatio : 1.0f;
}

f32 AnimatedThing::getAnchorZ() const
{
    return species ? species->anchorZ : 0.0f;
}

const char* AnimatedThing::getSpeciesName() const
{
    return species ? species->name : "";
}

void AnimatedThing::setPositionOrientation(const Vec3& to, const Quat& q, bool traceCell)
{
    if (traceCell) {
        setPositionOrientation(to, q);
        return;
    }
    // Without tracing, the thing keeps its current cell wherever the new position lies; the caller
    // answers for the two matching.
    placeInCell(to, q, currentCell);
}

void AnimatedThing::changeCell(zym::Cell* cell)
{
    // The position stays the same, so the origin and the bounds need no refresh.
    moveTo(position, cell);
}

const void* AnimatedThing::findMarker(const char* name) const
{
    return BodyInstanceList::findMarker(name);
}
