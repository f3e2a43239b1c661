// Keyed float curves stored in resource data and evaluated in place: a chain of cubic Hermite
// segments with per-key tangents, any of which can be a step, and a repeat behaviour before the
// first and after the last key. Skeletal animation reads one per animated channel; node-graph
// links pass values through them.
//
// The records are read from files, so the evaluators never read outside the key array or divide
// by a zero span: a keyed curve without keys gives 0, one with a single key gives that key's
// value, and a segment or key range of no length holds the value at its start.
#pragma once

#include "core/Types.h"

// What a curve does at or before its first key (pre) and at or after its last (post). Other
// values make the evaluation answer 0 there.
enum CurveInfinity : u8 {
    CI_CONSTANT = 0,          // hold the end key's value
    CI_LINEAR = 1,            // extend along the end key's tangent
    CI_CYCLE = 2,             // repeat the key range
    CI_CYCLE_WITH_OFFSET = 3, // repeat, each repetition shifted by the change across the range
    CI_OSCILLATE = 4,         // repeat forwards and backwards
};

// Tangents are slopes in value per unit of time. An outTangent of +infinity makes the segment
// from this key a step; a non-finite inTangent counts as 0 where it ends a segment.
struct AnimCurveKey {
    f32 time; // strictly increasing along the array
    f32 value;
    f32 inTangent;
    f32 outTangent;
};
static_assert(sizeof(AnimCurveKey) == 16);

// The caller holds a segment cursor between evaluations; -1 means none.
struct AnimCurve {
    u8 preInfinity;  // CurveInfinity
    u8 postInfinity; // CurveInfinity
    u8 isConstant;   // nonzero: value holds the whole curve and there are no keys
    u8 channel;      // the value this curve drives, for the animation evaluator
    union {
        f32 value;    // constant curves
        u32 keyCount; // keyed curves
    };
    s32 keys; // self-relative offset from this field to the key array; 1 = none

    f32 evaluate(f32 t, int& cursor) const;
    // No repeat behaviour: outside the key range the end segments' cubics extend.
    f32 evaluateSimple(f32 t) const;
    // Keyed curves, no repeat behaviour; tries the cursor's segment and the next before searching.
    f32 evaluateCached(f32 t, int& cursor) const;

    // The key array, or null for a constant curve or one without keys.
    const AnimCurveKey* keyArray() const;
    // Whether the record and its whole key array lie inside [begin, end): loaders check every
    // curve of a file before it is evaluated.
    bool fitsIn(const void* begin, const void* end) const;

    // A heap copy, released with memFree: the record with its own copy of the keys right behind
    // it in the same block, so the 32-bit offset always reaches them. A constant curve is the
    // record alone (allocation failure is fatal); null when a key array cannot be had.
    static AnimCurve* clone(const AnimCurve& curve);
    // Leaves a clone without keys; their memory goes with the record, which stays the holder's.
    static void freeKeys(AnimCurve* clone);
};
static_assert(sizeof(AnimCurve) == 12);
