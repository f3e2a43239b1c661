// The permutation key of a vertex program: its variant, its directional and point light counts,
// its texture stage count and the coordinate class of each of its first four stages.
#pragma once

#include "core/Types.h"

namespace gfx {

enum ShaderVariant : u32 {
    SHADER_PLAIN = 0,   // "VerboseVS"
    SHADER_SKINNED = 1, // "SkinVS"
    SHADER_TOON = 2,    // "ToonVS"
    SHADER_PARTICLE = 3 // "ParticleVS"
};

const char* shaderEntryPoint(u32 variant);

// The coordinate class of a texture-coordinate source 0..14; sources 9 and 10 are -1, and any
// source outside the table is class 0.
s32 coordinateClass(u32 source);

// The stage count has three bits of the key.
constexpr u32 kMaxPermutationStages = 7;

// Classes of the stages below the stage count are packed, the first four at most (none for a count
// of 0); a class of -1 sets every bit from its field upward.
u32 makePermutationKey(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                       const u32 sources[4]);

} // namespace gfx
