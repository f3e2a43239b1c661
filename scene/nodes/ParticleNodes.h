// The particle-effect node types: "pSystem" owns a running particle system (its scene object),
// "pRenderer" and "pRendererB" own the renderer settings it draws with, and the eleven component
// types ("pEmitter", "pBodyEmitter", "pBurstEmitter", "pSink", "pBoxSink", "pGravity",
// "pAccelerator", "pVortex", "pPlaneDeflector", "pSphereDeflector", "pNull") each own one
// component. The nodes are thin: each makes its object when the graph is built, copies its
// attributes into it at every evaluation and hands it its parent's frame; the system node wires
// the components and the renderer of its definition into the system when the graph links.
//
// The definition records' node indices are outside input: the load check holds the system's
// component and renderer indices and the burst emitter's targets to nodes of those kinds, so
// that linking never takes a component from a node of another type.
#pragma once

#include "render/particles/ParticleBurstEmitter.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleForces.h"
#include "render/particles/ParticleRenderer.h"
#include "render/particles/ParticleSink.h"
#include "scene/Node.h"
#include "scene/ParticleSystem.h"
#include "scene/nodes/NodeTypes.h"

#include <memory>
#include <type_traits>

struct ParticleSystemDefinition {
    LocatorDefinition locator;
    s32 maxParticles;
    s32 rendererIndex; // -1: none
    f32 maxDrawDistance;
    s32 componentCount;
    RelPtr<const s32> components; // componentCount node indices
};
static_assert(sizeof(ParticleSystemDefinition) == 0x3c);

struct ParticleBurstEmitterDefinition {
    LocatorDefinition locator;
    s32 targetCount;
    RelPtr<const s32> targets; // targetCount node indices
};
static_assert(sizeof(ParticleBurstEmitterDefinition) == 0x30);

struct ParticleRendererDefinition {
    NodeDefinition node;
    RelPtr<const char> texture; // the name of a 'surf' resource; none: untextured
};
static_assert(sizeof(ParticleRendererDefinition) == 0x20);

const char* checkParticleSystemDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* linkParticleSystemDefinition(const NodeDefinition& definition, const NodeGraphTypeNames& nodes);
const char* checkParticleBurstEmitterDefinition(const NodeDefinition& definition,
                                                const NodeResourceBounds& bounds);
const char* linkParticleBurstEmitterDefinition(const NodeDefinition& definition,
                                               const NodeGraphTypeNames& nodes);
const char* checkParticleRendererDefinition(const NodeDefinition& definition,
                                            const NodeResourceBounds& bounds);

// Whether the type is one of the eleven component types; of the two renderer types.
bool isParticleComponentType(const char* type);
bool isParticleRendererType(const char* type);

// The base of the eleven component types: attribute 4 `enable`, then the kind's own.
class ParticleComponentNode : public Locator {
public:
    static constexpr u32 kEnable = 4;
    static constexpr u32 kFirstOwn = 5;

    ~ParticleComponentNode() override;

    bool init(NodeBuildContext& context) override; // false when the component cannot be made
    // The enable flag, the parent's frame (bit 30) and the local position (bits 1..3), then the
    // kind's parameters, copied at every evaluation.
    void evaluate(u32 dirtyMask) override;

    ParticleComponent* getComponent() const { return component.get(); }

protected:
    virtual std::unique_ptr<ParticleComponent> makeComponent(NodeBuildContext& context) = 0;
    virtual void copyParameters() {}
    // The attribute clamped to 0 or more.
    f32 clamped(u32 index) const { return values[index] > 0.0f ? values[index] : 0.0f; }
    Vec3 vec(u32 index) const { return {values[index], values[index + 1], values[index + 2]}; }

    std::unique_ptr<ParticleComponent> component;
};

// A component node whose component is a C.
template <typename C> class ParticleComponentNodeOf : public ParticleComponentNode {
protected:
    std::unique_ptr<ParticleComponent> makeComponent(NodeBuildContext&) override
    {
        if constexpr (std::is_default_constructible_v<C>)
            return std::make_unique<C>();
        else
            return std::make_unique<C>(nullptr);
    }
    C& part() const { return static_cast<C&>(*component); }
};

class ParticleNullNode final : public ParticleComponentNodeOf<ParticleNull> {};

class ParticleEmitterNode final : public ParticleComponentNodeOf<ParticleEmitter> {
protected:
    void copyParameters() override;
};

class ParticleBodyEmitterNode final : public ParticleComponentNodeOf<ParticleBodyEmitter> {
protected:
    std::unique_ptr<ParticleComponent> makeComponent(NodeBuildContext& context) override;
    void copyParameters() override;
};

class ParticleBurstEmitterNode final : public ParticleComponentNodeOf<ParticleBurstEmitter> {
public:
    // The definition's targets, in order, as the emitter's target list.
    bool link(NodeBuildContext& context) override;

protected:
    void copyParameters() override;
};

// The sinks publish their two counters (`justSunk`, `totalSunk`) back; a sink whose counters are
// wired to other nodes runs on every pass to keep them current.
template <typename C, u32 kJustSunk> class ParticleSinkNodeOf : public ParticleComponentNodeOf<C> {
public:
    bool link(NodeBuildContext& context) override;

protected:
    void publishCounters();

    u32 watchMask = 0;
};

class ParticleSinkNode final : public ParticleSinkNodeOf<ParticleSink, 7> {
protected:
    void copyParameters() override;
};

class ParticleBoxSinkNode final : public ParticleSinkNodeOf<ParticleBoxSink, 8> {
protected:
    void copyParameters() override;
};

class ParticleGravityNode final : public ParticleComponentNodeOf<ParticleGravity> {
protected:
    void copyParameters() override;
};

class ParticleAcceleratorNode final : public ParticleComponentNodeOf<ParticleAccelerator> {
protected:
    void copyParameters() override;
};

class ParticleVortexNode final : public ParticleComponentNodeOf<ParticleVortex> {
protected:
    void copyParameters() override;
};

class ParticlePlaneDeflectorNode final : public ParticleComponentNodeOf<ParticlePlaneDeflector> {
protected:
    void copyParameters() override;
};

class ParticleSphereDeflectorNode final : public ParticleComponentNodeOf<ParticleSphereDeflector> {
protected:
    void copyParameters() override;
};

// "pRenderer" and "pRendererB": the renderer settings a system draws with.
class ParticleRendererNode : public Node {
public:
    ~ParticleRendererNode() override;

    // Makes the renderer with the definition's texture and evaluates once with every bit set.
    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;

    ParticleRenderer* getRenderer() const { return renderer.get(); }

    std::unique_ptr<ParticleRenderer> renderer;
};

class ParticleRendererBNode final : public ParticleRendererNode {
public:
    void evaluate(u32 dirtyMask) override;
};

// "pSystem": attributes 4 `enable`, 5 `emitRate`, 6 `updateRate`, 7 `sortOffset`.
class ParticleSystemNode final : public Locator {
public:
    static constexpr u32 kEnable = 4;
    static constexpr u32 kEmitRate = 5;
    static constexpr u32 kUpdateRate = 6;
    static constexpr u32 kSortOffset = 7;

    ~ParticleSystemNode() override;

    // Makes the system on the application's scheduler (the graph's without one) and its scene
    // object, placed in the parent's frame and the node's cells.
    bool init(NodeBuildContext& context) override;
    // The definition's components, the shared integrator and the renderer into the system.
    bool link(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    void reset() override;   // the system reset and its task off the scheduler
    void restart() override; // the task queued again
    void setCells(const CellIdList& cells) override;

    const ParticleSystemDefinition& systemDefinition() const
    {
        return *reinterpret_cast<const ParticleSystemDefinition*>(definition);
    }

    std::unique_ptr<ParticleSystemThing> thing;
};
