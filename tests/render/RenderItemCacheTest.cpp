/*
 * Checks the cache that lets owners with equal keys share one reference-counted render item.
 * keyFor builds a key from addresses and factors, the cache turns it into an entry through acquire
 * or create, and each reference is given back through release, whose result is the number of
 * references left. The tests cover sharing and splitting, key equality, lookup order, invalidation
 * by mesh and the marks that limit work to once per pass. Entries are released before their cache
 * goes out of scope.
 */
#include "scene/draw/RenderItemCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Stand-ins for lights and meshes: only their addresses matter.
int lightA, lightB, lightC, valueA, valueB, valueC;
int meshOne, meshTwo;

// The first and last factors are fixed, so the factor argument varies the middle one alone. The
// mesh is identified by its address as an integer and is never dereferenced here.
CachedRenderItem keyFor(const void* mesh, std::initializer_list<const void*> lights, f32 factor = 1.0f,
                        std::initializer_list<const void*> values = {&valueA, &valueB})
{
    CachedRenderItem key;
    CachedRenderItem::init(key);
    for (const void* light : lights)
        key.addLight(light);
    for (const void* value : values)
        key.lightValues[key.lightValueCount++] = value;
    key.factors[0] = 0.5f;
    key.factors[1] = factor;
    key.factors[2] = 2.0f;
    key.meshKey = reinterpret_cast<std::uintptr_t>(mesh);
    return key;
}

TEST(RenderItemCache, IdenticalOwnersShareAndAChangedFactorSplits)
{
    RenderItemCache cache;
    const CachedRenderItem key = keyFor(&meshOne, {&lightA, &lightB});
    // A null first argument stands for an owner that holds no entry yet.
    CachedRenderItem* first = cache.acquire(nullptr, key);
    CachedRenderItem* second = cache.acquire(nullptr, key);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_NE(first->item, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first->item) % 32, 0u);
    EXPECT_EQ(first->lightsEnd, first->lights + 2); // points into the entry, not the key

    // The second owner changes a factor: a new entry of its own, the old one keeps one owner.
    CachedRenderItem* changed = cache.acquire(second, keyFor(&meshOne, {&lightA, &lightB}, 1.5f));
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->refCount, 1);
    EXPECT_EQ(first->refCount, 1);
    // Unchanged, it keeps what it holds.
    EXPECT_EQ(cache.acquire(changed, keyFor(&meshOne, {&lightA, &lightB}, 1.5f)), changed);
    EXPECT_EQ(changed->refCount, 1);
    // A result of 0 means the entry is gone, so the pointer must not be used after it.
    EXPECT_EQ(cache.release(changed), 0);
    EXPECT_EQ(cache.release(first), 0);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(RenderItemCache, ReleasingTheLastReferenceUnlistsTheEntry)
{
    RenderItemCache cache;
    const CachedRenderItem key = keyFor(&meshOne, {&lightA});
    // create gives the entry one reference; addRef makes it two, hence the results 1 and then 0
    // below.
    CachedRenderItem* entry = cache.create(key);
    CachedRenderItem::addRef(*entry);
    EXPECT_EQ(cache.release(entry), 1);
    EXPECT_EQ(cache.find(key), entry);
    EXPECT_EQ(cache.release(entry), 0);
    EXPECT_EQ(cache.find(key), nullptr);
    EXPECT_EQ(cache.size(), 0u);
}

struct EqualsCase {
    const char* name;
    // A function instead of a stored key, so that each key is built when its test runs.
    CachedRenderItem (*other)();
    bool equal;
};

// The reference key: lights A and B, values A and B, factors 0.5, 1 and 2. The unequal cases below
// each depart from it in one respect.
CachedRenderItem baseKey()
{
    return keyFor(&meshOne, {&lightA, &lightB});
}

const EqualsCase kEqualsCases[] = {
    {"Same", [] { return baseKey(); }, true},
    {"LightsInOtherOrder",
     [] {
         return keyFor(&meshOne, {&lightB, &lightA});
     },
     false},
    {"OneLightMore",
     [] {
         return keyFor(&meshOne, {&lightA, &lightB, &lightC});
     },
     false},
    {"OtherMesh",
     [] {
         return keyFor(&meshTwo, {&lightA, &lightB});
     },
     false},
    {"OtherFactor",
     [] {
         return keyFor(&meshOne, {&lightA, &lightB}, 0.75f);
     },
     false},
    {"OtherLightValue",
     [] {
         return keyFor(&meshOne, {&lightA, &lightB}, 1.0f, {&valueA, &valueC});
     },
     false},
    {"FewerLightValues",
     [] {
         return keyFor(&meshOne, {&lightA, &lightB}, 1.0f, {&valueA});
     },
     false},
    // Values past the count are not compared.
    {"UnusedValueSlotsDiffer",
     [] {
         CachedRenderItem key = baseKey();
         // The key counts two values, so slot 5 is unused. The reference count set next is not
         // part of the comparison either.
         key.lightValues[5] = &valueC;
         key.refCount = 3;
         return key;
     },
     true},
};

class RenderItemKeys : public testing::TestWithParam<EqualsCase> {};

TEST_P(RenderItemKeys, CompareByMeshLightsValuesAndFactors)
{
    const CachedRenderItem a = baseKey();
    const CachedRenderItem b = GetParam().other();
    // Both directions are checked because a comparison that walks one side's count could accept a
    // shorter list in one direction, as with FewerLightValues.
    EXPECT_EQ(CachedRenderItem::equals(a, b), GetParam().equal);
    EXPECT_EQ(CachedRenderItem::equals(b, a), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Keys, RenderItemKeys, testing::ValuesIn(kEqualsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderItemCache, EntriesOfOneMeshKeepInsertionOrder)
{
    RenderItemCache cache;
    CachedRenderItem* a = cache.create(keyFor(&meshOne, {&lightA}));
    CachedRenderItem* b = cache.create(keyFor(&meshOne, {&lightB}));
    CachedRenderItem* c = cache.create(keyFor(&meshOne, {&lightA})); // equal to a, made anyway
    EXPECT_EQ(cache.find(keyFor(&meshOne, {&lightA})), a);
    EXPECT_EQ(cache.find(keyFor(&meshOne, {&lightB})), b);
    // Entries a and c have equal keys, so release has to remove the very entry it is given. The
    // lookup that follows finds c, which shows that the right one went.
    cache.release(a);
    EXPECT_EQ(cache.find(keyFor(&meshOne, {&lightA})), c);
    cache.release(b);
    cache.release(c);
}

TEST(RenderItemCache, InvalidatingAMeshRebuildsOnlyItsItems)
{
    RenderItemCache cache;
    CachedRenderItem* ones[3] = {cache.create(keyFor(&meshOne, {&lightA})),
                                 cache.create(keyFor(&meshOne, {&lightB})),
                                 cache.create(keyFor(&meshOne, {&lightC}))};
    // Shares lightA with the first entry of the other mesh, so only the mesh key can tell the two
    // apart when invalidating.
    CachedRenderItem* other = cache.create(keyFor(&meshTwo, {&lightA}));
    // No material is built in this test; the flags are set by hand so that clearing them can be
    // seen.
    for (CachedRenderItem* entry : ones)
        entry->item->materialValid = true;
    other->item->materialValid = true;
    cache.invalidateMesh(reinterpret_cast<std::uintptr_t>(&meshOne));
    for (CachedRenderItem* entry : ones) {
        EXPECT_FALSE(entry->item->materialValid);
        cache.release(entry);
    }
    EXPECT_TRUE(other->item->materialValid);
    cache.release(other);
}

TEST(RenderItemCache, NaNFactorsNeverMatchAndStillFreeOnRelease)
{
    RenderItemCache cache;
    // NaN compares unequal to itself, so a key holding it cannot match even an exact copy and each
    // acquire makes a new entry.
    const CachedRenderItem key = keyFor(&meshOne, {&lightA}, std::numeric_limits<f32>::quiet_NaN());
    CachedRenderItem* first = cache.acquire(nullptr, key);
    CachedRenderItem* second = cache.acquire(nullptr, key);
    EXPECT_NE(first, second);
    EXPECT_EQ(cache.size(), 2u);
    // A NaN entry equals nothing, itself included; its own node is still found and freed.
    EXPECT_EQ(cache.release(first), 0);
    EXPECT_EQ(cache.release(second), 0);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(RenderItemCache, RefreshAndDrawOncePerPass)
{
    RenderItemCache cache;
    CachedRenderItem* entry = cache.create(keyFor(&meshOne, {&lightA}));
    // The refresh mark and the draw mark are separate: refreshing in pass 5 does not count as
    // having drawn in it. Each mark answers anew once the pass number changes.
    EXPECT_TRUE(entry->beginRefresh(5)); // the first owner of pass 5 refreshes
    EXPECT_FALSE(entry->beginRefresh(5));
    EXPECT_FALSE(entry->drawnThisPass(5)); // the first owner makes the full draw
    EXPECT_TRUE(entry->drawnThisPass(5));  // the second takes the short path
    EXPECT_TRUE(entry->beginRefresh(6));
    EXPECT_FALSE(entry->drawnThisPass(6));
    cache.release(entry);
}

TEST(RenderItemCache, DestroyEmptiesTheLightList)
{
    CachedRenderItem key = keyFor(&meshOne, {&lightA, &lightB});
    CachedRenderItem::destroy(key); // a key has no item
    EXPECT_EQ(key.lightCount(), 0);
    // Twelve additions go past the limit; those that do not fit are dropped and the count stays at
    // kMaxLights.
    for (int i = 0; i < 12; ++i)
        key.addLight(&lightC);
    EXPECT_EQ(key.lightCount(), CachedRenderItem::kMaxLights);
}

} // namespace
