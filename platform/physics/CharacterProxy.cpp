/*
 * Moves a character's convex shape by turning nearby surfaces into velocity constraints, finding
 * the permitted velocity nearest to the wanted one and sweeping the shape along it. integrate
 * drives this: it collects overlaps, rebuilds the manifold, informs listeners, builds planes,
 * solves, pushes dynamic bodies, then casts and solves again until the step's time or the
 * iterations run out. checkSupport reads the same manifold to tell walkable ground from steep
 * ground. The manifold holds at most one point for each overlapping collidable, and both the
 * manifold and the casts see only what the phantom's overlaps contain, so those must be current
 * first.
 */
#include "platform/physics/CharacterProxy.h"

#include "platform/physics/Bridge.h"

#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>

#include <algorithm>

namespace phys {

namespace {

// Sizes the plane arrays in integrate, solve and solvePlanes. It also bounds the exhaustive
// search: eight planes give 8 single, 28 paired and 56 triple candidates, 92 in all.
constexpr int kMaxPlanes = 8;
// A candidate computed to lie exactly on a plane can miss it by rounding; without this slack such
// a candidate would be thrown away.
constexpr float kFeasibleSlack = 1e-5f;
constexpr float kFrictionMinimumRise = 0.05f; // the up component of a surface normal that counts as ground

bool feasible(Vec3 v, const Vec3* normals, const float* targets, int count)
{
    for (int i = 0; i < count; ++i)
        if (dot(v, normals[i]) < targets[i] - kFeasibleSlack)
            return false;
    return true;
}

// Solves G x = r for a symmetric 3x3 G by Cramer's rule; false when near singular.
bool solve3(const float g[3][3], const float r[3], float x[3])
{
    const float det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                      g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                      g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    if (std::fabs(det) < 1e-6f)
        return false;
    for (int column = 0; column < 3; ++column) {
        float m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = j == column ? r[i] : g[i][j];
        x[column] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                    det;
    }
    return true;
}

// A fixed body, or a collidable that is no rigid body, counts as still. Other bodies answer with
// the velocity at the touched point, which is what lets a moving platform carry the character.
Vec3 surfaceVelocity(const Collidable& other, Vec3 point)
{
    const RigidBody* body = other.asRigidBody();
    return body && body->motionType() != MOTION_FIXED ? body->pointVelocity(point) : Vec3{};
}

// Identity is the other collidable alone, so a contact that slides along one surface is reported
// neither as removed nor as added.
bool sameCollidable(const RootCdPoint& a, const RootCdPoint& b)
{
    return a.collidableB == b.collidableB;
}

Aabb merge(const Aabb& a, const Aabb& b)
{
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

} // namespace

// One constraint of the solve: dot(v, normal) >= target.
struct CharacterProxy::Plane {
    Vec3 normal;
    // The least speed allowed along the normal. Positive forces the character away from the
    // surface, zero stops it there, and negative still allows some approach.
    float target;
    Vec3 velocity; // of the surface
    Vec3 point;
    const Collidable* other;
};

// Expects unit normals. A wanted velocity that already satisfies every plane comes back unchanged,
// so free movement is never altered.
Vec3 CharacterProxy::solvePlanes(Vec3 wanted, const Vec3* normals, const float* targets, int count)
{
    count = std::min(count, kMaxPlanes);
    if (feasible(wanted, normals, targets, count))
        return wanted;
    // The nearest feasible velocity lies on the planes of at most three active constraints: try
    // every such set and keep the nearest candidate that satisfies all planes.
    Vec3 best{};
    // Negative means that no candidate has been accepted yet. Ties keep the earlier one, so the
    // result depends on plane order only between equally near candidates.
    float bestDistance = -1;
    auto consider = [&](Vec3 v) {
        if (!feasible(v, normals, targets, count))
            return;
        const float distance = lengthSquared(v - wanted);
        if (bestDistance < 0 || distance < bestDistance) {
            best = v;
            bestDistance = distance;
        }
    };
    // How far the wanted velocity falls short along each normal; positive means the plane is
    // violated. For wanted (3, 0, -1), normal (0, 0, 1) and target 0 it is 1, and the single-plane
    // candidate becomes (3, 0, 0): the sideways motion survives.
    float residual[kMaxPlanes];
    for (int i = 0; i < count; ++i)
        residual[i] = targets[i] - dot(wanted, normals[i]);
    for (int i = 0; i < count; ++i)
        if (residual[i] > 0)
            consider(wanted + normals[i] * residual[i]);
    // Pairs and triples include planes that the wanted velocity satisfies, because correcting for
    // one plane may run into another that was not violated before.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const float c = dot(normals[i], normals[j]);
            const float det = 1 - c * c;
            // Parallel or opposite normals have no single line where both planes meet, and det
            // would divide by nearly zero. Otherwise a and b put the velocity on both planes: with
            // c = 0.5 and both residuals 1, det is 0.75 and each factor 2/3, and 2/3 + 0.5 * 2/3 =
            // 1.
            if (det < 1e-6f)
                continue;
            const float a = (residual[i] - c * residual[j]) / det;
            const float b = (residual[j] - c * residual[i]) / det;
            consider(wanted + normals[i] * a + normals[j] * b);
        }
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            for (int k = j + 1; k < count; ++k) {
                const Vec3* n[3] = {&normals[i], &normals[j], &normals[k]};
                float g[3][3];
                for (int p = 0; p < 3; ++p)
                    for (int q = 0; q < 3; ++q)
                        g[p][q] = dot(*n[p], *n[q]);
                const float r[3] = {residual[i], residual[j], residual[k]};
                float x[3];
                if (solve3(g, r, x))
                    consider(wanted + *n[0] * x[0] + *n[1] * x[1] + *n[2] * x[2]);
            }
    // Contradictory planes, such as normals +x and -x that both demand a speed of 1, leave no
    // candidate; the answer is then a standstill.
    return bestDistance < 0 ? Vec3{} : best;
}

CharacterProxy* CharacterProxy::create(const CharacterProxyInfo& info)
{
    return info.shapePhantom ? new CharacterProxy(info) : nullptr;
}

CharacterProxy::CharacterProxy(const CharacterProxyInfo& info)
    : settings(info), phantom(info.shapePhantom), velocity(info.velocity)
{
    phantom->addReference();
    phantom->owningProxy = this;
    phantom->boxTolerance = settings.keepDistance + settings.keepContactTolerance;
    // The settings copy keeps no second pointer to the phantom; the counted one above is the one
    // to use.
    settings.shapePhantom = nullptr;
    phantom->setPosition(xyz(info.position));
}

CharacterProxy::~CharacterProxy()
{
    // The link back is cleared before the reference is dropped, since the phantom may outlive this
    // proxy if others hold it, or be gone right after the release.
    phantom->owningProxy = nullptr;
    phantom->removeReference();
}

Vec4 CharacterProxy::position() const
{
    return withW(phantom->position(), 0);
}

void CharacterProxy::setPosition(Vec4 value)
{
    phantom->setPosition(xyz(value));
    // The stored contacts belong to the old place; this makes the next checkSupport rebuild them
    // even when the settings do not ask for a refresh.
    manifoldStale = true;
}

void CharacterProxy::addListener(ProxyListener* listener)
{
    // Null and repeated listeners are ignored, so one listener hears each event once.
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void CharacterProxy::removeListener(ProxyListener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

bool CharacterProxy::closestPoint(const Collidable& other, Vec3 at, float reach, RootCdPoint& out) const
{
    const btTransform placement(toBullet(phantom->transform().rotation), toBullet(at));
    ContactPoint contact;
    if (!convexClosestPoints(phantom->shape(), placement, other.shape(), toBullet(other.transform()),
                             contact))
        return false;
    // Penetrating shapes have a negative distance and pass this test. On either false return the
    // output is left untouched.
    if (contact.separatingNormal.w > reach)
        return false;
    out.contact = contact;
    out.collidableA = phantom;
    out.collidableB = &other;
    return true;
}

void CharacterProxy::refreshManifold(float reach)
{
    const Vec3 at = phantom->position();
    manifold.clear();
    for (const Collidable* other : phantom->overlappingCollidables()) {
        RootCdPoint point;
        if (closestPoint(*other, at, reach, point))
            manifold.push_back(point);
    }
    // Deepest or nearest contacts first: buildPlanes has limited room and drops what comes last,
    // so the order decides which surfaces constrain the character.
    std::sort(manifold.begin(), manifold.end(), [](const RootCdPoint& a, const RootCdPoint& b) {
        return a.contact.separatingNormal.w < b.contact.separatingNormal.w;
    });
    manifoldStale = false;
}

void CharacterProxy::reportManifoldChanges(const std::vector<RootCdPoint>& previous)
{
    auto in = [](const std::vector<RootCdPoint>& list, const RootCdPoint& point) {
        return std::any_of(list.begin(), list.end(),
                           [&](const RootCdPoint& p) { return sameCollidable(p, point); });
    };
    // Walking a copy lets a listener add or remove listeners during the calls. One removed in the
    // middle is still called from the copy, so it must stay alive until the round ends.
    const std::vector<ProxyListener*> told = listeners;
    for (const RootCdPoint& point : previous)
        if (!in(manifold, point))
            for (ProxyListener* listener : told)
                listener->contactPointRemoved(*this, point);
    for (const RootCdPoint& point : manifold)
        if (!in(previous, point))
            for (ProxyListener* listener : told)
                listener->contactPointAdded(*this, point);
}

void CharacterProxy::checkSupport(Vec4 direction, SurfaceInfo& out)
{
    const float reach = settings.keepDistance + settings.keepContactTolerance;
    if (manifoldStale || settings.refreshManifoldInCheckSupport) {
        phantom->updateOverlaps();
        // Saved before the refresh, which clears the manifold in place; the report needs both
        // lists.
        previousManifold = manifold;
        refreshManifold(reach);
        reportManifoldChanges(previousManifold);
    }
    const Vec3 down = normalized(xyz(direction));
    const float walkable = std::cos(settings.maxSlope);
    Vec3 supportNormal{}, supportVelocity{}, steepNormal{}, steepVelocity{};
    int supports = 0, steep = 0;
    for (const RootCdPoint& point : manifold) {
        const Vec3 normal = xyz(point.contact.separatingNormal);
        // 1 for a flat floor, 0 for a vertical wall, negative for a ceiling. With a slope limit of
        // 60 degrees walkable is 0.5: ground tilted by 30 degrees gives 0.87 and supports, by 70
        // degrees gives 0.34 and counts as steep.
        const float facing = -dot(normal, down);
        if (facing <= 1e-3f)
            continue;
        const Vec3 velocity = surfaceVelocity(*point.collidableB, xyz(point.contact.position));
        if (facing >= walkable - 1e-4f) {
            supportNormal = supportNormal + normal;
            supportVelocity = supportVelocity + velocity;
            ++supports;
        } else {
            steepNormal = steepNormal + normal;
            steepVelocity = steepVelocity + velocity;
            ++steep;
        }
    }
    out = {};
    // One walkable contact is enough for support; steep ones matter only when there is none.
    // Normals are summed and normalized, surface velocities averaged.
    if (supports) {
        out.supportedState = SURFACE_SUPPORTED;
        out.surfaceNormal = withW(normalized(supportNormal), 0);
        out.surfaceVelocity = withW(supportVelocity * (1.0f / float(supports)), 0);
    } else if (steep) {
        out.supportedState = SURFACE_SLIDING;
        out.surfaceNormal = withW(normalized(steepNormal), 0);
        out.surfaceVelocity = withW(steepVelocity * (1.0f / float(steep)), 0);
    }
}

// dt must be positive, as gaps are divided by it to become speeds. The count returned never
// exceeds capacity.
int CharacterProxy::buildPlanes(Plane* planes, int capacity, float dt) const
{
    const Vec3 up = normalized(xyz(settings.up));
    const float walkable = std::cos(settings.maxSlope);
    // This angle is in degrees, while maxSlope goes to the cosine as radians.
    const float merge = std::cos(settings.contactAngleSensitivity * 3.14159265f / 180.0f);
    const float keep = settings.keepDistance;
    int count = 0;
    auto add = [&](const Plane& plane) {
        for (int i = 0; i < count; ++i)
            if (dot(planes[i].normal, plane.normal) > merge) {
                // Surfaces facing almost the same way share one slot, and the stricter target
                // wins, so that many near-equal contacts do not use up the capacity.
                if (plane.target > planes[i].target)
                    planes[i] = plane;
                return;
            }
        if (count < capacity)
            planes[count++] = plane;
    };
    for (const RootCdPoint& point : manifold) {
        const Vec3 normal = xyz(point.contact.separatingNormal);
        const float distance = point.contact.separatingNormal.w;
        const Vec3 position = xyz(point.contact.position);
        const Vec3 velocity = surfaceVelocity(*point.collidableB, position);
        // Closer than the keep distance the surface pushes back, but no faster than recovery allows.
        const float approach = distance >= keep
                                   ? -(distance - keep) / dt
                                   : std::min(keep - distance, settings.penetrationRecoverySpeed * dt) / dt;
        // The surface's own speed is added so that the limit is relative to it. With keep 0.05,
        // recovery speed 1 and dt 0.02, a gap of 0.25 gives an approach of -10, closing the spare
        // 0.2 in one step, while a gap of 0.01 gives +1 instead of the 2 that would restore the
        // distance at once.
        add({normal, dot(velocity, normal) + approach, velocity, position, point.collidableB});
        const float rise = dot(normal, up);
        if (rise > 1e-3f && rise < walkable) {
            // Too steep to walk: it also stands as a wall.
            const Vec3 wall = normalized(normal - up * rise);
            // Never positive: pushing out of the surface is left to the plane added above. Without
            // the wall, horizontal motion into the slope would be turned into a climb.
            const float wallApproach = -std::max(0.0f, distance - keep) / dt;
            add({wall, dot(velocity, wall) + wallApproach, velocity, position, point.collidableB});
        }
    }
    return count;
}

Vec3 CharacterProxy::solve(Vec3 wanted, const Plane* planes, int count) const
{
    Vec3 normals[kMaxPlanes];
    float targets[kMaxPlanes];
    for (int i = 0; i < count; ++i) {
        normals[i] = planes[i].normal;
        targets[i] = planes[i].target;
    }
    Vec3 solved = solvePlanes(wanted, normals, targets, count);

    // Friction of the planes that stopped part of the wanted velocity.
    const Vec3 up = normalized(xyz(settings.up));
    // Friction is worked out on a copy and kept only if it still satisfies all planes, since
    // slowing along one surface may press into another.
    Vec3 rubbed = solved;
    for (int i = 0; i < count; ++i) {
        // Only ground rubs: walls and ceilings let the character slide along them.
        const float stopped = targets[i] - dot(wanted, normals[i]);
        // Skips planes that the wanted velocity did not press into, planes that are not ground,
        // and planes the solution does not rest on.
        if (stopped <= 0 || dot(normals[i], up) < kFrictionMinimumRise ||
            std::fabs(dot(solved, normals[i]) - targets[i]) > 1e-4f)
            continue;
        const Vec3 relative = rubbed - planes[i].velocity;
        const Vec3 tangential = relative - normals[i] * dot(relative, normals[i]);
        // The stopped speed stands in for the normal force: with static friction 0.5 and 2
        // stopped, a slip of up to 1 is cancelled. Slip is measured against the surface, so the
        // character then moves along with it.
        if (length(tangential) <= settings.staticFriction * stopped) {
            rubbed = rubbed - tangential;
            continue;
        }
        // Beyond static friction only downhill sliding is slowed. On level ground this vector
        // vanishes and nothing is taken off; the min below keeps friction from turning a slide
        // into a climb.
        const Vec3 uphill = up - normals[i] * dot(up, normals[i]);
        if (lengthSquared(uphill) < 1e-6f)
            continue;
        const Vec3 uphillUnit = normalized(uphill);
        const float slide = -dot(tangential, uphillUnit);
        if (slide > 0)
            rubbed = rubbed + uphillUnit * std::min(slide, settings.dynamicFriction * stopped);
    }
    if (feasible(rubbed, normals, targets, count))
        solved = rubbed;

    // A wanted speed above the setting is still allowed; the cap limits what the solve adds.
    // Scaling keeps the direction.
    const float limit = std::max(length(wanted), settings.maxCharacterSpeedForSolver);
    const float speed = length(solved);
    if (speed > limit)
        solved = solved * (limit / speed);
    return solved;
}

bool CharacterProxy::castShape(Vec3 from, Vec3 to, RootCdPoint& hit, float& fraction) const
{
    const Vec3 motion = to - from;
    const Quat rotation = phantom->transform().rotation;
    const btTransform start(toBullet(rotation), toBullet(from));
    const btTransform end(toBullet(rotation), toBullet(to));
    bool found = false;
    fraction = 1.0f;
    for (const Collidable* other : phantom->overlappingCollidables()) {
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver penetration;
        btContinuousConvexCollision cast(Bridge::shape(phantom->shape()), Bridge::shape(other->shape()),
                                         &simplex, &penetration);
        btConvexCast::CastResult result;
        // Starts from the best fraction so far, so later shapes count only if they are hit earlier
        // on the path.
        result.m_fraction = fraction;
        const btTransform placement = toBullet(other->transform());
        // The same placement is given for start and end: the other shape is held still during the
        // sweep.
        if (!cast.calcTimeOfImpact(start, end, placement, placement, result))
            continue;
        if (result.m_fraction >= fraction || result.m_normal.length2() < 1e-8f)
            continue;
        const Vec3 normal = normalized(fromBullet(result.m_normal));
        // Surfaces the motion leaves or runs along are no hits; otherwise a character touching a
        // wall could not move away from it.
        if (dot(normal, motion) >= 0)
            continue;
        fraction = float(result.m_fraction);
        hit.contact.position = withW(fromBullet(result.m_hitPoint), 0);
        hit.contact.separatingNormal = withW(normal, 0);
        hit.collidableA = phantom;
        hit.collidableB = other;
        found = true;
    }
    return found;
}

void CharacterProxy::pushBodies(const Plane* planes, int count, Vec3 wanted, Vec3 solved, float dt)
{
    const std::vector<ProxyListener*> told = listeners;
    for (int i = 0; i < count; ++i) {
        RigidBody* body = const_cast<Collidable*>(planes[i].other)->asRigidBody();
        if (!body || !isDynamicMotionType(body->motionType()))
            continue;
        // The speed the solve took out along this normal, thus how hard the character leans on the
        // body.
        const float pressed = dot(solved - wanted, planes[i].normal);
        if (pressed <= 0)
            continue;
        const float strength = settings.characterStrength * dt;
        // Enough impulse to give the body that speed, limited by strength over the step: mass 10,
        // pressed 2, strength 500 and dt 0.02 give min(20, 10) = 10, directed into the surface.
        ObjectInteraction interaction{body, planes[i].point,
                                      planes[i].normal * -std::min(body->dynamicMass() * pressed, strength)};
        for (ProxyListener* listener : told)
            listener->objectInteraction(*this, interaction);
        body->applyPointImpulse(interaction.impulse, interaction.position);
    }
}

void CharacterProxy::integrate(const StepInfo& step, Vec4 worldGravity, AllPointCollector& castCollector,
                               AllPointCollector& startPointCollector)
{
    (void)worldGravity; // the character carries no weight onto what it stands on (mass 0)
    const float dt = step.deltaTime;
    // Written this way round so that a NaN step is refused along with zero and negative ones.
    if (!(dt > 0))
        return;
    const float reach = settings.keepDistance + settings.keepContactTolerance;
    const Vec3 wanted = xyz(velocity);
    Vec3 position = phantom->position();

    // Overlaps for the whole move, then the manifold at the start.
    const Transform start = phantom->transform();
    Transform finish = start;
    finish.translation = position + wanted * dt;
    phantom->updateOverlaps(merge(phantom->shape().aabb(start, reach), phantom->shape().aabb(finish, reach)));
    previousManifold = manifold;
    refreshManifold(reach);
    reportManifoldChanges(previousManifold);
    for (const RootCdPoint& point : manifold)
        startPointCollector.addPoint(point);
    const std::vector<ProxyListener*> told = listeners;
    for (ProxyListener* listener : told)
        listener->processConstraints(*this, manifold.data(), int(manifold.size()));
    for (const RootCdPoint& point : manifold)
        if (CharacterProxy* other =
                point.collidableB->asPhantom() ? point.collidableB->asPhantom()->proxy() : nullptr)
            for (ProxyListener* listener : told)
                listener->characterInteraction(*this, *other, point.contact);

    Plane planes[kMaxPlanes];
    int count = buildPlanes(planes, kMaxPlanes, dt);
    Vec3 solved = solve(wanted, planes, count);
    // Called once a step, outside the loop, so that further iterations do not push the same body
    // again.
    pushBodies(planes, count, wanted, solved, dt);

    float remaining = dt;
    for (int iteration = 0; iteration < settings.maxCastIterations && remaining > 0; ++iteration) {
        if (iteration > 0) {
            // Surfaces as seen from where the last cast stopped.
            const std::vector<RootCdPoint> before = manifold;
            phantom->object->setWorldTransform(btTransform(toBullet(start.rotation), toBullet(position)));
            refreshManifold(reach);
            for (const RootCdPoint& point : manifold)
                if (std::none_of(before.begin(), before.end(),
                                 [&](const RootCdPoint& p) { return sameCollidable(p, point); }))
                    for (ProxyListener* listener : told)
                        listener->contactPointAdded(*this, point);
            // The time left replaces dt: the same gap then allows a higher approach speed. Solving
            // starts again from the wanted velocity, not from the last solution.
            count = buildPlanes(planes, kMaxPlanes, remaining);
            solved = solve(wanted, planes, count);
        }
        const Vec3 move = solved * remaining;
        const float distance = length(move);
        if (distance < 1e-6f)
            break;
        RootCdPoint hit;
        float fraction = 1.0f;
        if (!castShape(position, position + move, hit, fraction)) {
            position = position + move;
            remaining = 0;
            break;
        }
        castCollector.addPoint(hit);
        // Stop keepDistance short of the surface, measured along its normal.
        const Vec3 direction = move * (1.0f / distance);
        const float closing = -dot(direction, xyz(hit.contact.separatingNormal));
        // Converts the gap along the normal into a length along the path: keepDistance 0.1 with
        // closing 0.5 needs 0.2. For a grazing hit the quotient would blow up, so the whole move
        // is given up instead.
        const float backOff = closing > 1e-4f ? settings.keepDistance / closing : distance;
        const float travel = std::max(0.0f, fraction * distance - backOff);
        position = position + direction * travel;
        // Uses up time in proportion to the way covered: 0.5 of a move of 2 leaves three quarters.
        // With no travel the time stays, and the next iteration solves again with fresh contacts.
        remaining -= remaining * (travel / distance);
        if (travel <= 0 && iteration + 1 >= settings.maxCastIterations)
            break;
    }

    phantom->setPosition(position);
    previousManifold = manifold;
    // Leaves the manifold matching the final position, so a checkSupport that does not refresh
    // still sees current contacts.
    refreshManifold(reach);
    reportManifoldChanges(previousManifold);
}

} // namespace phys
