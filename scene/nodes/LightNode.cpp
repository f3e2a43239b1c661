/*
 * Builds a renderer light from the node's definition and keeps it in step with the graph. init
 * fixes the light's type, which evaluate reads to scale the intensity, so init has to come first;
 * evaluate does nothing while there is no light.
 */
#include "scene/nodes/LightNode.h"

#include "core/Memory.h"
#include "render/Light.h"

#include <cmath>
#include <iterator>
#include <new>

namespace {

// The renderer's type code of each kind code of the definition.
constexpr u32 kLightTypeOfKind[] = {
    gfx::kLightAmbient,     // kLightKindAmbient
    gfx::kLightDirectional, // kLightKindDirectional
    gfx::kLightPoint,       // kLightKindPoint
};

} // namespace

LightNode::~LightNode()
{
    memFreeAligned(light);
}

bool LightNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    // The storage comes from memAllocAligned, so the destructor returns it through memFreeAligned
    // rather than delete.
    light = new (memAllocAligned(32, u32(sizeof(gfx::Light)))) gfx::Light();
    light->init();
    const LightDefinition& record = lightDefinition();
    // A kind past the table keeps the type that light->init() left and takes neither flag.
    if (record.kind < std::size(kLightTypeOfKind)) {
        light->type = kLightTypeOfKind[record.kind];
        if (record.flagA)
            light->flags |= gfx::kLightNotStatic;
        if (record.flagB)
            light->flags |= gfx::kLightNotDynamic;
    }
    return true;
}

void LightNode::evaluate(u32 dirtyMask)
{
    if (!light)
        return;
    if (dirtyMask & kDirtyParentMatrix) {
        const Matrix44& frame = getParentMatrix();
        Vec3 direction = frame.row(2);
        // A zero row cannot be normalised; it is passed on unchanged instead of dividing by zero.
        const f32 length = std::sqrt(vec3Dot(direction, direction));
        if (length != 0.0f)
            direction = direction * (1.0f / length);
        light->setDirection(direction.x, direction.y, direction.z);
        light->setPosition(frame.m[3][0], frame.m[3][1], frame.m[3][2]);
    }
    if (dirtyMask & dirtyBitOf(kIntensity)) {
        // An intensity of 3 reaches a point light as about 4 and other types as 3.
        const f32 scale = light->type == gfx::kLightPoint ? kPointIntensityScale : 1.0f;
        light->setIntensity(values[kIntensity] * scale);
    }
    if (dirtyMask & (dirtyBitOf(kColorR) | dirtyBitOf(kColorG) | dirtyBitOf(kColorB)))
        light->setColour(values[kColorR], values[kColorG], values[kColorB]);
}
