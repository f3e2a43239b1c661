/*
 * Starts effect graphs with their sounds and holds the running graph through a weak link. The
 * by-name calls look up the graph and its sound and end in EffectHandle::play, which builds an
 * instance, binds it and only then links it. The other methods forward to the linked instance and
 * do nothing once it is gone. The flags kept beside the link are read by release, which runs first
 * in play and attach and again in the destructor, so an instance is let go by the flags stored
 * with it.
 */
#include "scene/EffectHandle.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "scene/NodeGraphResource.h"
#include "scene/SceneContext.h"

#include <cstring>

namespace {

// These index both the context's allocator table and the heap defaults, so the two tables have to
// keep the same order.
constexpr int kLevelAllocatorIndex = 0;
constexpr int kEffectAllocatorIndex = 1;

} // namespace

Allocator& effectAllocator(bool level)
{
    const SceneContext* context = sceneContext();
    const int index = level ? kLevelAllocatorIndex : kEffectAllocatorIndex;
    return context ? *context->allocators[index] : defaultHeapAllocators[index];
}

Scheduler* effectScheduler()
{
    return gameScheduler;
}

CellIdList cellListOf(u16 cellId)
{
    CellIdList cells;
    cells.add(cellId);
    return cells;
}

CellIdList currentCellList()
{
    const SceneContext* context = sceneContext();
    return cellListOf(context ? context->currentCellId : kNoCellId);
}

void startEffectSound(const void* wave, const Matrix44* matrix, bool positional, f32 volume, f32 minDistance,
                      f32 maxDistance)
{
    if (!wave)
        return;
    // A matrix alone does not make the sound 3D: without positional, the flag is not asked for and
    // the distances below are ignored.
    const bool placed = matrix && positional;
    SoundVoice* voice = SoundVoices::start(nullptr, soundDefinition(wave), placed ? kVoiceFlag3D : 0u);
    if (!voice)
        return;
    if (voice->is3D())
        voice->setPosition(placed ? matrix->row(3) : Vec3{0.0f, 0.0f, 0.0f});
    // Only negative volumes are passed on: -6 is set, while 0 or 3 leaves the voice as it started.
    if (volume < 0.0f)
        voice->setVolume(volume);
    if (placed && minDistance > 0.0f)
        voice->setMinDistance(minDistance);
    if (placed && maxDistance > 0.0f)
        voice->setMaxDistance(maxDistance);
    voice->play(0.0f);
    voice->release(); // back to the pool by itself once it stops
}

EffectHandle::~EffectHandle()
{
    release();
}

void EffectHandle::play(NodeGraphResource* node, const void* wave, const CellIdList& cells, u32 playFlags,
                        GraphOwner* owner, const Matrix44* matrix, Scheduler* scheduler, int group)
{
    // Released before the null test, so playing nothing still empties the handle.
    release();
    if (!node && !wave)
        return;
    if (wave) {
        Matrix44 ownerMatrix;
        const Matrix44* at = matrix;
        if (!at && owner) {
            // Set to identity first because an owner may leave the matrix untouched, as
            // EffectHolder::getWorldMatrix does.
            mat44Identity(ownerMatrix);
            owner->getWorldMatrix(ownerMatrix);
            at = &ownerMatrix;
        }
        // The sound starts before the graph is looked at, so it plays even when there is no graph
        // or its bind fails.
        startEffectSound(wave, at, at != nullptr);
    }
    if (!node)
        return;
    auto* instance = new NodeGraphInstance(scheduler ? scheduler : effectScheduler(), group);
    if (!instance->bind(node, cells, owner, effectAllocator(playFlags & kLevelAllocator), matrix))
        return; // the instance list keeps it until it is purged
    // Written only after the bind has succeeded; a failed one leaves the handle empty with flags
    // at 0, as release left it.
    flags = playFlags;
    link.set(instance);
    if (playFlags & kUnloadWhenOwnerLost)
        instance->flags |= NodeGraph::kUnloadWhenOwnerLost;
}

void EffectHandle::attach(NodeGraphInstance* instance, u32 attachFlags, GraphOwner* owner,
                          const Matrix44* matrix)
{
    release();
    if (!instance)
        return;
    flags = attachFlags;
    link.set(instance);
    if (attachFlags & kUnloadWhenOwnerLost)
        instance->flags |= NodeGraph::kUnloadWhenOwnerLost;
    // A null owner leaves the instance's owner as it is, unlike setOwner, which passes null on to
    // detach.
    if (owner)
        instance->linkOwner(owner);
    if (matrix)
        instance->setMatrix(*matrix);
}

void EffectHandle::release()
{
    // With neither bit set, the instance is neither unloaded nor detached; the handle merely
    // forgets it. Both requests need the link, so it is reset last.
    if (NodeGraphInstance* instance = getInstance()) {
        if (flags & kUnloadOnRelease)
            instance->requestUnload(false);
        if (flags & kDetachOnRelease)
            instance->linkOwner(nullptr);
    }
    link.reset();
    flags = 0;
}

void EffectHandle::setMatrix(const Matrix44& matrix)
{
    if (NodeGraphInstance* instance = getInstance())
        instance->setMatrix(matrix);
}

void EffectHandle::setOwner(GraphOwner* owner)
{
    if (NodeGraphInstance* instance = getInstance())
        instance->linkOwner(owner);
}

void EffectHandle::clearOwner()
{
    setOwner(nullptr);
}

void EffectHandle::setCells(const CellIdList& cells)
{
    if (NodeGraphInstance* instance = getInstance())
        instance->setCells(cells);
}

void EffectHandle::requestUnload(bool deferred)
{
    if (NodeGraphInstance* instance = getInstance())
        instance->requestUnload(deferred);
}

void EffectHandle::attachToBone(const char* name)
{
    if (NodeGraphInstance* instance = getInstance())
        instance->attachToBone(name);
}

TransformNode* EffectHandle::findTransform(const char* name) const
{
    NodeGraphInstance* instance = getInstance();
    return instance ? instance->findTransformByName(name) : nullptr;
}

Node* EffectHandle::findLinkNode(const char* name) const
{
    NodeGraphInstance* instance = getInstance();
    return instance ? instance->findLinkNode(name) : nullptr;
}

bool effectSoundName(const char* effectName, char (&out)[kEffectNameCapacity])
{
    static constexpr char kEffects[] = "fx/";
    static constexpr char kSounds[] = "sounds/";
    out[0] = '\0';
    const char* at = effectName ? std::strstr(effectName, kEffects) : nullptr;
    if (!at)
        return false;
    const size_t before = size_t(at - effectName);
    // sizeof counts the terminator, hence the 1 taken off. For "level/fx/spark", before is 6, rest
    // is "spark" and length is 6 + 7 + 5 = 18, which gives "level/sounds/spark".
    const char* rest = at + sizeof kEffects - 1;
    const size_t length = before + sizeof kSounds - 1 + std::strlen(rest);
    // length leaves out the terminator, so 259 still fits and 260 does not. The swap adds four
    // characters, so an effect name longer than 255 gets no sound.
    if (length >= kEffectNameCapacity)
        return false;
    std::memcpy(out, effectName, before);
    std::memcpy(out + before, kSounds, sizeof kSounds - 1);
    std::strcpy(out + before + sizeof kSounds - 1, rest);
    return true;
}

void playEffectByName(const char* name, EffectHandle& handle, const CellIdList& cells, u32 flags,
                      GraphOwner* owner, const Matrix44* matrix, Scheduler* scheduler, int group)
{
    // Returns without touching the handle, so an effect already held plays on. A name whose two
    // lookups both give null still reaches play, which empties the handle.
    if (!name || !*name)
        return;
    char soundName[kEffectNameCapacity];
    const void* wave =
        effectSoundName(name, soundName) ? ResourceManager::find(soundName, kSoundDefinitionTag) : nullptr;
    auto* node = static_cast<NodeGraphResource*>(ResourceManager::find(name, kNodeGraphTag));
    handle.play(node, wave, cells, flags, owner, matrix, scheduler, group);
}

void playEffect(const char* name, EffectHandle& handle, const CellIdList& cells, u32 flags, GraphOwner* owner,
                const Matrix44* matrix, int group)
{
    playEffectByName(name, handle, cells, flags, owner, matrix, effectScheduler(),
                     group < 0 ? SCHED_FX : group);
}
