// The cells a node graph, or one of its nodes, belongs to: up to four 16-bit world cell ids
// (static cells first, then dynamic ones) followed by the end marker.
#pragma once

#include "core/Types.h"

constexpr u16 kNoCellId = 0xFFFF;

struct CellIdList {
    static constexpr int kCapacity = 4;

    CellIdList()
    {
        for (u16& id : ids)
            id = kNoCellId;
    }

    int count() const
    {
        int n = 0;
        while (n < kCapacity && ids[n] != kNoCellId)
            ++n;
        return n;
    }
    // Appends an id; false, keeping the list, when it is full or the id is the end marker.
    bool add(u16 id)
    {
        const int n = count();
        if (n == kCapacity || id == kNoCellId)
            return false;
        ids[n] = id;
        return true;
    }

    u16 ids[kCapacity + 1]; // the ids, then kNoCellId
};
