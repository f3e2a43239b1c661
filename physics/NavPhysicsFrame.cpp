/*
 * Keeps each frame's navigation triangle in step with its position, using one mesh shared by all
 * frames. Live frames form a doubly linked list, so a mesh change can clear or refresh every
 * triangle at once. Set-up and warps look the triangle up afresh, while constrain follows it along
 * a step; with no mesh installed, lookups give null and constrain does nothing.
 */
#include "physics/NavPhysicsFrame.h"

#include "core/DebugOption.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsWorld.h"

namespace {

const NavMeshQueries* installedMesh = nullptr;
NavPhysicsFrame* firstLive = nullptr;
int liveCount = 0;
DebugOption* showOccupiedCells = nullptr; // registered; nothing reads it

struct RegisterNavigationOption {
    RegisterNavigationOption()
    {
        registerDebugOption(showOccupiedCells, "navigation/show occupied cells", 0, 0, 2);
    }
} registerNavigationOption;

} // namespace

NavPhysicsFrame::NavPhysicsFrame(u32 areaMask, PhysicsWorld* world)
    : PhysicsFrame(world ? world : currentPhysicsWorld()), areaMask(areaMask)
{
    nextLive = firstLive;
    if (firstLive)
        firstLive->previousLive = this;
    // The new frame becomes the head, which is why a frame without previousLive is taken as the
    // head on removal.
    firstLive = this;
    ++liveCount;
}

NavPhysicsFrame::~NavPhysicsFrame()
{
    if (previousLive)
        previousLive->nextLive = nextLive;
    else
        firstLive = nextLive;
    if (nextLive)
        nextLive->previousLive = previousLive;
    --liveCount;
}

void NavPhysicsFrame::setNavMesh(const NavMeshQueries* mesh)
{
    installedMesh = mesh;
}

const NavMeshQueries* NavPhysicsFrame::navMesh()
{
    return installedMesh;
}

void NavPhysicsFrame::forgetTriangles()
{
    for (NavPhysicsFrame* frame = firstLive; frame; frame = frame->nextLive)
        frame->triangle = nullptr;
}

void NavPhysicsFrame::findTriangles()
{
    for (NavPhysicsFrame* frame = firstLive; frame; frame = frame->nextLive)
        frame->triangle = frame->findTriangle(frame->position);
}

int NavPhysicsFrame::liveFrameCount()
{
    return liveCount;
}

const NavTriangle* NavPhysicsFrame::findTriangle(const Vec3& at) const
{
    return installedMesh ? installedMesh->findNearestTriangle(at, areaMask) : nullptr;
}

void NavPhysicsFrame::initFromSettings(const PhysicsFrameSettings& from)
{
    PhysicsFrame::initFromSettings(from);
    // Looked up after the base call, so that position is read once the base has taken the
    // settings.
    triangle = findTriangle(position);
}

void NavPhysicsFrame::setTransform(const Vec3& point, const Quat& rotation, zym::Cell* cell)
{
    PhysicsFrame::setTransform(point, rotation, cell);
    triangle = findTriangle(point);
}

// Only the triangle is updated here; position is left as it is. If the disc touches a boundary,
// the triangle is cleared, the walk is skipped and the last lookup takes the one nearest the
// step's start. The same fallback serves a walk that leaves the mesh.
void NavPhysicsFrame::constrain(f32)
{
    const NavMeshQueries* mesh = installedMesh;
    if (!mesh)
        return;
    const Vec3 start = previousPosition;
    if (!triangle)
        triangle = findTriangle(start);
    if (!triangle)
        return;
    const f32 radius = settings.owner ? settings.owner->getRadius() : 0.0f;
    if (mesh->discTouchesBoundary(triangle, position, radius, areaMask))
        triangle = nullptr;
    triangle = triangle ? mesh->walkSegment(triangle, start, position, areaMask) : nullptr;
    // The walk's result is checked against the position and replaced by a fresh lookup if it does
    // not contain it.
    if (triangle && !mesh->contains(triangle, position))
        triangle = findTriangle(position);
    if (!triangle)
        triangle = findTriangle(start);
}

void NavPhysicsFrame::probeGround(f32)
{
    groundValueSet = false;
    // The request is read before it is cleared, so it counts for one probe only.
    const bool again = probeRequested;
    probeRequested = false;
    // Ground data survives only when no probe was requested, onGround is already 0 and velocity.z
    // is above 0.
    if (again || onGround || velocity.z <= 0) {
        onGround = 0;
        groundObject = nullptr;
        groundValue = 0;
    }
}
