/*
 * Turns a trigger's matrix into a phantom in the physics world and reports which player character
 * is inside it. build measures the matrix rows, makes a shape and a phantom from them and hangs
 * the shared overlap filter on the phantom. The filter narrows the overlap list to player
 * characters, and poll then looks for real penetration among those, with occupied and reported
 * carrying the state from one poll to the next. containsPoint works from the matrix alone and
 * needs no phantom.
 */
#include "physics/PhantomVolume.h"

#include "core/Quat.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsListenerTable.h"
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr s32 kAnimatedCharacterTypeId = -1;

TriggerOverlapFilter triggerOverlapFilter;

// Runs during static initialisation, so the filter is in the table before a later build asks for
// it. The filter is defined above because objects of one file are constructed in order of
// definition.
struct RegisterTriggerOverlapFilter {
    RegisterTriggerOverlapFilter()
    {
        PhysicsListenerTable::instance().set(0, kTriggerOverlapFilter, &triggerOverlapFilter);
    }
} registerTriggerOverlapFilter;

// The property holds a raw address that must have been stored from a PhysicsCharacter pointer: the
// cast back makes no adjustment for another base class.
PhysicsCharacter* phantomCharacter(const phys::Collidable& collidable)
{
    if (collidable.type() != phys::COLLIDABLE_PHANTOM || !collidable.hasProperty(PROPERTY_PHANTOM_OWNER))
        return nullptr;
    return reinterpret_cast<PhysicsCharacter*>(
        std::uintptr_t(collidable.getProperty(PROPERTY_PHANTOM_OWNER)));
}

// Takes full axis lengths. Box lengths 4, 2, 6 become half extents 2, 1, 3; a capsule with l0 = 1
// and l2 = 4 has a segment from -2 to 2 and is 6 long with its caps. containsPoint reads the
// lengths the same way, so the two must change together.
phys::Shape* shapeFor(s32 kind, f32 l0, f32 l1, f32 l2)
{
    switch (kind) {
    case TRIGGER_SHAPE_BOX:
        return phys::Shape::createBox({l0 / 2, l1 / 2, l2 / 2});
    case TRIGGER_SHAPE_CAPSULE:
        return phys::Shape::createCapsule({0, 0, l2 / 2}, {0, 0, -l2 / 2}, l0);
    case TRIGGER_SHAPE_SPHERE:
        return phys::Shape::createSphere(l2);
    default:
        return nullptr;
    }
}

} // namespace

TriggerShape::TriggerShape() : kind(TRIGGER_SHAPE_NONE), user(nullptr)
{
    mat44Identity(matrix);
}

bool TriggerShape::build(const TriggerShapeDescription& description)
{
    kind = description.kind;
    // A description without a matrix keeps the earlier one, the identity at first.
    if (description.matrix)
        matrix = *description.matrix;
    user = description.user;
    return true;
}

bool TriggerShape::containsPoint(const Vec3& point) const
{
    Vec3 axis[3];
    f32 lengths[3];
    for (int i = 0; i < 3; ++i) {
        axis[i] = matrix.row(i);
        lengths[i] = vec3Length(axis[i]);
        // A zero axis has no direction and would divide by zero below, so such a shape contains no
        // point, whatever its kind.
        if (lengths[i] == 0)
            return false;
        axis[i] = axis[i] * (1.0f / lengths[i]);
    }
    const Vec3 d = point - matrix.row(3);
    const f32 local[3] = {vec3Dot(d, axis[0]), vec3Dot(d, axis[1]), vec3Dot(d, axis[2])};
    switch (kind) {
    case TRIGGER_SHAPE_BOX:
        return std::fabs(local[0]) <= lengths[0] / 2 && std::fabs(local[1]) <= lengths[1] / 2 &&
               std::fabs(local[2]) <= lengths[2] / 2;
    case TRIGGER_SHAPE_CAPSULE: {
        // Distance past the end of the inner segment, 0 beside it. With axis length 4 and radius
        // 1, a point on the axis at 2.5 gives 0.25 <= 1, inside; at 3.2 it gives 1.44, outside.
        const f32 along = std::fmax(std::fabs(local[2]) - lengths[2] / 2, 0.0f);
        return local[0] * local[0] + local[1] * local[1] + along * along <= lengths[0] * lengths[0];
    }
    case TRIGGER_SHAPE_SPHERE:
        return vec3LengthSq(d) <= lengths[2] * lengths[2];
    default:
        return false;
    }
}

PhantomVolume::PhantomVolume(PhysicsWorld* world) : physicsWorld(world ? world : currentPhysicsWorld()) {}

PhantomVolume::~PhantomVolume()
{
    dropPhantom();
}

// Leaves occupied as it is: after a rebuild, the first poll that finds nobody still sends the
// volumeEmptied owed for the old phantom.
void PhantomVolume::dropPhantom()
{
    if (!phantom)
        return;
    // Out of the world as well, so that a rebuilt volume leaves no phantom of its own behind.
    if (phys::World* in = phantom->world())
        in->removePhantom(phantom);
    phantom->removeReference();
    phantom = nullptr;
    reported = nullptr;
}

bool PhantomVolume::build(const TriggerShapeDescription& description)
{
    TriggerShape::build(description);
    dropPhantom();
    const f32 l0 = vec3Length(matrix.row(0)), l1 = vec3Length(matrix.row(1)), l2 = vec3Length(matrix.row(2));
    phys::Shape* shape = shapeFor(kind, l0, l1, l2);
    if (!shape)
        return false;
    // The shape already carries the size, so the rotation is taken from rows scaled to length 1.
    Matrix44 unit = matrix;
    unit.setRow(0, matrix.row(0) * (1.0f / l0));
    unit.setRow(1, matrix.row(1) * (1.0f / l1));
    unit.setRow(2, matrix.row(2) * (1.0f / l2));
    Quat rotation;
    quatFromMatrix(rotation, unit);
    const Vec3 at = matrix.row(3);
    phantom = phys::Phantom::create(
        shape, {{rotation.x, rotation.y, rotation.z, rotation.w}, {at.x, at.y, at.z}}, 0);
    shape->removeReference();
    phantom->addProperty(PROPERTY_PHANTOM_VOLUME, u64(std::uintptr_t(this)));
    phantom->addProperty(PROPERTY_VOLUME_USER, u64(std::uintptr_t(user)));
    // Added before the phantom enters the world, so that overlaps found on entry already pass
    // through the filter.
    phantom->addOverlapListener(PhysicsListenerTable::instance().overlapFilter(kTriggerOverlapFilter));
    if (physicsWorld && physicsWorld->kitWorld())
        physicsWorld->kitWorld()->addPhantom(phantom);
    return true;
}

void PhantomVolume::poll(f32)
{
    if (!phantom)
        return;
    const phys::Collidable* other = penetratingCharacter();
    if (other) {
        reported = other;
        if (user) {
            user->volumeOccupied(*this, phantomCharacter(*other));
            occupied = true;
        }
    } else {
        reported = nullptr;
        if (occupied) {
            // Cleared before the call, so a poll made from inside volumeEmptied does not report it
            // twice.
            occupied = false;
            if (user)
                user->volumeEmptied(*this);
        }
    }
}

const phys::Collidable* PhantomVolume::penetratingCharacter() const
{
    // The overlaps as the world's step left them, not updated again here: a query of the kit
    // world finds what penetrates the shape, and the characters the filter accepted are taken
    // from those. The one reported last goes on being reported while it stays inside; otherwise
    // the one that came in first.
    const phys::World* in = phantom->world();
    if (!in)
        return nullptr;
    const std::vector<phys::Collidable*>& accepted = phantom->overlappingCollidables();
    if (accepted.empty())
        return nullptr;
    phys::AllBodyPairCollector penetrating;
    in->getPenetrations(*phantom, penetrating);
    auto penetrates = [&](const phys::Collidable* candidate) {
        for (int i = 0; i < penetrating.count(); ++i)
            if (penetrating.pair(i).b == candidate)
                return true;
        return false;
    };
    // reported is only compared by address here, never dereferenced, so a character that has since
    // gone is just not found.
    if (reported && std::find(accepted.begin(), accepted.end(), reported) != accepted.end() &&
        penetrates(reported))
        return reported;
    for (const phys::Collidable* candidate : accepted)
        if (penetrates(candidate))
            return candidate;
    return nullptr;
}

// The player test is made here, when a collidable is added; poll works from the accepted list and
// does not repeat it.
phys::OverlapAnswer TriggerOverlapFilter::collidableAdded(const phys::Phantom&, const phys::Collidable& other)
{
    const PhysicsCharacter* character = phantomCharacter(other);
    if (!character || character->getTypeId() != kAnimatedCharacterTypeId || !character->isPlayerThing())
        return phys::OVERLAP_REJECT;
    return phys::OVERLAP_ACCEPT;
}
