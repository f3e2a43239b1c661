/*
 * Keeps one name pointer per id in a mutable array; ids without an initialiser start null, and
 * setting replaces the pointer.
 */
#include "body/AnimTableStandIns.h"

namespace animTableStub {

namespace {

const char* names[kStandardAnimCount] = {nullptr, "idle", "walk", "run"};

} // namespace

const char* standardAnimName(int id)
{
    return id >= 0 && id < kStandardAnimCount ? names[id] : nullptr;
}

void setStandardAnimName(int id, const char* name)
{
    if (id >= 0 && id < kStandardAnimCount)
        names[id] = name;
}

} // namespace animTableStub
