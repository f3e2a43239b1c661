#include "input/CombatTranslator.h"

// Made on first use, so a static initialiser elsewhere may ask for it; registered before main.
const fw::RTTI& CombatTranslator::classRecord()
{
    static const fw::RTTI record("CombatTranslator", "ZUvoBipedTranslator", 0);
    return record;
}

namespace {

[[maybe_unused]] const fw::RTTI& registered = CombatTranslator::classRecord();

} // namespace
