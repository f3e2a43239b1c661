#include "scene/nodes/EffectNodes.h"

namespace {

// The pair slots of P pairs from first on fit the record's values.
bool holdsPairs(const NodeDefinition& definition, u32 first, u32 nameCount)
{
    return u64(first) + u64(nameCount / 2) * 2 <= definition.attributeCount;
}

} // namespace

const char* checkEffectDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const EffectDefinition&>(definition);
    if (!bounds.holdsTextOrNone(record.effectName.get()))
        return "the effect name lies outside the graph or is not terminated";
    if (!holdsPairs(definition, kEffectFirstPair, record.nameCount))
        return "its pair names name more attributes than it has";
    if (record.nameCount == 0)
        return nullptr;
    const RelPtr<const char>* names = record.names.get();
    if (!names || !bounds.holds(names, u64(record.nameCount) * 4))
        return "its pair names lie outside the graph";
    for (u32 k = 0; k < record.nameCount; ++k)
        if (!names[k].get() || !bounds.holdsText(names[k].get()))
            return "a pair name lies outside the graph or is not terminated";
    return nullptr;
}

const char* checkEffectControlDefinition(const NodeDefinition& definition, const NodeResourceBounds&)
{
    const auto& record = reinterpret_cast<const EffectControlDefinition&>(definition);
    const NodeExtraAttributes* extra = definition.extraAttributes.get();
    if (record.nameCount > (extra ? extra->numericCount : 0u))
        return "it counts more pair names than its extra attributes have";
    if (!holdsPairs(definition, kEffectControlFirstPair, record.nameCount))
        return "its pair names name more attributes than it has";
    return nullptr;
}
