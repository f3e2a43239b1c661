#include "gameobject/SharedFlag.h"

#include "core/SpareBlocks.h"

#include <new>

namespace {

int liveCells = 0;

// Every behaviour takes a cell and drops it again when it ends: spare cells are kept for the
// next one.
using SpareCells = SpareBlocks<u32(sizeof(SharedFlag)), 64>;

} // namespace

void SharedFlag::create(SharedFlag*& holder)
{
    holder = new (SpareCells::take()) SharedFlag;
    ++liveCells;
}

void SharedFlag::share(SharedFlag*& holder, SharedFlag* source)
{
    holder = source;
    if (source)
        ++source->references;
}

void SharedFlag::release(SharedFlag*& holder)
{
    SharedFlag* cell = holder;
    holder = nullptr;
    if (!cell || --cell->references != 0)
        return;
    cell->~SharedFlag();
    SpareCells::give(cell);
    --liveCells;
}

void SharedFlag::assign(SharedFlag*& holder, SharedFlag* source)
{
    if (holder == source)
        return; // releasing first could free the very cell about to be shared
    release(holder);
    share(holder, source);
}

int SharedFlag::liveCount()
{
    return liveCells;
}
