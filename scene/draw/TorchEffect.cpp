/*
 * Sends new and delete of torches through the core memory functions as a pair.
 */
#include "scene/draw/TorchEffect.h"

#include "core/Memory.h"

void* TorchEffect::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void TorchEffect::operator delete(void* block)
{
    memFree(block);
}
