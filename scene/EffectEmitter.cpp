/*
 * Keeps a placement, an effect name and the handle of the running effect together, so that moving
 * the emitter moves the effect. play refuses to run until the emitter is placed, then calls the
 * virtual endForReplay to end what is held and the virtual start with the placement matrix; the
 * pooled emitter replaces those two steps and inherits play. cellId ties placement to effect:
 * start passes it on as a cell list, and setCell rewrites it. stop takes the placement away again,
 * so the emitter must be placed anew before the next play.
 */
#include "scene/EffectEmitter.h"

#include "core/ResourceManager.h"
#include "scene/DynamicEffectPool.h"
#include "scene/Node.h"
#include "scene/NodeGraphInstance.h"
#include "scene/NodeGraphResource.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

#include <cstring>

namespace {

// The rotation with the position as translation, scaled when scale is not 1.
void placementOf(Matrix44& out, const Vec3& position, const Quat& rotation, f32 scale)
{
    mat44Identity(out);
    quatToMatrix33(out, rotation);
    out.setRow(3, position);
    if (scale != 1.0f)
        mat44ScaleRows(out, {scale, scale, scale});
}

} // namespace

EffectEmitter::EffectEmitter() = default;

EffectEmitter::~EffectEmitter() = default; // the handle releases and unlinks itself

void EffectEmitter::setName(const char* name)
{
    std::strncpy(effectName, name, kEffectNameCapacity - 1);
    // strncpy writes no terminator when the name has 259 characters or more, so the last byte is
    // set by hand.
    effectName[kEffectNameCapacity - 1] = '\0';
}

void EffectEmitter::place(const Vec3& at, const Quat& turn, f32 size, u16 cell)
{
    // setTransform traces from the old cell and overwrites cellId with the result, so the caller's
    // cell has to be stored after it.
    setTransform(at, turn, size);
    cellId = cell;
    placed = 1;
}

void EffectEmitter::placeAtNode(Node* node)
{
    Locator* locator = node ? node->asLocator() : nullptr;
    if (!locator)
        return;
    const u16 first = locator->cellId();
    const SceneContext* context = sceneContext();
    cellId = first != kNoCellId ? first : context ? context->currentCellId : kNoCellId;
    locator->getWorldPosition(position);
    if (locator->parentGroup)
        quatFromMatrix(rotation, locator->parentGroup->worldMatrix);
    else
        rotation = kQuatIdentity;
    placed = 1;
}

void EffectEmitter::placementMatrix(Matrix44& out) const
{
    placementOf(out, position, rotation, scale);
}

void EffectEmitter::setTransform(const Vec3& at, const Quat& turn, f32 size)
{
    zym::Cell* current = getCell();
    // The trace needs the old position as its start, so it runs before position is overwritten.
    // Without a current cell there is nothing to trace from, and the emitter stays without one.
    setCell(current ? zym::Cell::traceSegment(current, position, at) : nullptr);
    // The matrix is made from these copies, not read back from the members just written.
    const Vec3 newPosition = at;
    const Quat newRotation = turn;
    position = newPosition;
    rotation = newRotation;
    // An emitter at scale 2 that is moved with size 1 stays at 2, and the matrix below uses that
    // stored 2.
    if (size != 1.0f)
        scale = size;
    Matrix44 matrix;
    placementOf(matrix, newPosition, newRotation, scale);
    effect.setMatrix(matrix);
}

void EffectEmitter::setCell(zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    cellId = context && cell ? context->getCellId(cell) : kNoCellId;
    // Before the first placement only the id is recorded; the handle is not told.
    if (placed)
        effect.setCells(cellListOf(cellId));
}

zym::Cell* EffectEmitter::getCell() const
{
    const SceneContext* context = sceneContext();
    return context && cellId != kNoCellId ? context->getCellById(cellId) : nullptr;
}

void EffectEmitter::stopInstance()
{
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->flags |= NodeGraph::kUnloadRequested;
}

void EffectEmitter::play(const char* name, u32 flags, GraphOwner* owner)
{
    if (!placed)
        return;
    endForReplay();
    if (name)
        setName(name);
    if (!effectName[0])
        return;
    Matrix44 matrix;
    placementMatrix(matrix);
    start(matrix, flags, owner);
}

void EffectEmitter::endForReplay()
{
    // The flag has to be set while the handle still reaches the instance; after the release there
    // would be nothing to flag.
    stopInstance();
    effect.release();
}

void EffectEmitter::start(const Matrix44& matrix, u32 flags, GraphOwner* owner)
{
    playEffectByName(effectName, effect, cellListOf(cellId), flags, owner, &matrix, effectScheduler(),
                     SCHED_FX);
}

void EffectEmitter::requestUnload()
{
    effect.requestUnload(false);
}

void EffectEmitter::stopNow()
{
    stopInstance();
}

void EffectEmitter::stop()
{
    stopInstance();
    effect.release();
    effectName[0] = '\0';
    placed = 0;
}

PooledEffectEmitter::~PooledEffectEmitter()
{
    // The base destructor only lets the handle go, so a slot in use has to be recycled here, while
    // the pooled part still exists.
    stopNow();
}

void PooledEffectEmitter::stopNow()
{
    // Found again through the held instance: the pool may have dropped the slot since.
    DynamicEffectPool& pool = DynamicEffectPool::instance();
    if (DynamicEffectSlot* held = pool.findSlot(effect.getInstance()))
        if (held == slot && held->inUse)
            pool.recycle(*held);
}

void PooledEffectEmitter::stop()
{
    stopNow();
    // The handle is not released here, so the instance has to be parted from its owner explicitly.
    effect.clearOwner();
    effectName[0] = '\0';
    placed = 0;
}

void PooledEffectEmitter::endForReplay()
{
    stopNow();
}

void PooledEffectEmitter::start(const Matrix44& matrix, u32 flags, GraphOwner* owner)
{
    auto* node = static_cast<NodeGraphResource*>(ResourceManager::find(effectName, kNodeGraphTag));
    slot =
        DynamicEffectPool::instance().acquire(node, EffectSoundDesc(), cellListOf(cellId), flags, owner,
                                              &matrix, effectScheduler(), effect, s32(maxInstances), false);
}
