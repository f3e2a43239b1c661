#include "scene/nodes/PlatformNode.h"

#include "physics/BodyDriver.h"
#include "physics/PhysicsWorld.h"
#include "render/SurfaceShader.h"

#include <bit>

namespace {

const PlatformDefinition& platformDefinition(const NodeDefinition& definition)
{
    return reinterpret_cast<const PlatformDefinition&>(definition);
}

// The bytes from p to the end of the resource; p lies inside.
u32 bytesFrom(const void* p, const NodeResourceBounds& bounds)
{
    return u32(bounds.end - static_cast<const u8*>(p));
}

const char* checkMaterials(const PlatformPartRecord& part, const NodeResourceBounds& bounds)
{
    if (part.materialCount < 0)
        return "a part's material count is negative";
    const int count = part.materialCount < kMaxPartMaterials ? part.materialCount : kMaxPartMaterials;
    const PlatformPartMaterial* entries = part.materials.get();
    if (count > 0 && !bounds.holds(entries, u64(count) * sizeof(PlatformPartMaterial)))
        return "a part's material entries lie outside the graph";
    for (int k = 0; k < count; ++k) {
        const RelPtr<SurfaceShader>* reference = entries[k].reference.get();
        if (!reference)
            continue;
        if (!bounds.holds(reference, sizeof(*reference)))
            return "a part's material reference lies outside the graph";
        const SurfaceShader* material = reference->get();
        if (material && (!bounds.holds(material, sizeof(SurfaceShader)) ||
                         !surfaceShaderFits(*material, bytesFrom(material, bounds))))
            return "a part's material, its stages or textures lie outside the graph";
    }
    return nullptr;
}

const char* checkPart(const PlatformPartRecord& part, const NodeResourceBounds& bounds)
{
    if (part.cellCount < 0)
        return "a part's cell count is negative";
    const int cells = part.cellCount < kMaxPartCells ? part.cellCount : kMaxPartCells;
    if (cells > 0 && !bounds.holds(part.cellIds.get(), u64(cells) * 2, false))
        return "a part's cell ids lie outside the graph";
    if (const char* reason = checkMaterials(part, bounds))
        return reason;
    const int elements = std::popcount(part.flags >> kPartMatrixShift);
    if (elements > 0 && !bounds.holds(part.values.get(), u64(elements) * 4))
        return "a part's matrix values lie outside the graph";
    if (const LevelModelRecord* model = part.model.get())
        return checkLevelModel(model, bounds.begin, bounds.end);
    return nullptr;
}

} // namespace

const char* checkPlatformDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const PlatformDefinition& record = platformDefinition(definition);
    if (!bounds.holdsTextOrNone(record.categories.get()) || !bounds.holdsTextOrNone(record.touchCategories.get()))
        return "a category text lies outside the graph or is not terminated";
    if (!bounds.holdsTextOrNone(record.configuration.get()))
        return "its configuration text lies outside the graph or is not terminated";
    if (record.partCount < 0)
        return "its part count is negative";
    const PlatformPartRecord* parts = record.parts.get();
    if (record.partCount > 0 && !bounds.holds(parts, u64(record.partCount) * sizeof(PlatformPartRecord)))
        return "its parts lie outside the graph";
    for (s32 i = 0; i < record.partCount; ++i)
        if (const char* reason = checkPart(parts[i], bounds))
            return reason;
    return nullptr;
}

PlatformNode::~PlatformNode()
{
    delete driver;
}

bool PlatformNode::init(NodeBuildContext& context)
{
    if (!DagNode::init(context))
        return false;
    if (PhysicsWorld* world = currentPhysicsWorld())
        driver = world->createBodyDriver(*this);
    return true;
}

RigidBodyHandle* PlatformNode::rigidBodyHandle()
{
    return driver;
}
