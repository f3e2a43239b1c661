/*
 * Steps a set of bodies, phantoms, constraints and actions through Bullet and turns Bullet's
 * contacts into listener calls. A step moves keyframed bodies, runs the actions, lets Bullet
 * collide and solve, clamps velocities, reports contacts and finally updates the phantoms'
 * overlaps. New contact points are reported from inside Bullet's narrow phase, while ongoing and
 * ended contacts are worked out afterwards from the manifolds and the touching map. Objects are
 * linked to their world by inWorld, which the add and remove functions test, and a reference taken
 * on adding is given back as the last act of removing.
 */
#include "platform/physics/World.h"

#include "platform/physics/Action.h"
#include "platform/physics/BackendHeap.h"
#include "platform/physics/Bridge.h"

#include <algorithm>
#include <cstdio>

namespace phys {

namespace {

// Keeps the order of the remaining items, which matters for actions because they run in list
// order. The item is only compared, never dereferenced, so removeConstraint can use the result as
// its membership test even for null.
template <typename T> bool removeFrom(std::vector<T*>& list, const T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Tells each distinct listener of the two bodies once.
template <typename Call> void tellListeners(RigidBody& a, RigidBody& b, Call call)
{
    // Both lists are copied before the first call, so a listener may add or remove listeners while
    // it is being told. A listener registered on both bodies is called in the first loop and
    // skipped in the second.
    const std::vector<CollisionListener*> first = a.collisionListeners();
    const std::vector<CollisionListener*> second = b.collisionListeners();
    for (CollisionListener* listener : first)
        call(*listener);
    for (CollisionListener* listener : second)
        if (std::find(first.begin(), first.end(), listener) == first.end())
            call(*listener);
}

struct CollectAabb : btBroadphaseAabbCallback {
    explicit CollectAabb(std::vector<Collidable*>& out) : out(out) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (Collidable* collidable = Bridge::collidable(proxy->m_clientObject))
            out.push_back(collidable);
        return true;
    }
    std::vector<Collidable*>& out;
};

// Fills in the ray fields that Bullet's tree walk reads from the callback. The two points must
// differ, since the direction is divided by its length; castRayBroadPhase sees to that.
struct CollectRay : btBroadphaseRayCallback {
    CollectRay(Vec3 from, Vec3 to, BroadPhaseCastCollector& collector) : collector(collector)
    {
        btVector3 direction = toBullet(to) - toBullet(from);
        // With the direction brought to unit length, the ray parameter is a plain distance, so its
        // upper limit is the length of the segment.
        m_lambda_max = direction.length();
        direction /= m_lambda_max;
        // A ray parallel to an axis gets a very large inverse instead of a division by zero. For
        // the direction (0, 0, -1) the first two inverses are BT_LARGE_FLOAT and the third is -1,
        // so only the third sign is set.
        for (int i = 0; i < 3; ++i)
            m_rayDirectionInverse[i] =
                direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
        m_signs[0] = m_rayDirectionInverse[0] < 0;
        m_signs[1] = m_rayDirectionInverse[1] < 0;
        m_signs[2] = m_rayDirectionInverse[2] < 0;
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (Collidable* collidable = Bridge::collidable(proxy->m_clientObject))
            collector.addBroadPhaseHandle(*collidable, 0);
        return true;
    }
    BroadPhaseCastCollector& collector;
};

// Marks a manifold point that a listener rejected; the backend world drops such points before
// it builds islands and solves.
char rejectedPointMark;

// The backend calls this from its narrow phase, before the solver, for every contact point of a
// body that has collision listeners: a point not seen before is reported at once, while the
// bodies still move as they met.
bool contactPointFound(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                       const btCollisionObjectWrapper* second, int, int)
{
    // Bullet keeps this pointer with the point while the contact persists, so a non-null value
    // means the listeners have already heard of it.
    if (point.m_userPersistentData)
        return false;
    Collidable* a = Bridge::collidable(first->getCollisionObject());
    Collidable* b = Bridge::collidable(second->getCollisionObject());
    RigidBody* bodyA = a ? a->asRigidBody() : nullptr;
    RigidBody* bodyB = b ? b->asRigidBody() : nullptr;
    if (!bodyA || !bodyB)
        return false;
    // Which body is stored does not matter here, only that the pointer is neither null nor the
    // address of rejectedPointMark.
    point.m_userPersistentData = bodyA; // seen
    ContactPointEvent event{bodyA, bodyB, {}};
    event.point.position = withW(fromBullet(point.m_positionWorldOnB), 0);
    // The fourth component carries the distance between the surfaces, negative when the bodies
    // penetrate.
    event.point.separatingNormal = withW(fromBullet(point.m_normalWorldOnB), float(point.getDistance()));
    tellListeners(*bodyA, *bodyB, [&](CollisionListener& listener) { listener.contactPointAdded(event); });
    // Any listener may set the status during the added round. The verdict is read only after all
    // of them have been told, and a rejected point is never confirmed to anyone.
    if (event.status == CONTACT_POINT_REJECT) {
        point.m_userPersistentData = &rejectedPointMark;
        return false;
    }
    tellListeners(*bodyA, *bodyB,
                  [&](CollisionListener& listener) { listener.contactPointConfirmed(event); });
    return false;
}

} // namespace

void updateBroadPhaseBox(WorldBackend& backend, btRigidBody& body)
{
    // The box as the backend makes it: the shape's box grown by the contact threshold, and by the
    // sweep from the previous placement when the body moves continuously.
    const btCollisionShape& shape = *body.getCollisionShape();
    btVector3 min, max;
    shape.getAabb(body.getWorldTransform(), min, max);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    min -= threshold;
    max += threshold;
    if (backend.world.getDispatchInfo().m_useContinuous && !body.isStaticOrKinematicObject()) {
        btVector3 sweptMin, sweptMax;
        shape.getAabb(body.getInterpolationWorldTransform(), sweptMin, sweptMax);
        min.setMin(sweptMin - threshold);
        max.setMax(sweptMax + threshold);
    }
    // Written as a negated less-than so that a NaN box takes this branch too, as does one whose
    // diagonal reaches 1e6 units. Bullet's own update then takes the body out of the simulation
    // instead of putting such a box in the tree.
    if (!body.isStaticObject() && !((max - min).length2() < btScalar(1e12))) {
        backend.world.updateSingleAabb(&body); // the backend's answer to a runaway body
        return;
    }
    // A moving entry whose tree box still holds the new box would change nothing in the tree
    // and meet no new pairs; the update before the next step sets its box for every active body,
    // so it is left to that. Queries read the tree's boxes, which are the same either way.
    const auto* proxy = static_cast<const btDbvtProxy*>(body.getBroadphaseHandle());
    // A proxy in STAGECOUNT sits in the broad phase's set of resting entries. It is not skipped,
    // because setAabb is what moves it back among the moving ones.
    if (body.isActive() && proxy->stage != btDbvtBroadphase::STAGECOUNT &&
        proxy->leaf->volume.Contain(btDbvtVolume::FromMM(min, max)))
        return;
    backend.broadphase.setAabb(body.getBroadphaseHandle(), min, max, &backend.dispatcher);
}

void WorldInfo::setupSolverInfo(SolverType type)
{
    // Any other type leaves the three values as they were.
    if (type == SOLVER_TYPE_4ITERS_MEDIUM) {
        solverTau = 0.6f;
        solverDamp = 1.0f;
        solverIterations = 4;
    }
}

GroupFilter::GroupFilter()
{
    std::fill(std::begin(layerTable), std::end(layerTable), 0xFFFFFFFFu);
}

bool GroupFilter::isCollisionEnabled(std::uint32_t infoA, std::uint32_t infoB) const
{
    // The first test holds when the upper 16 bits agree, the second when they are not zero. Inside
    // a group the layer table is not consulted at all. Two members that both leave id and "do not
    // collide with" at 0 do not collide, since each one's id equals the other's exclusion.
    if (((infoA ^ infoB) & 0xFFFF0000u) == 0 && (infoA & 0xFFFF0000u) != 0) {
        const std::uint32_t idA = (infoA >> 5) & 31, idB = (infoB >> 5) & 31;
        const std::uint32_t dontA = (infoA >> 10) & 31, dontB = (infoB >> 10) & 31;
        return idA != dontB && idB != dontA;
    }
    return (layerTable[infoA & 31] & (1u << (infoB & 31))) != 0;
}

void GroupFilter::enableCollisionsBetween(int layerA, int layerB)
{
    // Both rows are written so the table stays symmetric; isCollisionEnabled reads only the row of
    // its first argument and must give the same answer in either order. Layers are taken modulo
    // 32.
    layerTable[layerA & 31] |= 1u << (layerB & 31);
    layerTable[layerB & 31] |= 1u << (layerA & 31);
}

void GroupFilter::disableCollisionsBetween(int layerA, int layerB)
{
    layerTable[layerA & 31] &= ~(1u << (layerB & 31));
    layerTable[layerB & 31] &= ~(1u << (layerA & 31));
}

std::uint32_t GroupFilter::calcFilterInfo(int layer, int systemGroup, int subSystemId,
                                          int subSystemDontCollideWith)
{
    // Layer 3, group 2, id 1 and exclusion 4 give 0x20000 + 0x1000 + 0x20 + 3 = 0x21023. The three
    // small fields are masked to five bits, so an oversized value wraps instead of spilling into
    // its neighbour.
    return std::uint32_t(systemGroup) << 16 | std::uint32_t(subSystemDontCollideWith & 31) << 10 |
           std::uint32_t(subSystemId & 31) << 5 | std::uint32_t(layer & 31);
}

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const Collidable* a = Bridge::collidable(proxy0->m_clientObject);
    const Collidable* b = Bridge::collidable(proxy1->m_clientObject);
    // Phantoms form no pairs in the backend, so they never produce contacts; World::step has them
    // update their overlaps separately.
    if (!a || !b || a->type() == COLLIDABLE_PHANTOM || b->type() == COLLIDABLE_PHANTOM)
        return false;
    // Two bodies that are both fixed or keyframed cannot push each other, so their pair is dropped
    // before the filter words are looked at.
    if (!isDynamicMotionType(a->asRigidBody()->motionType()) &&
        !isDynamicMotionType(b->asRigidBody()->motionType()))
        return false;
    return world.collides(*a, *b);
}

// Bullet calls this after the narrow phase and before solving, which is the moment to take out the
// points that contactPointFound marked. Removed any later, they would already have pushed the
// bodies.
void SteppedWorld::calculateSimulationIslands()
{
    btDispatcher* pairs = getDispatcher();
    for (int i = 0, n = pairs->getNumManifolds(); i < n; ++i) {
        btPersistentManifold* manifold = pairs->getManifoldByIndexInternal(i);
        // Counts down because removing a point moves the last one into its slot; going upwards
        // would skip the point that moved.
        for (int p = manifold->getNumContacts() - 1; p >= 0; --p)
            if (manifold->getContactPoint(p).m_userPersistentData == &rejectedPointMark)
                manifold->removeContactPoint(p);
    }
    btDiscreteDynamicsWorld::calculateSimulationIslands();
}

WorldBackend::WorldBackend(const World& owner)
    : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration), filter(owner)
{
    // Set before any object is added, so that every pair the broad phase finds is put to the
    // filter.
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Phantoms set their own broad-phase boxes, and resting bodies do not move.
    world.setForceUpdateAllAabbs(false);
}

World* World::create(const WorldInfo& info)
{
    return new World(info);
}

namespace {

// The backend's blocks come from its own region from the first world on (BackendHeap.h).
std::unique_ptr<WorldBackend> makeBackend(const World& owner)
{
    // Must come before the backend is constructed, since its Bullet members may allocate while
    // they are being built.
    useBackendHeap();
    return std::make_unique<WorldBackend>(owner);
}

} // namespace

World::World(const WorldInfo& info) : worldInfo(info), backend(makeBackend(*this))
{
    btContactSolverInfo& solver = backend->world.getSolverInfo();
    solver.m_numIterations = info.solverIterations;
    solver.m_tau = info.solverTau;
    solver.m_damping = info.solverDamp;
    backend->world.setGravity(toBullet(info.gravity));
    // This threshold and the callback below are Bullet globals, not settings of one world.
    // updateBroadPhaseBox reads the same threshold when it grows a box.
    gContactBreakingThreshold = info.collisionTolerance;
    gContactAddedCallback = contactPointFound;
}

void World::setGravity(Vec3 gravity)
{
    worldInfo.gravity = gravity;
    backend->world.setGravity(toBullet(gravity));
}

// Each remove call takes its item off the list, which is what ends the loops. Bodies go last,
// after the actions and constraints that work on them.
World::~World()
{
    while (!actionList.empty())
        removeAction(actionList.back());
    while (!constraints.empty())
        removeConstraint(constraints.back());
    while (!phantomList.empty())
        removePhantom(phantomList.back());
    while (!bodies.empty())
        removeEntity(bodies.back());
}

void World::setCollisionFilter(GroupFilter* newFilter)
{
    // The new filter has to be in place first, because updating each collidable asks it about the
    // pairs again. The loops walk copies of the lists, so changes to the originals do not disturb
    // them.
    filter.set(newFilter);
    for (RigidBody* body : std::vector<RigidBody*>(bodies))
        updateCollisionFilter(*body);
    for (Phantom* phantom : std::vector<Phantom*>(phantomList))
        updateCollisionFilter(*phantom);
}

bool World::collides(const Collidable& a, const Collidable& b) const
{
    return !filter || filter->isCollisionEnabled(a.collisionFilterInfo(), b.collisionFilterInfo());
}

void World::addCollidable(Collidable& collidable, bool phantom)
{
    // Takes the world's reference and links the object to the backend; putting it on the matching
    // list is left to the caller.
    collidable.addReference();
    collidable.inWorld = this;
    if (phantom) {
        backend->world.addCollisionObject(collidable.object, btBroadphaseProxy::DefaultFilter,
                                          btBroadphaseProxy::AllFilter);
    } else {
        btRigidBody* body = Bridge::body(*collidable.asRigidBody());
        // Bullet puts each pair to the installed overlap filter instead of comparing these groups
        // and masks, so the same wide values serve for all objects.
        backend->world.addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
}

void World::removeCollidable(Collidable& collidable)
{
    // Phantoms must drop the collidable before it goes, or they would go on listing something that
    // may soon be destroyed. The reference is not released here; the callers do that last.
    for (Phantom* phantom : phantomList)
        phantom->forget(&collidable);
    if (RigidBody* body = collidable.asRigidBody())
        backend->world.removeRigidBody(Bridge::body(*body));
    else
        backend->world.removeCollisionObject(collidable.object);
    collidable.inWorld = nullptr;
}

void World::addEntity(RigidBody* body)
{
    if (!body || body->inWorld)
        return;
    addCollidable(*body, false);
    bodies.push_back(body);
    if (!worldInfo.enableDeactivation)
        body->body->forceActivationState(DISABLE_DEACTIVATION);
    body->applyQuality();
    const std::vector<EntityListener*> told = body->entityListeners();
    for (EntityListener* listener : told)
        listener->entityAdded(*body);
}

void World::removeEntity(RigidBody* body)
{
    if (!body || body->inWorld != this)
        return;
    // Listeners hear of the removal while the body is still in the world, and from a copy of the
    // list, so they may unregister themselves during the call.
    const std::vector<EntityListener*> told = body->entityListeners();
    for (EntityListener* listener : told)
        listener->entityRemoved(*body);
    // The touching map holds plain pointers, so the body's entries have to be gone before its
    // reference is released. Those pairs end without a contactPointRemoved call.
    forgetContacts(*body);
    for (Action* action : std::vector<Action*>(actionList))
        if (action->entity() == body)
            removeAction(action);
    removeCollidable(*body);
    removeFrom(bodies, body);
    body->applyQuality();
    body->removeReference();
}

void World::addPhantom(Phantom* phantom)
{
    if (!phantom || phantom->inWorld)
        return;
    addCollidable(*phantom, true);
    phantomList.push_back(phantom);
    phantom->updateOverlaps();
}

void World::removePhantom(Phantom* phantom)
{
    if (!phantom || phantom->inWorld != this)
        return;
    // Taken off the list first, so the loop in removeCollidable visits only the other phantoms;
    // this one clears its own overlaps just below.
    removeFrom(phantomList, phantom);
    phantom->forgetAll();
    removeCollidable(*phantom);
    phantom->removeReference();
}

void World::addConstraint(Constraint* constraint)
{
    if (!constraint || std::find(constraints.begin(), constraints.end(), constraint) != constraints.end())
        return;
    constraint->addReference();
    constraints.push_back(constraint);
    backend->world.addConstraint(Bridge::joint(*constraint), true);
}

void World::removeConstraint(Constraint* constraint)
{
    if (!removeFrom(constraints, constraint))
        return;
    backend->world.removeConstraint(Bridge::joint(*constraint));
    constraint->removeReference();
}

void World::addAction(Action* action)
{
    if (!action || action->inWorld)
        return;
    action->addReference();
    action->inWorld = this;
    actionList.push_back(action);
}

void World::removeAction(Action* action)
{
    if (!action || action->inWorld != this)
        return;
    removeFrom(actionList, action);
    action->inWorld = nullptr;
    action->removeReference();
}

void World::applyActions(float dt)
{
    // An action may remove itself or another while it runs: each is held until the round ends.
    const std::vector<Action*> round = actionList;
    for (Action* action : round)
        action->addReference();
    for (Action* action : round)
        if (action->inWorld == this && action->entity() && action->entity()->world() == this)
            action->applyAction(dt);
    for (Action* action : round)
        action->removeReference();
}

void World::addSystem(PhysicsSystem* system)
{
    if (!system)
        return;
    // Bodies enter before the constraints that join them, and phantoms come last so that their
    // first overlap update can already meet the system's bodies. removeSystem takes the
    // constraints out first for the same reason.
    for (RigidBody* body : system->rigidBodies())
        addEntity(body);
    for (Constraint* constraint : system->constraints())
        addConstraint(constraint);
    for (Phantom* phantom : system->phantoms())
        addPhantom(phantom);
}

void World::removeSystem(PhysicsSystem* system)
{
    if (!system)
        return;
    for (Constraint* constraint : system->constraints())
        removeConstraint(constraint);
    for (Phantom* phantom : system->phantoms())
        removePhantom(phantom);
    for (RigidBody* body : system->rigidBodies())
        removeEntity(body);
}

void World::updateCollisionFilter(Collidable& collidable)
{
    if (collidable.inWorld != this)
        return;
    for (Phantom* phantom : phantomList)
        if (phantom != &collidable)
            phantom->forget(&collidable);
    if (RigidBody* body = collidable.asRigidBody()) {
        // Bullet consults the overlap filter only when a pair is formed, so the body is taken out
        // and put back to have its pairs made anew. The world's list, its reference and the entity
        // listeners are not involved.
        backend->world.removeRigidBody(body->body);
        backend->world.addRigidBody(body->body, btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
        body->applyQuality();
    } else {
        Phantom& phantom = *collidable.asPhantom();
        phantom.forgetAll();
        phantom.updateOverlaps();
    }
}

void World::integrateKeyframed(float dt)
{
    // Exactly by the velocities, however fast they turn: the drivers set them to reach a target.
    for (RigidBody* body : bodies) {
        if (body->motion != MOTION_KEYFRAMED)
            continue;
        btRigidBody* backendBody = body->body;
        btTransform moved = backendBody->getWorldTransform();
        moved.setOrigin(moved.getOrigin() + backendBody->getLinearVelocity() * dt);
        const btVector3 angular = backendBody->getAngularVelocity();
        // An angular velocity of (0, 0, 2) over a dt of 0.5 turns the body by 1 radian about z.
        // The turn is multiplied on the left because the axis is given in world space, and a zero
        // angle is skipped because the axis could not be normalized.
        const btScalar angle = angular.length() * dt;
        if (angle > 0) {
            const btQuaternion turn(angular / angular.length(), angle);
            moved.setRotation((turn * moved.getRotation()).normalized());
        }
        backendBody->setWorldTransform(moved);
    }
}

// Runs after the solver, so it limits the velocity carried into the next step, not the movement
// just made. Scaling keeps the direction: with a limit of 10, (0, 30, 40) has length 50 and
// becomes (0, 6, 8).
void World::clampVelocities()
{
    for (RigidBody* body : bodies) {
        if (!isDynamicMotionType(body->motion))
            continue;
        btRigidBody* backendBody = body->body;
        const btVector3 linear = backendBody->getLinearVelocity();
        if (linear.length2() > body->maxLinear * body->maxLinear)
            backendBody->setLinearVelocity(linear * (body->maxLinear / linear.length()));
        const btVector3 angular = backendBody->getAngularVelocity();
        if (angular.length2() > body->maxAngular * body->maxAngular)
            backendBody->setAngularVelocity(angular * (body->maxAngular / angular.length()));
    }
}

void World::step(float dt)
{
    // Put this way round, the test turns away NaN as well as zero and negative times.
    if (!(dt > 0))
        return;
    // Counted first, so the first step is number 1 and everything reported during the step carries
    // the same number.
    ++steps;
    integrateKeyframed(dt);
    applyActions(dt);
    // Zero sub-steps makes Bullet advance once by exactly dt, without saving up leftover time or
    // interpolating.
    backend->world.stepSimulation(dt, 0, dt);
    clampVelocities();
    reportContacts();
    for (Phantom* phantom : phantomList)
        phantom->updateOverlaps();
}

// Works in two passes: the first stamps every touching pair that has a listener with the current
// step, the second ends the pairs whose stamp is older.
void World::reportContacts()
{
    btCollisionDispatcher& dispatcher = backend->dispatcher;
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        // A manifold can outlive its last point while the boxes still overlap; without points the
        // pair does not count as touching.
        if (manifold->getNumContacts() == 0)
            continue;
        Collidable* first = Bridge::collidable(manifold->getBody0());
        Collidable* second = Bridge::collidable(manifold->getBody1());
        RigidBody* a = first ? first->asRigidBody() : nullptr;
        RigidBody* b = second ? second->asRigidBody() : nullptr;
        if (!a || !b || (a->contactListeners.empty() && b->contactListeners.empty()))
            continue;
        const std::uint32_t sa = a->serial(), sb = b->serial();
        // Ordering the serials gives a pair one key whichever body the manifold names first.
        const std::pair<std::uint32_t, std::uint32_t> key =
            sa < sb ? std::make_pair(sa, sb) : std::make_pair(sb, sa);
        touching[key] = {a, b, steps};
        // Each body's listeners hear the contact process on that body's own rhythm.
        const bool dueA = steps % (std::uint32_t(a->processDelay) + 1) == 0;
        const bool dueB = steps % (std::uint32_t(b->processDelay) + 1) == 0;
        tellListeners(*a, *b, [&](CollisionListener& listener) {
            if ((dueA && a->hasCollisionListener(&listener)) || (dueB && b->hasCollisionListener(&listener)))
                listener.contactProcess(*a, *b);
        });
    }
    for (auto it = touching.begin(); it != touching.end();) {
        if (it->second.seenStep == steps) {
            ++it;
            continue;
        }
        // Copied out because erasing destroys the entry, and erased before the listeners are told.
        // The call means that the whole pair has parted, not that a single point was lost.
        TrackedPair pair = it->second;
        it = touching.erase(it);
        tellListeners(*pair.a, *pair.b,
                      [&](CollisionListener& listener) { listener.contactPointRemoved(*pair.a, *pair.b); });
    }
}

void World::forgetContacts(const RigidBody& body)
{
    for (auto it = touching.begin(); it != touching.end();)
        it = (it->second.a == &body || it->second.b == &body) ? touching.erase(it) : std::next(it);
}

void World::castRayBroadPhase(Vec3 from, Vec3 to, BroadPhaseCastCollector& collector) const
{
    // A segment without length has no direction for CollectRay to normalize.
    if (from == to)
        return;
    CollectRay callback(from, to, collector);
    backend->broadphase.rayTest(toBullet(from), toBullet(to), callback);
}

void World::queryAabb(const Aabb& box, std::vector<Collidable*>& out) const
{
    out.clear();
    CollectAabb callback(out);
    backend->broadphase.aabbTest(toBullet(box.min), toBullet(box.max), callback);
}

// Narrows down in stages: the broad-phase boxes give candidates, the filter words drop those that
// may not collide, and only the rest get the exact convex test.
void World::getPenetrations(const Collidable& query, BodyPairCollector& collector) const
{
    std::vector<Collidable*> found;
    const Transform placement = query.transform();
    queryAabb(query.shape().aabb(placement, 0), found);
    const btTransform queryPlacement = toBullet(placement);
    for (Collidable* other : found) {
        if (other == &query || !collides(query, *other))
            continue;
        ContactPoint contact;
        if (convexClosestPoints(query.shape(), queryPlacement, other->shape(), toBullet(other->transform()),
                                contact) &&
            contact.separatingNormal.w < 0)
            collector.addPair(query, *other);
        // Asked after each exact test, so a collector that has enough spares the remaining ones.
        if (collector.earlyOut())
            return;
    }
}

} // namespace phys
