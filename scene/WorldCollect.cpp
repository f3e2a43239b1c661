// The frame's render collection: the walk through the portals from the camera's cell, the per-cell
// preparation (occlusion volumes, moved members, shadows), the members' fade, visibility and
// lights, and the portals that draw themselves.
#include "core/DebugOption.h"
#include "core/Intersect.h"
#include "render/Device.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "scene/RingLink.h"
#include "scene/SceneContext.h"
#include "scene/SceneOptions.h"
#include "scene/Thing.h"
#include "scene/World.h"
#include "scene/draw/QuadShadow.h"

#include <algorithm>
#include <cmath>

namespace zym {

namespace {

constexpr f32 kFadeStep = 1.0f / 30.0f;
constexpr f32 kClipEpsilon = 0.001f;
// Clipping a convex polygon by one plane adds at most one vertex; the room is generous for
// polygons that rounding makes slightly concave, and a full buffer drops further vertices.
constexpr int kClipCapacity = 64;

// The x axis alone decides: a box with min.x above max.x is empty, while a flat one with equal
// bounds still counts as filled.
bool isEmptyBox(const Aabb& box)
{
    return box.min.x > box.max.x;
}

// The plane through the eye and the edge a..b; a zero normal stays zero.
Plane cameraPlane(const Vec3& eye, const Vec3& a, const Vec3& b)
{
    // The plane runs through the eye, so its value there is 0. Swapping a and b flips the normal,
    // which the callers use to keep it facing inwards from either side of a polygon.
    const Vec3 normal = vec3Normalized(vec3Cross(b - eye, a - eye));
    return {normal, -vec3Dot(normal, eye)};
}

Plane negated(const Plane& plane)
{
    return {-plane.normal, -plane.d};
}

// Clips in place; returns the new vertex count.
int clipPolygon(Vec3* polygon, int count, const Plane& plane)
{
    // A separate buffer is needed because each step still reads the unclipped previous vertex.
    Vec3 out[kClipCapacity];
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const Vec3& start = polygon[i == 0 ? count - 1 : i - 1];
        const Vec3& end = polygon[i];
        const f32 ds = planeValue(plane, start);
        const f32 de = planeValue(plane, end);
        // Vertices within 0.001 of the plane count as kept and make no crossing below, so a corner
        // lying on the plane is not doubled by a cut point beside it.
        if (ds > -kClipEpsilon && kept < kClipCapacity)
            out[kept++] = start;
        const bool crosses =
            (ds < -kClipEpsilon && de > kClipEpsilon) || (ds > kClipEpsilon && de < -kClipEpsilon);
        // The cut lies at ds / (ds - de) of the way: with ds = 3 and de = -1 that is 3 / 4, three
        // quarters of the way to the end vertex.
        if (crosses && kept < kClipCapacity)
            out[kept++] = start + (end - start) * (ds / (ds - de));
    }
    std::copy(out, out + kept, polygon);
    return kept;
}

f32 triangleDistanceSq(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& p)
{
    const Vec3 triangle[3] = {a, b, c};
    return pointTriangleDistanceSq(triangle, p, nullptr);
}

// The squared distance from the point to the nearest triangle of the fan from vertex 0.
f32 polygonDistanceSq(const Portal& portal, const Vec3& p)
{
    f32 nearest = 3.4028235e38f;
    // Written as i + 1 < vertexCount because the unsigned vertexCount - 2 would wrap for small
    // counts. With fewer than three vertices the loop does not run and the huge start value is
    // returned.
    for (u32 i = 1; i + 1 < portal.vertexCount; ++i)
        nearest = std::min(
            nearest, triangleDistanceSq(portal.vertices[0], portal.vertices[i], portal.vertices[i + 1], p));
    return nearest;
}

// The corner of a box that lies furthest along the axis.
int furthestCorner(const Vec3& axis)
{
    // A zero component counts as positive, so each sign is exactly 1 or -1 and can be compared
    // with the table directly.
    const f32 signs[3] = {axis.x >= 0.0f ? 1.0f : -1.0f, axis.y >= 0.0f ? 1.0f : -1.0f,
                          axis.z >= 0.0f ? 1.0f : -1.0f};
    for (int corner = 0; corner < 8; ++corner)
        if (boxCornerSigns[corner][0] == signs[0] && boxCornerSigns[corner][1] == signs[1] &&
            boxCornerSigns[corner][2] == signs[2])
            return corner;
    return 6;
}

Aabb boxAround(const Vec3& a, const Vec3& b, f32 grow)
{
    Aabb box = kEmptyAabb;
    aabbExtend(box, a);
    aabbExtend(box, b);
    box.min = box.min - Vec3{grow, grow, grow};
    box.max = box.max + Vec3{grow, grow, grow};
    return box;
}

// Every member of the cell whose record meets the box and that takes shadows becomes a receiver.
void linkReceiversInBox(Cell& cell, QuadShadow& shadow, const Aabb& box)
{
    cell.memberTree.visitBox(box, [&shadow](AabbTreeEntry* entry) {
        Renderable* member = static_cast<CellMember*>(entry)->renderable;
        if (member->acceptsShadowLinks())
            shadow.addReceiver(member);
    });
}

} // namespace

// Stamps, clears, walks, then settles. A null list set is allowed: members are still updated and
// stamped, but nothing is listed.
void World::collect(s32 frame, const Vec3& camera, RenderLists* lists, const PlaneSet& view, Cell* cameraCell)
{
    frameNumber = frame;
    g_currentGatherStamp = frame; // render items take shadows of this stamp as prepared
    cameraPosition = camera;
    renderLists = lists;
    if (lists)
        for (std::vector<RenderEntry>& list : lists->lists)
            list.clear();
    PlaneSet volume;
    volume.assign(view);
    pendingShadows.clear();
    lightsChanged = 0;
    // The changed rings are filled before the walk and emptied after it. Settling them earlier
    // would take away the sign by which members reached in the walk choose their lights again.
    for (u32 i = 0; i < staticCellCount; ++i) {
        staticCells[i].takeBackChangedLights();
        if (staticCells[i].hasChangedLights())
            lightsChanged = 1;
    }
    if (cameraCell)
        visitCell(*cameraCell, volume);
    for (u32 i = 0; i < staticCellCount; ++i)
        staticCells[i].settleChangedLights();
}

// A cell on the current path is not entered again, which ends cycles of portals. Once left it may
// be visited through another portal with another volume, so a member the first volume rejected can
// still be collected.
void World::visitCell(Cell& cell, const PlaneSet& volume)
{
    if (cell.visiting)
        return;
    prepareCell(cell);
    cell.visiting = 1;
    for (std::size_t i = 0; i < cell.portals.size(); ++i)
        passPortal(cell, *cell.portals[i], volume);
    // Linking waits until the cells beyond have been prepared, so that shadows they cast are
    // pending too, and comes before the members are collected.
    linkPendingReceivers(cell);
    collectMembers(cell, volume);
    cell.visiting = 0;
}

// The frame stamp lets a cell reached by several routes be prepared once. Members move in the tree
// before the shadows are prepared, because the shadow box queries read that tree.
void World::prepareCell(Cell& cell)
{
    if (cell.lastPreparedFrame == frameNumber)
        return;
    cell.lastPreparedFrame = frameNumber;
    buildOcclusionVolumes(cell);
    updateDirtyMembers(cell);
    prepareShadows(cell);
}

void World::buildOcclusionVolumes(Cell& cell)
{
    cell.occlusionVolumes.clear();
    for (const Portal* occluder : cell.occluders) {
        // A volume of more planes than a set holds could only be kept by dropping planes, which
        // would hide what lies outside the occluder's shadow: such an occluder hides nothing.
        if (occluder->vertexCount > u32(kOccluderVertexLimit))
            continue;
        // With the eye closer than 0.1 to the occluder's plane the edge planes would nearly
        // coincide with it, so it hides nothing this frame.
        const f32 d = planeValue(occluder->plane, cameraPosition);
        if (std::fabs(d) < 0.1f)
            continue;
        PlaneSet hidden;
        hidden.count = 0;
        // The first plane faces away from the eye, so the volume begins behind the occluder. The
        // edge planes swap their ends with the eye's side for the same reason: the inside must be
        // positive for all. Four vertices give 1 + 4 = 5 planes.
        hidden.planes[hidden.count++] = d >= 0.0f ? negated(occluder->plane) : occluder->plane;
        const u32 n = occluder->vertexCount;
        for (u32 i = 0; i < n; ++i) {
            const Vec3& a = occluder->vertices[i];
            const Vec3& b = occluder->vertices[(i + 1) % n];
            hidden.planes[hidden.count++] =
                d >= 0.0f ? cameraPlane(cameraPosition, a, b) : cameraPlane(cameraPosition, b, a);
        }
        cell.occlusionVolumes.push_back(hidden);
    }
}

// Brings the tree and the shadow links up to date for moved members. The loop ends as soon as the
// dirty count reaches 0; noteMemberDirty moves such records to the front, so a long ring is rarely
// walked to its end.
void World::updateDirtyMembers(Cell& cell)
{
    MemberLink* link = cell.members.next;
    while (cell.dirtyCount != 0 && link != &cell.members) {
        // Read before the record is moved to the front; its own next link would then lead back to
        // the start of the ring.
        MemberLink* next = link->next;
        auto* record = static_cast<CellMember*>(link);
        Renderable* member = record->renderable;
        const bool moved = (member->flags & kRenderBoundsDirty) != 0;
        member->flags &= u16(~(kRenderBoundsDirty | kRenderDrawBits));
        if (moved) {
            cell.memberTree.update(record, member->getBounds());
            Cell* const* cells = nullptr;
            const int count = member->getCells(cells);
            member->relinkShadows(cells, count);
            // The dirty flag belongs to the member but the count to each cell, so clearing the
            // flag lowers the count in every cell the member lists. The test against 0 keeps the
            // unsigned count from wrapping.
            for (int i = 0; i < count; ++i)
                if (cells[i] && cells[i]->dirtyCount > 0)
                    --cells[i]->dirtyCount;
            ringUnlink<MemberLink>(record);
            ringInsertAfter<MemberLink>(&cell.members, record);
        }
        link = next;
    }
    // A count left over after the whole ring was walked matches no flagged member, so it is
    // dropped.
    cell.dirtyCount = 0;
    cell.insertionCursor = &cell.members;
}

// Decides for each shadow thrown by this cell's members whether it has receivers, draws itself as
// a quad or is off for the frame.
void World::prepareShadows(Cell& cell)
{
    const SceneOptions& options = sceneOptions();
    for (std::size_t i = 0; i < cell.shadowProjectors.size(); ++i) {
        QuadShadow& shadow = *cell.shadowProjectors[i];
        f32 distance = 0.0f;
        if (!shadow.isVisible(cameraPosition, distance) || options.renderShadows->value == 0) {
            shadow.clearReceivers();
            continue;
        }
        bool inUse = true;
        // A shadow is projected and rendered by the first cell that prepares it in a frame; the
        // stamp spares later cells the work.
        if (shadow.stamp != frameNumber) {
            if (shadow.dynamic && !shadow.hasTexture())
                shadow.createTexture();
            shadow.stamp = frameNumber;
            if (shadow.dynamic) {
                shadow.computeProjection();
                inUse = shadow.renderTexture();
                pendingShadows.push_back(&shadow);
                // Receivers of a dynamic shadow last one frame. They are dropped here and linked
                // again from the shadow's new box as the cells are visited.
                shadow.clearReceivers();
            }
        }
        if (!inUse) {
            shadow.clearReceivers();
        } else if (options.singleShadow->value != 0) {
            updateSingleShadow(cell, shadow);
        } else if (shadow.drawAsQuad) {
            // A quad shadow is an entry of its own in the second list, with the distance from
            // isVisible as its depth, so it needs no receivers.
            shadow.clearReceivers();
            if (renderLists)
                renderLists->lists[1].push_back({&shadow, shadow.sortKey(), distance});
        }
    }
}

// Sweeps the caster's sphere along the set direction to the nearest hit and links the members
// around that path. Receivers are kept between requests: without a request the function returns
// before clearing them.
void World::updateSingleShadow(Cell& cell, QuadShadow& shadow)
{
    if (!shadow.singleShadowRequest)
        return;
    shadow.singleShadowRequest = 0;
    shadow.clearReceivers();
    Thing* owner = shadow.caster ? shadow.caster->asThing() : nullptr;
    const SceneContext* scene = sceneContext();
    if (!owner || !scene || !scene->collisionTree)
        return;

    const SceneOptions& options = sceneOptions();
    Vec3 direction = {f32(options.shadowDirection[0]->value), f32(options.shadowDirection[1]->value),
                      f32(options.shadowDirection[2]->value)};
    vec3Normalize(direction);
    Vec3 centre;
    owner->getCenter(centre);
    const f32 radius = owner->getRadius();
    // The sweep runs against the option's direction: with (0, 1, 0) and a maximum distance of 10
    // it ends 10 units below the centre on y.
    const Vec3 end = centre - direction * f32(options.singleMaxDistance->value);

    ScratchArray<Thing*> candidates;
    // The box holds the whole swept path, ends grown by the radius, so the tree query gathers
    // candidates cheaply before the exact sweep tests.
    queryBox(*scene->collisionTree, boxAround(centre, end, radius), candidates);
    const SweepQuery query = makeSweepQuery(owner, centre, end, radius, radius, 0, 0);
    f32 best = 3.4028235e38f;
    bool found = false;
    Vec3 hitPoint = end;
    for (u32 i = 0; i < candidates.size(); ++i) {
        Thing* candidate = candidates[i];
        if (candidate == owner || candidate->ownerId() == -1)
            continue;
        if (candidate->isPhysical() && (candidate->physicsPropertyFlags() & kPhysicsNoShadowSweep))
            continue;
        SweepHit hit{};
        // Fractions run along the path, so the smallest is the nearest hit; on a tie the later
        // candidate wins.
        if (candidate->sweepTest(query, hit) && hit.fraction <= 1.0f && hit.fraction <= best) {
            best = hit.fraction;
            hitPoint = hit.point;
            found = true;
        }
    }
    // Without a hit the shadow keeps no receivers. The box stops at the hit point, so members well
    // beyond the first surface are not linked.
    if (found)
        linkReceiversInBox(cell, shadow, boxAround(centre, hitPoint, radius));
}

// Looks through one portal: tests the side, clips the polygon to the current volume, builds the
// narrower volume and visits the cell behind. The in-use mark keeps the recursion from coming back
// through the same portal.
void World::passPortal(Cell& from, Portal& portal, const PlaneSet& volume)
{
    if (portal.portalFlags & (kPortalInUse | kPortalClosed))
        return;
    portal.portalFlags |= kPortalInUse;

    const f32 d = planeValue(portal.plane, cameraPosition);
    bool towardsSecond = true;
    bool passes = true;
    if (std::fabs(d) >= 0.1f) {
        // The first cell lies on the front side. At d = 5 the portal passes when entered from
        // cells[0] and is refused from cells[1], where the eye would be on the wrong side.
        towardsSecond = &from == portal.cells[0];
        passes = towardsSecond ? d >= 0.0f : d <= 0.0f;
    }

    PlaneSet narrowed;
    narrowed.count = 0;
    // Less than one unit from the polygon itself, not just from its plane, the view goes on
    // unnarrowed; edge planes taken from so close an eye would cut away too much.
    if (passes && std::fabs(d) < 1.0f && polygonDistanceSq(portal, cameraPosition) < 1.0f) {
        narrowed.assign(volume); // standing in the portal
    } else if (passes) {
        Vec3 polygon[kClipCapacity];
        int count = int(portal.vertexCount);
        std::copy(portal.vertices, portal.vertices + count, polygon);
        // Fewer than three vertices left means that no part of the portal is in view, and the cell
        // behind is not visited by this route.
        for (int p = 0; p < volume.count && passes; ++p) {
            count = clipPolygon(polygon, count, volume.planes[p]);
            passes = count >= 3;
        }
        // Edge planes all pass through the eye and bound no distance, so the volume's first two
        // planes are carried over. They stay in the first two places, and so survive each further
        // portal. A portal clipped to five corners gives 2 + 5 = 7 planes.
        for (int p = 0; p < std::min(volume.count, 2); ++p)
            narrowed.planes[narrowed.count++] = volume.planes[p];
        // Past 14 edges the set is full; the edges left out only widen the volume.
        const int edges = std::min(count, kPlaneSetCapacity - narrowed.count);
        for (int i = 0; passes && i < edges; ++i) {
            const Vec3& a = polygon[i];
            const Vec3& b = polygon[(i + 1) % count];
            // The ends are swapped when looking from the back, where the winding appears reversed,
            // so that the normals face into the volume.
            narrowed.planes[narrowed.count++] =
                towardsSecond ? cameraPlane(cameraPosition, a, b) : cameraPlane(cameraPosition, b, a);
        }
    }

    if (passes) {
        // Set before the fade test, which reads it at once; draw() takes its alpha from it later.
        portal.distance = std::sqrt(
            triangleDistanceSq(portal.vertices[0], portal.vertices[1], portal.vertices[2], cameraPosition));
        Cell* target = towardsSecond ? portal.cells[1] : portal.cells[0];
        const u32 fadeBit = towardsSecond ? kPortalFadeToSecond : kPortalFadeToFirst;
        // From fadeEnd on, a portal that fades by distance has reached alpha 1 in draw(), so the
        // cell behind need not be visited.
        const bool fadedOut = (portal.portalFlags & fadeBit) && portal.distance >= portal.fadeEnd;
        if (target && !fadedOut)
            visitCell(*target, narrowed);
        if ((portal.portalFlags & (kPortalFadeToSecond | kPortalFadeToFirst)) ||
            sceneOptions().portals->value != 0)
            listPortal(portal);
    }
    // Cleared on refusal too, so that another route in the same frame can try the portal with its
    // own volume.
    portal.portalFlags &= ~kPortalInUse;
}

void World::listPortal(Portal& portal)
{
    // Several routes may pass one portal in a frame; the stamp lets it be listed, and so blended,
    // once.
    if (portal.lastCollectedFrame == frameNumber || !renderLists)
        return;
    portal.lastCollectedFrame = frameNumber;
    const Vec3 centre = (portal.renderBounds.min + portal.renderBounds.max) * 0.5f;
    renderLists->lists[1].push_back({&portal, 0, vec3Length(centre - cameraPosition)});
}

void World::linkPendingReceivers(Cell& cell)
{
    // In single-shadow mode updateSingleShadow picks the receivers, and adding the whole shadow
    // box here would undo its choice.
    if (sceneOptions().singleShadow->value != 0)
        return;
    for (QuadShadow* shadow : pendingShadows)
        if (!shadow->drawAsQuad)
            linkReceiversInBox(cell, *shadow, shadow->box);
}

// Takes each member through fade, view and occlusion tests, then lights, clip flag and lists. A
// member is stamped when it is listed or faded out; one that fails the view or occlusion test
// stays unstamped, so another route may still collect it.
void World::collectMembers(Cell& cell, const PlaneSet& volume)
{
    const Matrix44& camera = gfx::g_frame.camera;
    const Vec3 axis = camera.row(2);
    // Depth grows against the axis, so the corner furthest along it is the nearest to the camera.
    // With axis (0, 0, 1), the camera at z = 10 and a box from z = 2 to 4, corner z = 4 gives
    // depth 6.
    const int corner = furthestCorner(axis);
    const f32 cameraDepth = vec3Dot(axis, camera.row(3));
    Cell* const cells[1] = {&cell};

    for (MemberLink* link = cell.members.next; link != &cell.members;) {
        Renderable* member = static_cast<CellMember*>(link)->renderable;
        // Advanced before the tests, so that every continue below goes on to the next member.
        link = link->next;
        if (member->lastCollectedFrame == frameNumber)
            continue;
        member->updateRenderBounds();
        const Aabb& bounds = member->renderBounds;
        if (isEmptyBox(bounds))
            continue;
        Vec3 nearCorner;
        aabbCorner(nearCorner, corner, bounds);
        const f32 depth = (cameraDepth - vec3Dot(axis, nearCorner)) * g_depthScale;

        const f32 drawDistance = member->drawDistance();
        f32 fade = member->fade;
        // With a draw distance of 100, depth 110 lowers the fade by 1/30 a pass, 70 raises it by
        // as much and 40 sets it to 1 at once. When the next step down would reach 0 the member is
        // stamped and left out, its fade unchanged, so coming back it brightens from there.
        if (depth > drawDistance) {
            if (fade - kFadeStep <= 0.0f) {
                member->lastCollectedFrame = frameNumber;
                continue;
            }
            fade -= kFadeStep;
        } else if (depth < drawDistance * 0.5f) {
            fade = 1.0f;
        } else {
            fade = std::min(fade + kFadeStep, 1.0f);
        }
        if (fade != member->fade) {
            member->fade = fade;
            member->flags |= kRenderChanged;
        }

        // While the low three bits are not 0 the volume test is skipped and the hold counts down,
        // so a member once seen stays in for several passes without a test.
        if (member->visibilityHold & 7) {
            --member->visibilityHold;
        } else {
            if (!volume.overlapsBox(bounds))
                continue;
            // The hold lies between 4 and 7, which fits the three bits. Counter values 1, 2, 3, 4
            // give holds of 5, 6, 7, 4 and the counter returns to 1, so members seen together are
            // not all tested again together.
            member->visibilityHold = u16(4 + g_visibilityCounter % 4);
            g_visibilityCounter = g_visibilityCounter % 4 + 1;
        }
        // The whole box must lie in a single volume; a member partly covered, or covered only by
        // two occluders together, is still drawn.
        const bool hidden =
            std::any_of(cell.occlusionVolumes.begin(), cell.occlusionVolumes.end(),
                        [&bounds](const PlaneSet& occluded) { return occluded.containsBox(bounds); });
        if (hidden)
            continue;

        member->updateLights(cells, 1);
        member->lastCollectedFrame = frameNumber;
        // Clipping is needed unless the box lies wholly inside the volume. An empty volume proves
        // nothing about the box, so it asks for clipping too.
        if (volume.count == 0 || !volume.containsBox(bounds))
            member->flags |= kRenderNeedsClip;
        else
            member->flags &= u16(~(kRenderNeedsClip | kRenderDrawBits));

        RenderEntry entry{member, member->getSortKey(), member->depthBias * g_depthScale + depth};
        // The key is read again because onStateChanged may alter what it is made from; a stale key
        // would sort the entry wrongly.
        if (member->flags & kRenderChanged) {
            member->onStateChanged(entry);
            entry.key = member->getSortKey();
        }
        if (!renderLists)
            continue;
        // The list flags are independent, so one member may be entered in several lists.
        if (member->flags & kRenderListFirst)
            renderLists->lists[0].push_back(entry);
        if (member->flags & kRenderListSecond)
            renderLists->lists[1].push_back(entry);
        if (member->flags & kRenderListOpaqueGlow)
            renderLists->lists[2].push_back(entry);
        if (member->flags & kRenderListTransparentGlow)
            renderLists->lists[3].push_back(entry);
    }
}

// ---- Portal drawing.

void Portal::draw(s32)
{
    // Pure white with full alpha marks a portal that draws nothing.
    if (colour[0] == 1.0f && colour[1] == 1.0f && colour[2] == 1.0f && colour[3] == 1.0f)
        return;
    f32 alpha = 0.3f;
    if (!(portalFlags & kPortalConstantTranslucency)) {
        // The floor keeps the division below defined when both distances are equal. With fadeStart
        // 10 and fadeEnd 20, distance 15 gives alpha 0.5; at 10 or nearer nothing is drawn.
        const f32 span = std::max(fadeEnd - fadeStart, 0.000001f);
        const f32 x = distance - fadeStart;
        if (x <= 0.0f)
            return;
        alpha = std::min(x / span, 1.0f);
    }
    // The vertices are used as world positions, the same ones the walk tests against the camera,
    // so the world matrix must be the identity.
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);

    gfx::Material material = {};
    material.reset();
    material.factorColour[0] = colour[0];
    material.factorColour[1] = colour[1];
    material.factorColour[2] = colour[2];
    material.factorColour[3] = alpha;
    material.blendMode = 4;
    material.alphaFunc = 0;
    material.alphaRef = 0.0f;
    // Less-or-equal depth test, lighting off, no culling; depth write only for an opaque fill.
    material.flags = alpha >= 1.0f ? 0x10121 : 0x10120;
    gfx::MaterialStage& stage = material.stages[0];
    stage.frame = 0.0f;
    // One combiner layer on either path: the binding applies the combiners of its layers only.
    material.setLayerCount(1);
    if (gfx::g_reducedDevicePath) {
        material.stageCount = 1;
        stage.texCoordType = 0;
        stage.samplerFlags = 0;
        stage.texture = nullptr;
        stage.reducedPathWords[0] = 4;
        stage.reducedPathWords[1] = 2;
    } else {
        // The fill is the factor colour and alpha: select argument 2 (texture factor).
        material.stageCount = 0;
        stage.colourArg1 = stage.alphaArg1 = gfx::kArgTexture;
        stage.colourOp = stage.alphaOp = gfx::kOpSelectArg2;
        stage.colourArg2 = stage.alphaArg2 = gfx::kArgFactor2;
    }
    material.bind(false);

    // Both arrays rely on vertexCount being at most 16, which checkLevelCells has made sure of for
    // level records.
    u16 indices[kPortalVertexCapacity];
    gfx::BatchVertex fan[kPortalVertexCapacity] = {};
    for (u32 i = 0; i < vertexCount; ++i) {
        indices[i] = u16(i);
        fan[i].position[0] = vertices[i].x;
        fan[i].position[1] = vertices[i].y;
        fan[i].position[2] = vertices[i].z;
        fan[i].colour = 0xffffffff;
    }
    gfx::drawPrimitive(s32(vertexCount), indices, s32(vertexCount), fan, 0, 6, true);
    // The material is local, so its binding must be given up before it goes out of scope.
    material.destroyBinding();
}

} // namespace zym
