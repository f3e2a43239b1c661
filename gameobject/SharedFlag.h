// A reference-counted one-byte flag shared by several holders: one of them raises it and all the
// others see it. Behaviours started together share one so that they stop together, and a starter
// holding the same cell learns from the count whether its behaviour still lives. Holders keep a
// pointer to the cell; the release that drops the count to 0 frees it.
#pragma once

#include "core/Types.h"

struct SharedFlag {
    u8 set = 0;         // raised by a holder to tell every other holder
    u32 references = 1; // holders of the cell

    // A new cell (set 0, one reference) in the holder. An exhausted heap is fatal.
    static void create(SharedFlag*& holder);
    // The holder takes one more reference to the source holder's cell (none when it has none).
    static void share(SharedFlag*& holder, SharedFlag* source);
    // Drops the holder's reference, freeing the cell on the last one; the holder becomes null.
    static void release(SharedFlag*& holder);
    // release, then share.
    static void assign(SharedFlag*& holder, SharedFlag* source);

    static int liveCount(); // cells not yet freed
};
