// The shared render-item cache: drawables that would draw one mesh with the same lights, light
// values and shading factors share one reference-counted render item, refreshed at most once per
// gather. Keys and entries have the same shape; in a key only the fields up to meshKey matter.
// Main thread only.
#pragma once

#include "core/Types.h"
#include "render/RenderItemStub.h"

#include <cstdint>

constexpr int kCachedLightSlots = 10;
constexpr int kCachedLightValues = 8;

struct CachedRenderItem {
    // Owners build keys on their stack this way: everything empty.
    void init() { *this = CachedRenderItem{}; }
    static bool equals(const CachedRenderItem& a, const CachedRenderItem& b);

    const void* lights[kCachedLightSlots] = {};
    s32 lightSlotCount = 0; // used slots of lights
    s32 lightValueCount = 0;
    const void* lightValues[kCachedLightValues] = {};
    f32 factors[3] = {};
    std::uintptr_t meshKey = 0; // the mesh's address; the cache's order
    u32 refreshStamp = 0;       // gather stamp of the last refresh of item
    u32 drawStamp = 0;          // gather stamp of the last full draw of item
    s32 refCount = 0;
    RenderItemStub* item = nullptr; // owned by the entry
};

namespace RenderItemCache {

CachedRenderItem* find(const CachedRenderItem& key);   // the first equal entry; null when none
CachedRenderItem* create(const CachedRenderItem& key); // reference count 1, after its equals
// Drops one reference; at zero the entry and its render item are freed. Returns the count left.
s32 release(CachedRenderItem* entry);
// Every render item of that mesh rebuilds its material at its next use.
void invalidateMesh(std::uintptr_t meshKey);
u32 entryCount();

} // namespace RenderItemCache
