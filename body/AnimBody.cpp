/*
 * Plays queued animation clips on a body built of layers and draws the result. A layer here and a
 * body instance in the BodyInstanceList share one id, so the two are added and removed together
 * and findById leads from one to the other. The body is its own scheduler task: run() advances the
 * clips, moves each ended queue entry on, holds layers at pauses until the others arrive, then
 * books itself for the next tick. draw() eases a level of detail from the camera distance and
 * draws each layer's meshes, marker labels and bone labels by pass. Bodies and clips that are not
 * yet loaded are found through an index and loaded on demand.
 */
#include "body/AnimBody.h"

#include "body/AnimatedThing.h"
#include "core/GameSchedulers.h"
#include "core/ListResource.h"
#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "render/DebugText.h"
#include "render/Device.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// One value for all bodies: each updateLod() call moves it from wherever the last call left it.
f32 g_animBodyLod = 0.0f;

namespace {

constexpr ResourceTag kBodyTag = makeResourceTag("body");
constexpr ResourceTag kAnimationTag = makeResourceTag("banm");
constexpr ResourceTag kNodeTag = makeResourceTag("node");
constexpr ResourceTag kIndexTag = makeResourceTag("minf");
constexpr u16 kAnimBodyRenderFlags = 0x0005;
constexpr u32 kQueuePlayFlags = PLAY_RESTART;
constexpr u32 kEffectPlayFlags = 9;
constexpr f32 kBoundsGrowth = 2.0f;
constexpr s32 kPassOpaque = 0x01;
constexpr s32 kPassTransparent = 0x04;
constexpr f32 kLabelColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr int kPathCapacity = 260;

// The file the index names for an entry, or null.
const char* indexFileName(const NameTableEntry& entry)
{
    const ListItem* item = listItemOf(entry);
    return item ? item->fileName() : nullptr;
}

// The index is the game's own data: a path that leaves the data folder is not loaded.
bool insideDataFolder(const char* path)
{
    if (!path || !path[0] || path[0] == '/' || path[0] == '\\')
        return false;
    // Each part of the path is tested as a whole name. In "a/../b" the second part is ".." and the
    // path is refused, while "..x" or "a..b" is an ordinary name and passes.
    for (const char* part = path; part; part = std::strpbrk(part, "/\\")) {
        if (*part == '/' || *part == '\\')
            ++part;
        if (part[0] == '.' && part[1] == '.' && (part[2] == '\0' || part[2] == '/' || part[2] == '\\'))
            return false;
    }
    return true;
}

// Looks among the loaded resources first, so the index and the disk are touched only on a miss.
// After the load the name is looked up again, since the index gives just the file; the result is
// still null if that file does not hold the name under this tag.
const void* findLazy(const char* name, ResourceTag tag, const char* indexName)
{
    if (const void* found = ResourceManager::find(name, tag))
        return found;
    const void* index = ResourceManager::find(indexName, kIndexTag);
    const NameTableEntry* entry = index ? NameTable::findAfterHeader(index, name) : nullptr;
    const char* file = entry ? indexFileName(*entry) : nullptr;
    ResourceGroup* group = permanentGroup();
    // A missing index, entry or item arrives here as a null file, which insideDataFolder()
    // refuses, so one test covers them all.
    if (!group || !insideDataFolder(file))
        return nullptr;
    group->load(file, false, true);
    return ResourceManager::find(name, tag);
}

// The index's check: its name table, every entry's item with its file name and record table, and
// every record with its name lie inside it (the layout is core/ListResource.h's).
const char* checkAnimationIndex(const void* data, u32 size)
{
    return checkListResource(data, size);
}

CheckedResourceLoadHook indexLoadHook(kIndexTag, "animation index", checkAnimationIndex);

// Either scheduler may be missing, so the result can be null; that is why the body tests
// Task::scheduler before it schedules anything.
Scheduler* previewScheduler()
{
    return gameScheduler ? gameScheduler : applicationScheduler;
}

// An id of -1 stands for all layers. The next pointer is read after fn returns, so fn must not
// delete the layer it is given; removeLayer() walks the list itself for that reason.
template <typename Fn> void forLayers(AnimBodyLayer* layers, s32 id, Fn fn)
{
    for (AnimBodyLayer* layer = layers; layer; layer = layer->next)
        if (id == -1 || layer->id == id)
            fn(*layer);
}

} // namespace

// Layers

bool AnimBodyLayer::isVisible(int bit) const
{
    // Bit 37, for example, is bit 5 of word 1. A bit out of range reads as hidden, and
    // setVisible() ignores it.
    return bit >= 0 && bit < kVisibleBits && (visible[bit / 32] & (1u << (bit % 32))) != 0;
}

void AnimBodyLayer::setVisible(int bit, bool on)
{
    if (bit < 0 || bit >= kVisibleBits)
        return;
    if (on)
        visible[bit / 32] |= 1u << (bit % 32);
    else
        visible[bit / 32] &= ~(1u << (bit % 32));
}

// Effect proxies

void EffectProxyHost::getWorldMatrix(Matrix44& out) const
{
    owner->getWorldMatrix(out);
}

void EffectProxyHost::getCellIds(std::vector<u16>& out) const
{
    owner->getCellIds(out);
}

// Points are looked up in the one instance of the proxy's layer, while the place and the cells
// come from the whole body.
u32 EffectProxyHost::findPoint(const char* name) const
{
    return instance->makeTransformRef(name);
}

void EffectProxyHost::getPoint(u32 reference, TransformRecord& out) const
{
    clearPointRecord(out);
    instance->resolveTransformRef(TransformRef(reference), out);
}

// The body

AnimBody::AnimBody() : BodyInstanceList(previewScheduler())
{
    // Replaces the low three bits with 101 in binary and keeps the others as the base set them.
    flags = u16((flags & ~0x0007) | kAnimBodyRenderFlags);
    // The task needs its scheduler before scheduleAt() below. The first run is booked for the
    // current tick, and each run books the one after.
    setScheduler(BodyInstanceList::scheduler);
    if (Task::scheduler)
        scheduleAt(Task::scheduler->currentTick);
}

AnimBody::~AnimBody()
{
    // The layers' effects go while the body and its instances still stand, since each proxy points
    // to both. The playlist effect has the body itself as its host, so it is released here too.
    removeLayer(-1);
    deleteLayerEffects(-1);
    playlistEffect.requestUnload(false);
    playlistEffect.release();
}

AnimBodyLayer* AnimBody::findLayer(s32 id) const
{
    for (AnimBodyLayer* layer = layers; layer; layer = layer->next)
        if (layer->id == id)
            return layer;
    return nullptr;
}

const BodyResource* AnimBody::findBodyLazy(const char* name, const char* indexName)
{
    return static_cast<const BodyResource*>(findLazy(name, kBodyTag, indexName));
}

const Animation* AnimBody::findAnimLazy(const char* name, const char* indexName)
{
    return static_cast<const Animation*>(findLazy(name, kAnimationTag, indexName));
}

s32 AnimBody::addLayer(const char* bodyName, s32 parentId, const char* attachName)
{
    // Without the index no layer is added, even if the body resource is already loaded.
    if (!ResourceManager::find(kIndexName, kIndexTag))
        return -1;
    // The id is kept in lastLayerId only once the instance exists, so a failed call uses up no id.
    // removeLayer() does not give ids back.
    const s32 id = lastLayerId + 1;
    const BodyResource* body = findBodyLazy(bodyName, kIndexName);
    if (!body || !create(id, body, parentId, attachName))
        return -1;
    auto* layer = new AnimBodyLayer;
    layer->id = id;
    layer->setVisible(0, true);
    layer->next = layers;
    layers = layer;
    lastLayerId = id;
    update(0.0f);
    recomputeBounds();
    return id;
}

void AnimBody::removeLayer(s32 id)
{
    // The queue and the effects are cleared before the instance goes: clearQueue() stops the clip
    // through findById(), and the proxies point to the instance.
    clearQueue(id);
    deleteLayerEffects(id);
    for (AnimBodyLayer** at = &layers; *at;) {
        AnimBodyLayer* layer = *at;
        if (id != -1 && layer->id != id) {
            at = &layer->next;
            continue;
        }
        *at = layer->next;
        // The instance is removed by the layer's id, so this must come before the layer is
        // deleted.
        remove(layer->id);
        delete layer;
    }
}

bool AnimBody::bindAnimScript(const char* path, AnimQueueEntry& entry)
{
    // The character is the path's second component, the clip its last.
    char character[kPathCapacity] = {};
    // For "chars/keeper/walk" the slashes are at 5 and 12, so the character is the 6 letters
    // "keeper" and the clip is "walk". With fewer than two slashes the character stays empty.
    const char* first = std::strchr(path, '/');
    const char* second = first ? std::strchr(first + 1, '/') : nullptr;
    if (first && second)
        std::snprintf(character, sizeof character, "%.*s", int(second - first - 1), first + 1);
    const char* slash = std::strrchr(path, '/');
    const char* clip = slash ? slash + 1 : path;
    entry.script = findAnimScript(character, clip);
    if (entry.script.empty())
        return false;
    std::snprintf(entry.name, sizeof entry.name, "%s", clip);
    return true;
}

bool AnimBody::queueAnimation(const char* path, s32 layer, bool loop)
{
    const Animation* animation = findAnimLazy(path, kIndexName);
    if (!animation)
        return false;
    // The effect: from the last '/' back, "<before>/fx/fx_<after>".
    const void* effect = nullptr;
    // For "chars/keeper/walk" this tries "chars/keeper/fx/fx_walk", then
    // "chars/fx/fx_keeper/walk", and stops at the first one found. Having no effect is no failure.
    for (int i = int(std::strlen(path)) - 1; i >= 0 && !effect; --i) {
        if (path[i] != '/')
            continue;
        char name[kPathCapacity];
        std::snprintf(name, sizeof name, "%.*s/fx/fx_%s", i, path, path + i + 1);
        effect = ResourceManager::find(name, kNodeTag);
    }
    bool queued = false;
    // Each matching layer gets an entry of its own, which it owns; the animation and the effect
    // are shared pointers to resources. With no matching layer nothing is queued and the result is
    // false.
    forLayers(layers, layer, [&](AnimBodyLayer& target) {
        auto* entry = new AnimQueueEntry;
        entry->animation = animation;
        entry->effect = effect;
        entry->loop = loop ? 1 : 0;
        // The result is not needed: without a script the entry's script stays empty, and
        // startNext() then starts none.
        bindAnimScript(path, *entry);
        AnimQueueEntry** tail = &target.queue;
        while (*tail)
            tail = &(*tail)->next;
        *tail = entry;
        queued = true;
    });
    return queued;
}

// A pause is an entry without an animation, the mark startNext() looks for. A free-running layer
// becomes one heading for a pause, so run() makes the layers already waiting wait for it as well.
void AnimBody::addPause(s32 layer)
{
    forLayers(layers, layer, [](AnimBodyLayer& target) {
        AnimQueueEntry** tail = &target.queue;
        while (*tail)
            tail = &(*tail)->next;
        *tail = new AnimQueueEntry;
        if (target.state == LAYER_FREE_RUNNING)
            target.state = LAYER_TO_PAUSE;
    });
}

void AnimBody::clearQueue(s32 layer)
{
    forLayers(layers, layer, [this](AnimBodyLayer& target) {
        for (AnimQueueEntry* entry = target.queue; entry;) {
            AnimQueueEntry* next = entry->next;
            delete entry;
            entry = next;
        }
        // current points into the queue just deleted, so it is cleared with it. The state goes
        // back to free-running so that no other layer waits for a pause this one no longer has.
        target.queue = nullptr;
        target.current = nullptr;
        target.state = LAYER_FREE_RUNNING;
        if (BodyInstance* instance = findById(target.id))
            instance->playAnim(nullptr, 0, 0);
    });
}

void AnimBody::deleteLayerEffects(s32 layer)
{
    forLayers(layers, layer, [](AnimBodyLayer& target) {
        for (EffectProxyHost* proxy = target.proxies; proxy;) {
            EffectProxyHost* next = proxy->next;
            delete proxy;
            proxy = next;
        }
        target.proxies = nullptr;
    });
}

bool AnimBody::attachEffectToLayer(s32 layerId, const char* effectPath)
{
    AnimBodyLayer* layer = findLayer(layerId);
    BodyInstance* instance = layer ? findById(layerId) : nullptr;
    if (!instance)
        return false;
    // The layer owns the proxy, and deleteLayerEffects() frees it. The proxy is the effect's host,
    // so the effect follows this layer's instance.
    auto* proxy = new EffectProxyHost(this, instance);
    proxy->next = layer->proxies;
    layer->proxies = proxy;
    proxy->handle.play(static_cast<NodeGraphResource*>(ResourceManager::find(effectPath, kNodeTag)), nullptr,
                       cellListOf(getCellId()), kEffectPlayFlags, proxy, nullptr, Task::scheduler, SCHED_FX);
    return true;
}

void AnimBody::recomputeBounds()
{
    // A fixed cube of 4 units a side about the position, whatever the pose: at (10, 0, 3) it runs
    // from (8, -2, 1) to (12, 2, 5).
    const Vec3 grow = {kBoundsGrowth, kBoundsGrowth, kBoundsGrowth};
    bounds = {position - grow, position + grow};
    SceneThing::setBounds(bounds);
}

// The run

void AnimBody::startNext(AnimBodyLayer& layer, BodyInstance* instance)
{
    // The queue must not be empty. Entries stay in it after playing and the end wraps to the head:
    // with A and B queued, the order is A, B, A, and a single entry follows itself.
    AnimQueueEntry* next = layer.current && layer.current->next ? layer.current->next : layer.queue;
    if (!next->animation) {
        layer.state = LAYER_AT_PAUSE;
        // Nothing is played, but current moves onto the pause so that the next call steps past it.
        layer.current = next;
        return;
    }
    if (instance)
        instance->playAnim(next->animation, kQueuePlayFlags | (next->loop ? 0u : PLAY_IMMEDIATE), 0);
    // The body has one playlist effect for all its layers, so an entry starting on any layer ends
    // the effect of the one before, even when it brings none itself.
    playlistEffect.requestUnload(false);
    if (next->effect)
        playlistEffect.play(static_cast<NodeGraphResource*>(const_cast<void*>(next->effect)), nullptr,
                            cellListOf(getCellId()), kEffectPlayFlags, this, nullptr, Task::scheduler,
                            SCHED_FX);
    if (!next->script.empty() && Task::scheduler)
        startAnimScript(next->script, Task::scheduler, 0, 0);
    layer.current = next;
}

void AnimBody::run()
{
    // Clips advance first, so that the ended flags tested below are those of this tick.
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        node->instance.advanceEntries();
    bool again = layers != nullptr;
    // A pause is a meeting point. If layer 1 reaches its pause while layer 2, still playing, heads
    // for one, layer 1 waits. Once layer 2 arrives too, waiting is set and running is not, both go
    // back to LAYER_TO_PAUSE, and another pass starts their next entries in the same tick.
    // Free-running layers hold nobody up.
    while (again) {
        bool waiting = false, running = false;
        for (AnimBodyLayer* layer = layers; layer; layer = layer->next) {
            if (!layer->queue)
                continue;
            BodyInstance* instance = findById(layer->id);
            if (layer->state == LAYER_AT_PAUSE) {
                waiting = true;
                continue;
            }
            const BlendEntry* entry = instance ? &instance->currentEntryOf(0) : nullptr;
            // A layer that has played nothing yet has no clip on its entry, so this also starts
            // the first entry of a fresh queue.
            if (!entry || !entry->clip || (entry->flags & ENTRY_ENDED)) {
                startNext(*layer, instance);
                waiting |= layer->state == LAYER_AT_PAUSE;
            }
            running |= layer->state == LAYER_TO_PAUSE;
        }
        again = waiting && !running;
        if (again)
            for (AnimBodyLayer* layer = layers; layer; layer = layer->next)
                if (layer->state == LAYER_AT_PAUSE)
                    layer->state = LAYER_TO_PAUSE;
    }
    update(0.0f);
    recomputeBounds();
    // A booking covers one run only; without this the queues would stop after the current tick.
    if (Task::scheduler)
        scheduleAt(Task::scheduler->currentTick + 1);
}

// Level of detail and drawing

f32 AnimBody::updateLod(f32 distance)
{
    // With thresholds 5, 10, 20 and 40, a distance of 12 gives level 2 and anything over 40 gives
    // level 4. The thresholds must ascend, as the count stops at the first one not exceeded.
    int level = 0;
    while (level < 4 && distance > lodThresholds[level])
        ++level;
    if (!autoLod)
        level = manualLod;
    const f32 target = f32(level);
    if (g_animBodyLod != target) {
        const Scheduler* frame = Scheduler::instance();
        const f32 rate = frame ? frame->tickRate : 0.0f;
        // At 60 ticks a second the step is 1/30, so a whole level takes 30 calls. Without a
        // scheduler the rate counts as 1, which avoids a division by zero and makes the step 2,
        // enough to reach the target at once.
        const f32 step = 1.0f / (0.5f * std::max(rate, 1.0f));
        if (g_animBodyLod < target)
            g_animBodyLod = std::min(std::max(g_animBodyLod + step, target - 1.0f), target);
        else
            g_animBodyLod = std::max(std::min(g_animBodyLod - step, target + 1.0f), target);
    }
    return g_animBodyLod;
}

Quat& AnimBody::renderOrientation(Quat& out) const
{
    out = orientation;
    return out;
}

void AnimBody::draw(s32 pass)
{
    Matrix44 world;
    getWorldMatrix(world);
    // The camera distance only counts when the level is chosen from it; with no camera there is
    // none to measure.
    f32 distance = 0.0f;
    const SceneContext* scene = sceneContext();
    if (autoLod && scene && scene->cameraStack && scene->cameraStack->top()) {
        const Vec3 d = scene->cameraStack->top()->position() - position;
        distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    const f32 lod = updateLod(distance);
    for (AnimBodyLayer* layer = layers; layer; layer = layer->next)
        drawLayer(*layer, findById(layer->id), pass, world, lod);
}

void AnimBody::drawLayer(const AnimBodyLayer& layer, BodyInstance* instance, s32 pass, const Matrix44& world,
                         f32 lod)
{
    if (!instance)
        return;
    if ((pass & kPassOpaque) && layer.isVisible(0)) {
        if (gfx::g_device)
            gfx::g_device->setWorld(world);
        const int models = instance->resource->modelCount;
        // Bodies may have fewer models than there are levels: with 3 models a level of 3.4 becomes
        // 2.0, the last model with no blend.
        const f32 l = std::max(0.0f, std::min(lod, f32(models - 1)));
        int level = int(std::floor(l));
        f32 f = l - f32(level);
        // currentModel is a lower bound: a level below it is raised to it, and the blend is
        // dropped because the fraction belonged to the other level.
        if (level < instance->currentModel) {
            level = instance->currentModel;
            f = 0.0f;
        }
        if (level != instance->currentModel) {
            instance->currentModel = level;
            instance->markUsedBones();
        }
        // The next higher level, which updateLod() picks for greater distances, or -1 after the
        // last model.
        const int finer = level + 1 < models ? level + 1 : -1;
        // One of the two models is drawn at a full 1.0 throughout the change while the other comes
        // or goes: at f = 0.25 the next one is at 0.5, and at f = 0.75 the next one is full and
        // this one is at 0.5.
        if (f < 0.5f) {
            instance->drawModel(*this, level, false, false, 1.0f);
            if (2.0f * f > 0.0f && finer >= 0)
                instance->drawModel(*this, finer, false, false, 2.0f * f);
        } else if (finer >= 0) {
            instance->drawModel(*this, finer, false, false, 1.0f);
            if (2.0f - 2.0f * f > 0.0f)
                instance->drawModel(*this, level, false, false, 2.0f - 2.0f * f);
        }
    }
    if (pass & kPassOpaque) {
        const int markers = instance->markerCount();
        for (int m = 0; m < markers; ++m) {
            // The visible bits hold the markers first and the bones right after them: with 3
            // markers, bone 0 is at kFirstMarkerBit + 3. Bits therefore shift with the body's
            // marker count.
            if (!layer.isVisible(AnimBodyLayer::kFirstMarkerBit + m))
                continue;
            const PoseSample& pose = instance->markers[m].current;
            Matrix44 local, placed;
            mat44FromQuatTranslation(
                local, {pose[POSE_TRANSLATION], pose[POSE_TRANSLATION + 1], pose[POSE_TRANSLATION + 2]},
                {pose[0], pose[1], pose[2], pose[3]});
            mat44Multiply(placed, local, world);
            char label[128];
            // A star after the name shows that the marker's weight is at least one half.
            std::snprintf(label, sizeof label, "%s%s", instance->resource->markerName(m),
                          pose[POSE_WEIGHT] >= 0.5f ? "*" : "");
            const f32 origin[3] = {0.0f, 0.0f, 0.0f};
            queueDebugText3D(placed, origin, label, kLabelColour);
        }
        const int bones = instance->boneCount();
        for (int b = 0; b < bones; ++b) {
            if (!layer.isVisible(AnimBodyLayer::kFirstMarkerBit + markers + b))
                continue;
            Matrix44 placed;
            // A bone without a parent is labelled at the body's own origin.
            if (instance->poses[b].parent)
                mat44Multiply(placed, instance->poses[b].model, world);
            else
                placed = world;
            const f32 origin[3] = {0.0f, 0.0f, 0.0f};
            queueDebugText3D(placed, origin, instance->resource->boneName(b), kLabelColour);
        }
    }
    if ((pass & kPassTransparent) && layer.isVisible(0)) {
        // Set again here because this pass may come in a call without the opaque one.
        if (gfx::g_device)
            gfx::g_device->setWorld(world);
        instance->draw(*this, true, false, 1.0f, lod);
    }
}

// Effect host

void AnimBody::getWorldMatrix(Matrix44& out) const
{
    mat44FromQuatTranslation(out, position, orientation);
}

void AnimBody::getCellIds(std::vector<u16>& out) const
{
    out.clear();
    const u16 id = getCellId();
    // A body in no cell reports an empty list, never the kNoCell value.
    if (id != zym::kNoCell)
        out.push_back(id);
}

u32 AnimBody::findPoint(const char* name) const
{
    return const_cast<AnimBody*>(this)->findRef(name);
}

void AnimBody::getPoint(u32 reference, TransformRecord& out) const
{
    clearPointRecord(out);
    resolveRef(reference, out);
}
