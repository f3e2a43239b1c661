/*
 * Picks one jump magnet when a character jumps and then bends the player's stick toward it. Placed
 * magnets register in an object group; selection walks that group and puts the winner into shared
 * state, beside a steering weight that steer raises while the stick points roughly the right way.
 * Each magnet's update times its own turn as current and ends it after the limit. Combat code
 * reaches selection and steering through installed hooks.
 */
#include "world/GOBJumpMagnet.h"

#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatWorld.h"
#include "core/Memory.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"

#include <algorithm>
#include <cmath>

namespace {

// The class's two globals: the current magnet and the steering weight.
struct MagnetState {
    WeakObjectRef<fw::GameObjectBase> current;
    f32 weight = 0.0f;
};

MagnetState& state()
{
    static MagnetState globals;
    return globals;
}

// The least cosine between the stick and the way to the magnet, by the profile's difficulty.
f32 thresholdOf(u32 difficulty)
{
    // As angles these are 60, about 53 and about 37 degrees: higher difficulty narrows the cone
    // but leaves the strength of the bend alone.
    if (difficulty < 2)
        return 0.5f;
    return difficulty == 2 ? 0.6f : 0.8f;
}

Vec3 rowLengths(const Matrix44& matrix)
{
    return {vec3Length(matrix.row(0)), vec3Length(matrix.row(1)), vec3Length(matrix.row(2))};
}

} // namespace

void* GOBJumpMagnet::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void GOBJumpMagnet::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* GOBJumpMagnet::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBJumpMagnet(ZUvoGameObjectInit(*record, nullptr));
}

GOBJumpMagnet::GOBJumpMagnet(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    const fw::GameObjectInitData& record = init.data;
    const Matrix44* placement = nullptr;
    if (record.definition)
        placement = record.definition->worldMatrix;
    else if (record.objectTemplate)
        placement = &record.objectTemplate->placement;
    else
        return;
    // A definition without a matrix is placed with a unit box.
    const Vec3 size = placement ? rowLengths(*placement) : Vec3{1.0f, 1.0f, 1.0f};
    this->init(record.cell, record.position, record.orientation, size);
}

GOBJumpMagnet::~GOBJumpMagnet()
{
    GameObjectManager::instance().removeFromGroup(kGroup, this);
}

GOBJumpMagnet* GOBJumpMagnet::of(fw::GameObjectBase* object)
{
    return static_cast<GOBJumpMagnet*>(GameObject::kindOf(object, GameObjectKind::JumpMagnet));
}

void* GOBJumpMagnet::asKind(GameObjectKind kind)
{
    // The function of casts the void pointer straight back to GOBJumpMagnet, so it has to be made
    // from exactly that type.
    return kind == GameObjectKind::JumpMagnet ? this : GOBEffect::asKind(kind);
}

void GOBJumpMagnet::init(zym::Cell* cell, const Vec3& at, const Quat& turn, const Vec3& size)
{
    place(cell, at, turn, 1.0f);
    setLocation(new ZUvoLocation(at, turn, cell));
    halfExtents = size;
    lookAheadDistance = getPropFloat("lookAhead_Distance", 5.0f);
    lookAheadRadius = getPropFloat("lookAhead_Radius", 2.5f);
    // Multiplies the threshold cosine: a scaler of 2 turns 0.5 into 0.25, about 75 degrees, while
    // a scaler of 0.5 turns 0.8 into 1.6, which no direction reaches. The lower bound keeps the
    // division finite.
    angleFactor = 1.0f / std::max(getPropFloat("angleScaler", 1.0f), kMinAngleScaler);
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kGroup, this);
}

void GOBJumpMagnet::update(f32 dt)
{
    // The time goes back to 0 at the first update that finds another magnet, or none, current.
    if (current() == this)
        currentTime += dt;
    else
        currentTime = 0.0f;
    if (currentTime > kMaxCurrentTime)
        clearCurrent();
    GameObject::update(dt);
}

bool GOBJumpMagnet::reaches(const Vec3& point) const
{
    const Vec3 d = point - position;
    const f32 distance = vec3Length(d);
    if (distance == 0.0f)
        return true;
    const Vec3 n = d * (1.0f / distance);
    Vec3 axes[3];
    quatAxisX(axes[0], rotation);
    quatAxisY(axes[1], rotation);
    quatAxisZ(axes[2], rotation);
    // How far the box extends along the line to the point. With half sizes (1, 2, 1) and radius
    // 2.5, a point on the box's X axis is reached up to 1 + 2.5 = 3.5 away.
    const f32 reach = std::fabs(vec3Dot(n, axes[0])) * halfExtents.x +
                      std::fabs(vec3Dot(n, axes[1])) * halfExtents.y +
                      std::fabs(vec3Dot(n, axes[2])) * halfExtents.z;
    return distance - (reach + lookAheadRadius) <= 0.0f;
}

bool GOBJumpMagnet::hasCurrent()
{
    return current() != nullptr;
}

GOBJumpMagnet* GOBJumpMagnet::current()
{
    return of(state().current.target());
}

void GOBJumpMagnet::clearCurrent()
{
    state().current.reset();
}

f32 GOBJumpMagnet::steeringWeight()
{
    return state().weight;
}

void GOBJumpMagnet::selectForJump(fw::GameObjectBase* character)
{
    // Cleared first, so a jump with no magnet ahead also drops the previous one.
    clearCurrent();
    if (!character)
        return;
    Vec3 from;
    character->getPosition(from);
    Vec3 forward;
    quatAxisY(forward, character->getOrientation());
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(kGroup, members);
    for (fw::GameObjectBase* member : members) {
        GOBJumpMagnet* magnet = of(member);
        // Each magnet is tested with its own look-ahead distance. The first match in group order
        // wins, not the nearest.
        if (!magnet || !magnet->reaches(from + forward * magnet->lookAheadDistance))
            continue;
        state().current.set(member);
        state().weight = 0.0f;
        return;
    }
}

void GOBJumpMagnet::steer(Vec3& move, f32 dt)
{
    GOBJumpMagnet* magnet = current();
    fw::GameObjectBase* player = combatGlobals().player.target();
    if (!magnet || !player)
        return;
    Vec3 from;
    player->getPosition(from);
    Vec3 toward = magnet->position - from;
    // Height is ignored. Straight above or below the centre, toward stays zero, the cosine is 0
    // and the move is left unbent.
    toward.z = 0.0f;
    const f32 towardLength = vec3Length(toward);
    if (towardLength > 0.0f)
        toward = toward * (1.0f / towardLength);

    const f32 length = vec3Length(move);
    if (length < kMinStick)
        return;
    const Vec3 unit = move * (1.0f / std::max(length, 0.0001f));
    if (vec3Dot(unit, toward) < thresholdOf(combatHost::difficulty()) * magnet->angleFactor)
        return;
    f32& weight = state().weight;
    // Rises from 0 to 1 over 0.25 s of accepted steering; calls that return earlier neither raise
    // nor lower it.
    weight = std::min(weight + kWeightRate * dt, 1.0f);
    Vec3 bent = move + (toward - move) * weight;
    const f32 bentLength = vec3Length(bent);
    if (bentLength > 0.0f)
        bent = bent * (1.0f / bentLength);
    // Only the direction is to change, so the stick's original length is put back.
    move = bent * length;
}

void GOBJumpMagnet::installCombatHooks()
{
    combatWorld::Hooks& hooks = combatWorld::hooks();
    hooks.jumpMagnetHasCurrent = hasCurrent;
    hooks.jumpMagnetSelectForJump = selectForJump;
    hooks.jumpMagnetClearCurrent = clearCurrent;
    hooks.jumpMagnetSteer = steer;
}
