/*
 * Validates sequencer records and plays their segments. An evaluation moves the time by one step,
 * then follows successor links until none applies, so several segments can be passed at once. The
 * position lives entirely in the CURRENT_SEG and CURRENT_TIME attributes, which is why a reset or
 * a loaded state needs no other bookkeeping than the active flags.
 */
#include "scene/nodes/SequencerNode.h"

#include "core/String.h"

#include <cstdlib>
#include <cstring>

const char* checkSequencerDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const SequencerDefinition&>(definition);
    const u64 segments = record.segmentCount;
    // Worked in 64 bits, since a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
    if (4 + 4 * segments > definition.attributeCount)
        return "more segments than the node has attributes for";
    if (const RelPtr<const s8>* lists = record.successors.get()) {
        if (!bounds.holds(lists, segments * 4))
            return "the successor table lies outside the graph";
        for (u64 k = 0; k < segments; ++k)
            if (!bounds.holdsTextOrNone(reinterpret_cast<const char*>(lists[k].get())))
                return "a successor list lies outside the graph or is not terminated";
    }
    if (const RelPtr<const char>* names = record.attributeNames.get()) {
        if (!bounds.holds(names, u64(definition.attributeCount) * 4))
            return "the attribute name table lies outside the graph";
        // The first four names are not checked because they are never read: both lookups below
        // start at index 4.
        for (u32 i = 4; i < definition.attributeCount; ++i)
            if (!bounds.holdsTextOrNone(names[i].get()))
                return "an attribute name lies outside the graph or is not terminated";
    }
    return nullptr;
}

// With S = 3, a value of 3.9 names segment 3, while 0.9 and 4.0 name none.
u32 SequencerNode::currentSegment() const
{
    // Truncated toward zero; NaN and values past S name no segment.
    const f32 current = values[CURRENT_SEG];
    return current >= 1.0f && current < f32(segmentCount()) + 1.0f ? u32(current) : 0;
}

// The segment must be 1 or more, as it indexes the table at segment - 1. For the list -3, 2, 0 an
// immediate search considers only segment 3; a search at the end tries 3, then 2. List order
// decides between enabled entries.
u32 SequencerNode::nextSegment(u32 segment, bool immediateOnly) const
{
    const RelPtr<const s8>* lists = record().successors.get();
    const s8* entry = lists ? lists[segment - 1].get() : nullptr;
    if (!entry)
        return 0;
    const u32 count = segmentCount();
    for (; *entry != 0; ++entry) {
        if (immediateOnly && *entry > 0)
            continue;
        const u32 next = u32(std::abs(int(*entry)));
        if (next > count)
            continue;
        if (values[enableOf(next)] != 0.0f) // NaN counts as enabled
            return next;
    }
    return 0;
}

void SequencerNode::evaluate(u32)
{
    f32* v = values;
    if (v[ENABLE] == 0.0f)
        return;
    const u32 current = currentSegment();
    if (current == 0)
        return;
    // A negative or NaN rate counts as 0: the clock stands still, but links are still followed.
    const f32 rate = v[RATE] > 0.0f ? v[RATE] : 0.0f;
    const f32 step = stepTime() * rate;
    f32 t = v[CURRENT_TIME];
    const f32 start = v[startOf(current)], end = v[endOf(current)];
    bool reached;
    if (start <= end) {
        t += step;
        reached = t >= end;
    } else {
        t -= step;
        reached = t <= end;
    }

    const u32 count = segmentCount();
    // Before the end only immediate links count; at the end the whole list does.
    u32 next = nextSegment(current, !reached);
    u32 following = current;
    bool stopped = reached;
    u32 hops = 0;
    while (next != 0) {
        following = next;
        // Time left over from the previous segment is dropped, so the successor begins exactly at
        // its start.
        t = v[startOf(next)];
        // A zero-length segment is finished on entry, so its ordinary successors are open to the
        // next search.
        stopped = v[startOf(next)] == v[endOf(next)];
        if (next == current) {
            stopped = false; // back where it began: that segment starts again
            break;
        }
        // Bounds a cycle that does not contain the current segment, which the test above cannot
        // catch. With 3 segments the fifth link gives up.
        if (hops > count) {
            stopped = true; // a cycle of zero-length segments gives up
            break;
        }
        ++hops;
        next = nextSegment(next, !stopped);
    }
    // Removes the overshoot: a segment ending at 2 whose clock reached 2.15 holds 2. It still
    // counts as reached later, so a successor enabled afterwards can be taken.
    if (next == 0 && stopped)
        t = v[endOf(following)]; // a finished segment holds its end; a zero-length one is passed

    v[CURRENT_TIME] = t;
    v[CURRENT_SEG] = f32(following);
    // Cleared before the other is set, because both may be the same segment, which must end up
    // active.
    v[activeOf(current)] = 0.0f;
    v[activeOf(following)] = 1.0f;
    if (!stopped)
        rearm();
}

void SequencerNode::reset()
{
    // CURRENT_SEG and CURRENT_TIME are kept, so enabling the node again resumes from there.
    if (const u32 current = currentSegment())
        values[activeOf(current)] = 0.0f;
    values[ENABLE] = 0.0f;
}

bool SequencerNode::loadState(NodeStateStream& stream)
{
    // Must precede the load, which can replace CURRENT_SEG and with it the knowledge of which flag
    // was set.
    if (const u32 current = currentSegment())
        values[activeOf(current)] = 0.0f;
    const bool loaded = Node::loadState(stream);
    if (const u32 current = currentSegment())
        values[activeOf(current)] = 0.0f;
    return loaded;
}

// The index is not tested; callers keep it between 4 and the attribute count.
const char* SequencerNode::recordName(int index) const
{
    const RelPtr<const char>* names = record().attributeNames.get();
    return names ? names[index].get() : nullptr;
}

int SequencerNode::findAttribute(const char* name) const
{
    const int extra = Node::findAttribute(name);
    if (extra >= 0 || !record().attributeNames.get())
        return extra;
    for (int i = 4; i < int(attributeCount()); ++i) {
        const char* own = recordName(i);
        if (own && std::strcmp(own, name) == 0)
            return i;
    }
    return -1;
}

void SequencerNode::getAttributeName(int index, char out[kAttributeNameCapacity]) const
{
    if (index < 4 || index >= int(attributeCount()) || !record().attributeNames.get()) {
        Node::getAttributeName(index, out);
        return;
    }
    const char* name = recordName(index);
    strlcpy(out, kAttributeNameCapacity, name ? name : "");
}
