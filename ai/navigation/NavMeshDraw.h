// Debug drawing of the navigation mesh: the triangles around a point (the option "navigation/show
// navigation mesh" gives the range) and the paths the navigation behaviours queue each frame.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

class NavMesh;

// The triangles whose three corners all lie farther than 0.25 and nearer than `range` from
// `centre`, by index.
std::vector<u16> navTrianglesAround(const NavMesh& mesh, const Vec3& centre, f32 range);
// Draws their edges as 3D lines into the batch (render/PrimBatch.h), those without a neighbour in a
// colour of their own; the caller flushes. The batch's lines are one pixel wide whatever the width.
void drawNavMeshAround(const NavMesh& mesh, const Vec3& centre, f32 lineWidth, f32 range);

// Paths for display: queued during the frame's updates, drawn and forgotten by the frame's draw
// (into the batch, as above), or only forgotten by a frame without a view.
void queueNavPathLine(const Vec3& from, const Vec3& to);
void drawQueuedNavPathLines(f32 lineWidth);
void forgetQueuedNavPathLines();
