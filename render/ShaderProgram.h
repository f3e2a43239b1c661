// The current vertex program with the handles of its named constants, and the program cache the
// device resets and releases with itself.
//
// Stand-in: the shader permutations (stage layouts, light counts, the skinned flag) are the
// materials work's. Here one program pair, plain and skinned, is built at the device's start and
// after every reset; it transforms by "g_localPosToProjection", skins by "s_skinMatrix", applies
// "s_texMatrix" to the first texture coordinates and passes the vertex colour on unlit.
#pragma once

#include "core/Types.h"

namespace gpu {
class VertexShader;
}

namespace gfx {

struct ShaderProgram {
    gpu::VertexShader* shader; // counted
    // Constant handles; 0 where the program has no such constant.
    u32 localPosToProjection;
    u32 localPosToWorld;
    u32 localNormalToWorld;
    u32 cameraPos;
    u32 texMatrix;
    u32 skinMatrix;
    u32 materialAmbient;
    u32 factor;
};

extern ShaderProgram* g_currentProgram; // set by the material binding; null before any

// The start-up programs; false when they cannot be built.
bool createBaseShaders();
// The cache's reset step: the programs are built again afterwards.
void resetProgramCache();
// Deletes every program.
void releaseProgramCache();
// The program for a draw; null before createBaseShaders.
ShaderProgram* findProgram(bool skinned);

} // namespace gfx
