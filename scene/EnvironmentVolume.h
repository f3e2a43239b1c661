// Environment volumes: boxes of the level inside which the world looks different, such as a fog of
// their own. Each volume carries a mask of what it affects; the fog query asks with the fog bit.
// The volumes sit in a box tree the game instance holds, and the render step asks the tree for the
// fog at the camera.
#pragma once

#include "core/Bounds.h"
#include "core/Memory.h"
#include "core/Types.h"
#include "scene/AabbTree.h"
#include "scene/draw/Renderer.h"

constexpr u32 kEnvironmentFogMask = 0x20;

class EnvironmentVolume : public AabbTreeEntry {
public:
    EnvironmentVolume(const Aabb& bounds, u32 mask);

    // The position lies in the box (faces included) and the volume affects one of the mask's bits.
    bool contains(const Vec3& position, u32 mask) const;
    // The volume's own fog; false when it gives none.
    bool fogRecord(FogRecord& out) const;
    void setFog(const FogRecord& record);

    Aabb bounds;
    u32 mask;
    u32 serial = 0; // the order the tree took it in; ties between volumes go to the earliest

private:
    FogRecord fog{};
    bool hasFog = false;
};

class EnvironmentVolumeTree {
public:
    // The extents of the world the tree is made for and of its smallest volumes.
    EnvironmentVolumeTree(f32 worldExtent, f32 volumeExtent);
    ~EnvironmentVolumeTree();
    EnvironmentVolumeTree(const EnvironmentVolumeTree&) = delete;
    EnvironmentVolumeTree& operator=(const EnvironmentVolumeTree&) = delete;

    void add(EnvironmentVolume* volume); // not owned; it leaves the tree when destroyed or removed
    void remove(EnvironmentVolume* volume);
    // The volumes whose boxes hold the position, in the order the tree took them.
    u32 gather(const Vec3& position, ScratchArray<EnvironmentVolume*>& out) const;
    // The fog of the earliest volume holding the position for the fog bit that gives one.
    bool fogAt(const Vec3& position, FogRecord& out) const;

    const f32 worldExtent;
    const f32 volumeExtent;

private:
    AabbTree tree;
    u32 nextSerial = 1;
};
