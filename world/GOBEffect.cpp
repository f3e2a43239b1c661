/*
 * Keeps one held effect in step with the object's own position, rotation, scale and cell. Moves,
 * turns, rescaling and warps end in the virtual setPlacement, which settles the cell, then stores
 * the transform, then hands the effect its new matrix. The usual life is place, startEffect and at
 * the end releaseEffect; effectActive tells the destructor whether a release is still due, and
 * cutEffectOnRelease whether it is abrupt.
 */
#include "world/GOBEffect.h"

#include "core/RTTI.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/EffectMove.h"
#include "physics/PhysicsWorld.h"
#include "scene/NodeGraphInstance.h"
#include "scene/SceneContext.h"
#include "scene/World.h"
#include "world/EffectPhysics.h"

namespace {

constexpr s32 kInterfacePlacement = 0;

// The initialiser calls classRecord, so the class's record is built during static initialisation
// rather than at its first use elsewhere.
[[maybe_unused]] const fw::RTTI* const registered = &GOBEffect::classRecord();

u16 cellIdOf(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return context ? context->getCellId(cell) : kNoCellId;
}

} // namespace

GOBEffect::GOBEffect(const ZUvoGameObjectInit& init)
    : GameObject(init), position(init.data.position), rotation(init.data.orientation),
      cellId(cellIdOf(init.data.cell))
{}

GOBEffect::GOBEffect() = default;

GOBEffect::~GOBEffect()
{
    // place sets effectActive and releaseEffect clears it, so an object never placed, or already
    // released, skips this.
    if (effectActive)
        releaseEffect();
}

bool GOBEffect::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfacePlacement)
        return GameObject::queryInterface(interfaceId, out);
    out = static_cast<WarpTarget*>(&placeable);
    return true;
}

zym::Cell* GOBEffect::getCell() const
{
    const SceneContext* context = sceneContext();
    return context && cellId != kNoCell ? context->getCellById(cellId) : nullptr;
}

bool GOBEffect::handleMessage(const ObjectMessage& message)
{
    switch (message.id) {
    case kMessageDeathRequest:
        // Cleared before the deletion runs: releaseEffect passes this flag on, and the destructors
        // of GOBEffectAnimated and GOBEffectConsole test it before cutting their effect.
        cutEffectOnRelease = false;
        GameObjectManager::instance().deleteObject(this);
        return true;
    case kMessageEffectAnimation:
        BEHEffect_Move::startFromMessage(*this, static_cast<const EffectAnimationMessage&>(message));
        return true;
    default:
        return GameObject::handleMessage(message);
    }
}

// Without a location of its own the object gives no hint: the move traces from the current cell.
void GOBEffect::setPosition(const Vec3& value)
{
    setPlacement(value, rotation, location ? ZUvoGameObject::getCell() : nullptr);
}

void GOBEffect::setOrientation(const Quat& value)
{
    setPlacement(position, value, location ? ZUvoGameObject::getCell() : nullptr);
}

void GOBEffect::setCell(zym::Cell* cell)
{
    cellId = cellIdOf(cell);
    effect.setCells(cellListOf(cellId));
}

bool GOBEffect::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    if (command.id != kBehaviorEffectMove)
        return ZUvoGameObject::createBehavior(command, behavior);
    behavior = BEHEffect_Move::pool.create(this, command);
    return true;
}

void* GOBEffect::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::EffectBased ? this : nullptr;
}

const fw::RTTI& GOBEffect::classRecord()
{
    static const fw::RTTI record("GOBEffect", "GameObject");
    return record;
}

void GOBEffect::setPlacement(const Vec3& to, const Quat& turn, zym::Cell* cellHint)
{
    zym::Cell* current = getCell();
    zym::Cell* next = current;
    // A hint equal to the current cell does not settle the matter: the move is still traced from
    // the old position and may end in another cell. With current cell 3, hint 5 gives 5 untraced,
    // while hint 3 traces.
    if (cellHint && cellHint != current)
        next = cellHint;
    else if (current)
        next = zym::Cell::traceSegment(current, position, to);
    // The effect is told its cells on a change; one started later gets them from startEffect.
    if (next != current) {
        cellId = cellIdOf(next);
        effect.setCells(cellListOf(cellId));
    }
    // Stored after the trace, which starts at the old position, and before effectMatrix, which
    // reads these members.
    position = to;
    rotation = turn;
    effect.setMatrix(effectMatrix(true));
}

void GOBEffect::setScale(f32 value)
{
    // The comparison also sends NaN to the minimum: 0, -2 and NaN each give 0.00001, which keeps
    // the axis rows from becoming zero.
    scale = value > kMinScale ? value : kMinScale;
    // Old and new position are the same, so a trace has no length and the call serves to refresh
    // the matrix.
    setPlacement(position, rotation, getCell());
}

void GOBEffect::setEffectPhysicsKeyframed()
{
    PhysicsSystemEntry* entry = effectPhysicsSystem(effect.getInstance());
    if (entry && entry->system)
        currentPhysicsWorld()->setSystemFixed(*entry->system, false);
}

Node* GOBEffect::findEffectNode(const char* name)
{
    NodeGraphInstance* instance = effect.getInstance();
    return instance && name ? instance->findNodeByName(name) : nullptr;
}

void GOBEffect::place(zym::Cell* cell, const Vec3& to, const Quat& turn, f32 value)
{
    // Set before setPlacement so that the hint and the current cell agree and the override in
    // GOBEffectAnimated sees no cell change.
    cellId = cellIdOf(cell);
    scale = value;
    cutEffectOnRelease = true;
    // The new position first: a trace from wherever the object stood before could leave the cell
    // it is placed in.
    position = to;
    setPlacement(to, turn, cell);
    effectActive = true;
}

bool GOBEffect::startEffect(const char* effectName, GraphOwner* source)
{
    if (NodeGraphInstance* instance = effect.getInstance()) {
        instance->requestUnload(true);
        effect.release();
    }
    if (effectName) {
        // Starts unscaled; the setPlacement call below hands over the scaled matrix before this
        // returns.
        const Matrix44 matrix = effectMatrix(false);
        playEffectByName(effectName, effect, cellListOf(cellId), 0, source, &matrix, effectScheduler(),
                         SCHED_FX);
    }
    Vec3 at;
    getPosition(at);
    setPlacement(at, getOrientation(), getCell());
    return true;
}

void GOBEffect::finishEffect()
{
    // effectActive stays as it was, so for a placed object the destructor or a later releaseEffect
    // still lets go of the handle.
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->requestUnload(false);
}

void GOBEffect::releaseEffect()
{
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->requestUnload(cutEffectOnRelease);
    effect.release();
    effectActive = false;
}

GOBEffect* GOBEffect::spawnEffectObject(s32 typeId, const Vec3& at, zym::Cell* cell, const Quat& turn,
                                        f32 value)
{
    fw::GameObjectInitData record;
    record.typeId = typeId;
    record.secondId = -1;
    record.position = at;
    record.orientation = turn;
    record.cell = cell;
    fw::GameObjectBase* made =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
    GOBEffect* object = of(made);
    if (!object) {
        // Not an effect object: nothing can place it, so it does not stay.
        GameObjectManager::instance().deleteObject(made);
        return nullptr;
    }
    object->place(cell, at, turn, value);
    return object;
}

GOBEffect* GOBEffect::of(fw::GameObjectBase* object)
{
    // This test must pass before the downcast below, which checks nothing itself.
    if (!object || !object->isZUvoObject())
        return nullptr;
    GameObject* game = static_cast<zuvo::ZUvoGameObject*>(object)->asGameObject();
    return game ? static_cast<GOBEffect*>(game->asKind(GameObjectKind::EffectBased)) : nullptr;
}

phys::RigidBody* GOBEffect::getEffectRigidBody(s32 index) const
{
    const PhysicsSystemEntry* entry = effectPhysicsSystem(effect.getInstance());
    // With three bodies, index 2 gives the last one, while 3 and -1 give null.
    if (!entry || !entry->system || index < 0)
        return nullptr;
    const auto& bodies = entry->system->rigidBodies();
    return std::size_t(index) < bodies.size() ? bodies[std::size_t(index)] : nullptr;
}

bool GOBEffect::holdsEffectInstance(const NodeGraphInstance* instance) const
{
    return effect.getInstance() == instance;
}

Matrix44 GOBEffect::effectMatrix(bool withScale) const
{
    Matrix44 matrix;
    mat44FromQuatTranslation(matrix, position, rotation);
    // The axis rows only: the translation stays the object's position.
    if (withScale && scale != 1.0f)
        mat44Scale(matrix, scale);
    return matrix;
}
