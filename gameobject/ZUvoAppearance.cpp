/*
 * Constructs the appearance base's type record, a root without a parent name, during static
 * initialisation.
 */
#include "gameobject/ZUvoAppearance.h"

#include "core/RTTI.h"

namespace zuvo {

namespace {

[[maybe_unused]] const fw::RTTI* const registered = &ZUvoAppearance::classRecord();

} // namespace

const fw::RTTI& ZUvoAppearance::classRecord()
{
    static const fw::RTTI record("zuvo::ZUvoAppearance", nullptr);
    return record;
}

} // namespace zuvo
