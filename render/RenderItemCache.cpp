/*
 * Keeps reference-counted render items in a multimap ordered by mesh address, so a lookup compares
 * only the entries of one mesh. A user calls find first and create when it returns null, then ends
 * with release.
 */
#include "render/RenderItemCache.h"

#include "core/Memory.h"

#include <algorithm>
#include <map>
#include <new>

namespace {

std::multimap<std::uintptr_t, CachedRenderItem*>& entries()
{
    static std::multimap<std::uintptr_t, CachedRenderItem*> map;
    return map;
}

} // namespace

bool CachedRenderItem::equals(const CachedRenderItem& a, const CachedRenderItem& b)
{
    // Slots past the counts are ignored. The clamp keeps a count such as 12 from reading beyond
    // the 10 light slots.
    return a.meshKey == b.meshKey && a.lightValueCount == b.lightValueCount &&
           std::equal(a.lightValues, a.lightValues + std::clamp(a.lightValueCount, 0, kCachedLightValues),
                      b.lightValues) &&
           a.lightSlotCount == b.lightSlotCount &&
           std::equal(a.lights, a.lights + std::clamp(a.lightSlotCount, 0, kCachedLightSlots), b.lights) &&
           a.factors[0] == b.factors[0] && a.factors[1] == b.factors[1] && a.factors[2] == b.factors[2];
}

namespace RenderItemCache {

CachedRenderItem* find(const CachedRenderItem& key)
{
    auto [first, last] = entries().equal_range(key.meshKey);
    // The reference count is left alone here; a caller that keeps the entry adds its own.
    for (auto at = first; at != last; ++at)
        if (CachedRenderItem::equals(*at->second, key))
            return at->second;
    return nullptr;
}

CachedRenderItem* create(const CachedRenderItem& key)
{
    auto* entry = new (memAllocZeroed(sizeof(CachedRenderItem))) CachedRenderItem(key);
    // The key's copy also brought its stamps, count and item pointer, so these are set afresh.
    entry->refreshStamp = entry->drawStamp = 0;
    entry->refCount = 1;
    entry->item = new (memAllocAligned(32, sizeof(RenderItemStub))) RenderItemStub();
    entries().emplace(entry->meshKey, entry); // after the entries of the same key
    return entry;
}

s32 release(CachedRenderItem* entry)
{
    if (--entry->refCount > 0)
        return entry->refCount;
    // The entry is looked up by meshKey, which must therefore stay unchanged after create.
    auto [first, last] = entries().equal_range(entry->meshKey);
    for (auto at = first; at != last; ++at) {
        if (at->second != entry)
            continue;
        entries().erase(at);
        entry->item->~RenderItemStub();
        memFreeAligned(entry->item);
        entry->~CachedRenderItem();
        memFree(entry);
        // Erasing ended the iterator's life, so the loop must stop here.
        break;
    }
    return 0;
}

void invalidateMesh(std::uintptr_t meshKey)
{
    auto [first, last] = entries().equal_range(meshKey);
    for (auto at = first; at != last; ++at)
        at->second->item->invalidate();
}

u32 entryCount()
{
    return u32(entries().size());
}

} // namespace RenderItemCache
