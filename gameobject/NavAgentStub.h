// STAND-IN for the navigation agent of the navigation subsystem: the third base of every game
// object, owning a path buffer of navigation-triangle indices, with the operations and defaults of
// the root. The navigation subsystem's NavAgent (path search and following) replaces this header.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

struct NavTriangle;

class NavAgent {
public:
    NavAgent();
    NavAgent(const NavAgent&) = delete;
    NavAgent& operator=(const NavAgent&) = delete;
    virtual ~NavAgent() = default;

    virtual void getPosition(Vec3& out) const = 0;
    virtual const NavTriangle* currentTriangle() const { return nullptr; } // none
    virtual u32 navigationLayer() const { return 1; }
    virtual f32 radius() const { return 1.0f; }
    virtual bool queryPath(s32 a, s32 b, const Vec3& point, u32& out) const;
    virtual f32 pathMeasure(s32 a, const Vec3& point) const;

    std::vector<u16> path; // triangle indices; room for 80 from the start
    s32 pathTriangle = -1; // none
};
