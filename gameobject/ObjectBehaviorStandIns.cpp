/*
 * Initializing this array calls both accessors, which constructs the two class records.
 */
#include "gameobject/ObjectBehaviorStandIns.h"

namespace {

[[maybe_unused]] const fw::RTTI* const registered[] = {
    &KillObjectStandIn::classRecord(),
    &ZUvoSetPropertyStandIn::classRecord(),
};

} // namespace
