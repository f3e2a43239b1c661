// The physics frame of every critter: it also keeps the navigation-mesh triangle under the
// character, found with an area-type mask, and follows it as the character moves.
#pragma once

#include "physics/PhysicsFrame.h"

struct NavTriangle;

// The navigation mesh's queries the frame makes; ai/navigation/NavMeshPhysics.h answers them and
// the start-up installs it with NavPhysicsFrame::setNavMesh.
class NavMeshQueries {
public:
    virtual ~NavMeshQueries() = default;
    virtual const NavTriangle* findNearestTriangle(const Vec3& position, u32 areaMask) const = 0;
    // Whether the disc touches an edge of the region reachable from the triangle through
    // triangles of the mask (an edge without such a neighbour).
    virtual bool discTouchesBoundary(const NavTriangle* triangle, const Vec3& centre, f32 radius,
                                     u32 areaMask) const = 0;
    // The triangle a walk from start to end across the mesh ends in; null when it leaves it.
    virtual const NavTriangle* walkSegment(const NavTriangle* from, const Vec3& start, const Vec3& end,
                                           u32 areaMask) const = 0;
    virtual bool contains(const NavTriangle* triangle, const Vec3& position) const = 0;
};

constexpr u32 kCritterAreaMask = 25; // area types 0, 3 and 4

class NavPhysicsFrame : public PhysicsFrame {
public:
    explicit NavPhysicsFrame(u32 areaMask = kCritterAreaMask, PhysicsWorld* world = nullptr);
    ~NavPhysicsFrame() override; // owns neither the triangle nor anything else of its own
    NavPhysicsFrame(const NavPhysicsFrame&) = delete; // the live list holds frames where they are
    NavPhysicsFrame& operator=(const NavPhysicsFrame&) = delete;

    void initFromSettings(const PhysicsFrameSettings& from) override;
    // The warp: the base's, then the triangle under the new position.
    void setTransform(const Vec3& point, const Quat& rotation, zym::Cell* cell) override;
    s32 getGroundProbeMask() const override { return 0; }
    // Follows the triangle along the move from the step's start to the current position.
    void constrain(f32 dt) override;
    // Never finds ground by itself: drops the ground contact unless the body is rising freely.
    void probeGround(f32 dt) override;

    static void setNavMesh(const NavMeshQueries* mesh); // not owned; null: no triangle is ever found
    static const NavMeshQueries* navMesh();
    // Every live frame lets go of its triangle: the mesh is about to be emptied or rebuilt. Each
    // finds its triangle again on its next step or warp.
    static void forgetTriangles();
    // Every live frame looks up the triangle under its position (after the mesh is built, so that
    // objects spawned before it stand on the mesh at once).
    static void findTriangles();
    static int liveFrameCount();

    const NavTriangle* triangle = nullptr; // the mesh's
    u32 areaMask;

private:
    const NavTriangle* findTriangle(const Vec3& position) const;

    // The list of live frames, kept by the constructor and the destructor.
    NavPhysicsFrame* previousLive = nullptr;
    NavPhysicsFrame* nextLive = nullptr;
};
