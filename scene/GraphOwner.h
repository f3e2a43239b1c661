// What a graph instance asks of the thing it belongs to: where it is, which cells it stands in,
// the values it feeds into the instance's control node and takes back, and the placement of its
// named parts. The owner keeps the list of handles that instances hold on it (the HandleTarget
// base); destroying the owner empties every one of them, and the instances keep their last
// placement.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Types.h"
#include "scene/CellIdList.h"

#include <vector>

class PhysicsThingHost;
struct TransformSnapshot;

class GraphOwner : public HandleTarget {
public:
    GraphOwner() = default;
    virtual ~GraphOwner() = default;
    GraphOwner(const GraphOwner&) = delete;
    GraphOwner& operator=(const GraphOwner&) = delete;

    // Row-major, translation in elements 12..14. Called with the instance's current matrix; an
    // owner that writes nothing leaves it.
    virtual void getWorldMatrix(Matrix44& out) const = 0;
    // Called with the instance's current cells; leaves the owner's cells in the list.
    virtual void getCells(CellIdList& cells) const = 0;
    // Leaves the values the owner feeds into the control node's inputs; the vector arrives sized
    // to the control's input count.
    virtual void getEffectInputs(std::vector<f32>& values) = 0;
    // The control node's output values; the control node calls this, the instance does not.
    virtual void setEffectOutputs(const std::vector<f32>& values) = 0;
    virtual u32 findBone(const char* name) const = 0; // 0: none
    // The bone's placement relative to the owner; a bone the owner cannot resolve leaves both of
    // the snapshot's flags clear.
    virtual void getBoneSnapshot(u32 bone, TransformSnapshot& out) const = 0;
    // The per-frame animated values of the owner's current animation and their number; null (and
    // count 0) when it has none.
    virtual const f32* getAnimatedValues(u32& count) const
    {
        count = 0;
        return nullptr;
    }
    // Where the parts of the instance's moving part objects ("platform" nodes) are drawn; null: the
    // owner draws none, and the parts draw through the cells they stand in.
    virtual PhysicsThingHost* partHost() { return nullptr; }
};
