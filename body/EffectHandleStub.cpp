/*
 * Keeps what play was given; release clears the instance and host but leaves effect, cell and
 * flags.
 */
#include "body/EffectHandleStub.h"

void EffectHandle::play(const void* played, u16 inCell, EffectHost* bound, Scheduler*, u32 playFlags)
{
    effect = played;
    cell = inCell;
    host = bound;
    flags = playFlags;
}

void EffectHandle::release()
{
    graphInstance = nullptr;
    host = nullptr;
}
