/*
 * Plays one named effect and acts as its GraphOwner, so the graph can fetch inputs from it and
 * hand outputs back. play starts the effect at the identity matrix; placeAtScreenPosition and
 * setVisibility act on an instance already held, so they have to come after it. stop asks the
 * instance to unload but keeps the handle on it, while the destructor flags it and lets go.
 */
#include "scene/EffectHolder.h"

#include "core/GameSchedulers.h"
#include "render/Frame.h"
#include "scene/NodeGraphInstance.h"
#include "scene/nodes/TransformNode.h"

#include <algorithm>
#include <cmath>

EffectHolder::EffectHolder() : inputs(kValueCount, 0.0f), outputs(kValueCount, 0.0f) {}

EffectHolder::~EffectHolder()
{
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->flags |= NodeGraph::kUnloadRequested;
    effect.release();
    handles.clear();
}

void EffectHolder::play()
{
    if (effectName.empty())
        return;
    // Flags of 0 mean that a later release drops this instance without unloading or detaching it.
    playEffectByName(effectName.c_str(), effect, cellListOf(cellId), 0, this, &identityMatrix(),
                     effectScheduler(), SCHED_FX);
}

void EffectHolder::stop()
{
    if (effectName.empty())
        return;
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->requestUnload(false);
}

s32 EffectHolder::getInputAsInt() const
{
    return s32(inputs[1]);
}

void EffectHolder::setInputAsInt(s32 value)
{
    // The value travels as a float: whole numbers up to 16777216 come back exactly from
    // getInputAsInt, larger ones may be rounded.
    inputs[1] = f32(value);
}

void EffectHolder::nodeScreenPosition(const char* name, f32& x, f32& y) const
{
    x = y = 0.0f;
    NodeGraphInstance* instance = effect.getInstance();
    Node* node = instance ? instance->findNodeByName(name) : nullptr;
    TransformNode* transform = node ? node->asTransform() : nullptr;
    if (!transform)
        return;
    s32 left, bottom, width, height;
    gfx::getViewport(&left, &bottom, &width, &height);
    const Matrix44& world = transform->group.worldMatrix;
    // With P0 at 1 and a viewport 800 wide, a world x of 0.5 gives -200. The screen's y comes from
    // the world's z, not its y.
    x = -(world.m[3][0] / projection[0]) * (f32(width) * 0.5f);
    y = (world.m[3][2] / projection[1]) * (f32(height) * 0.5f);
}

void EffectHolder::placeAtScreenPosition(f32 x, f32 y)
{
    NodeGraphInstance* instance = effect.getInstance();
    if (!instance)
        return;
    Matrix44 matrix = identityMatrix();
    matrix.setRow(3, Vec3{projection[0] * x, projection[2], projection[1] * y});
    instance->setMatrix(matrix);
}

void EffectHolder::setVisibility(f32 value)
{
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->placement.setVisibility(value);
}

void EffectHolder::getCells(CellIdList& cells) const
{
    cells = CellIdList();
    cells.ids[0] = cellId;
}

void EffectHolder::getEffectInputs(std::vector<f32>& values)
{
    // The caller's vector is not resized: one of 4 values gets the first four inputs, and one of
    // 12 keeps its last two as they were.
    const size_t n = std::min(values.size(), inputs.size());
    std::copy_n(inputs.begin(), n, values.begin());
}

void EffectHolder::setEffectOutputs(const std::vector<f32>& values)
{
    const size_t n = std::min(values.size(), outputs.size());
    std::copy_n(values.begin(), n, outputs.begin());
}

void EffectHolder::getBoneSnapshot(u32, TransformSnapshot& out) const
{
    // Only these two marks are written, so the caller must check them before it reads the rest.
    out.attributesValid = 0;
    out.hasMatrix = 0;
}
