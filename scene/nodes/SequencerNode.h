// The "sequencer" node: plays a timeline of segments. Each segment runs from its start time to its
// end time (backwards when the start lies after the end); its successor list says which segment
// follows, either once it reaches its end or at once, as soon as that segment is enabled. The
// node publishes the current segment, the time within it and one active flag per segment, and
// re-arms itself (bit 31) while its clock runs.
#pragma once

#include "scene/Node.h"

struct SequencerDefinition {
    NodeDefinition node;
    u32 segmentCount; // S; the node has at least 4 + 4S attributes
    // S successor lists, entry k - 1 for segment k; none: no segment has successors. A list is
    // signed bytes ended by 0: +s follows at the end of the segment, -s at once; a list of none
    // has no entries.
    RelPtr<const RelPtr<const s8>> successors;
    u32 unused24;
    // One name per attribute index (attributeCount entries); those from index 4 on name the
    // per-segment attributes. None: the catalogue's names.
    RelPtr<const RelPtr<const char>> attributeNames;
};
static_assert(sizeof(SequencerDefinition) == 0x2c);

// The record check of the resource check: null when the record is sound.
const char* checkSequencerDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

class SequencerNode : public Node {
public:
    enum : u32 { ENABLE, RATE, CURRENT_SEG, CURRENT_TIME };
    // Segment k (from 1) has its attributes at 4k and on.
    static constexpr u32 activeOf(u32 segment) { return 4 * segment; }
    static constexpr u32 enableOf(u32 segment) { return 4 * segment + 1; }
    static constexpr u32 startOf(u32 segment) { return 4 * segment + 2; }
    static constexpr u32 endOf(u32 segment) { return 4 * segment + 3; }

    // Advances the clock by the step time times a positive rate, follows the successor links and
    // writes the outputs without marking anything; re-arms unless the timeline has stopped.
    void evaluate(u32 dirtyMask) override;
    // Clears the current segment's active flag and switches the node off.
    void reset() override;
    // The saved values, with the active flag of the segment current before and after cleared.
    bool loadState(NodeStateStream& stream) override;
    // The extra attributes, then the record's per-segment names in index order.
    int findAttribute(const char* name) const override;
    void getAttributeName(int index, char out[kAttributeNameCapacity]) const override;

    u32 segmentCount() const { return record().segmentCount; }
    // The current segment, 1..S; 0 when currentSeg names none.
    u32 currentSegment() const;
    // The first enabled segment of the successor list of segment; with immediateOnly only the
    // links taken at once count. 0 when none; entries outside 1..S are skipped.
    u32 nextSegment(u32 segment, bool immediateOnly) const;

private:
    const SequencerDefinition& record() const
    {
        return *reinterpret_cast<const SequencerDefinition*>(definition);
    }
    const char* recordName(int index) const; // null when the record names none
};
