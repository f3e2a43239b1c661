/*
 * Gives scene objects plain defaults for their virtual operations, keeps their tree, cell and
 * update-list memberships, and runs the spatial queries. An object enters its tree in the
 * constructor and leaves it in the destructor; cell changes store the new cell first and then call
 * the virtual setCells. A query gathers candidates by their boxes, then asks those it does not
 * skip through sweepTest, rayTest or influenceAt. Position and bounds are separate state: after a
 * move, queries still find the object by its old box until setBounds runs.
 */
#include "scene/Thing.h"

#include "scene/SceneContext.h"
#include "scene/ThingCategory.h"
#include "scene/World.h"

#include <algorithm>

namespace zym {

namespace {

AabbTree* worldTree()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->collisionTree : nullptr;
}

bool isExcluded(const Thing* thing, const Thing* asker, std::span<Thing* const> excluded)
{
    return thing == asker || std::find(excluded.begin(), excluded.end(), thing) != excluded.end();
}

void growBox(Aabb& box, f32 across, f32 up)
{
    box.min = box.min - Vec3{across, across, up};
    box.max = box.max + Vec3{across, across, up};
}

Aabb boxAround(const Vec3& a, const Vec3& b)
{
    Aabb box = kEmptyAabb;
    aabbExtend(box, a);
    aabbExtend(box, b);
    return box;
}

} // namespace

void InfluenceSum::reset()
{
    flags = kInfluenceResetFlags;
    vector = {0.0f, 0.0f, 0.0f};
    word = 0;
}

// ---- Thing.

Thing::Thing() : Thing(worldTree()) {}

Thing::Thing(AabbTree* tree) : categories(kCategoryThing)
{
    // The box is set before the insert, so the object stands in the tree with an empty box until
    // setBounds supplies a real one.
    node.box = kEmptyAabb;
    enterTree(tree);
}

void Thing::enterTree(AabbTree* tree)
{
    if (tree)
        tree->insert(this);
}

Thing::~Thing()
{
    // The update list holds no object past its life.
    if (const SceneContext* scene = sceneContext(); scene && scene->updateList) {
        std::vector<Thing*>& list = *scene->updateList;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    unlink();
    scheduler = nullptr;
    if (ownerTree)
        ownerTree->remove(this);
    // Derived parts are already gone here, so this call reaches Thing::setCells, which does
    // nothing. A class that enters itself in cells has to leave them in its own destructor.
    if (currentCell) {
        Cell* old = currentCell;
        currentCell = nullptr;
        setCells(old, nullptr);
    }
    handles.clear();
}

void Thing::run() {}

void Thing::cancel() {}

void Thing::setCells(Cell*, Cell*) {}

s32 Thing::ownerId() const
{
    // Differs from -1, the value for none, so an object with this default still passes the owner
    // test in sweepEllipsoid and can be ranked as an obstacle.
    return -2;
}

void* Thing::pointerQuery()
{
    return nullptr;
}

void Thing::localToWorld(Vec3& out, const Vec3& point) const
{
    out = point;
}

void Thing::worldToLocal(Vec3& out, const Vec3& point) const
{
    out = point;
}

void Thing::getCenter(Vec3& out) const
{
    out = (box.min + box.max) * 0.5f;
}

void Thing::getOrientation(Quat& out) const
{
    out = kQuatIdentity;
}

void Thing::getVelocity(Vec3& out) const
{
    out = {0.0f, 0.0f, 0.0f};
}

void Thing::getPointVelocity(Vec3& out, const Vec3&) const
{
    out = {0.0f, 0.0f, 0.0f};
}

f32 Thing::getRadius() const
{
    return 0.0f;
}

bool Thing::isPhysical() const
{
    return false;
}

u32 Thing::physicsPropertyFlags() const
{
    return 0;
}

bool Thing::sweepTest(const SweepQuery&, SweepHit&)
{
    return false;
}

bool Thing::rayTest(const RayQuery&, RayHit&)
{
    return false;
}

bool Thing::influenceAt(Thing*, const Vec3&, u32, Influence&)
{
    return false;
}

void Thing::getPlacement(Placement& out) const
{
    out.position = position;
    getOrientation(out.orientation);
    out.flags[0] = 0;
    out.flags[1] = 0;
}

void* Thing::getOwnerObject() const
{
    return nullptr;
}

void Thing::notifyOwner(ThingEvent&) {}

void Thing::registerForUpdate()
{
    const SceneContext* scene = sceneContext();
    if (!scene || !scene->updateList)
        return;
    std::vector<Thing*>& list = *scene->updateList;
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void Thing::moveTo(const Vec3& to, Cell* cell)
{
    if (cell != currentCell) {
        Cell* old = currentCell;
        // The cell is replaced before setCells runs, so an override sees the new currentCell but
        // still the old position.
        currentCell = cell;
        setCells(old, cell);
    }
    position = to;
}

void Thing::moveAlong(const Vec3& to)
{
    moveAlong(currentCell, position, to);
}

void Thing::moveAlong(Cell* startCell, const Vec3& from, const Vec3& to)
{
    // Without a start cell there is nothing to trace from, so the object ends up in no cell, even
    // if it had one before.
    moveTo(to, startCell ? Cell::traceSegment(startCell, from, to) : nullptr);
}

u16 Thing::getCellId() const
{
    return currentCell && currentCell->world ? currentCell->world->cellToId(currentCell) : kNoCell;
}

void Thing::setCell(Cell* cell)
{
    if (cell == currentCell)
        return;
    Cell* old = currentCell;
    currentCell = cell;
    setCells(old, cell);
}

void Thing::setBounds(const Aabb& bounds)
{
    if (ownerTree)
        ownerTree->update(this, bounds);
    else
        box = bounds;
}

// ---- SceneThing.

SceneThing::SceneThing() : SceneThing(worldTree()) {}

SceneThing::SceneThing(AabbTree* tree) : Thing(tree) {}

SceneThing::~SceneThing()
{
    const SceneContext* scene = sceneContext();
    // The cell is left here, while the SceneThing part still exists, and only while a level graph
    // is set; otherwise the cell is not touched. Clearing currentCell keeps the base destructor
    // from handling it again.
    if (scene && scene->levelGraph && currentCell) {
        Cell* old = currentCell;
        currentCell = nullptr;
        SceneThing::setCells(old, nullptr);
    }
    cellCount = 0;
}

void SceneThing::setCells(Cell* oldCell, Cell* newCell)
{
    if (oldCell)
        oldCell->removeThing(this);
    // The list is rebuilt from nothing, so it holds one cell or none, and a null newCell leaves
    // the object entered nowhere.
    cellCount = 0;
    cellList[0] = nullptr;
    if (newCell) {
        cellList[cellCount++] = newCell;
        newCell->addThing(this);
    }
}

void SceneThing::setBounds(const Aabb& bounds)
{
    Thing::setBounds(bounds);
    markBoundsDirty();
}

int SceneThing::getCells(Cell* const*& cells) const
{
    cells = cellList;
    return cellCount;
}

// ---- Queries.

u32 queryBox(const AabbTree& tree, const Aabb& box, ScratchArray<Thing*>& out)
{
    out.clear();
    // The downcast relies on every entry of the tree being a Thing; an entry of another type
    // inserted there would be misread.
    tree.visitBox(box, [&out](AabbTreeEntry* entry) { out.push(static_cast<Thing*>(entry)); });
    return out.size();
}

u32 queryBox(const AabbTree& tree, const Vec3& centre, f32 halfSize, ScratchArray<Thing*>& out)
{
    const Vec3 half = {halfSize, halfSize, halfSize};
    return queryBox(tree, Aabb{centre - half, centre + half}, out);
}

u32 queryOrientedBox(const AabbTree& tree, const Obb& obb, ScratchArray<Thing*>& out)
{
    out.clear();
    tree.visitOrientedBox(obb, [&out](AabbTreeEntry* entry) { out.push(static_cast<Thing*>(entry)); });
    return out.size();
}

SweepQuery makeSweepQuery(Thing* asker, const Vec3& from, const Vec3& to, f32 radius, f32 halfHeight,
                          u32 callerWord0, u32 callerWord1)
{
    const bool degenerate = radius == 0.0f || halfHeight == 0.0f;
    SweepQuery query{};
    query.asker = asker;
    query.callerWord0 = callerWord0;
    query.radius = radius;
    query.halfHeight = halfHeight;
    // With radius 0.5 and half height 1, heightToRadius is 2 and radiusToHeight 0.5, so a z of 4
    // scales to 2 and the half height shrinks to the radius. A zero in either would divide by zero
    // or flatten z, so both ratios become 1 and the scaled points equal the plain ones.
    query.heightToRadius = degenerate ? 1.0f : halfHeight / radius;
    query.radiusToHeight = degenerate ? 1.0f : radius / halfHeight;
    query.callerWord1 = callerWord1;
    query.end = to;
    query.start = from;
    query.scaledEnd = {to.x, to.y, to.z * query.radiusToHeight};
    query.scaledStart = {from.x, from.y, from.z * query.radiusToHeight};
    return query;
}

bool sweepEllipsoid(const AabbTree& tree, const Vec3& from, Thing* asker, std::span<Thing* const> excluded,
                    const Vec3& to, f32 radius, f32 halfHeight, u32 callerWord0, u32 callerWord1,
                    SweepHit& hit)
{
    Aabb area = boxAround(from, to);
    // The box must cover the whole ellipsoid along the path: from x 0 to x 10 with radius 1 and
    // half height 2, it spans x -1 to 11, y -1 to 1 and z -2 to 2.
    growBox(area, radius, halfHeight);
    ScratchArray<Thing*> candidates;
    if (queryBox(tree, area, candidates) == 0)
        return false;

    const SweepQuery query = makeSweepQuery(asker, from, to, radius, halfHeight, callerWord0, callerWord1);
    f32 bestFraction = 1.0f;
    int bestPriority = -1;
    bool found = false;
    for (u32 i = 0; i < candidates.size(); ++i) {
        Thing* candidate = candidates[i];
        if (isExcluded(candidate, asker, excluded))
            continue;
        int priority = 0;
        // Standing obstacles rank 2 and moving ones 1; an obstacle whose ownerId is -1 stays at 0
        // with the rest.
        if (candidate->ownerId() != -1 && (candidate->categories & kCategoryObstacle)) {
            Vec3 velocity;
            candidate->getVelocity(velocity);
            priority = velocity.x == 0.0f && velocity.y == 0.0f && velocity.z == 0.0f ? 2 : 1;
        }
        SweepHit candidateHit{};
        if (!candidate->sweepTest(query, candidateHit))
            continue;
        // Starting from fraction 1 and priority -1, a hit exactly at the end still counts, while
        // one beyond it does not. If a plain object and then a standing obstacle both hit at 0.25,
        // the obstacle replaces it since 2 >= 0; in the other order the obstacle stays.
        if (candidateHit.fraction < bestFraction ||
            (candidateHit.fraction == bestFraction && priority >= bestPriority)) {
            hit = candidateHit;
            // Set after the copy, which would otherwise overwrite it with the candidate's own
            // field.
            hit.thing = candidate;
            bestFraction = candidateHit.fraction;
            bestPriority = priority;
            found = true;
        }
    }
    return found;
}

bool rayNearest(const AabbTree& tree, const Vec3& start, const Vec3& end, Thing* asker,
                std::span<Thing* const> excluded, RayHit& hit)
{
    ScratchArray<Thing*> candidates;
    tree.visitSegment(start, end,
                      [&candidates](AabbTreeEntry* entry) { candidates.push(static_cast<Thing*>(entry)); });
    const RayQuery query{asker, start, end};
    f32 nearest = 0.0f;
    bool found = false;
    for (u32 i = 0; i < candidates.size(); ++i) {
        Thing* candidate = candidates[i];
        if (isExcluded(candidate, asker, excluded))
            continue;
        RayHit candidateHit{};
        if (!candidate->rayTest(query, candidateHit))
            continue;
        // Ranks by squared distance to the reported point, not by the candidate's fraction, so
        // rayTest has to fill in point. On a tie the earlier candidate stays, unlike in the sweep.
        const f32 distance = vec3LengthSq(candidateHit.point - start);
        if (!found || distance < nearest) {
            hit = candidateHit;
            hit.thing = candidate;
            nearest = distance;
            found = true;
        }
    }
    return found;
}

InfluenceSum sumInfluences(const AabbTree& tree, const Vec3& point, Thing* asker, f32* level, bool notify)
{
    InfluenceSum result;
    result.reset();
    f32 highest = -50.0f;
    ScratchArray<Thing*> candidates;
    queryBox(tree, Aabb{point, point}, candidates);
    for (u32 i = 0; i < candidates.size(); ++i) {
        Thing* candidate = candidates[i];
        if (candidate == asker)
            continue;
        Influence influence{};
        influence.sum.reset();
        if (!candidate->influenceAt(asker, point, kInfluenceKind, influence))
            continue;
        if (notify) {
            // The owner gets a pointer to this answer's sum before it is added, so changes it
            // makes to the flags or vector count in the result.
            ThingEvent event{kThingEventInfluence, asker, point, &influence.sum};
            candidate->notifyOwner(event);
        }
        result.flags |= influence.sum.flags;
        result.vector = result.vector + influence.sum.vector;
        // Levels below the starting -50 are ignored: an answer of -60 leaves -50, while -10
        // replaces it. The level counts only if the flag is still set after the owner was
        // notified.
        if ((influence.sum.flags & kInfluenceHasLevel) && !(highest > influence.level))
            highest = influence.level;
    }
    if (level)
        *level = highest;
    return result;
}

} // namespace zym
