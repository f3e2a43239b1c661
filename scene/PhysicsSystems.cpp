// The physics world's registry of physics systems: loading them from packfile resources, cloning
// them for a second owner, snapshots of their bodies' initial state, placement, motion types,
// collision layers and the body properties other code reads back.
#include "physics/PhysicsWorld.h"

#include "core/Log.h"
#include "core/Quat.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "core/ResourceType.h"
#include "core/String.h"
#include "platform/physics/Packfile.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphInstance.h"
#include "scene/nodes/BodyDriver.h"
#include "scene/nodes/TransformNode.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// A body with this in its name is a fast one: continuous collision in a continuous world.
constexpr const char* kContinuousBodyMark = "PHYSCC";
constexpr u32 kUserTagOffset = 8;

constexpr ResourceTag kPackfileTag = makeResourceTag("hkx ");

struct RegisterPackfileType {
    RegisterPackfileType() { registerResourceType(kPackfileTag, 3, 32); }
} registerPackfileType;

// Packfiles are reached through their record's offset and size, and their user tag is read as a
// cache, so each record is held to its resource as its file loads.
CheckedResourceLoadHook packfileLoadHook(kPackfileTag, "physics packfile", checkPhysicsPackfileResource);

u32 readUserTag(const u8* packfile)
{
    u32 tag;
    std::memcpy(&tag, packfile + kUserTagOffset, sizeof tag);
    return tag;
}

void writeUserTag(u8* packfile, u32 tag)
{
    std::memcpy(packfile + kUserTagOffset, &tag, sizeof tag);
}

phys::Vec3 toPhys(const Vec3& v)
{
    return {v.x, v.y, v.z};
}
Vec3 fromPhys(const phys::Vec3& v)
{
    return {v.x, v.y, v.z};
}
phys::Quat toPhys(const Quat& q)
{
    return {q.x, q.y, q.z, q.w};
}
Quat fromPhys(const phys::Quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// The platform nodes a body named by a node path binds to: those hanging from the transform the
// path finds, or the node itself when the path names a platform. keyframed: they hang from an
// animated transform.
struct BoundPlatforms {
    std::vector<DagNode*> platforms;
    bool keyframed = false;
};

BoundPlatforms platformsAt(const NodeGraph& graph, const char* path)
{
    BoundPlatforms bound;
    Node* found = graph.findNodeByPath(path);
    if (!found)
        return bound;
    if (TransformNode* transform = found->asTransform()) {
        bound.keyframed = transform->animated != 0;
        for (DagNode* child = transform->group.firstChild; child; child = child->nextSibling)
            if (child->asPlatform())
                bound.platforms.push_back(child);
    } else if (found->asPlatform()) {
        DagNode* platform = found->asDag();
        Node* parent = platform->parentGroup ? platform->parentGroup->getNode() : nullptr;
        TransformNode* transform = parent ? parent->asTransform() : nullptr;
        bound.keyframed = transform && transform->animated;
        bound.platforms.push_back(platform);
    }
    return bound;
}

} // namespace

void rigidPartOfMatrix(const Matrix44& m, Quat& rotation, Vec3& translation)
{
    Matrix44 unit = m;
    for (int r = 0; r < 3; ++r) {
        Vec3 row = m.row(r);
        vec3Normalize(row);
        unit.setRow(r, row);
    }
    quatFromMatrix(rotation, unit);
    translation = m.row(3);
}

PhysicsSystemSnapshot::PhysicsSystemSnapshot(const phys::PhysicsSystem& system)
{
    records.resize(system.rigidBodies().size());
    for (std::size_t i = 0; i < records.size(); ++i)
        system.rigidBodies()[i]->getInfo(records[i]);
}

void PhysicsSystemSnapshot::removeReference()
{
    if (--references == 0)
        delete this;
}

void setBodyProperty(phys::RigidBody& body, u32 key, u64 value)
{
    if (body.hasProperty(key))
        body.editProperty(key, value);
    else
        body.addProperty(key, value);
}

f32 bodyPhysicsScale(const phys::RigidBody& body)
{
    if (!body.hasProperty(PROPERTY_PHYSICS_SCALE))
        return 1.0f;
    const u32 word = u32(body.getProperty(PROPERTY_PHYSICS_SCALE));
    f32 scale;
    std::memcpy(&scale, &word, sizeof scale);
    return scale;
}

void setBodyPhysicsScale(phys::RigidBody& body, f32 scale)
{
    u32 word;
    std::memcpy(&word, &scale, sizeof word);
    setBodyProperty(body, PROPERTY_PHYSICS_SCALE, u64(word));
}

const char* checkPhysicsPackfileResource(const void* data, u32 size)
{
    if (size < sizeof(PhysicsPackfileResource))
        return "shorter than its record";
    PhysicsPackfileResource record;
    std::memcpy(&record, data, sizeof record);
    if (record.offset == 1)
        return nullptr; // no packfile
    const s64 start = s64(offsetof(PhysicsPackfileResource, offset)) + record.offset;
    if (start < s64(sizeof record) || start > s64(size))
        return "the packfile lies outside the resource";
    if (start % 4 != 0)
        return "the packfile does not start on a 4-byte boundary";
    if (record.size > size - u64(start))
        return "the packfile lies outside the resource";
    if (record.size < sizeof(phys::PackfileHeader))
        return "the packfile is shorter than its header";
    const u8* packfile = static_cast<const u8*>(data) + start;
    if (readUserTag(packfile) != 0)
        return "the packfile's user tag is not 0";
    // The loader's own checks run once here, so that a bad packfile ends the load naming its file
    // rather than a later level start. It reads primitive shapes only, in time linear in the
    // packfile; the system it builds is dropped, and the first use loads it again and caches it.
    const phys::PackfileLoad load = phys::loadPackfile(packfile, record.size);
    if (load.system)
        load.system->removeReference();
    if (load.status != phys::PACKFILE_MALFORMED)
        return nullptr;
    static char reason[sizeof load.problem + 16];
    formatBounded(reason, sizeof reason, "bad packfile: %s", load.problem);
    return reason;
}

phys::PhysicsSystem* PhysicsWorld::getPhysicsSystem(PhysicsPackfileResource* resource)
{
    if (!resource || resource->offset == 1)
        return nullptr;
    // The packfile lies beyond the record, in the resource's own data: reached by address.
    u8* packfile = reinterpret_cast<u8*>(std::uintptr_t(&resource->offset) + std::intptr_t(resource->offset));
    if (resource->size < sizeof(phys::PackfileHeader))
        fatalError("PhysicsWorld::getPhysicsSystem - physics packfile of %u bytes is too small",
                   resource->size);
    // The user-tag word caches the system loaded from this packfile, as its number in the loaded
    // list; a tag that names no such load is no cache and the packfile is loaded afresh.
    const u32 tag = readUserTag(packfile);
    if (tag != 0 && tag <= loadedPackfiles.size() && loadedPackfiles[tag - 1].packfile == packfile)
        return loadedPackfiles[tag - 1].system;
    const phys::PackfileLoad load = phys::loadPackfile(packfile, resource->size);
    switch (load.status) {
    case phys::PACKFILE_LOADED:
        loadedPackfiles.push_back({packfile, load.system});
        writeUserTag(packfile, u32(loadedPackfiles.size()));
        return load.system;
    case phys::PACKFILE_MALFORMED:
        fatalError("PhysicsWorld::getPhysicsSystem - bad physics packfile: %s", load.problem);
    default:
        return nullptr; // no contents, or no system in them
    }
}

PhysicsSystemEntry* PhysicsWorld::addSystem(phys::PhysicsSystem* system, PhysicsOwnerKey ownerKey,
                                            const void* resourceKey, const Matrix44* placement,
                                            bool applyPlacement, bool definesWorld, bool fixed)
{
    PhysicsSystemEntry entry;
    const PhysicsSystemEntry* earlier = nullptr;
    for (const auto& [key, registered] : systems)
        if (registered.system == system) {
            earlier = &registered;
            break;
        }
    if (earlier) {
        // One loaded earlier from the same packfile: this owner gets bodies of its own.
        entry.system = system->clone();
        entry.snapshot = earlier->snapshot;
        entry.snapshot->addReference();
    } else {
        system->addReference();
        entry.system = system;
        entry.snapshot = new PhysicsSystemSnapshot(*system);
    }
    if (placement && applyPlacement)
        restoreSystemBodies(entry, placement);
    if (fixed)
        setSystemFixed(*entry.system, true);
    if (definesWorld) {
        const Aabb bounds = computeWorldBounds(*entry.system, dynamics.aabbGuardband);
        createWorld({bounds.min.x, bounds.min.y, bounds.min.z, 0},
                    {bounds.max.x, bounds.max.y, bounds.max.z, 0});
    }
    resourceIndex.insert({resourceKey, entry.system});
    return &systems.insert({ownerKey, entry})->second;
}

void PhysicsWorld::restoreSystemBodies(PhysicsSystemEntry& entry, const Matrix44* placement)
{
    Quat placementRotation = kQuatIdentity;
    Vec3 placementTranslation = {0, 0, 0};
    if (placement)
        rigidPartOfMatrix(*placement, placementRotation, placementTranslation);
    const std::vector<phys::RigidBody*>& bodies = entry.system->rigidBodies();
    for (std::size_t i = 0; i < bodies.size() && i < entry.snapshot->records.size(); ++i) {
        phys::RigidBody& body = *bodies[i];
        const phys::RigidBodyInfo& record = entry.snapshot->records[i];
        Quat rotation = fromPhys(record.rotation);
        Vec3 position = fromPhys(record.position);
        if (placement) {
            Vec3 turned;
            quatRotateVector(turned, placementRotation, position);
            position = turned + placementTranslation;
            quatMultiply(rotation, rotation, placementRotation); // the record's, then the placement's
        }
        body.setTransform({toPhys(rotation), toPhys(position)});
        body.setCenterOfMassLocal(record.centerOfMass);
        body.activate();
        body.setLinearVelocity(record.linearVelocity);
        body.activate();
        body.setAngularVelocity(record.angularVelocity);
        body.setMotionType(phys::MotionType(record.motionType));
        if (continuous && std::strstr(body.name().c_str(), kContinuousBodyMark))
            body.setQualityType(phys::QUALITY_CONTINUOUS);
        if (record.mass > 0)
            body.setMass(record.mass);
        body.setLinearDamping(record.linearDamping);
        body.setAngularDamping(record.angularDamping);
        body.setFriction(record.friction);
        body.setRestitution(record.restitution);
        body.setMaxLinearVelocity(record.maxLinearVelocity);
        body.setMaxAngularVelocity(record.maxAngularVelocity);
    }
}

PhysicsSystemEntry* PhysicsWorld::addNodeGraphSystem(NodeGraph& graph, PhysicsPackfileResource* resource)
{
    // A graph instance belongs to something in the world and stands where it is placed; the
    // level's own graph has no owner.
    NodeGraphInstance* instance = graph.asInstance();
    const Matrix44* ownerMatrix = instance ? &instance->getMatrix() : nullptr;
    phys::PhysicsSystem* loaded = getPhysicsSystem(resource);
    if (!loaded)
        return nullptr;
    const bool owned = ownerMatrix != nullptr;
    PhysicsSystemEntry* entry = addSystem(loaded, PhysicsOwnerKey(&graph), resource, ownerMatrix, true,
                                          !owned, owned || dynamics.freezeNodegraphBodies);
    disableCollisionsBetween(kLayerConstrainedObject, kLayerConstrainedObject);
    const int layer = !owned                                 ? kLayerStaticLevel
                      : entry->system->constraints().empty() ? kLayerObjectSystem
                                                             : kLayerConstrainedObject;
    const std::vector<phys::RigidBody*>& bodies = entry->system->rigidBodies();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        phys::RigidBody* body = bodies[i];
        body->setCollisionFilterInfo(u32(layer));
        // Fixed for good only when the data made it so: a keyframed body that the freeze above
        // fixed has no dynamic motion stored either, yet its platform still drives it.
        const bool authoredKeyframed = i < entry->snapshot->records.size() &&
                                       entry->snapshot->records[i].motionType == phys::MOTION_KEYFRAMED;
        const bool stuck = body->motionType() == phys::MOTION_FIXED &&
                           body->storedDynamicMotion() == phys::MOTION_INVALID && !authoredKeyframed;
        if (!stuck) {
            const BoundPlatforms bound = platformsAt(graph, body->name().c_str());
            for (DagNode* platform : bound.platforms) {
                if (RigidBodyHandle* handle = platform->rigidBodyHandle())
                    handle->setRigidBody(body);
                setBodyProperty(*body, PROPERTY_SCENE_OBJECT, u64(std::uintptr_t(platform)));
            }
            if (!bound.platforms.empty() && bound.keyframed && body->motionType() != phys::MOTION_KEYFRAMED)
                body->setMotionType(phys::MOTION_KEYFRAMED);
        }
        setBodyProperty(*body, PROPERTY_GRAPH_NODE, u64(std::uintptr_t(&graph)));
    }
    addToWorld(*entry);
    return entry;
}

void PhysicsWorld::attachGraph(NodeGraph& graph, const u8* physicsSection)
{
    // The section is the graph's "hkx " record, checked with the graph as its file loaded.
    addNodeGraphSystem(graph, reinterpret_cast<PhysicsPackfileResource*>(const_cast<u8*>(physicsSection)));
}

void PhysicsWorld::removeBodies(NodeGraph& graph)
{
    if (systemRemovalHook)
        systemRemovalHook(PhysicsOwnerKey(&graph));
    removeSystems(PhysicsOwnerKey(&graph), true);
}

void PhysicsWorld::removeSystems(PhysicsOwnerKey ownerKey, bool restore)
{
    for (auto it = systems.find(ownerKey); it != systems.end(); it = systems.find(ownerKey)) {
        PhysicsSystemEntry& entry = it->second;
        removeFromWorld(entry);
        for (auto indexed = resourceIndex.begin(); indexed != resourceIndex.end(); ++indexed)
            if (indexed->second == entry.system) {
                resourceIndex.erase(indexed);
                break;
            }
        if (restore)
            restoreSystemBodies(entry, nullptr);
        entry.snapshot->removeReference();
        phys::PhysicsSystem* system = entry.system;
        systems.erase(it);
        system->removeReference();
    }
}

PhysicsSystemEntry* PhysicsWorld::findSystem(PhysicsOwnerKey ownerKey)
{
    auto it = systems.find(ownerKey);
    return it == systems.end() ? nullptr : &it->second;
}

phys::PhysicsSystem* PhysicsWorld::findSystemByResource(const void* resource) const
{
    auto it = resourceIndex.find(resource);
    return it == resourceIndex.end() ? nullptr : it->second;
}

void PhysicsWorld::addToWorld(PhysicsSystemEntry& entry)
{
    if (!world || entry.world == world.get())
        return;
    removeFromWorld(entry);
    world->addSystem(entry.system);
    entry.world = world.get();
}

void PhysicsWorld::removeFromWorld(PhysicsSystemEntry& entry)
{
    if (!entry.world)
        return;
    entry.world->removeSystem(entry.system);
    entry.world = nullptr;
}

void PhysicsWorld::setSystemFixed(phys::PhysicsSystem& system, bool fixed)
{
    const phys::MotionType type = fixed ? phys::MOTION_FIXED : phys::MOTION_KEYFRAMED;
    for (phys::RigidBody* body : system.rigidBodies())
        if (body->motionType() != type)
            body->setMotionType(type);
}

void PhysicsWorld::setSystemDynamic(phys::PhysicsSystem& system)
{
    for (phys::RigidBody* body : system.rigidBodies()) {
        const phys::MotionType type = body->motionType();
        if ((type == phys::MOTION_FIXED || type == phys::MOTION_KEYFRAMED) &&
            body->storedDynamicMotion() != phys::MOTION_INVALID)
            body->setMotionType(phys::MOTION_DYNAMIC);
        if (body->motionType() == phys::MOTION_THIN_BOX_INERTIA)
            body->setMotionType(phys::MOTION_BOX_INERTIA);
    }
}

void PhysicsWorld::setSystemProperty(phys::PhysicsSystem& system, u32 key, u64 value)
{
    for (phys::RigidBody* body : system.rigidBodies())
        setBodyProperty(*body, key, value);
}
