/*
 * Builds a character's proxy and phantom and turns motion requests into the velocity and
 * orientation that the next step consumes. initFromSettings comes first: it resets the frame,
 * creates the proxy if there is an owner and a physics world, and queues the frame on its
 * scheduler. Travel requests write only velocity and orientation, so nothing moves until run(),
 * while teleport and setTransform change the position and the proxy at once. The overlap filter
 * finds the frame behind a phantom through the owner stored as a property.
 */
#include "physics/PhysicsFrame.h"

#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsListenerTable.h"
#include "physics/PhysicsSettings.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"

#include <algorithm>

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr f32 kKeepContactTolerance = 0.05f;
constexpr f32 kContactAngleSensitivity = 10.0f;
constexpr f32 kMaxCharacterSpeedForSolver = 10.0f;
constexpr f32 kPenetrationRecoverySpeed = 1.0f;
constexpr s32 kMaxCastIterations = 10;
constexpr f32 kCapsuleThreshold = 0.001f;

fw::RTTI physicsFrameRecord("PhysicsFrame", nullptr);

CharacterOverlapFilter characterOverlapFilter;
RagdollOwnerQuery ragdollOwnerQuery = nullptr;

struct RegisterCharacterOverlapFilter {
    RegisterCharacterOverlapFilter()
    {
        // instance() builds the table on first use, so this works whichever file's statics are
        // constructed first.
        PhysicsListenerTable::instance().set(0, kCharacterOverlapFilter, &characterOverlapFilter);
    }
} registerCharacterOverlapFilter;

// createProxy stores the owner's address as an integer. Zero comes back as null, meaning a phantom
// without a character.
PhysicsCharacter* phantomOwner(const phys::Collidable& collidable)
{
    return reinterpret_cast<PhysicsCharacter*>(
        std::uintptr_t(collidable.getProperty(PROPERTY_PHANTOM_OWNER)));
}

} // namespace

void readPhysicsFrameSettings(const LuaRef& table, PhysicsFrameSettings& s)
{
    s.mass = table.getFloat("mass", s.mass);
    s.groundMarkerName.assign(table.getString("groundMarkerName", s.groundMarkerName.c_str()));
    s.groundProbeLength = table.getFloat("groundProbeLength", s.groundProbeLength);
    s.groundVelocityAbsorption = table.getFloat("groundVelocityAbsorption", s.groundVelocityAbsorption);
    s.orientToGround = table.getBool("orientToGround", s.orientToGround);
    s.maxPolyTraverseAngle = table.getFloat("maxPolyTraverseAngle", s.maxPolyTraverseAngle);
    s.gravityCoefficient = table.getFloat("gravityCoefficient", s.gravityCoefficient);
    s.staticFriction = table.getFloat("staticFrictionCoefficient", s.staticFriction);
    s.dynamicFriction = table.getFloat("dynamicFrictionCoefficient", s.dynamicFriction);
    s.slipperyCoefficient = table.getFloat("slipperyCoefficient", s.slipperyCoefficient);
    s.maxGroundSpeed = table.getFloat("maxGroundSpeed", s.maxGroundSpeed);
    s.maxSpeed = table.getFloat("maxSpeed", s.maxSpeed);
    s.collisionElasticityCoefficient =
        table.getFloat("collisionElasticityCoefficient", s.collisionElasticityCoefficient);
    s.dampenFalling2dVelOnCollision =
        table.getBool("dampenFalling2dVelOnCollision", s.dampenFalling2dVelOnCollision);
}

PhysicsFrame::PhysicsFrame() : PhysicsFrame(currentPhysicsWorld()) {}

PhysicsFrame::PhysicsFrame(PhysicsWorld* world) : physicsWorld(world)
{
    setScheduler(world ? &world->simulationScheduler : nullptr);
}

PhysicsFrame::~PhysicsFrame()
{
    // createProxy sets phantom and proxy together, so one test covers both. The phantom leaves the
    // world while the proxy's reference still keeps it alive.
    if (proxy) {
        if (phys::World* in = phantom->world())
            in->removePhantom(phantom);
        proxy->removeReference(); // and with it the phantom
    }
    unlink();
}

const fw::RTTI& PhysicsFrame::getClassRecord() const
{
    return physicsFrameRecord;
}

void PhysicsFrame::resetState()
{
    // The values read from the character settings stay with the proxy they were read for, and a
    // frame that left the world stays out of it.
    settings = PhysicsFrameSettings();
    position = previousPosition = {0, 0, 0};
    orientation = previousOrientation = {0, 1, 0, 0};
    velocity = handedVelocity = {0, 0, 0};
    onGround = 0;
    groundNormal = previousGroundNormal = {0, 0, 0};
    cellPlacement = true;
    gravityOff = kinematic = false;
    groundMarker = nullptr;
    timeScale = horizontalScale = 1.0f;
    phantomRefresh = false;
    maxHorizontalSpeed = 0.0f;
    contactCount = maxContactCount = 0;
    integrationMilliseconds = 0.0f;
    airSteps = 0;
    separationEnabled = true;
    characterCollisionOff = false;
}

// The argument must not be this frame's own settings, since resetState() clears those before the
// copy is taken.
void PhysicsFrame::initFromSettings(const PhysicsFrameSettings& from)
{
    resetState();
    settings = from;
    PhysicsCharacter* owner = settings.owner;
    if (owner) {
        position = previousPosition = owner->getPosition();
        orientation = owner->getOrientation();
    }
    if (owner && physicsWorld && physicsWorld->kitWorld() && !proxy)
        createProxy();
    // Taken off the queue first so that a repeated initialisation does not queue the same task
    // twice.
    unlink();
    if (scheduler) {
        setTaskGroup(*this, 1);
        scheduleNow();
    }
    groundMarker = owner ? owner->findMarker(settings.groundMarkerName.c_str()) : nullptr;
    if (!groundMarker) {
        FixedString<128> warning; // formatted and dropped
        warning.format("No ground marker found for %s!", owner ? owner->getSpeciesName() : "");
    }
}

void PhysicsFrame::createProxy()
{
    const PhysicsCharacterSettings character = readPhysicsCharacterSettings();
    settings.staticFriction = character.staticFriction;
    settings.dynamicFriction = character.dynamicFriction;
    settings.staticFrictionAir = character.staticFrictionAir;
    settings.dynamicFrictionAir = character.dynamicFrictionAir;
    // stepProxy multiplies the horizontal velocity it handed over by one of these and carries the
    // result into the next step; 0 stops the character unless a new request comes.
    velocityRestoreScaleGround = character.velocityRestoreScaleGround;
    velocityRestoreScaleAir = character.velocityRestoreScaleAir;

    // The shape keeps the proxy's keep distance inside the collision radius, and never shrinks to
    // nothing however small the radius.
    const f32 radius = settings.owner->getRadius();
    const f32 aspect = settings.owner->getCollisionAspectRatio();
    // For a radius of 0.4 and an aspect ratio of 2, r is 0.35 and d is 0.8 - 0.05 - 0.35 = 0.4: a
    // capsule reaching 0.75 from its centre. An aspect ratio of 1 leaves d near 0 and gives a
    // sphere.
    const f32 r = std::max(radius - kProxyKeepDistance, kMinimumShapeRadius);
    const f32 d = radius * aspect - kProxyKeepDistance - r;
    phys::Shape* shape = d >= kCapsuleThreshold ? phys::Shape::createCapsule({0, 0, d}, {0, 0, -d}, r)
                                                : phys::Shape::createSphere(r);
    phantom = phys::Phantom::create(shape, {}, 0);
    shape->removeReference();
    // The owner property and the listener go on before addPhantom, so the filter can already
    // identify this character when the world starts reporting overlaps.
    phantom->addProperty(PROPERTY_PHANTOM_OWNER, u64(std::uintptr_t(settings.owner)));
    phantom->addOverlapListener(PhysicsListenerTable::instance().overlapFilter(kCharacterOverlapFilter));
    physicsWorld->kitWorld()->addPhantom(phantom);

    separationSpeed = character.characterSeperationSpeed;
    phys::CharacterProxyInfo info;
    info.position = {position.x, position.y, position.z, 0};
    info.dynamicFriction = settings.dynamicFriction;
    info.staticFriction = settings.staticFriction;
    info.keepContactTolerance = kKeepContactTolerance;
    info.up = {0, 0, 1, 0};
    info.shapePhantom = phantom;
    info.keepDistance = kProxyKeepDistance;
    info.contactAngleSensitivity = kContactAngleSensitivity;
    info.userPlanes = 0;
    info.maxCharacterSpeedForSolver = kMaxCharacterSpeedForSolver;
    info.characterStrength = character.characterStrength;
    info.characterMass = 0.0f;
    info.maxSlope = character.maxSlopeAngle * kPi / 180.0f;
    info.penetrationRecoverySpeed = kPenetrationRecoverySpeed;
    info.maxCastIterations = kMaxCastIterations;
    info.refreshManifoldInCheckSupport = false;
    proxy = phys::CharacterProxy::create(info);
    phantom->removeReference(); // the world and the proxy keep theirs
}

void PhysicsFrame::setHoldValue(f32 value)
{
    holdValue = value;
    holdValueSet = true;
}

f32 PhysicsFrame::stepSize() const
{
    return scheduler ? scheduler->secondsPerTick : 0.0f;
}

// The step multiplies velocity by timeScale again, so dividing by the scaled time keeps the
// distance whole. With a 0.02 s tick and a timeScale of 0.5, 0.1 m gives 0.1 / 0.01 = 10 m/s;
// stepProxy hands over 5 m/s, which covers 0.1 m in the tick.
f32 PhysicsFrame::perStep(f32 distance) const
{
    const f32 time = stepSize() * timeScale;
    return time != 0 ? distance / time : 0.0f;
}

// Both values are tested before either is stored, so a refused request cannot leave a new velocity
// paired with an old orientation. An accepted one replaces the velocity, so the last request
// before a step wins.
bool PhysicsFrame::acceptMotion(const Vec3& newVelocity, const Quat& rotation)
{
    if (!vec3IsFinite(newVelocity) || !quatIsFinite(rotation))
        return false;
    velocity = newVelocity;
    orientation = rotation;
    return true;
}

// Measures from the frame's position and overwrites velocity.z as well, so any fall built up so
// far is dropped.
void PhysicsFrame::moveTo(const Vec3& target, const Quat& rotation)
{
    acceptMotion(
        {perStep(target.x - position.x), perStep(target.y - position.y), perStep(target.z - position.z)},
        rotation);
}

void PhysicsFrame::moveBy(const Vec3& displacement, const Quat& rotation)
{
    acceptMotion({perStep(displacement.x), perStep(displacement.y), perStep(displacement.z)}, rotation);
}

void PhysicsFrame::moveBy2D(f32 dx, f32 dy, const Quat& rotation)
{
    acceptMotion({perStep(dx), perStep(dy), velocity.z}, rotation);
}

void PhysicsFrame::setOrientation(const Quat& rotation)
{
    if (quatIsFinite(rotation))
        orientation = rotation;
}

// Subtracts the owner's anchor height to get the shape's centre: z = 10 with an anchor of 1 gives
// 9. The owner is not placed here; it follows when a step calls placeOwner().
void PhysicsFrame::teleport(const Vec3& point, const Quat& rotation)
{
    if (!vec3IsFinite(point) || !quatIsFinite(rotation))
        return;
    const f32 anchor = settings.owner ? settings.owner->getAnchorZ() : 0.0f;
    position = {point.x, point.y, point.z - anchor};
    orientation = rotation;
    if (proxy)
        proxy->setPosition({position.x, position.y, position.z, 0});
    previousPosition = position;
}

// Unlike teleport, this uses the point as the centre without the anchor and places the owner at
// once.
void PhysicsFrame::setTransform(const Vec3& point, const Quat& rotation, zym::Cell* cell)
{
    if (!vec3IsFinite(point) || !quatIsFinite(rotation))
        return;
    position = point;
    orientation = rotation;
    cellPlacement = true;
    if (proxy)
        proxy->setPosition({point.x, point.y, point.z, 0});
    previousPosition = point;
    PhysicsCharacter* owner = settings.owner;
    if (!owner)
        return;
    // The cell is switched before placing, because the placement below does not trace one; null
    // keeps the current cell.
    if (cell && cell != owner->getCurrentCell())
        owner->changeCell(cell);
    owner->setPositionOrientation(point, rotation, false);
}

void PhysicsFrame::addImpulse(const Vec3& force)
{
    // The push lasts a fixed 1/60 s whatever the tick length: 6000 on a mass of 100 adds 6000 /
    // 100 / 60 = 1 m/s. It adds to the pending velocity, so a moveTo or moveBy made before the
    // step replaces it.
    const Vec3 pushed = velocity + force * (1.0f / settings.mass) * (1.0f / 60.0f);
    if (vec3IsFinite(pushed))
        velocity = pushed;
}

Vec3 PhysicsFrame::getProxyPosition() const
{
    if (!proxy)
        return position;
    const phys::Vec4 p = proxy->position();
    return {p.x, p.y, p.z};
}

void PhysicsFrame::addIgnoredObject(PhysicsCharacter* character)
{
    // Duplicates are not merged: a character added twice must be removed twice. The filter
    // compares these pointers without dereferencing them.
    ignoreList.push_back(character);
    // The filter is asked when an overlap is added, so existing overlaps keep their old answer
    // until run() takes the phantom out and puts it back.
    phantomRefresh = true;
}

void PhysicsFrame::removeIgnoredObject(PhysicsCharacter* character)
{
    auto it = std::find(ignoreList.begin(), ignoreList.end(), character);
    if (it == ignoreList.end())
        return;
    ignoreList.erase(it);
    phantomRefresh = true;
}

void PhysicsFrame::clearIgnoredObjects()
{
    ignoreList.clear();
    phantomRefresh = true;
}

bool PhysicsFrame::addMarkerAttachment(const char* markerName)
{
    const void* marker = settings.owner ? settings.owner->findMarker(markerName) : nullptr;
    if (!marker)
        return false;
    auto attachment = std::make_unique<MarkerAttachment>();
    attachment->marker = marker;
    markerAttachments.push_back(std::move(attachment));
    return true;
}

void setRagdollOwnerQuery(RagdollOwnerQuery query)
{
    ragdollOwnerQuery = query;
}

RagdollOwnerQuery getRagdollOwnerQuery()
{
    return ragdollOwnerQuery;
}

phys::OverlapAnswer CharacterOverlapFilter::collidableAdded(const phys::Phantom& phantom,
                                                            const phys::Collidable& other)
{
    const PhysicsCharacter* self = phantomOwner(phantom);
    const PhysicsFrame* selfFrame = self ? self->getPhysicsFrame() : nullptr;
    if (other.type() == phys::COLLIDABLE_PHANTOM) {
        PhysicsCharacter* character = phantomOwner(other);
        if (!character)
            return phys::OVERLAP_REJECT; // trigger volumes and other plain phantoms
        const PhysicsFrame* frame = character->getPhysicsFrame();
        auto passes = [](const PhysicsFrame* f) { return f && (f->kinematic || f->characterCollisionOff); };
        // One kinematic or collision-free character is enough, on either side, whereas the ignore
        // list below is only this character's own.
        if (passes(selfFrame) || passes(frame))
            return phys::OVERLAP_REJECT;
        if (selfFrame && std::find(selfFrame->ignoreList.begin(), selfFrame->ignoreList.end(), character) !=
                             selfFrame->ignoreList.end())
            return phys::OVERLAP_REJECT;
        return phys::OVERLAP_ACCEPT;
    }
    if (other.type() == phys::COLLIDABLE_RIGID_BODY) {
        if (!other.hasProperty(PROPERTY_RAGDOLL))
            return phys::OVERLAP_ACCEPT;
        // Null when no query is installed or the body has no known owner. A character without a
        // primary body collides with owned ragdoll bodies and passes through ownerless ones;
        // otherwise it passes through its own alone.
        const void* ragdollInstance = ragdollOwnerQuery ? ragdollOwnerQuery(other) : nullptr;
        const void* primary = self ? self->getPrimaryBodyInstance() : nullptr;
        if (!primary)
            return ragdollInstance ? phys::OVERLAP_ACCEPT : phys::OVERLAP_REJECT;
        return primary == ragdollInstance ? phys::OVERLAP_REJECT : phys::OVERLAP_ACCEPT;
    }
    return phys::OVERLAP_ACCEPT;
}
