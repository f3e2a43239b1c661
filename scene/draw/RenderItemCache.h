// The shared render-item cache: drawable objects that draw a mesh with the same lights, light
// values and shading factors share one render item, reference counted by its owners, so that each
// distinct item is built, refreshed and set up once per render pass however many objects draw it.
//
// An owner's use in every pass: build a key (CachedRenderItem::init, then its lights, light
// values, factors and mesh), acquire the entry for it, refresh the entry's item when
// beginRefresh says so, draw it (the short path when the draw stamp says another owner drew it
// already) and release the entry when the owner goes. Main thread only.
#pragma once

#include "core/Types.h"
#include "scene/draw/RenderItem.h"

#include <cstdint>
#include <map>

struct CachedRenderItem {
    using Item = RenderItem;
    static constexpr int kMaxLights = 10;
    static constexpr int kMaxLightValues = 8;

    // All zero, the light list empty.
    static void init(CachedRenderItem& record);
    // Mesh, light values, lights and factors alike; factors compare exactly, so NaN never matches.
    static bool equals(const CachedRenderItem& a, const CachedRenderItem& b);
    static s32 addRef(CachedRenderItem& entry);
    // Destroys and frees the render item, and empties the light list.
    static void destroy(CachedRenderItem& entry);

    s32 lightCount() const { return s32(lightsEnd - lights); }
    void addLight(const void* light); // dropped when the ten slots are full
    // True once per pass: the stamp is taken and the owner refreshes the item.
    bool beginRefresh(u32 passStamp);
    // Whether another owner drew the item in this pass; the stamp is taken either way.
    bool drawnThisPass(u32 passStamp);

    // The key: only these fields matter in a lookup.
    const void* lights[kMaxLights];           // the owner's light references, not owned
    const void** lightsEnd;                   // one past the last used slot of lights
    s32 lightValueCount;                      // 0..8
    const void* lightValues[kMaxLightValues]; // the owner's lights, not owned
    f32 factors[3];
    std::uintptr_t meshKey; // the mesh object's address
    // The entry.
    s32 serial; // 1, 2, ... in the order the cache made its entries: the owners' draw sort key
    u32 refreshStamp;
    u32 drawStamp;
    s32 refCount;
    Item* item; // owned
};

class RenderItemCache {
public:
    ~RenderItemCache(); // frees the map's nodes; owners have released their entries

    // The first entry of the key's mesh, in insertion order, that equals the key; null when none.
    CachedRenderItem* find(const CachedRenderItem& key) const;
    // A new entry for the key with a fresh item and one reference, after the mesh's other entries.
    CachedRenderItem* create(const CachedRenderItem& key);
    // One reference less; at 0 the entry and its item are destroyed, freed and unlisted. Returns
    // the references left (0 also for an entry that is not listed, which is not freed).
    s32 release(CachedRenderItem* entry);
    // Clears the prepared flag of every entry of the mesh: their next use rebuilds them.
    void invalidateMesh(std::uintptr_t meshKey);
    // The owner's step for a pass: keeps held when it equals the key, else releases it and takes a
    // reference on the entry found for the key, or a new one. Returns what the owner now holds.
    CachedRenderItem* acquire(CachedRenderItem* held, const CachedRenderItem& key);

    size_t size() const { return entries.size(); }

private:
    // Looked up by mesh, never walked in address order where it reaches a draw.
    std::multimap<std::uintptr_t, CachedRenderItem*> entries;
    s32 madeEntries = 0;
};

// The process-wide cache, made on first use.
RenderItemCache& renderItemCache();
// The renderer's wrapper: every render item drawing the mesh is rebuilt at its next use.
void invalidateMeshRenderItems(const void* mesh);
