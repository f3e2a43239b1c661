#include "input/CombatTranslator.h"

// Made on first use, so a static initialiser elsewhere may ask for it; registered before main.
const fw::RTTIStub& CombatTranslator::classRecord()
{
    static const fw::RTTIStub record("CombatTranslator", "ZUvoBipedTranslator", 0);
    return record;
}

namespace {

[[maybe_unused]] const fw::RTTIStub& registered = CombatTranslator::classRecord();

} // namespace
