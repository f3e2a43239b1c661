#include "gameobject/behavior/DispatchFrame.h"

#include "core/Memory.h"

DispatchFrame::~DispatchFrame()
{
    if (!stack)
        return;
    for (DispatchFrame** link = &stack->top; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

const char* DispatchFrame::getName() const
{
    return "unknown dispatch frame";
}

void* DispatchFrame::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void DispatchFrame::operator delete(void* block)
{
    memFree(block);
}
