/*
 * Builds the Control_IceDragon class record while the program's statics are initialised.
 */
#include "gameobject/ComplexObjectStandIns.h"

namespace {

[[maybe_unused]] const fw::RTTI* const registered[] = {
    &Control_IceDragon::classRecord(),
};

} // namespace
