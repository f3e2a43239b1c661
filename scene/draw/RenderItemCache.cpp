/*
 * Keeps render items in a multimap by mesh address: acquire keeps the held entry, joins an equal
 * one or makes a new one, and release frees an entry when its last reference goes. The pass stamps
 * live in the shared entry, so the first owner to call beginRefresh with a new stamp gets true and
 * the others false, while drawnThisPass answers the other way round. One owner's refresh and draw
 * thus spare the rest the work.
 */
#include "scene/draw/RenderItemCache.h"

#include "core/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

void CachedRenderItem::init(CachedRenderItem& record)
{
    std::memset(&record, 0, sizeof record);
    // The end pointer points into the record's own array, so a plain copy of a record still points
    // into its source.
    record.lightsEnd = record.lights;
}

// Lights and light values are compared by position, so the same lights added in another order make
// a different key.
bool CachedRenderItem::equals(const CachedRenderItem& a, const CachedRenderItem& b)
{
    if (a.meshKey != b.meshKey || a.lightValueCount != b.lightValueCount || a.lightCount() != b.lightCount())
        return false;
    const s32 values = std::clamp(a.lightValueCount, 0, kMaxLightValues);
    for (s32 i = 0; i < values; ++i)
        if (a.lightValues[i] != b.lightValues[i])
            return false;
    for (s32 i = 0; i < a.lightCount(); ++i)
        if (a.lights[i] != b.lights[i])
            return false;
    return a.factors[0] == b.factors[0] && a.factors[1] == b.factors[1] && a.factors[2] == b.factors[2];
}

s32 CachedRenderItem::addRef(CachedRenderItem& entry)
{
    return ++entry.refCount;
}

void CachedRenderItem::destroy(CachedRenderItem& entry)
{
    if (entry.item) {
        entry.item->~Item();
        memFreeAligned(entry.item);
        entry.item = nullptr;
    }
    entry.lightsEnd = entry.lights;
}

void CachedRenderItem::addLight(const void* light)
{
    if (lightCount() < kMaxLights)
        *lightsEnd++ = light;
}

bool CachedRenderItem::beginRefresh(u32 passStamp)
{
    if (refreshStamp == passStamp)
        return false;
    refreshStamp = passStamp;
    return true;
}

bool CachedRenderItem::drawnThisPass(u32 passStamp)
{
    const bool drawn = drawStamp == passStamp;
    drawStamp = passStamp;
    return drawn;
}

RenderItemCache::~RenderItemCache() = default;

CachedRenderItem* RenderItemCache::find(const CachedRenderItem& key) const
{
    const auto range = entries.equal_range(key.meshKey);
    for (auto it = range.first; it != range.second; ++it)
        if (CachedRenderItem::equals(*it->second, key))
            return it->second;
    return nullptr;
}

CachedRenderItem* RenderItemCache::create(const CachedRenderItem& key)
{
    auto* entry = static_cast<CachedRenderItem*>(memAllocZeroed(sizeof(CachedRenderItem)));
    std::memcpy(entry, &key, sizeof key);
    // The copied end pointer still refers to the key's array, so it is set again within the entry:
    // three lights give lights + 3.
    entry->lightsEnd = entry->lights + key.lightCount();
    void* block = memAllocAligned(32, sizeof(CachedRenderItem::Item));
    entry->item = new (block) CachedRenderItem::Item();
    // The key's stamps are not taken over. With 0 here, a pass stamp of 0 would read as already
    // refreshed and drawn, so passes need nonzero stamps.
    entry->refreshStamp = 0;
    entry->drawStamp = 0;
    entry->refCount = 1;
    // Positive, and the same from run to run wherever the heap puts the entry.
    madeEntries = madeEntries == INT32_MAX ? 1 : madeEntries + 1;
    entry->serial = madeEntries;
    entries.emplace(entry->meshKey, entry); // after the entries already under the key
    return entry;
}

// The entry's own node is unlisted: matching by key would miss an entry whose factors are NaN
// (it equals nothing, itself included) and leave it listed and never freed.
s32 RenderItemCache::release(CachedRenderItem* entry)
{
    if (--entry->refCount > 0)
        return entry->refCount;
    const auto range = entries.equal_range(entry->meshKey);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second != entry)
            continue;
        CachedRenderItem::destroy(*entry);
        memFree(entry);
        entries.erase(it);
        break;
    }
    return 0;
}

void RenderItemCache::invalidateMesh(std::uintptr_t meshKey)
{
    const auto range = entries.equal_range(meshKey);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->item)
            it->second->item->invalidate();
}

CachedRenderItem* RenderItemCache::acquire(CachedRenderItem* held, const CachedRenderItem& key)
{
    if (held && CachedRenderItem::equals(*held, key))
        return held;
    CachedRenderItem* found = find(key);
    // The entry found cannot be the held one, which has just failed the same comparison, so this
    // release cannot free it before its reference is added.
    if (held)
        release(held);
    if (found) {
        CachedRenderItem::addRef(*found);
        return found;
    }
    return create(key);
}

RenderItemCache& renderItemCache()
{
    static RenderItemCache cache;
    return cache;
}

void invalidateMeshRenderItems(const void* mesh)
{
    // The address is the lookup key, so this must be the same pointer the owners stored as
    // meshKey.
    renderItemCache().invalidateMesh(reinterpret_cast<std::uintptr_t>(mesh));
}
