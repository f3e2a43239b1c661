// Collision shapes: boxes, capsules and spheres, shared by every body and phantom that uses them
// (a cloned body shares its original's shape). Shapes are centred on their owner's origin.
#pragma once

#include "platform/physics/PhysicsTypes.h"

class btConvexShape;

namespace phys {

// The kinds, numbered as the trigger volumes and the packfile layout number them.
enum ShapeKind : std::int32_t {
    SHAPE_BOX = 1,
    SHAPE_CAPSULE = 2,
    SHAPE_SPHERE = 3,
};

// Rounding of a box's edges; the box keeps its outer size.
constexpr float kDefaultConvexRadius = 0.05f;

class Shape : public Referenced {
public:
    // Sizes must be positive and finite; a non-positive size gives null.
    static Shape* createBox(Vec3 halfExtents, float convexRadius = kDefaultConvexRadius);
    // The capsule is the segment vertexA..vertexB grown by radius.
    static Shape* createCapsule(Vec3 vertexA, Vec3 vertexB, float radius);
    static Shape* createSphere(float radius);
    // A new sphere or box of this one's proportions, every size times factor; a box keeps its
    // convex radius as far as its thinnest new half allows. Null for a capsule, or for a factor
    // that is not positive and finite.
    Shape* createScaled(float factor) const;

    ShapeKind kind() const { return shapeKind; }
    Vec3 halfExtents() const { return extents; } // box
    Vec3 vertexA() const { return pointA; }      // capsule
    Vec3 vertexB() const { return pointB; }      // capsule
    float radius() const { return shapeRadius; } // capsule and sphere; the convex radius of a box

    // The shape's bounding box at the placement, grown by tolerance on every side.
    Aabb aabb(const Transform& placement, float tolerance) const;
    // Diagonal of the inertia tensor for a mass spread through the shape.
    Vec3 inertia(float mass) const;

private:
    friend struct Bridge;

    Shape(ShapeKind kind, btConvexShape* shape);
    ~Shape() override;

    ShapeKind shapeKind;
    btConvexShape* shape;
    Vec3 extents;
    Vec3 pointA;
    Vec3 pointB;
    float shapeRadius = 0;
};

} // namespace phys
