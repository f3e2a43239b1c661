#include "render/ShaderPermutation.h"

namespace gfx {

namespace {

const s32 kCoordinateClasses[15] = {0, 0, 1, 2, 3, 4, 2, 3, 4, -1, -1, 5, 2, 2, 2};
const char* const kEntryPoints[4] = {"VerboseVS", "SkinVS", "ToonVS", "ParticleVS"};

} // namespace

const char* shaderEntryPoint(u32 variant)
{
    return kEntryPoints[variant & 3];
}

s32 coordinateClass(u32 source)
{
    return source < 15 ? kCoordinateClasses[source] : 0;
}

u32 makePermutationKey(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                       const u32 sources[4])
{
    u32 key = ((stageCount * 4 + pointLights) * 4 + directionalLights) * 4 + variant;
    // Counts above 4 pack the four classes too: the programs of two such layouts differ in their
    // first four stages, so their keys must.
    for (u32 stage = 0; stage < stageCount && stage < 4; ++stage)
        key |= u32(coordinateClass(sources[stage])) << (9 + 3 * stage);
    return key;
}

} // namespace gfx
