// The "effect" node, which plays a named effect as a graph instance at its place and passes values
// into it and back, and the "effectControl" node inside the effect's graph, the other end of that
// link. Both carry P pairs of attributes named by their definitions: P inputs first, then P
// outputs.
#pragma once

#include "scene/NodeGraphResource.h"

// The effect node's record: its pair names are its own list, inputs first.
struct EffectDefinition {
    LocatorDefinition locator;
    RelPtr<const char> effectName; // none: the node cannot be built
    u32 nameCount;                 // 2P
    RelPtr<const RelPtr<const char>> names;
};
static_assert(sizeof(EffectDefinition) == 0x34);

// The effect-control node's record: its pair names are the first nameCount numeric names of the
// definition's extra block, inputs first (their own extra slots hold nothing the node uses).
struct EffectControlDefinition {
    NodeDefinition node;
    u32 nameCount; // 2P
};
static_assert(sizeof(EffectControlDefinition) == 0x20);

constexpr u32 kEffectFirstPair = 11;
constexpr u32 kEffectControlFirstPair = 4;

const char* checkEffectDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkEffectControlDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
