/*
 * Connects the particle nodes of a graph to the particle components, renderers and systems that do
 * the work. The load checks first prove that the index lists in the records lie inside the graph
 * and name nodes of the right type. init then makes each node's own particle object, and link
 * turns the indices into pointers to the objects of other nodes, so the nodes referred to must
 * have had their init before. After that, evaluate copies attribute values into those objects,
 * reading them by fixed index, so the numbers here must match the order of each type's attributes.
 */
#include "scene/nodes/ParticleNodes.h"

#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Truncate.h"
#include "scene/NodeGraph.h"
#include "scene/NodeType.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// componentAt casts a node to ParticleComponentNode on the strength of this list, so each name
// here must belong to a type whose class derives from it.
const char* const kComponentTypes[] = {
    "pAccelerator", "pBodyEmitter", "pBoxSink",        "pBurstEmitter",    "pEmitter", "pGravity",
    "pNull",        "pSink",        "pPlaneDeflector", "pSphereDeflector", "pVortex",
};

// Compares text rather than pointers. A null type is no match, which lets callers pass on the
// result for a missing node untested.
bool isOneOf(const char* type, const char* const* first, const char* const* last)
{
    if (!type)
        return false;
    for (; first != last; ++first)
        if (std::strcmp(type, *first) == 0)
            return true;
    return false;
}

const ParticleSystemDefinition& systemRecord(const NodeDefinition& definition)
{
    return reinterpret_cast<const ParticleSystemDefinition&>(definition);
}

const ParticleBurstEmitterDefinition& burstRecord(const NodeDefinition& definition)
{
    return reinterpret_cast<const ParticleBurstEmitterDefinition&>(definition);
}

// A checked list of node indices: a count of 0 or more whose words lie inside the graph.
const char* checkIndexList(s32 count, const s32* list, const NodeResourceBounds& bounds, const char* what)
{
    // One buffer serves all callers, so a reason must be used or copied before the next failing
    // check overwrites it.
    static char reason[80];
    if (count < 0) {
        std::snprintf(reason, sizeof reason, "a %s count of %d", what, count);
        return reason;
    }
    // The size is worked out in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits
    // and seem to fit. With a count of 0 the list is not looked at and may be null.
    if (count > 0 && !bounds.holds(list, u64(count) * 4)) {
        std::snprintf(reason, sizeof reason, "its %d %s indices lie outside the graph", count, what);
        return reason;
    }
    return nullptr;
}

const char* nodeTypeName(const Node* node)
{
    return node && node->descriptor ? node->descriptor->getName() : nullptr;
}

// The component of the node at a checked index; null for a node of another type.
ParticleComponent* componentAt(const Node& from, s32 index)
{
    Node* node = from.graph ? from.graph->node(u32(index)) : nullptr;
    // Covers a missing graph, node or descriptor as well, since each of them gives a null type
    // name. The cast below is valid only after this test.
    if (!isParticleComponentType(nodeTypeName(node)))
        return nullptr;
    return static_cast<ParticleComponentNode*>(node)->getComponent();
}

ParticleRenderer* rendererAt(const Node& from, s32 index)
{
    Node* node = from.graph ? from.graph->node(u32(index)) : nullptr;
    // The renderer list plays the same part for this cast: both of its types must derive from
    // ParticleRendererNode.
    if (!isParticleRendererType(nodeTypeName(node)))
        return nullptr;
    return static_cast<ParticleRendererNode*>(node)->getRenderer();
}

} // namespace

bool isParticleComponentType(const char* type)
{
    return isOneOf(type, std::begin(kComponentTypes), std::end(kComponentTypes));
}

bool isParticleRendererType(const char* type)
{
    static const char* const kRendererTypes[] = {"pRenderer", "pRendererB"};
    return isOneOf(type, std::begin(kRendererTypes), std::end(kRendererTypes));
}

// ---- load checks

const char* checkParticleSystemDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const ParticleSystemDefinition& record = systemRecord(definition);
    return checkIndexList(record.componentCount, record.components.get(), bounds, "component");
}

// Relies on checkParticleSystemDefinition having accepted the record, since it reads the component
// list without testing its bounds again.
const char* linkParticleSystemDefinition(const NodeDefinition& definition, const NodeGraphTypeNames& nodes)
{
    static char reason[96];
    const ParticleSystemDefinition& record = systemRecord(definition);
    // -1 stands for no renderer. Any other index outside the graph, such as -2, has no type name
    // and is refused here.
    if (record.rendererIndex != -1 && !isParticleRendererType(nodes.typeOf(record.rendererIndex))) {
        std::snprintf(reason, sizeof reason, "its renderer, node %d, is no particle renderer",
                      record.rendererIndex);
        return reason;
    }
    const s32* list = record.components.get();
    // The message gives both the place in the list, counted from 0, and the node index found
    // there.
    for (s32 k = 0; k < record.componentCount; ++k)
        if (!isParticleComponentType(nodes.typeOf(list[k]))) {
            std::snprintf(reason, sizeof reason, "its component %d, node %d, is no particle component", k,
                          list[k]);
            return reason;
        }
    return nullptr;
}

const char* checkParticleBurstEmitterDefinition(const NodeDefinition& definition,
                                                const NodeResourceBounds& bounds)
{
    const ParticleBurstEmitterDefinition& record = burstRecord(definition);
    return checkIndexList(record.targetCount, record.targets.get(), bounds, "target");
}

const char* linkParticleBurstEmitterDefinition(const NodeDefinition& definition,
                                               const NodeGraphTypeNames& nodes)
{
    static char reason[96];
    const ParticleBurstEmitterDefinition& record = burstRecord(definition);
    const s32* list = record.targets.get();
    // A count of 0 skips the loop, so a burst emitter without targets passes and its list is never
    // read.
    for (s32 k = 0; k < record.targetCount; ++k)
        if (!isParticleComponentType(nodes.typeOf(list[k]))) {
            std::snprintf(reason, sizeof reason, "its target %d, node %d, is no particle component", k,
                          list[k]);
            return reason;
        }
    return nullptr;
}

const char* checkParticleRendererDefinition(const NodeDefinition& definition,
                                            const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const ParticleRendererDefinition&>(definition);
    return bounds.holdsTextOrNone(record.texture.get())
               ? nullptr
               : "its texture name lies outside the graph or is not terminated";
}

// ---- components

ParticleComponentNode::~ParticleComponentNode() = default;

// The derived class supplies the particle object through makeComponent; a null result makes init
// fail, so a node that passed init has a component.
bool ParticleComponentNode::init(NodeBuildContext& context)
{
    if (!DagNode::init(context))
        return false;
    component = makeComponent(context);
    return component != nullptr;
}

// The enable state and the type's own parameters are copied on every call, whatever the mask
// holds. Only the matrix and the local position wait for their dirty bits.
void ParticleComponentNode::evaluate(u32 dirtyMask)
{
    if (!component)
        return;
    component->enabled = values[kEnable] > 0.0f;
    if (dirtyMask & kDirtyParentMatrix)
        component->setMatrix(getParentMatrix());
    // Attributes 1 to 3 are the three coordinates; a change to one of them sends the whole vector.
    if (dirtyMask & (dirtyBitOf(1) | dirtyBitOf(2) | dirtyBitOf(3)))
        component->setLocalPosition(vec(kLocalPositionX));
    copyParameters();
}

namespace {

// The point and body emitters share their attributes.
void copyEmitterParameters(ParticleEmitter& e, const f32* v)
{
    // A negative rate becomes 0, and so does a NaN, because the comparison is false for it.
    e.emitRate = v[5] > 0.0f ? v[5] : 0.0f;
    e.positionVariance = {v[6], v[7], v[8]};
    e.velocityBase = {v[9], v[10], v[11]};
    e.velocityVariance = {v[12], v[13], v[14]};
    e.scaleRangeMin = v[15];
    e.scaleRangeMax = v[16];
    e.localVelocityFactor = v[17];
}

} // namespace

void ParticleEmitterNode::copyParameters()
{
    copyEmitterParameters(part(), values);
}

std::unique_ptr<ParticleComponent> ParticleBodyEmitterNode::makeComponent(NodeBuildContext&)
{
    // The graph's owner offers no points yet: the emitter emits nothing until one does.
    return std::make_unique<ParticleBodyEmitter>(nullptr);
}

void ParticleBodyEmitterNode::copyParameters()
{
    copyEmitterParameters(part(), values);
}

// Turns the target indices into component pointers. The nodes that own those components keep
// owning them; the emitter is only given their addresses.
bool ParticleBurstEmitterNode::link(NodeBuildContext&)
{
    const ParticleBurstEmitterDefinition& record = burstRecord(*definition);
    ParticleBurstEmitter& e = part();
    // Room for the full count is reserved before the first addTarget, and a failure here fails the
    // link.
    if (!e.reserveTargets(record.targetCount))
        return false;
    const s32* list = record.targets.get();
    for (s32 k = 0; k < record.targetCount; ++k)
        if (ParticleComponent* target = componentAt(*this, list[k]))
            e.addTarget(target);
    return true;
}

void ParticleBurstEmitterNode::copyParameters()
{
    ParticleBurstEmitter& e = part();
    e.emitRate = clamped(5);
    e.spacing = values[6];
    // Attributes are floats, while the limit is a whole number, hence the conversion.
    e.maxCount = truncateToS32(values[7]);
    e.velocityBase = vec(8);
    e.velocityVariance = vec(11);
    e.kinkCountMin = values[14];
    e.kinkCountMax = values[15];
    e.kinkRadialOffsetMin = values[16];
    e.kinkRadialOffsetMax = values[17];
    e.kinkAxialOffsetMin = values[18];
    e.kinkAxialOffsetMax = values[19];
    e.kinkSmoothnessMin = values[20];
    e.kinkSmoothnessMax = values[21];
    e.branchLevelMin = values[22];
    e.branchLevelMax = values[23];
    e.splitCountMin = values[24];
    e.splitCountMax = values[25];
}

template <typename C, u32 kJustSunk> bool ParticleSinkNodeOf<C, kJustSunk>::link(NodeBuildContext&)
{
    // The two counters are neighbouring attributes. Only a node with a connection leaving one of
    // them gets a watch mask; for the others nobody in the graph reads the counts, so
    // publishCounters does not keep marking them dirty.
    if (this->hasOutgoingFrom(kJustSunk) || this->hasOutgoingFrom(kJustSunk + 1))
        watchMask = kDirtyRun;
    return true;
}

template <typename C, u32 kJustSunk> void ParticleSinkNodeOf<C, kJustSunk>::publishCounters()
{
    const C& sink = this->part();
    // A float holds whole numbers exactly up to 16777216; larger counts are rounded when
    // published.
    this->setFloatAttribute(kJustSunk, f32(u32(sink.justSunk)));
    this->setFloatAttribute(kJustSunk + 1, f32(u32(sink.totalSunk)));
    // The counts change while the inputs stand still, so the node marks itself dirty again from
    // within its own evaluation.
    if (watchMask != 0)
        this->markDirty(watchMask);
}

// The template's members are defined in this source file, so each variant in use has to be
// instantiated here. The second argument is the index of the first counter: the plain sink's
// parameters end at 6, so its counters are 7 and 8; the box sink's end at 7, so its counters are 8
// and 9.
template class ParticleSinkNodeOf<ParticleSink, 7>;
template class ParticleSinkNodeOf<ParticleBoxSink, 8>;

void ParticleSinkNode::copyParameters()
{
    part().maxAge = values[5];
    part().maxDistance = values[6];
    // Comes after the parameters and runs on each evaluation, as copyParameters does.
    publishCounters();
}

void ParticleBoxSinkNode::copyParameters()
{
    part().sizeX = values[5];
    part().sizeY = values[6];
    part().sizeZ = values[7];
    publishCounters();
}

void ParticleGravityNode::copyParameters()
{
    part().magnitude = values[5];
    part().maxDistance = values[6];
}

void ParticleAcceleratorNode::copyParameters()
{
    part().nearMagnitude = values[5];
    part().farMagnitude = values[6];
    part().maxDistance = values[7];
}

void ParticleVortexNode::copyParameters()
{
    part().radius = values[5];
}

void ParticlePlaneDeflectorNode::copyParameters()
{
    part().normalFactor = values[5];
    part().tangentalFactor = values[6];
}

void ParticleSphereDeflectorNode::copyParameters()
{
    part().normalFactor = values[5];
    part().tangentalFactor = values[6];
    part().radius = values[7];
}

// ---- renderers

ParticleRendererNode::~ParticleRendererNode() = default;

bool ParticleRendererNode::init(NodeBuildContext&)
{
    // Made before anything else because evaluate uses the renderer without a null test.
    renderer = std::make_unique<ParticleRenderer>();
    const auto& record = reinterpret_cast<const ParticleRendererDefinition&>(*definition);
    if (const char* name = record.texture.get())
        renderer->setTexture(
            static_cast<gfx::TextureRecord*>(ResourceManager::find(name, makeResourceTag("surf"))));
    // Sends every attribute once. The flags and the maximum size mode are written only on their
    // dirty bits, so a partial mask could leave them unset.
    evaluate(kDirtyAll);
    return true;
}

namespace {

constexpr u32 kFlagBits = dirtyBitOf(1) | dirtyBitOf(2) | dirtyBitOf(3);

// Builds the whole flag word from attributes 1 to 3. Values of 1, 0 and 1 give kParticleZWrites
// together with kParticleDepthSort. Callers assign the result, so flags set by other means do not
// survive it.
u32 rendererFlags(const f32* v)
{
    return (v[1] != 0.0f ? kParticleZWrites : 0u) | (v[2] != 0.0f ? kParticleLighting : 0u) |
           (v[3] != 0.0f ? kParticleDepthSort : 0u);
}

} // namespace

// "pRenderer": one pair of ages for colour, alpha and size. Its alpha pair reaches the renderer
// as well, as its attributes promise.
void ParticleRendererNode::evaluate(u32 dirtyMask)
{
    const f32* v = values;
    ParticleRenderer& r = *renderer;
    r.enabled = v[0] > 0.0f;
    r.setColours({v[6], v[7], v[8]}, {v[9], v[10], v[11]});
    r.setColourAges(v[4], v[5]);
    r.setAlphaAges(v[4], v[5]);
    r.setSizeAges(v[4], v[5]);
    r.setAlphas(v[12], v[13]);
    r.setSizes(v[14], v[15]);
    // One changed bit rewrites both the flags and the size mode; the values above are sent on each
    // call.
    if (dirtyMask & (kFlagBits | dirtyBitOf(16))) {
        r.flags = rendererFlags(v);
        r.setMaxSizeMode(truncateToS32(v[16]));
    }
}

// Unlike "pRenderer", this type has separate age pairs for colour, alpha and size, and a blend
// mode at index 4 that shifts the colours to start at 5. Indices cannot be carried over from one
// evaluate to the other.
void ParticleRendererBNode::evaluate(u32 dirtyMask)
{
    const f32* v = values;
    ParticleRenderer& r = *renderer;
    r.enabled = v[0] > 0.0f;
    r.setColours({v[5], v[6], v[7]}, {v[8], v[9], v[10]});
    r.setColourAges(v[11], v[12]);
    r.setAlphas(v[13], v[14]);
    r.setAlphaAges(v[15], v[16]);
    r.setSizes(v[17], v[18]);
    r.setSizeAges(v[19], v[20]);
    r.setRps(v[22]);
    r.setRot(v[23]);
    if (dirtyMask & (kFlagBits | dirtyBitOf(4) | dirtyBitOf(21))) {
        r.flags = rendererFlags(v);
        r.setBlendMode(truncateToS32(v[4]));
        r.setMaxSizeMode(truncateToS32(v[21]));
    }
}

// ---- the system

ParticleSystemNode::~ParticleSystemNode() = default;

bool ParticleSystemNode::init(NodeBuildContext& context)
{
    if (!DagNode::init(context))
        return false;
    // The application's scheduler is preferred and the graph's own is the fallback; without either
    // the system is made with a null scheduler.
    Scheduler* scheduler = applicationScheduler ? applicationScheduler : (graph ? graph->scheduler : nullptr);
    thing = std::make_unique<ParticleSystemThing>(std::make_unique<ParticleSystem>(scheduler));
    thing->bindMatrix(getParentMatrix());
    CellIdList cells;
    getCells(cells);
    // Has to follow the creation of thing, because setCells drops the cells while there is none.
    setCells(cells);
    thing->maxDrawDistance = systemDefinition().maxDrawDistance;
    return true;
}

// Fills the system made by init, which must have succeeded, as thing is used here without a test.
// Components go in first, then the order is settled and the renderer set.
bool ParticleSystemNode::link(NodeBuildContext&)
{
    const ParticleSystemDefinition& record = systemDefinition();
    ParticleSystem& system = *thing->system;
    // The extra place is for the integrator added below: a record with 3 components reserves 4.
    if (!system.initComponents(record.maxParticles, record.componentCount + 1))
        return false;
    const s32* list = record.components.get();
    for (s32 k = 0; k < record.componentCount; ++k)
        if (ParticleComponent* c = componentAt(*this, list[k]))
            system.addComponent(c);
    // The integrator is one shared instance that no node owns, and the record does not list it.
    system.addComponent(&ParticleIntegrator::instance());
    // Sorting waits until the integrator is in, so that it is placed along with the rest.
    system.sortComponents();
    if (record.rendererIndex != -1)
        system.setRenderer(rendererAt(*this, record.rendererIndex));
    return true;
}

void ParticleSystemNode::evaluate(u32 dirtyMask)
{
    if (!thing)
        return;
    ParticleSystem& system = *thing->system;
    system.active = values[kEnable] > 0.0f;
    if (dirtyMask & (kDirtyParentMatrix | dirtyBitOf(1) | dirtyBitOf(2) | dirtyBitOf(3))) {
        // Works on a copy and replaces only the translation row, so the parent's rotation and
        // scale stay. With an unrotated, unscaled parent at (10, 0, 0) and a local position of (1,
        // 2, 3), the system sits at (11, 2, 3).
        Matrix44 m = getParentMatrix();
        Vec3 origin;
        transformPoint3(origin, m, {values[1], values[2], values[3]});
        m.setRow(3, origin);
        thing->bindMatrix(m);
    }
    if (dirtyMask & (dirtyBitOf(kEmitRate) | dirtyBitOf(kUpdateRate))) {
        // Rates are per unit of time and the system wants periods: a rate of 20 becomes 0.05. A
        // rate of 0 or less has no period, so the previous one stays in force.
        if (values[kEmitRate] > 0.0f)
            thing->setEmitPeriod(1.0f / values[kEmitRate]);
        if (values[kUpdateRate] > 0.0f)
            thing->setUpdatePeriod(1.0f / values[kUpdateRate]);
    }
    thing->depthBias = values[kSortOffset];
}

void ParticleSystemNode::reset()
{
    if (thing)
        thing->stop();
}

void ParticleSystemNode::restart()
{
    if (thing)
        thing->restart();
}

// Can also be called after init to move the system to other cells; without a thing the call has no
// effect.
void ParticleSystemNode::setCells(const CellIdList& cells)
{
    if (thing)
        thing->setCellIds(cells.ids, cells.count());
}
