/*
 * Validates node records while they are still untrusted data, then makes one effect object per
 * node, feeds it attribute values and frees it with the node. The check functions come first: init
 * and link read counts, lists and materials straight from the record, with no bounds tests of
 * their own. init takes the object's memory from the build context's allocator and keeps that
 * allocator for the destructor. Lightning's link must follow the locators' init, because it
 * gathers the attractors made there. evaluate then copies values according to the dirty bits,
 * while the projector also shares its pointer with world cells and withdraws it on destruction.
 */
#include "scene/nodes/RenderObjectNodes.h"

#include "core/Allocator.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Truncate.h"
#include "render/SurfaceShader.h"
#include "scene/NodeGraph.h"
#include "scene/NodeType.h"
#include "scene/SceneContext.h"
#include "scene/ThingCategory.h"
#include "scene/World.h"
#include "scene/draw/QuadShadow.h"
#include "scene/draw/particles/Lightning.h"
#include "scene/draw/particles/PolyTrail.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kLocatorType = "lightningLocator";
constexpr f32 kTicksToSeconds = 0.016666668f;
// Both ends are included; a mode outside them leaves the trail's current mode alone.
constexpr u8 kParamModeFirst = 6, kParamModeLast = 7;

// An object made in the allocator's memory; null when it has none to give.
template <typename T, typename... Args> T* makeIn(Allocator* allocator, Args... args)
{
    static_assert(alignof(T) <= 16, "the node arena hands out 16-byte aligned blocks");
    void* memory = allocator ? allocator->allocate(u32(sizeof(T))) : nullptr;
    // Placement new, so the object must end through destroyIn with the same allocator; a plain
    // delete would hand the memory to the wrong heap.
    return memory ? ::new (memory) T(args...) : nullptr;
}

// Counterpart of makeIn. The pointer comes by reference and is nulled, so a second call does
// nothing. The allocator needs no test, since a non-null object can only have come from a non-null
// one.
template <typename T> void destroyIn(Allocator* allocator, T*& object)
{
    if (!object)
        return;
    object->~T();
    allocator->release(object);
    object = nullptr;
}

// A count of 0 or more whose entries of entryBytes each lie inside the graph; word lists are
// aligned, cell ids need not be. counted names the count ("a cell count"), listed the entries.
const char* checkList(s32 count, const void* list, u32 entryBytes, const NodeResourceBounds& bounds,
                      const char* counted, const char* listed)
{
    // One buffer serves every call, so a returned reason must be used or copied before the next
    // failing list check overwrites it. Longer text is cut at 79 characters.
    static char reason[80];
    if (count < 0) {
        std::snprintf(reason, sizeof reason, "%s of %d", counted, count);
        return reason;
    }
    // The size is multiplied in 64 bits: a count of 2147483647 with 4-byte entries gives
    // 8589934588, which would wrap in 32 bits and could pass as small. A count of 0 passes
    // whatever the list pointer is.
    if (count > 0 && !bounds.holds(list, u64(count) * entryBytes, entryBytes == 4)) {
        std::snprintf(reason, sizeof reason, "its %d %s lie outside the graph", count, listed);
        return reason;
    }
    return nullptr;
}

const char* checkCells(s32 count, const u16* list, const NodeResourceBounds& bounds)
{
    return checkList(count, list, 2, bounds, "a cell count", "cell ids");
}

const char* checkMaterial(const SurfaceShader* material, const NodeResourceBounds& bounds)
{
    // A material is optional, so none counts as sound.
    if (!material)
        return nullptr;
    // The fixed part has to lie inside the graph before surfaceShaderFits may read it.
    if (!bounds.holds(material, sizeof(SurfaceShader)))
        return "its material lies outside the graph";
    const auto* start = reinterpret_cast<const u8*>(material);
    // The limit passed is the number of bytes from the material to the end of the graph, not the
    // size of the graph.
    if (!surfaceShaderFits(*material, u32(bounds.end - start)))
        return "its material's stages or textures lie outside the graph";
    return nullptr;
}

// The material as the graph's substitution map has it: an instance's copy of a record is found
// under the record's address.
SurfaceShader* substitutedMaterial(SurfaceShader* material, const NodeBuildContext& context)
{
    // Without a map, or without an entry for this address, the record's own material is used.
    if (!material || !context.materialMap)
        return material;
    const auto& values = context.materialMap->values;
    const auto found = values.find(u32(reinterpret_cast<std::uintptr_t>(material)));
    return found == values.end() ? material : reinterpret_cast<SurfaceShader*>(std::uintptr_t(found->second));
}

// Cell ids of a record, which need not be aligned.
u16 cellIdOf(const u16* list, s32 index)
{
    u16 id;
    // Copied bytewise because a direct u16 read from an odd address is undefined and faults on
    // some processors.
    std::memcpy(&id, list + index, sizeof id);
    return id;
}

// The first ids of a record's cell list, as an effect object takes them.
int firstCellIds(s32 count, const u16* list, u16 (&out)[kMaxEffectCells])
{
    // A null list or a negative count gives 0, and ids past kMaxEffectCells are dropped, so out
    // cannot overflow. Entries of out from the returned count onwards stay unset.
    const int n = list ? std::clamp(count, 0, kMaxEffectCells) : 0;
    for (int i = 0; i < n; ++i)
        out[i] = cellIdOf(list, i);
    return n;
}

const char* nodeTypeName(const Node* node)
{
    return node && node->descriptor ? node->descriptor->getName() : nullptr;
}

bool isLocatorType(const char* type)
{
    // Compares the text, not the address, and a null name is simply no match, so a missing node or
    // descriptor is turned down here too.
    return type && std::strcmp(type, kLocatorType) == 0;
}

} // namespace

// ---- load checks

const char* checkLightningDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const LightningDefinition&>(definition);
    if (const char* reason = checkMaterial(record.material.get(), bounds))
        return reason;
    if (const char* reason = checkCells(record.cellCount, record.cells.get(), bounds))
        return reason;
    return checkList(record.attractorCount, record.attractors.get(), 4, bounds, "an attractor count",
                     "attractor indices");
}

// Reads the attractor list directly, so checkLightningDefinition must have accepted the record
// first. This test needs the types of the graph's other nodes, which the record alone cannot give.
const char* linkLightningDefinition(const NodeDefinition& definition, const NodeGraphTypeNames& nodes)
{
    static char reason[96];
    const auto& record = reinterpret_cast<const LightningDefinition&>(definition);
    const s32* list = record.attractors.get();
    for (s32 k = 0; k < record.attractorCount; ++k)
        if (!isLocatorType(nodes.typeOf(list[k]))) {
            std::snprintf(reason, sizeof reason, "its attractor %d, node %d, is no %s node", k, list[k],
                          kLocatorType);
            return reason;
        }
    return nullptr;
}

const char* checkPolyTrailDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const PolyTrailDefinition&>(definition);
    if (const char* reason = checkMaterial(record.material.get(), bounds))
        return reason;
    return checkCells(record.cellCount, record.cells.get(), bounds);
}

const char* checkProjectorDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const ProjectorDefinition&>(definition);
    // The terminator matters because init passes the name on as a C string.
    if (!bounds.holdsTextOrNone(record.texture.get()))
        return "its texture name lies outside the graph or is not terminated";
    return checkCells(record.cellCount, record.cells.get(), bounds);
}

// ---- lightning

LightningNode::~LightningNode()
{
    destroyIn(allocator, bolt);
}

bool LightningNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    allocator = context.allocator;
    // A node without a graph gives the bolt a null scheduler.
    bolt = makeIn<Lightning>(allocator, graph ? graph->scheduler : nullptr);
    if (!bolt)
        return false;
    const LightningDefinition& record = lightningDefinition();
    u16 ids[kMaxEffectCells];
    // The inner call fills ids while the arguments are evaluated, so the array is ready when
    // setCellIds starts.
    bolt->setCellIds(ids, firstCellIds(record.cellCount, record.cells.get(), ids));
    return true;
}

bool LightningNode::link(NodeBuildContext& context)
{
    if (!bolt)
        return true;
    const LightningDefinition& record = lightningDefinition();
    bolt->reserveLocators(record.attractorCount);
    const s32* list = record.attractors.get();
    for (s32 k = 0; k < record.attractorCount; ++k) {
        Node* node = graph ? graph->node(u32(list[k])) : nullptr;
        // The type name is what makes the static_cast below valid; a node that fails the test is
        // passed over and the rest are still linked.
        if (!isLocatorType(nodeTypeName(node)))
            continue;
        // Null when the locator's init has not run or could not make its attractor.
        if (LightningLocator* attractor = static_cast<LightningLocatorNode*>(node)->attractor)
            bolt->addLocator(attractor);
    }
    bolt->setLights(substitutedMaterial(record.material.get(), context));
    return true;
}

void LightningNode::evaluate(u32 dirtyMask)
{
    if (!bolt)
        return;
    if (dirtyMask & kDirtyParentMatrix)
        bolt->setMatrix(getParentMatrix());
    // Any attribute bit copies the whole set, so a single change refreshes all of the bolt's
    // settings; a pass that only moved the parent skips this.
    if (dirtyMask & ~kDirtyParentMatrix) {
        const f32* v = values;
        Lightning& b = *bolt;
        b.setEnabled(v[kEnable] != 0.0f);
        b.widthMin = v[kWidthMin];
        b.widthMax = v[kWidthMax];
        b.startWidth = v[kStartWidth];
        b.endWidth = v[kEndWidth];
        b.jaginess = v[kJaginess];
        b.branchProb = v[kBranchProb];
        // The fraction is dropped: 2.9 gives a depth of 2.
        b.branchDepth = u8(truncateToS32(v[kBranchDepth]));
        b.segLength = v[kSegLength];
        // Whole 60 Hz ticks: the default rate 0.0666 gives 0, a rate of 4 gives 4/60 s.
        b.interval = f32(truncateToS32(v[kUpdateRate])) * kTicksToSeconds;
        b.startAlpha = v[kStartAlpha];
        b.endAlpha = v[kEndAlpha];
        b.maxBolts = truncateToS32(v[kMaxBolts]);
        b.maxBoltVariance = v[kMaxBoltVariance];
        b.minBoltVariance = v[kMinBoltVariance];
        b.branchLengthScale = v[kBranchLengthScale];
    }
    // The bolt regrows and fades on its own clock: the node keeps its settings current on every
    // pass.
    rearm();
}

void LightningNode::setCells(const CellIdList& cells)
{
    if (bolt)
        bolt->setCellIds(cells.ids, cells.count());
}

// ---- lightning locator

LightningLocatorNode::~LightningLocatorNode()
{
    destroyIn(allocator, attractor);
}

bool LightningLocatorNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    allocator = context.allocator;
    attractor = makeIn<LightningLocator>(allocator);
    return attractor != nullptr;
}

void LightningLocatorNode::evaluate(u32 dirtyMask)
{
    if (!attractor)
        return;
    const f32* v = values;
    // Copied on every pass, whatever the mask. Only values above 0 enable the attractor, whereas
    // the bolt's own enable accepts any value other than 0.
    attractor->enabled = v[kEnable] > 0.0f;
    if (dirtyMask & kDirtyParentMatrix)
        attractor->setMatrix(getParentMatrix());
    // A change to any one component copies all three.
    if (dirtyMask & (dirtyBitOf(1) | dirtyBitOf(2) | dirtyBitOf(3)))
        attractor->localPosition = {v[kLocalPositionX], v[kLocalPositionX + 1], v[kLocalPositionX + 2]};
    if (dirtyMask & ~kDirtyParentMatrix) {
        // An attribute of 0.5 gives an attractor radius of 50.
        attractor->radius = v[kRadius] * kRadiusScale;
        attractor->mainAttractor = v[kMainAttractor] > 0.0f;
        attractor->attractChance = v[kAttractChance];
    }
}

// ---- poly trail

PolyTrailNode::~PolyTrailNode()
{
    destroyIn(allocator, trail);
}

bool PolyTrailNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    allocator = context.allocator;
    // The ring grows and shrinks with the trail: it comes from the general heap, not the arena.
    trail = makeIn<PolyTrail>(allocator, graph ? graph->scheduler : nullptr, nullptr);
    if (!trail)
        return false;
    const PolyTrailDefinition& record = trailDefinition();
    u16 ids[kMaxEffectCells];
    trail->setCellIds(ids, firstCellIds(record.cellCount, record.cells.get(), ids));
    return true;
}

bool PolyTrailNode::link(NodeBuildContext& context)
{
    if (trail)
        trail->setLights(substitutedMaterial(trailDefinition().material.get(), context));
    return true;
}

void PolyTrailNode::evaluate(u32 dirtyMask)
{
    if (!trail)
        return;
    const f32* v = values;
    PolyTrail& t = *trail;
    // The point is recorded before the parameters below are copied, so on a pass that changes
    // both, sample() runs with the trail's earlier settings. The enable test already uses the new
    // value.
    if ((dirtyMask & kDirtyParentMatrix) && v[kEnable] != 0.0f) {
        t.setSourceFromWorld(getParentMatrix());
        t.sample();
    }
    if (!(dirtyMask & ~kDirtyParentMatrix))
        return;
    // The attribute is the full length of the line: 3 gives a half length of 1.5.
    t.halfLength = v[kLineLength] * 0.5f;
    t.maxDistance = v[kMaxDistance];
    t.maxAge = v[kMaxAge];
    // Relies on the R, G and B attributes being consecutive in the enum; reordering them would mix
    // up the colours.
    std::copy(v + kStartColorR, v + kStartColorR + 3, t.startColour);
    std::copy(v + kEndColorR, v + kEndColorR + 3, t.endColour);
    t.subdivisions = u8(truncateToS32(v[kSubdivisions]));
    // Taken whole before the range test, so that 262 does not pass as 6.
    const s32 mode = truncateToS32(v[kParamMode]);
    // 6.9 truncates to 6 and is taken; 5.9 truncates to 5 and is ignored.
    if (mode >= kParamModeFirst && mode <= kParamModeLast)
        t.setParamMode(u8(mode));
    t.billboard = v[kBillboard] != 0.0f;
}

void PolyTrailNode::reset()
{
    if (trail)
        trail->clear();
}

void PolyTrailNode::restart()
{
    if (trail)
        trail->resume();
}

void PolyTrailNode::setCells(const CellIdList& cells)
{
    if (trail)
        trail->setCellIds(cells.ids, cells.count());
}

// ---- projector

namespace {

zym::Cell* cellOf(u16 id)
{
    const SceneContext* scene = sceneContext();
    // Null without a scene or for kNoCellId, so callers test the result and skip that entry.
    return scene && id != kNoCellId ? scene->getCellById(id) : nullptr;
}

} // namespace

ProjectorNode::~ProjectorNode()
{
    // The cells hold plain pointers to the projector, so it must leave their lists before it is
    // destroyed. Cells are looked up again by id, which copes with a scene that no longer exists.
    if (projector)
        for (const u16 id : cellIds)
            if (zym::Cell* cell = cellOf(id))
                cell->removeShadow(projector);
    destroyIn(allocator, projector);
}

bool ProjectorNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    allocator = context.allocator;
    const ProjectorDefinition& record = projectorDefinition();
    if (const char* name = record.texture.get())
        texture = static_cast<gfx::TextureRecord*>(ResourceManager::find(name, makeResourceTag("surf")));
    projectionParameter = record.projectionParameter;
    projector = makeIn<QuadShadow>(allocator);
    // Leaving here keeps cellIds empty, so the destructor has no cell to visit.
    if (!projector)
        return false;
    // Needs the texture and projection parameter set above, and comes before the cells are told,
    // so none of them receives a projector that was never placed.
    place();
    const u16* list = record.cells.get();
    // A null list or a count of 0 falls back to the build context's cells. The ids are kept
    // because the destructor walks the same list; an id listed twice is entered twice and removed
    // with two calls.
    if (list && record.cellCount > 0)
        for (s32 i = 0; i < record.cellCount; ++i)
            cellIds.push_back(cellIdOf(list, i));
    else
        cellIds.assign(context.cells.ids, context.cells.ids + context.cells.count());
    for (const u16 id : cellIds)
        if (zym::Cell* cell = cellOf(id))
            cell->shadowProjectors.push_back(projector);
    return true;
}

void ProjectorNode::evaluate(u32 dirtyMask)
{
    if (projector &&
        (dirtyMask & (dirtyBitOf(kTextureFrame) | dirtyBitOf(kTextureAlpha) | kDirtyParentMatrix)))
        place();
}

// Callers must make sure the projector exists, as it is used here without a test.
void ProjectorNode::place()
{
    projector->updateProjector(getParentMatrix(), texture, values[kTextureAlpha], projectionParameter);
}
