/*
 * Builds the backend convex shape behind each Shape and answers bounding-box and inertia questions
 * from it. The create functions check the sizes first and return null before allocating anything,
 * so a Shape that exists has a backend shape, which it owns and deletes. They also keep the sizes
 * they were given, because createScaled builds its new shape from those values rather than from
 * the backend shape.
 */
#include "platform/physics/Shape.h"

#include "platform/physics/Bridge.h"

#include <BulletCollision/CollisionShapes/btMultiSphereShape.h>

#include <algorithm>

namespace phys {

namespace {

bool positive(float value)
{
    return std::isfinite(value) && value > 0;
}
bool finite(Vec3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

Shape::Shape(ShapeKind kind, btConvexShape* shape) : shapeKind(kind), shape(shape) {}

Shape::~Shape()
{
    delete shape;
}

Shape* Shape::createBox(Vec3 halfExtents, float convexRadius)
{
    if (!positive(halfExtents.x) || !positive(halfExtents.y) || !positive(halfExtents.z))
        return nullptr;
    auto* box = new btBoxShape(toBullet(halfExtents));
    // The rounding lies inside the box, and never more than most of its thinnest half.
    const float thinnest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
    // The clamp also handles a radius that is negative or not finite, which becomes 0. With a
    // thinnest half of 0.04 the default radius 0.05 is cut to 0.036, and that cut value is the one
    // kept in shapeRadius.
    box->setMargin(std::clamp(std::isfinite(convexRadius) ? convexRadius : 0.0f, 0.0f, thinnest * 0.9f));
    Shape* result = new Shape(SHAPE_BOX, box);
    result->extents = halfExtents;
    result->shapeRadius = float(box->getMargin());
    return result;
}

Shape* Shape::createCapsule(Vec3 vertexA, Vec3 vertexB, float radius)
{
    if (!positive(radius) || !finite(vertexA) || !finite(vertexB))
        return nullptr;
    btConvexShape* shape = nullptr;
    const bool uprightAndCentred =
        vertexA.x == 0 && vertexA.y == 0 && vertexB.x == 0 && vertexB.y == 0 && vertexA.z == -vertexB.z;
    // The special cases need the points exactly centred on the origin, since Bullet's sphere and Z
    // capsule have no offset of their own. Points at z = 0.5 and z = -0.5 give a capsule with 1.0
    // between its cap centres; other placements become the hull of two equal spheres. The kind
    // stays SHAPE_CAPSULE in all three cases.
    if (vertexA == vertexB && vertexA == Vec3{}) {
        shape = new btSphereShape(radius);
    } else if (uprightAndCentred) {
        shape = new btCapsuleShapeZ(radius, 2.0f * std::fabs(vertexA.z));
    } else {
        const btVector3 centres[2] = {toBullet(vertexA), toBullet(vertexB)};
        const btScalar radii[2] = {radius, radius};
        shape = new btMultiSphereShape(centres, radii, 2);
    }
    Shape* result = new Shape(SHAPE_CAPSULE, shape);
    result->pointA = vertexA;
    result->pointB = vertexB;
    result->shapeRadius = radius;
    return result;
}

Shape* Shape::createSphere(float radius)
{
    if (!positive(radius))
        return nullptr;
    Shape* result = new Shape(SHAPE_SPHERE, new btSphereShape(radius));
    result->shapeRadius = radius;
    return result;
}

Shape* Shape::createScaled(float factor) const
{
    if (!positive(factor))
        return nullptr;
    switch (shapeKind) {
    case SHAPE_SPHERE:
        return createSphere(shapeRadius * factor);
    case SHAPE_BOX:
        // Passes the radius already clamped for this box, and createBox clamps it again to the new
        // size.
        return createBox(extents * factor, shapeRadius);
    default:
        return nullptr;
    }
}

Aabb Shape::aabb(const Transform& placement, float tolerance) const
{
    btVector3 min, max;
    shape->getAabb(toBullet(placement), min, max);
    const Vec3 grow{tolerance, tolerance, tolerance};
    return {fromBullet(min) - grow, fromBullet(max) + grow};
}

Vec3 Shape::inertia(float mass) const
{
    btVector3 result(0, 0, 0);
    shape->calculateLocalInertia(mass, result);
    return fromBullet(result);
}

} // namespace phys
