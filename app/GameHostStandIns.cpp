/*
 * Keeps one hit count, handed out by reference so callers can reset it.
 */
#include "app/GameHostStandIns.h"

namespace levelGoalsStub {

u32& flaggedHits()
{
    static u32 count = 0;
    return count;
}

void countFlaggedHit()
{
    ++flaggedHits();
}

} // namespace levelGoalsStub
