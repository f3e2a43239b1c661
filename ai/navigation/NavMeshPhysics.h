// The navigation mesh as the physics frames see it: physics/NavPhysicsFrame.h's queries answered
// by a mesh, the game's own unless another is given. The start-up installs the game's with
// NavPhysicsFrame::setNavMesh.
#pragma once

#include "physics/NavPhysicsFrame.h"

class NavMesh;

class NavMeshPhysics final : public NavMeshQueries {
public:
    explicit NavMeshPhysics(NavMesh& mesh) : mesh(mesh) {}

    // The face over NavMesh::instance(), made on first use.
    static const NavMeshPhysics& game();

    const NavTriangle* findNearestTriangle(const Vec3& position, u32 areaMask) const override;
    // The border flood from the triangle finds an edge or an edge end within the radius.
    bool discTouchesBoundary(const NavTriangle* triangle, const Vec3& centre, f32 radius,
                             u32 areaMask) const override;
    // The straight walk without clearance.
    const NavTriangle* walkSegment(const NavTriangle* from, const Vec3& start, const Vec3& end,
                                   u32 areaMask) const override;
    bool contains(const NavTriangle* triangle, const Vec3& position) const override;

private:
    NavMesh& mesh; // not owned
};
