/*
 * Collects the bodies that overlap a sphere, capsule or given shape into growable lists. A query
 * wraps the shape in a temporary phantom, asks the current physics world for penetrations and
 * appends each body not yet listed. The lists are linked in a ring through a static head, so they
 * can be counted or emptied together.
 */
#include "physics/OverlapVolume.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "physics/PhysicsWorld.h"

#include <new>

namespace {

// The registry: a circular list through this head.
BodyList& registry()
{
    // An empty ring points at itself, so linking and unlinking need no null checks.
    static BodyList head = {&head, &head, nullptr, 0, 0};
    return head;
}

// Capacity goes 0, 8, 16, 32 and so on; the caller checks for duplicates first.
void append(BodyList& list, const phys::Collidable* body)
{
    if (list.count == list.capacity) {
        const u32 capacity = list.capacity ? list.capacity * 2 : 8;
        const u32 bytes = capacity * u32(sizeof(const phys::Collidable*));
        void* grown = memRealloc(list.bodies, bytes);
        if (!grown)
            fatalError("Out of memory -- allocation of %d bytes failed.", int(bytes));
        list.bodies = static_cast<const phys::Collidable**>(grown);
        list.capacity = capacity;
    }
    list.bodies[list.count++] = body;
}

void unlinkList(BodyList& list)
{
    list.prev->next = list.next;
    list.next->prev = list.prev;
    // Linking the entry to itself makes a second unlink harmless.
    list.next = list.prev = &list;
}

} // namespace

bool BodyList::contains(const phys::Collidable* body) const
{
    for (u32 i = 0; i < count; ++i)
        if (bodies[i] == body)
            return true;
    return false;
}

BodyList* createBodyList()
{
    BodyList* list = new (memAllocZeroed(sizeof(BodyList))) BodyList{nullptr, nullptr, nullptr, 0, 0};
    BodyList& head = registry();
    list->next = &head;
    list->prev = head.prev;
    head.prev->next = list;
    head.prev = list;
    return list;
}

void releaseBodyList(BodyList* list)
{
    if (!list)
        return;
    unlinkList(*list);
    memFree(list->bodies);
    memFree(list);
}

// Frees the arrays but not the list structs, so pointers held elsewhere stay valid and can still
// go to releaseBodyList; the lists are no longer counted.
void releaseAllBodyLists()
{
    BodyList& head = registry();
    while (head.next != &head) {
        BodyList* list = head.next;
        unlinkList(*list);
        memFree(list->bodies);
        list->bodies = nullptr;
        list->count = list->capacity = 0;
    }
}

int liveBodyListCount()
{
    int count = 0;
    for (const BodyList* list = registry().next; list != &registry(); list = list->next)
        ++count;
    return count;
}

bool overlapSphereOrCapsule(const Vec3& a, const Vec3& b, f32 radius, BodyList* list)
{
    phys::Shape* shape = nullptr;
    Vec3 at = a;
    // Coincident ends would give a capsule no axis, so a sphere is used.
    if (a.x == b.x && a.y == b.y && a.z == b.z) {
        shape = phys::Shape::createSphere(radius);
    } else {
        // The capsule is built around its midpoint: ends at z 0 and 2 give a centre at 1 and local
        // ends at -1 and 1.
        at = a + (b - a) * 0.5f;
        const Vec3 ea = a - at, eb = b - at;
        shape = phys::Shape::createCapsule({ea.x, ea.y, ea.z}, {eb.x, eb.y, eb.z}, radius);
    }
    if (!shape)
        return false;
    const bool grew = collectOverlaps(shape, at, list);
    // Drops the reference from creation; collectOverlaps leaves the shape to its caller.
    shape->removeReference();
    return grew;
}

bool collectOverlaps(phys::Shape* shape, const Vec3& point, BodyList* list)
{
    PhysicsWorld* physics = currentPhysicsWorld();
    if (!shape || !list || !physics || !physics->kitWorld())
        return false;
    phys::Phantom* probe = phys::Phantom::create(shape, {{}, {point.x, point.y, point.z}}, 0);
    phys::AllBodyPairCollector hits;
    physics->kitWorld()->getPenetrations(*probe, hits);
    const u32 before = list->count;
    for (int i = 0; i < hits.count(); ++i) {
        // The probe may be on either side of a pair, so the other side is taken.
        const phys::Collidable* other = hits.pair(i).a == probe ? hits.pair(i).b : hits.pair(i).a;
        if (!list->contains(other))
            append(*list, other);
    }
    hits.releaseOverflow();
    probe->removeReference();
    // True only if this call added something: an overlap with bodies already listed gives false.
    return list->count > before;
}
