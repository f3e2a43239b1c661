// The simplest owner of a graph instance: it plays one effect by name in one cell, feeds it ten
// input values and keeps the values the effect hands back. It has no matrix and no bones, so the
// effect stays where it was placed. The interface's 3D root widget is built on it.
#pragma once

#include "core/String.h"
#include "scene/EffectHandle.h"
#include "scene/GraphOwner.h"

#include <vector>

class EffectHolder : public GraphOwner {
public:
    static constexpr int kValueCount = 10;

    EffectHolder();
    // The held instance stops at its next tick; instances still holding this owner see it gone.
    ~EffectHolder() override;

    // A name under "fx/" plays its sound too. An effect already held is let go, not stopped.
    void play();
    void stop();               // the held instance winds down
    s32 getInputAsInt() const; // input 1, truncated towards zero
    void setInputAsInt(s32 value);
    // The screen position of a transform node of the held effect: x = -(m12 / P0) * W / 2 and
    // y = (m14 / P1) * H / 2 from the node's world translation, the first two projection
    // parameters and the viewport's whole width and height; (0, 0) without such a node.
    void nodeScreenPosition(const char* name, f32& x, f32& y) const;
    // Places the held instance at (P0 x, P2, P1 y).
    void placeAtScreenPosition(f32 x, f32 y);
    void setVisibility(f32 value); // of the held instance's placement

    // The owner interface.
    void getWorldMatrix(Matrix44&) const override {}
    void getCells(CellIdList& cells) const override;
    void getEffectInputs(std::vector<f32>& values) override;
    void setEffectOutputs(const std::vector<f32>& values) override;
    u32 findBone(const char*) const override { return 0; }
    void getBoneSnapshot(u32 bone, TransformSnapshot& out) const override;

    EffectHandle effect;
    FixedString<kEffectNameCapacity> effectName; // written by the holder's user
    u16 cellId = kNoCellId;                      // written by the holder's user
    std::vector<f32> inputs;
    std::vector<f32> outputs;
    f32 projection[3] = {1.0f, 1.0f, 1.0f}; // the widget's projection parameters P0..P2
};
