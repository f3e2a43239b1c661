// The node types that own a render object and keep it in step with the graph: "lightning" owns a
// bolt (Lightning) that runs to the attractors of its "lightningLocator" nodes, each of which owns
// one attractor (LightningLocator); "polyTrail" owns a ribbon (PolyTrail) that records the path of
// its parent; "projector" owns a projected texture (QuadShadow) that the world cells it names
// apply to their members. The objects come from the graph's allocator and live as long as the
// graph.
//
// The records' cell lists, attractor lists, materials and texture names are outside input: the
// load check holds them inside the resource, and a bolt's attractor indices to "lightningLocator"
// nodes, so that linking never takes an attractor from a node of another type.
#pragma once

#include "scene/Node.h"
#include "scene/nodes/NodeTypes.h"

#include <vector>

class Lightning;
class LightningLocator;
class PolyTrail;
class QuadShadow;
struct SurfaceShader;

namespace gfx {
struct TextureRecord;
}

struct LightningDefinition {
    DagDefinition dag;
    RelPtr<SurfaceShader> material; // none: drawn with no shader
    s32 cellCount;
    RelPtr<const u16> cells;
    s32 attractorCount;
    RelPtr<const s32> attractors; // node indices of "lightningLocator" nodes, in order
};
static_assert(sizeof(LightningDefinition) == 0x34);

struct PolyTrailDefinition {
    DagDefinition dag;
    RelPtr<SurfaceShader> material;
    s32 cellCount;
    RelPtr<const u16> cells;
};
static_assert(sizeof(PolyTrailDefinition) == 0x2c);

struct ProjectorDefinition {
    DagDefinition dag;
    RelPtr<const char> texture; // the name of a 'surf' resource; none: a shadow map of its own
    f32 projectionParameter;
    s32 cellCount;
    RelPtr<const u16> cells; // none: the cells of the graph
};
static_assert(sizeof(ProjectorDefinition) == 0x30);

const char* checkLightningDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* linkLightningDefinition(const NodeDefinition& definition, const NodeGraphTypeNames& nodes);
const char* checkPolyTrailDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkProjectorDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

// "lightning": attributes 1 `enable` to 16 `branchLengthScale`. It runs on every pass.
class LightningNode final : public DagNode {
public:
    enum : u32 {
        kEnable = 1,
        kWidthMin,
        kWidthMax,
        kStartWidth,
        kEndWidth,
        kJaginess,
        kBranchProb,
        kBranchDepth,
        kSegLength,
        kUpdateRate,
        kStartAlpha,
        kEndAlpha,
        kMaxBolts,
        kMaxBoltVariance,
        kMinBoltVariance,
        kBranchLengthScale,
    };

    ~LightningNode() override; // the bolt goes back to the graph's allocator

    bool init(NodeBuildContext& context) override; // false when the bolt cannot be made
    // The attractors of the definition's "lightningLocator" nodes, in order, and the material.
    bool link(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override;
    void setCells(const CellIdList& cells) override;

    const LightningDefinition& lightningDefinition() const
    {
        return *reinterpret_cast<const LightningDefinition*>(definition);
    }

    Lightning* bolt = nullptr;      // owned, in allocator's memory
    Allocator* allocator = nullptr; // the graph's; not owned
};

// "lightningLocator": attributes 4 `enable`, 5 `radius`, 6 `attractChance`, 7 `mainAttractor`.
class LightningLocatorNode final : public Locator {
public:
    enum : u32 { kEnable = 4, kRadius, kAttractChance, kMainAttractor };
    // The attribute is in the units of the level; the attractor's radius a hundred times that.
    static constexpr f32 kRadiusScale = 100.0f;

    ~LightningLocatorNode() override;

    bool init(NodeBuildContext& context) override; // false when the attractor cannot be made
    void evaluate(u32 dirtyMask) override;

    LightningLocator* attractor = nullptr; // owned, in allocator's memory
    Allocator* allocator = nullptr;        // not owned
};

// "polyTrail": attributes 1 `enable` to 13 `paramMode`.
class PolyTrailNode final : public DagNode {
public:
    enum : u32 {
        kEnable = 1,
        kLineLength,
        kMaxDistance,
        kMaxAge,
        kStartColorR,
        kStartColorG,
        kStartColorB,
        kEndColorR,
        kEndColorG,
        kEndColorB,
        kSubdivisions,
        kBillboard,
        kParamMode,
    };

    ~PolyTrailNode() override;

    bool init(NodeBuildContext& context) override; // false when the trail cannot be made
    bool link(NodeBuildContext& context) override; // binds the material
    // The parent's frame (bit 30) records a point while enabled; any other bit copies the
    // parameters, so a disabled trail keeps them current.
    void evaluate(u32 dirtyMask) override;
    void reset() override;   // the recorded points dropped, the task off its scheduler
    void restart() override; // the task queued for the next tick
    void setCells(const CellIdList& cells) override;

    const PolyTrailDefinition& trailDefinition() const
    {
        return *reinterpret_cast<const PolyTrailDefinition*>(definition);
    }

    PolyTrail* trail = nullptr;     // owned, in allocator's memory
    Allocator* allocator = nullptr; // not owned
};

// "projector": attributes 1 `textureFrame`, 2 `textureAlpha`. The projector's volume is the cube
// from -0.5 to 0.5 on each axis placed by the parent's frame.
class ProjectorNode final : public DagNode {
public:
    enum : u32 { kTextureFrame = 1, kTextureAlpha };

    // Leaves the shadow lists of its cells, then the projector goes back to the allocator.
    ~ProjectorNode() override;

    // Makes and places the projector and enters it into the shadow lists of its cells: the
    // definition's, or the graph's when the definition lists none. False when it cannot be made.
    bool init(NodeBuildContext& context) override;
    // The frame, the alpha or the frame attribute changed: the projector is placed again.
    void evaluate(u32 dirtyMask) override;

    const ProjectorDefinition& projectorDefinition() const
    {
        return *reinterpret_cast<const ProjectorDefinition*>(definition);
    }

    gfx::TextureRecord* texture = nullptr; // null for none; not owned
    f32 projectionParameter = 0.0f;
    QuadShadow* projector = nullptr; // owned, in allocator's memory
    Allocator* allocator = nullptr;  // not owned
    std::vector<u16> cellIds;        // kNoCellId entries name no cell

private:
    void place();
};
