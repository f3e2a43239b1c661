/*
 * Finds the boxes that hold a point and the fog that applies there. add copies a volume's bounds
 * into its tree entry and gives it a rising serial; the queries then visit the tree with a box of
 * zero size at the point. Neither query relies on the tree's visiting order: gather sorts by
 * serial and fogAt keeps the lowest.
 */
#include "scene/EnvironmentVolume.h"

#include <algorithm>

EnvironmentVolume::EnvironmentVolume(const Aabb& box, u32 affects) : bounds(box), mask(affects) {}

bool EnvironmentVolume::contains(const Vec3& p, u32 asked) const
{
    return (mask & asked) != 0 && p.x >= bounds.min.x && p.x <= bounds.max.x && p.y >= bounds.min.y &&
           p.y <= bounds.max.y && p.z >= bounds.min.z && p.z <= bounds.max.z;
}

bool EnvironmentVolume::fogRecord(FogRecord& out) const
{
    if (hasFog)
        out = fog;
    return hasFog;
}

void EnvironmentVolume::setFog(const FogRecord& record)
{
    fog = record;
    hasFog = true;
}

EnvironmentVolumeTree::EnvironmentVolumeTree(f32 world, f32 volume) : worldExtent(world), volumeExtent(volume)
{}

EnvironmentVolumeTree::~EnvironmentVolumeTree() = default;

void EnvironmentVolumeTree::add(EnvironmentVolume* volume)
{
    if (!volume)
        return;
    // The entry's box is a copy, so a later change to bounds does not reach it.
    volume->box = volume->bounds;
    volume->serial = nextSerial++;
    tree.insert(volume);
}

void EnvironmentVolumeTree::remove(EnvironmentVolume* volume)
{
    if (volume && volume->ownerTree == &tree)
        tree.remove(volume);
}

u32 EnvironmentVolumeTree::gather(const Vec3& position, ScratchArray<EnvironmentVolume*>& out) const
{
    out.clear();
    tree.visitBox(Aabb{position, position},
                  [&out](AabbTreeEntry* entry) { out.push(static_cast<EnvironmentVolume*>(entry)); });
    std::sort(out.data(), out.data() + out.size(),
              [](const EnvironmentVolume* a, const EnvironmentVolume* b) { return a->serial < b->serial; });
    return out.size();
}

bool EnvironmentVolumeTree::fogAt(const Vec3& position, FogRecord& out) const
{
    const EnvironmentVolume* best = nullptr;
    tree.visitBox(Aabb{position, position}, [&](AabbTreeEntry* entry) {
        const auto* volume = static_cast<const EnvironmentVolume*>(entry);
        FogRecord unused;
        // A volume without fog does not block later ones: if serial 2 has none and serial 5 has
        // one, 5 wins. The record is thrown away here, since only the answer matters.
        if ((!best || volume->serial < best->serial) && volume->contains(position, kEnvironmentFogMask) &&
            volume->fogRecord(unused))
            best = volume;
    });
    // out stays untouched when no volume qualifies.
    return best && best->fogRecord(out);
}
