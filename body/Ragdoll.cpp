// Ragdolls: building one from a body's ragdoll packfile, matching its bodies to bones, placing
// bodies on animated bones, the active update that lets simulated bodies drive their bones, and
// the contact listener that lets a newly activated ragdoll pass out of what it starts inside.
#include "body/Ragdoll.h"

#include "body/BodyInstance.h"
#include "core/DebugOption.h"
#include "core/Quat.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsSettings.h"
#include "script/LuaRef.h"

#include <cmath>
#include <cstring>

namespace {

constexpr f32 kOrthonormalTolerance = 0.001f;
constexpr f32 kDefaultMaxVelocity = 1e8f;
constexpr f32 kDefaultWeight = 100.0f;
constexpr f32 kWeightUnit = 0.01f;

const Matrix44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

phys::Vec3 toPhys(const Vec3& v)
{
    return {v.x, v.y, v.z};
}
Vec3 fromPhys(const phys::Vec3& v)
{
    return {v.x, v.y, v.z};
}

// v scaled to unit length; a zero one stays zero, and one of unit length to rounding is kept as it
// is (bones are mostly unscaled: this spares a root and a division per row).
Vec3 unitLength(const Vec3& v)
{
    const f32 squared = vec3LengthSq(v);
    if (squared == 0.0f || std::fabs(squared - 1.0f) <= 1e-6f)
        return v;
    return v * (1.0f / std::sqrt(squared));
}

// The three rotation rows scaled to unit length; a zero row stays zero.
Matrix44 unitRows(const Matrix44& m)
{
    Matrix44 out = m;
    for (int r = 0; r < 3; ++r)
        out.setRow(r, unitLength(m.row(r)));
    return out;
}

bool isOrthonormal(const Matrix44& m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            const f32 expected = i == j ? 1.0f : 0.0f;
            if (!(std::fabs(vec3Dot(m.row(i), m.row(j)) - expected) <= kOrthonormalTolerance))
                return false;
        }
    return true;
}

// Inlined: a Quat handed through memory in two halves and read back whole stalls the load.
[[gnu::always_inline]] inline Quat normalizedQuat(const Quat& q)
{
    // A quaternion of a rotation mostly has unit length to rounding, and the root of 1 and
    // division by 1 change nothing.
    const f32 squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (squared == 1.0f)
        return q;
    const f32 length = std::sqrt(squared);
    if (!(length > 0.0f))
        return kQuatIdentity;
    if (length == 1.0f)
        return q;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// The rotation of a matrix whose rows may be neither unit nor square to each other: x kept in
// direction, y made square to it, z their cross product. A degenerate one is no rotation.
Quat orientationOf(const Matrix44& m)
{
    const Vec3 x = unitLength(m.row(0));
    const Vec3 y = unitLength(m.row(1) - x * vec3Dot(m.row(1), x));
    if (vec3LengthSq(x) == 0.0f || vec3LengthSq(y) == 0.0f)
        return kQuatIdentity;
    Matrix44 square = kIdentity;
    square.setRow(0, x);
    square.setRow(1, y);
    square.setRow(2, vec3Cross(x, y));
    Quat q;
    quatFromMatrix(q, square);
    return normalizedQuat(q);
}

// The world angular velocity that turns from into to in 1 / inverseStep seconds, the short way.
Vec3 angularVelocity(const Quat& from, const Quat& to, f32 inverseStep)
{
    const Quat inverse = {-from.x, -from.y, -from.z, from.w};
    Quat turn;
    quatMultiply(turn, inverse, to); // from, then turn, gives to
    if (turn.w < 0.0f)
        turn = {-turn.x, -turn.y, -turn.z, -turn.w};
    const Vec3 axis = {turn.x, turn.y, turn.z};
    const f32 squared = vec3LengthSq(axis);
    if (!(squared > 0.0f)) // no turn, as with a bone that keeps its rotation
        return {0, 0, 0};
    const f32 sine = std::sqrt(squared);
    const f32 angle = 2.0f * std::atan2(sine, turn.w);
    return axis * (angle * inverseStep / sine);
}

Matrix44 transformOf(const phys::RigidBody& body)
{
    const phys::Quat r = body.rotation();
    Matrix44 out;
    mat44FromQuatTranslation(out, fromPhys(body.position()), {r.x, r.y, r.z, r.w});
    return out;
}

// Attached to every ragdoll body: rejects its contacts with loose object bodies, and lets a
// ragdoll that overlaps something as it activates pass out of it while the overlap lasts.
class RagdollContactListener : public phys::CollisionListener {
public:
    void contactPointAdded(phys::ContactPointEvent& event) override
    {
        phys::RigidBody* pair[2] = {event.bodyA, event.bodyB};
        for (phys::RigidBody* body : pair) {
            const u32 layer = body ? body->collisionFilterInfo() : 0;
            if ((layer == kLayerObjectSystem || layer == kLayerConstrainedObject) &&
                body->motionType() != phys::MOTION_KEYFRAMED)
                event.status = phys::CONTACT_POINT_REJECT;
        }
        if (!(event.point.separatingNormal.w < 0.0f))
            return;
        for (phys::RigidBody* body : pair) {
            if (!body || !body->hasProperty(PROPERTY_RAGDOLL))
                continue;
            const Ragdoll* ragdoll = Ragdoll::ofBody(*body);
            const u64 counter =
                body->getProperty(PROPERTY_RAGDOLL_PENETRATION) + (ragdoll && ragdoll->justActivated ? 1 : 0);
            if (counter == 0)
                continue;
            body->editProperty(PROPERTY_RAGDOLL_PENETRATION, counter + 1);
            if (ragdoll && ragdoll->bodyCount > 1)
                event.status = phys::CONTACT_POINT_REJECT;
        }
    }
    void contactPointRemoved(phys::RigidBody&, phys::RigidBody&) override {}
    void contactProcess(phys::RigidBody&, phys::RigidBody&) override {}
};

RagdollContactListener contactListener;

bool clampOptionOn()
{
    const DebugOption* option = ragdollClampOption();
    return option && option->value != 0;
}

} // namespace

Ragdoll* PhysicsWorld::createRagdoll(PhysicsPackfileResource* resource, BodyInstance& owner)
{
    phys::PhysicsSystem* loaded = getPhysicsSystem(resource);
    if (!loaded)
        return nullptr;
    PhysicsSystemEntry* entry =
        addSystem(loaded, PhysicsOwnerKey(&owner), resource, nullptr, false, false, false);
    // Without a kit world there is no filter yet: the bodies keep group 0 until one exists.
    const u32 group = filter ? u32(filter->getNewSystemGroup()) & 0xFFFFu : 0;
    disableCollisionsBetween(kLayerRagdoll, kLayerRagdoll);
    for (phys::RigidBody* body : entry->system->rigidBodies()) {
        if (continuous)
            body->setQualityType(phys::QUALITY_CONTINUOUS);
        body->setCollisionFilterInfo(group << 16 | u32(kLayerRagdoll));
        body->setMaxLinearVelocity(kRagdollMaxLinearVelocity);
    }
    return new Ragdoll(*this, *entry, owner);
}

Ragdoll::Ragdoll(PhysicsWorld& world, PhysicsSystemEntry& entry, BodyInstance& owner)
    : Task(&world.simulationScheduler, kRagdollTaskGroup), owner(&owner), entry(&entry), world(&world)
{
    rootTransform = kIdentity;
    const std::vector<phys::RigidBody*>& systemBodies = entry.system->rigidBodies();
    bodyCount = s32(systemBodies.size());
    for (phys::RigidBody* body : systemBodies) {
        setBodyProperty(*body, PROPERTY_RAGDOLL, u64(std::uintptr_t(this)));
        setBodyProperty(*body, PROPERTY_RAGDOLL_PENETRATION, 0);
        if (!body->hasCollisionListener(&contactListener))
            body->addCollisionListener(&contactListener);
    }

    const int bones = owner.boneCount();
    bodies.assign(std::size_t(bones), nullptr);
    parentBone.assign(std::size_t(bones), -1);
    int slots = 0;
    for (int j = 0; j < bones; ++j) {
        for (const BonePose* up = owner.poses[j].parent; up; up = up->parent) {
            const int k = int(up - owner.poses);
            if (bodies[std::size_t(k)]) {
                parentBone[std::size_t(j)] = k;
                break;
            }
        }
        // An unnamed bone would be found in every name.
        const char* name = owner.resource->boneName(j);
        for (phys::RigidBody* body : systemBodies)
            if (*name && std::strstr(body->name().c_str(), name)) {
                bodies[std::size_t(j)] = body;
                ++slots;
                break;
            }
    }

    // The slot arrays count the bones that found a body (two bones may share one), the rest
    // offsets the bones that found none.
    target.assign(std::size_t(slots), kIdentity);
    previousTarget.assign(std::size_t(slots), kIdentity);
    targetRotation.assign(std::size_t(slots), kQuatIdentity);
    previousRotation.assign(std::size_t(slots), kQuatIdentity);
    simulated.assign(std::size_t(slots), 0);
    segmentLength.assign(std::size_t(slots), 0.0f);
    restOffset.reserve(std::size_t(bones - slots));
    for (int j = 0, m = 0; j < bones; ++j) {
        if (phys::RigidBody* body = bodies[std::size_t(j)]) {
            if (const int k = parentBone[std::size_t(j)]; k >= 0)
                segmentLength[std::size_t(m)] =
                    vec3Length(fromPhys(body->position() - bodies[std::size_t(k)]->position()));
            ++m;
            continue;
        }
        Matrix44 bind;
        Matrix44::invert(bind, owner.poses[j].definition->inverseBind);
        restOffset.push_back(bind);
    }
    // Targets start from the pose as it is now, so that an early placement moves nothing.
    refreshTargets(rootTransform);
    previousTarget = target;
    previousRotation = targetRotation;

    owner.ragdoll = this;
    scheduleAt(world.simulationScheduler.nextTick);
}

Ragdoll::~Ragdoll()
{
    unlink();
    if (entry) {
        if (state != RAGDOLL_OFF)
            removeFromWorld();
        // The bodies stay registered until the owner removes its systems: they no longer lead here.
        for (phys::RigidBody* body : entry->system->rigidBodies())
            if (ofBody(*body) == this)
                body->removeProperty(PROPERTY_RAGDOLL);
    }
    state = RAGDOLL_OFF;
    if (owner && owner->ragdoll == this)
        owner->ragdoll = nullptr;
}

void Ragdoll::cancel()
{
    entry = nullptr;
    world = nullptr;
}

Ragdoll* Ragdoll::ofBody(const phys::Collidable& body)
{
    return reinterpret_cast<Ragdoll*>(std::uintptr_t(body.getProperty(PROPERTY_RAGDOLL)));
}

const BodyInstance* Ragdoll::ownerOfBody(const phys::Collidable& body)
{
    const Ragdoll* ragdoll = body.type() == phys::COLLIDABLE_RIGID_BODY ? ofBody(body) : nullptr;
    return ragdoll ? ragdoll->owner : nullptr;
}

void installRagdollOwnerQuery()
{
    setRagdollOwnerQuery(
        [](const phys::Collidable& body) -> const void* { return Ragdoll::ownerOfBody(body); });
}

void Ragdoll::setRootTransformCallbacks(GetRootTransform get, SetRootTransform set, void* data)
{
    getRoot = get;
    setRoot = set;
    context = data;
}

void Ragdoll::askRoot(Matrix44& out) const
{
    if (getRoot)
        getRoot(out, context);
    else
        out = kIdentity;
}

void Ragdoll::addToWorld()
{
    if (world && entry)
        world->addToWorld(*entry);
}

void Ragdoll::removeFromWorld()
{
    if (world && entry)
        world->removeFromWorld(*entry);
}

void Ragdoll::refreshTargets(const Matrix44& root)
{
    // Two passes, so that the slots' rotations, each a long chain of roots and divisions, are
    // worked out side by side.
    for (int j = 0, m = 0; j < int(bodies.size()); ++j) {
        if (!bodies[std::size_t(j)])
            continue;
        if (!simulated[std::size_t(m)])
            mat44Multiply(target[std::size_t(m)], unitRows(owner->poses[j].model), root);
        ++m;
    }
    for (std::size_t m = 0; m < simulated.size(); ++m)
        if (!simulated[m])
            targetRotation[m] = orientationOf(target[m]);
}

void Ragdoll::driveBodyFromBone(int bone, int slot)
{
    Matrix44 placed = unitRows(owner->poses[bone].model);
    placed.setRow(3, placed.row(3) * scale);
    Matrix44 inWorld;
    mat44Multiply(inWorld, placed, rootTransform);
    Quat rotation;
    quatFromMatrix(rotation, inWorld);
    placeBodyAt(*bodies[std::size_t(bone)], std::size_t(slot), inWorld, normalizedQuat(rotation));
}

void Ragdoll::placeBodyAt(phys::RigidBody& body, std::size_t m, const Matrix44& inWorld, const Quat& rotation)
{
    if (!isOrthonormal(inWorld))
        return;
    body.setTransform({{rotation.x, rotation.y, rotation.z, rotation.w}, toPhys(inWorld.row(3))});

    // The velocities that carry the body from last tick's target to this tick's in one step.
    const f32 inverseStep = world ? world->simulationScheduler.tickRate : 0.0f;
    body.activate();
    body.setLinearVelocity(toPhys((target[m].row(3) - previousTarget[m].row(3)) * inverseStep));
    body.setAngularVelocity(toPhys(angularVelocity(previousRotation[m], targetRotation[m], inverseStep)));
}

void Ragdoll::update()
{
    justActivated = 0;
    Matrix44 root;
    askRoot(root);
    // This tick's targets are written over last tick's previous ones; a simulated slot keeps its
    // target, so it has it as both.
    previousTarget.swap(target);
    previousRotation.swap(targetRotation);
    for (std::size_t m = 0; m < simulated.size(); ++m)
        if (simulated[m]) {
            target[m] = previousTarget[m];
            targetRotation[m] = previousRotation[m];
        }
    const bool keyframed = state == RAGDOLL_KEYFRAMED;
    if (keyframed)
        rootTransform = root;
    // Every target is refreshed before any body is placed; a placement reads its own slot's
    // targets only.
    refreshTargets(root);
    for (int j = 0, m = 0; keyframed && j < int(bodies.size()); ++j) {
        if (!bodies[std::size_t(j)])
            continue;
        // At scale 1 an animated body's placement is the target just made, from the same root.
        if (!simulated[std::size_t(m)] && scale == 1.0f)
            placeBodyAt(*bodies[std::size_t(j)], std::size_t(m), target[std::size_t(m)],
                        targetRotation[std::size_t(m)]);
        else
            driveBodyFromBone(j, m);
        ++m;
    }
    if (state == RAGDOLL_ACTIVE)
        updateActive();
    if (scheduler)
        scheduleAt(scheduler->currentTick + 1);
}

void Ragdoll::updateActive()
{
    Matrix44 local = kIdentity; // from the owner's world space to its model space
    for (int j = 0, m = 0, rest = 0; j < int(bodies.size()); ++j) {
        BonePose& pose = owner->poses[j];
        phys::RigidBody* body = bodies[std::size_t(j)];
        const int parent = parentBone[std::size_t(j)];
        if (!body) {
            // A bone without a body keeps its bind offset to the nearest bone that has one, or to
            // the root when none above it has.
            const Matrix44& offset = restOffset[std::size_t(rest++)];
            if (parent < 0) {
                pose.model = offset;
            } else {
                Matrix44 toParent;
                mat44Multiply(toParent, offset, owner->poses[parent].definition->inverseBind);
                mat44Multiply(pose.model, toParent, owner->poses[parent].model);
            }
            continue;
        }
        if (const u64 counter = body->getProperty(PROPERTY_RAGDOLL_PENETRATION); counter > 0)
            body->editProperty(PROPERTY_RAGDOLL_PENETRATION, counter - 1);
        if (simulated[std::size_t(m)]) {
            const Matrix44 placed = transformOf(*body);
            if (parent < 0 && setRoot) {
                // The owner moves to the root body, and the animated bodies follow it there.
                setRoot(placed, context);
                rootTransform = placed;
                local = placed;
                mat44InvertRigid(local);
                pose.model = kIdentity;
            } else {
                mat44Multiply(pose.model, placed, local);
            }
        } else {
            if (parent < 0 && setRoot) {
                askRoot(rootTransform);
                Matrix34::invert(local, rootTransform);
            }
            driveBodyFromBone(j, m);
        }
        ++m;
    }
}

void Ragdoll::activate(const LuaRef* table)
{
    if (state != RAGDOLL_OFF || !entry)
        return;
    justActivated = 1;
    scale = 1.0f;
    // One reference walks down: "animatedBones" is looked up wherever "ragdollBones" left it.
    LuaRef reached;
    bool listedSimulated = false, listedAnimated = false;
    if (LuaRef::readingStack()) {
        if (table)
            reached = *table;
        else
            reached.setGlobals();
        listedSimulated = reached.descend("ragdollBones");
        listedAnimated = reached.descend("animatedBones");
    }
    askRoot(rootTransform);
    const bool clamp = clampOptionOn();
    for (int j = 0, m = 0; j < int(bodies.size()); ++j) {
        phys::RigidBody* body = bodies[std::size_t(j)];
        if (!body)
            continue;
        body->editProperty(PROPERTY_RAGDOLL_PENETRATION, 0);
        const bool listed =
            (listedSimulated || listedAnimated) && reached.getBool(body->name().c_str(), false);
        simulated[std::size_t(m)] = !((listedSimulated && !listed) || (listedAnimated && listed));
        driveBodyFromBone(j, m);
        if (clamp) {
            const phys::Vec3 velocity = body->linearVelocity();
            const f32 speed = phys::length(velocity);
            if (speed > kRagdollClampSpeed)
                body->setLinearVelocity(velocity * (kRagdollClampSpeed / speed));
        }
        ++m;
    }
    addToWorld();
    state = RAGDOLL_ACTIVE;
}

void Ragdoll::deactivate(bool report)
{
    if (state == RAGDOLL_OFF)
        return;
    const RagdollState was = state;
    removeFromWorld();
    state = RAGDOLL_OFF;
    scale = 1.0f;
    if (was != RAGDOLL_ACTIVE)
        return;
    if (report && getRoot && setRoot && entry) {
        if (!bodies.empty() && bodies[0])
            rootTransform.setRow(3, fromPhys(bodies[0]->position()));
        setRoot(rootTransform, context);
    }
    std::fill(simulated.begin(), simulated.end(), u8(0));
}

void Ragdoll::setKeyframed(f32 newScale)
{
    scale = newScale;
    if (state != RAGDOLL_OFF || !entry)
        return;
    askRoot(rootTransform);
    for (int j = 0, m = 0; j < int(bodies.size()); ++j) {
        phys::RigidBody* body = bodies[std::size_t(j)];
        if (!body)
            continue;
        if (body->motionType() != phys::MOTION_KEYFRAMED)
            body->setMotionType(phys::MOTION_KEYFRAMED);
        driveBodyFromBone(j, m++);
    }
    addToWorld();
    state = RAGDOLL_KEYFRAMED;
}

void Ragdoll::applyVelocityProfile(const Vec3& velocity, const LuaRef* profile)
{
    if (!entry)
        return;
    Vec3 share = velocity;
    const bool weighted = profile && LuaRef::readingStack();
    f32 fallback = 0.0f;
    if (weighted) {
        const f32 cap = profile->getFloat("maxvelocity", kDefaultMaxVelocity);
        const f32 speed = vec3Length(share);
        if (speed > cap)
            share = share * (cap / speed);
        fallback = profile->getFloat("default", kDefaultWeight);
        f32 sum = 0.0f;
        for (phys::RigidBody* body : bodies)
            if (body)
                sum += profile->getFloat(body->name().c_str(), fallback) * kWeightUnit;
        if (sum > 0.0f)
            share = share * (1.0f / sum);
    } else if (bodyCount > 0) {
        share = share * (1.0f / f32(bodyCount));
    }
    for (phys::RigidBody* body : bodies) {
        if (!body)
            continue;
        const f32 weight = weighted ? profile->getFloat(body->name().c_str(), fallback) * kWeightUnit : 1.0f;
        body->activate();
        body->setLinearVelocity(toPhys(share * weight));
    }
}
