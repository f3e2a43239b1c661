/*
 * Keeps a character's bodies as nodes of a circular linked list and answers questions about them
 * by id or across the whole list. Creating or removing a body ends in sortByParent, which turns
 * parent ids into node pointers and moves parents in front of the bodies attached to them; the
 * update pass relies on that order. Lookups by id walk the list, and the time functions work on
 * the entry that currentEntryOf gives for a channel. makeBodyRef packs a body id with a bone or
 * marker, and resolveRef splits the two again.
 */
#include "body/BodyInstanceList.h"

#include "core/Memory.h"
#include "core/String.h"

#include <new>

namespace {

void unlink(BodyListLinks* links)
{
    links->previous->next = links->next;
    links->next->previous = links->previous;
    links->next = links->previous = links;
}

void insertBefore(BodyListLinks* place, BodyListLinks* links)
{
    // The old predecessor is read from place->previous, so that link is overwritten last. With the
    // list head as place, the node lands at the end.
    links->next = place;
    links->previous = place->previous;
    place->previous->next = links;
    place->previous = links;
}

BodyInstanceNode* findIn(const BodyListLinks& head, int id)
{
    for (BodyListLinks* at = head.next; at != &head; at = at->next)
        if (static_cast<BodyInstanceNode*>(at)->id == id)
            return static_cast<BodyInstanceNode*>(at);
    return nullptr;
}

} // namespace

BodyRef makeBodyRef(int id, TransformRef ref)
{
    if (id < 0 || id > kMaxBodyRefId || (ref & kTransformRefIndexMask) > kMaxBodyRefIndex)
        return 0;
    // The id goes into bits 8 to 11, so id 2 with ref 5 gives 0x205. An index of 256 or more would
    // spill into those bits, which is why it is refused above.
    return BodyRef(id) << 8 | ref;
}

BodyInstanceList::BodyInstanceList(Scheduler* clock) : scheduler(clock)
{
    sentinel.next = sentinel.previous = &sentinel;
}

BodyInstanceList::~BodyInstanceList()
{
    while (BodyInstanceNode* node = first()) {
        node->instance.release();
        unlink(node);
        node->~BodyInstanceNode();
        memFree(node);
    }
}

bool BodyInstanceList::create(int id, const BodyResource* body, int parentId, const char* attachName)
{
    remove(id);
    auto* node = new (memAllocZeroed(sizeof(BodyInstanceNode))) BodyInstanceNode();
    node->next = node->previous = node;
    node->instance.init(body, scheduler);
    node->id = id;
    node->parentId = parentId;
    strlcpy(node->attachName, sizeof node->attachName, attachName ? attachName : "");
    insertBefore(&sentinel, node);
    // The sort runs before instanceCreated, so the hook finds parent and attachRef already looked
    // up.
    sortByParent();
    instanceCreated(*node);
    return true;
}

bool BodyInstanceList::remove(int id)
{
    BodyInstanceNode* node = findNode(id);
    if (!node)
        return false;
    node->instance.release();
    unlink(node);
    node->~BodyInstanceNode();
    memFree(node);
    // Bodies that were attached to the freed node still hold its address in parent, so the sort
    // that rebuilds these links must follow before the next update.
    sortByParent();
    return true;
}

BodyInstanceNode* BodyInstanceList::findNode(int id) const
{
    return findIn(sentinel, id);
}

// Parents before the bodies attached to them: each node taken from the old order pulls its chain
// of parents that are not placed yet in front of it. A body named as its own parent stays
// unattached.
void BodyInstanceList::sortByParent()
{
    BodyListLinks pending;
    pending.next = pending.previous = &pending;
    while (sentinel.next != &sentinel) {
        BodyListLinks* at = sentinel.next;
        unlink(at);
        insertBefore(&pending, at);
    }
    while (pending.next != &pending) {
        auto* node = static_cast<BodyInstanceNode*>(pending.next);
        unlink(node);
        insertBefore(&sentinel, node);
        node->parent = nullptr;
        BodyInstanceNode* cur = node;
        // Creating body 2 (parent 1), then 1 (parent 0), then 0 gives the orders 2, then 1 2, then
        // 0 1 2: in the last sort body 1 is taken first, finds 0 still pending and pulls it in
        // front.
        while (cur->parentId != -1 && !cur->parent && cur->parentId != cur->id) {
            BodyInstanceNode* parent = findIn(sentinel, cur->parentId);
            const bool placed = parent != nullptr;
            if (!placed)
                parent = findIn(pending, cur->parentId);
            // A parent id without a node leaves parent null; the body stays unattached until a
            // later sort finds that id.
            if (!parent)
                break;
            cur->parent = parent;
            cur->attachRef = parent->instance.makeTransformRef(cur->attachName);
            if (placed)
                break;
            unlink(parent);
            insertBefore(cur, parent);
            cur = parent;
        }
        if (cur->parentId == -1)
            cur->attachRef = 0;
    }
}

BodyInstance* BodyInstanceList::findById(int id) const
{
    BodyInstanceNode* node = findNode(id);
    return node ? &node->instance : nullptr;
}

// ---- Channel times by id.

namespace {

f32 clipLength(const BlendEntry& entry)
{
    return entry.clip ? entry.clip->length : 0.0f;
}

} // namespace

void BodyInstanceList::setNormalizedTime(int id, int channel, f32 fraction)
{
    if (BodyInstance* instance = findById(id)) {
        BlendEntry& entry = instance->currentEntryOf(channel);
        entry.time = fraction * clipLength(entry);
    }
}

f32 BodyInstanceList::getNormalizedTime(int id, int channel) const
{
    BodyInstance* instance = findById(id);
    if (!instance)
        return 0.0f;
    const BlendEntry& entry = instance->currentEntryOf(channel);
    const f32 length = clipLength(entry);
    return length > 0.0f ? entry.time / length : 0.0f;
}

f32 BodyInstanceList::getTime(int id, int channel) const
{
    BodyInstance* instance = findById(id);
    return instance ? instance->currentEntryOf(channel).time : 0.0f;
}

f32 BodyInstanceList::getLength(int id, int channel) const
{
    BodyInstance* instance = findById(id);
    return instance ? clipLength(instance->currentEntryOf(channel)) : 0.0f;
}

u32 BodyInstanceList::getChannelFlags(int id, int channel) const
{
    BodyInstance* instance = findById(id);
    return instance ? instance->currentEntryOf(channel).flags : 0;
}

void BodyInstanceList::setTimeAll(int channel, f32 time)
{
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        node->instance.currentEntryOf(channel).time = time;
}

void BodyInstanceList::setNormalizedTimeAll(int channel, f32 fraction)
{
    for (BodyInstanceNode* node = first(); node; node = nextOf(node)) {
        BlendEntry& entry = node->instance.currentEntryOf(channel);
        entry.time = fraction * clipLength(entry);
    }
}

void BodyInstanceList::setFadeTime(f32 time)
{
    const f32 shortest = 1.0f / 4096.0f;
    // playAnim puts the fade time of its channel back to the default, so a value set here lasts
    // until the next play on channel 0. A time of 0 or NaN becomes 1/4096.
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        node->instance.fadeTime[0] = time > shortest ? time : shortest;
}

// ---- Searches.

MarkerState* BodyInstanceList::findMarker(const char* name) const
{
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        if (MarkerState* marker = node->instance.findMarker(name))
            return marker;
    return nullptr;
}

// The search ends at the first body that knows the name; the answer is still 0 when that body's id
// or index does not fit a BodyRef.
BodyRef BodyInstanceList::findRef(const char* name)
{
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        if (const TransformRef ref = node->instance.makeTransformRef(name))
            return makeBodyRef(node->id, ref);
    return 0;
}

bool BodyInstanceList::resolveRef(BodyRef ref, TransformRecord& out) const
{
    // 0x1205 splits into id 2 (0x12 & 15) and the TransformRef 0x1005: the mask 0xF0FF drops the
    // id bits and keeps the four bits above them.
    BodyInstance* instance = findById(int(ref >> 8) & kMaxBodyRefId);
    if (!instance)
        return false;
    instance->resolveTransformRef(TransformRef(ref & 0xF0FF), out);
    return true;
}
