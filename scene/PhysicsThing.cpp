/*
 * Carries a set of mesh parts under one world matrix and derives velocities from how that matrix
 * changed between scheduler ticks. Creation goes through a registry of creators by kind, with a
 * plain object as the last resort; the constructor allocates and initialises the parts. After that
 * setTransform drives the object: it keeps the replaced matrix, moves the parts and rebuilds the
 * bounds. The velocity getters compare its tick stamp with a reference tick, so matrix motion
 * counts only while it is recent. Inverses are computed on demand and cached until the matrix
 * changes.
 */
#include "scene/PhysicsThing.h"

#include "core/Allocator.h"
#include "core/GameSchedulers.h"
#include "scene/Node.h"
#include "scene/NodeGraph.h"
#include "scene/SceneContext.h"
#include "scene/ThingCategory.h"
#include "scene/draw/MeshPart.h"

#include <memory>
#include <new>

namespace {

// Any bit but 0x1, 0x4 and 0x8000 puts the object into the world's box tree.
constexpr u32 kCollisionTreeMask = ~kCollisionOutOfTreeBits & 0xFFFFFFFFu;
// The default flags 0x8000 give 0 under this mask and stay out of the tree; 0x8010 gives 0x10 and
// goes in.
static_assert(kCollisionTreeMask == 0xFFFF7FFA);

static_assert(alignof(MeshPart) <= alignof(std::max_align_t), "parts come from plain heap blocks");

struct CreatorRegistry {
    std::map<s32, PhysicsThing::Creator> creators;
    PhysicsThing::Creator fallback = nullptr;
};

// The static inside the function is built on first use, so a creator can be registered during
// static initialisation, whatever the order of the source files.
CreatorRegistry& registry()
{
    static CreatorRegistry instance;
    return instance;
}

// Takes the first scheduler available: that of the owner's graph, then the game's, then the
// process-wide one. The const_cast is needed because ownerNode is not a const method.
Scheduler* schedulerFor(const PhysicsThingOwner* owner)
{
    const Node* node = owner ? const_cast<PhysicsThingOwner*>(owner)->ownerNode() : nullptr;
    if (node && node->graph && node->graph->scheduler)
        return node->graph->scheduler;
    return gameScheduler ? gameScheduler : Scheduler::instance();
}

// A missing owner, node or value array, or an index past the attribute count, reads as 0, which
// the constructor treats as not set.
f32 ownerAttribute(PhysicsThingOwner* owner, u32 index)
{
    Node* node = owner ? owner->ownerNode() : nullptr;
    return node && node->values && index < node->attributeCount() ? node->values[index] : 0.0f;
}

Vec3 translationOf(const Matrix44& m)
{
    return m.row(3);
}

} // namespace

PhysicsThing::PhysicsThing(const PhysicsThingParams& params)
    : categoryMask(params.categoryMask), ownerLink(params.owner), allocator(params.allocator)
{
    mat44Identity(current);
    mat44Identity(previous);
    mat44Identity(currentInv);
    mat44Identity(previousInv);
    setScheduler(schedulerFor(params.owner));
    // Replaces only the top byte of the order word; the lower 24 bits keep their value.
    orderWord = (orderWord & 0x00FFFFFFu) | (u32(SCHED_BEFORE_CRITTER) << 24);
    if (categoryMask)
        setCategories(categoryMask);

    if (params.partCount && params.parts) {
        if (!allocator)
            allocator = &defaultHeapAllocators[0];
        // The size is computed in 64 bits because allocate takes 32; a product too large for that
        // is handled like a failed allocation instead of wrapping to a small block. In both cases
        // count stays 0 and partArray null, so the part loops do nothing.
        const u64 bytes = u64(params.partCount) * sizeof(MeshPart);
        void* block = bytes <= 0xFFFFFFFFu ? allocator->allocate(u32(bytes)) : nullptr;
        if (block) {
            partArray = static_cast<MeshPart*>(block);
            count = params.partCount;
            for (u32 i = 0; i < count; ++i)
                new (&partArray[i]) MeshPart();
            // Without a scene context the parts are initialised with a null cell table.
            const SceneContext* scene = sceneContext();
            zym::World* cellTable = scene ? scene->cellTable : nullptr;
            for (u32 i = 0; i < count; ++i)
                partArray[i].init(params.parts[i], cellTable, params.flag == 0);
        }
    }
    if (ownerAttribute(ownerLink, kPlatformLightAsCritter) != 0.0f)
        for (u32 i = 0; i < count; ++i)
            partArray[i].litAsCritter = 1;
    updateBoundsFromParts();
}

PhysicsThing::~PhysicsThing()
{
    // The host must let go of the parts while they still exist, so this comes before their
    // destructors. hostLink stays set until leaveHost, which needs it to find the list.
    if (hostLink)
        for (u32 i = 0; i < count; ++i)
            hostLink->removePart(partArray[i]);
    for (u32 i = 0; i < count; ++i)
        partArray[i].~MeshPart();
    if (partArray)
        allocator->release(partArray);
    partArray = nullptr;
    count = 0;
    leaveHost();
}

void PhysicsThing::registerCreator(s32 kind, Creator creator)
{
    if (kind != 0)
        registry().creators[kind] = creator;
    else
        registry().fallback = creator;
}

PhysicsThing::Creator PhysicsThing::creatorFor(s32 kind)
{
    const CreatorRegistry& creators = registry();
    if (kind == 0)
        return creators.fallback;
    auto found = creators.creators.find(kind);
    return found != creators.creators.end() ? found->second : nullptr;
}

PhysicsThing* PhysicsThing::create(const PhysicsThingParams& params)
{
    CreatorRegistry& creators = registry();
    if (params.kind != 0) {
        // A kind that is unknown, or registered with a null creator, falls through to the default
        // creator. creatorFor differs: it answers null for such a kind.
        auto found = creators.creators.find(params.kind);
        if (found != creators.creators.end() && found->second)
            return found->second(params);
    }
    if (creators.fallback)
        return creators.fallback(params);
    Allocator* memory = params.allocator ? params.allocator : &defaultHeapAllocators[0];
    void* block = memory->allocate(u32(sizeof(PhysicsThing)));
    if (!block)
        return nullptr;
    auto* thing = ::new (block) PhysicsThing(params);
    // Remembered so that destroy returns the block to the allocator it came from. Where it stays
    // null, destroy uses delete.
    thing->objectMemory = memory;
    return thing;
}

void PhysicsThing::destroy(PhysicsThing* thing)
{
    if (!thing)
        return;
    Allocator* memory = thing->objectMemory;
    if (!memory) {
        delete thing;
        return;
    }
    // The cast yields the start of the complete object, which can differ from the PhysicsThing
    // pointer in a derived class. It and the allocator must be read before the destructor runs.
    void* block = dynamic_cast<void*>(thing);
    thing->~PhysicsThing();
    memory->release(block);
}

s32 PhysicsThing::ownerId() const
{
    return collision.ownerId;
}

void PhysicsThing::localToWorld(Vec3& out, const Vec3& point) const
{
    transformPoint3(out, current, point);
}

void PhysicsThing::worldToLocal(Vec3& out, const Vec3& point) const
{
    transformPoint3(out, currentInverse(), point);
}

void PhysicsThing::getOrientation(Quat& out) const
{
    quatFromScaledMatrix(out, current);
}

u32 PhysicsThing::referenceTick() const
{
    const Scheduler& ticks = clock();
    // With currentTick and nextTick both 8 the answer is 7, so a transform stamped in tick 7 still
    // counts as motion.
    return ticks.currentTick == ticks.nextTick ? ticks.currentTick - 1 : ticks.currentTick;
}

f32 PhysicsThing::stepTime() const
{
    const Scheduler& ticks = clock();
    return ticks.scaledSecondsPerTick > 0.0f ? ticks.scaledSecondsPerTick : ticks.secondsPerTick;
}

void PhysicsThing::getVelocity(Vec3& out) const
{
    const f32 step = stepTime();
    // A stamp from another tick means the matrix did not change in the reference tick, so the
    // velocity is zero. The step test also keeps the division below from a zero step.
    if (stamp != referenceTick() || !(step > 0.0f)) {
        out = {0.0f, 0.0f, 0.0f};
        return;
    }
    // Moving from x = 1 to x = 1.5 in a step of 0.05 seconds gives 10 units per second.
    out = (translationOf(current) - translationOf(previous)) * (1.0f / step);
}

void PhysicsThing::getPointVelocity(Vec3& out, const Vec3& point) const
{
    // The local velocity is rotated into world space and applies even when the object itself
    // stands still.
    Vec3 base = {0.0f, 0.0f, 0.0f};
    if (collision.flags & kCollisionLocalVelocity)
        rotateVector(base, current, collision.localVelocity);
    const f32 step = stepTime();
    if (stamp != referenceTick() || !(step > 0.0f)) {
        out = base;
        return;
    }
    // Finds where the same spot of the body was before: the point goes into local space by the
    // current inverse and back out by the previous matrix. The difference therefore includes
    // rotation, which getVelocity leaves out.
    Vec3 local;
    transformPoint3(local, currentInverse(), point);
    Vec3 before;
    transformPoint3(before, previous, local);
    out = (point - before) * (1.0f / step) + base;
}

bool PhysicsThing::isPhysical() const
{
    return true;
}

bool PhysicsThing::influenceAt(zym::Thing*, const Vec3&, u32, zym::Influence&)
{
    // Only the flag decides the answer; the asker, point and kind are ignored and the influence
    // record is left as it was.
    return (messageFlags & kTouchMessages) != 0;
}

void* PhysicsThing::getOwnerObject() const
{
    return ownerLink ? ownerLink->getInstance() : nullptr;
}

void PhysicsThing::notifyOwner(zym::ThingEvent& event)
{
    if (ownerLink)
        ownerLink->onMessage(event);
}

void PhysicsThing::attachToHost(PhysicsThingHost* host)
{
    // An existing attachment is always undone first, so passing the same host again takes the
    // parts off and adds them anew instead of linking the object twice.
    if (hostLink) {
        for (u32 i = 0; i < count; ++i)
            hostLink->removePart(partArray[i]);
        leaveHost();
    }
    if (!host)
        return;
    for (u32 i = 0; i < count; ++i)
        host->addPart(partArray[i]);
    hostLink = host;
    nextOnHost = host->firstThing;
    host->firstThing = this;
}

void PhysicsThing::leaveHost()
{
    if (!hostLink)
        return;
    // Walks the links themselves rather than the objects, so that removing the list head needs no
    // special case.
    for (PhysicsThing** link = &hostLink->firstThing; *link; link = &(*link)->nextOnHost) {
        if (*link == this) {
            *link = nextOnHost;
            break;
        }
    }
    hostLink = nullptr;
    nextOnHost = nullptr;
}

void PhysicsThing::setPartFloatA(f32 value)
{
    for (u32 i = 0; i < count; ++i)
        partArray[i].setFloatA(value);
}

void PhysicsThing::setPartFloatB(f32 value)
{
    for (u32 i = 0; i < count; ++i)
        partArray[i].setFloatB(value);
}

void PhysicsThing::setPartBaseValue(f32 value)
{
    for (u32 i = 0; i < count; ++i)
        partArray[i].setBaseValue(value);
}

void PhysicsThing::remapParts(const std::map<const SurfaceShader*, SurfaceShader*>& map)
{
    for (u32 i = 0; i < count; ++i)
        partArray[i].remap(map);
}

void PhysicsThing::gameInput(f32, f32, f32, f32) {}

void PhysicsThing::setCollisionInfo(const CollisionInfo& info)
{
    collision = info;
    // ownerTree tells whether the object is already in a tree, so repeated calls with tree flags
    // do not insert it twice.
    if (info.flags & kCollisionTreeMask) {
        const SceneContext* scene = sceneContext();
        if (!ownerTree && scene && scene->collisionTree)
            scene->collisionTree->insert(this);
    } else if (ownerTree) {
        ownerTree->remove(this);
    }
    // The obstacle category follows the solid bit on each call, so it is also cleared when the bit
    // goes away.
    if (info.flags & kCollisionSolid)
        categories |= kCategoryObstacle;
    else
        categories &= ~kCategoryObstacle;
}

void PhysicsThing::getCollisionInfo(CollisionInfo& out) const
{
    out = collision;
}

bool PhysicsThing::anyPartFlagged() const
{
    for (u32 i = 0; i < count; ++i)
        if (partArray[i].isFlagged())
            return true;
    return false;
}

void PhysicsThing::setTransform(const Matrix44& matrix)
{
    const u32 tick = clock().currentTick;
    // Only the first change in a tick moves current to previous. If x goes from 0 to 1 and then to
    // 3 within one tick, previous stays at 0 and the velocity covers the full 3.
    if (stamp != tick) {
        previous = current;
        // The cached inverse moves along with its matrix; if it was not valid, previousInverse
        // computes it when asked.
        if (currentInvValid)
            previousInv = currentInv;
        previousInvValid = currentInvValid;
        stamp = tick;
    }
    current = matrix;
    currentInvValid = false;
    for (u32 i = 0; i < count; ++i)
        partArray[i].moveTo(matrix);
    position = translationOf(current);
    // Must follow the moveTo calls, since the bounds are gathered from the parts.
    updateBoundsFromParts();
}

const Matrix44& PhysicsThing::currentInverse() const
{
    if (!currentInvValid) {
        Matrix44::invert(currentInv, current);
        currentInvValid = true;
    }
    return currentInv;
}

const Matrix44& PhysicsThing::previousInverse() const
{
    if (!previousInvValid) {
        Matrix44::invert(previousInv, previous);
        previousInvValid = true;
    }
    return previousInv;
}

void PhysicsThing::setCellIds(const CellIdList& cells)
{
    zym::Cell* found[CellIdList::kCapacity] = {};
    int n = 0;
    const SceneContext* scene = sceneContext();
    // Unused and unresolved ids are skipped, so found is packed from the front. Without a scene
    // the loop does not run and the parts get an empty list.
    for (int i = 0; i < CellIdList::kCapacity && scene; ++i) {
        if (cells.ids[i] == kNoCellId)
            continue;
        if (zym::Cell* cell = scene->getCellById(cells.ids[i]))
            found[n++] = cell;
    }
    for (u32 i = 0; i < count; ++i)
        partArray[i].setCells(found, n);
    setCell(n ? found[0] : nullptr);
}

Scheduler& PhysicsThing::clock() const
{
    return scheduler ? *scheduler : *Scheduler::instance();
}

void PhysicsThing::updateBoundsFromParts()
{
    // Starts from the empty box and skips parts whose own box is empty (min above max). An object
    // without parts therefore ends with empty bounds.
    Aabb bounds = kEmptyAabb;
    for (u32 i = 0; i < count; ++i) {
        const Aabb& part = partArray[i].getBounds();
        if (part.min.x <= part.max.x)
            aabbUnion(bounds, bounds, part);
    }
    setBounds(bounds);
}
