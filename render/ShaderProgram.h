// The vertex programs of the renderer: one shader source compiled per permutation (variant, light
// counts, texture stages and their coordinate classes) into a program record with the handles of
// its named constants, kept in a cache keyed by the permutation key for as long as the device
// lives. A device reset keeps the programs; the device's release drops them all.
//
// The source is read once: "shader_full.fx" in the working folder when it exists, else the 'raw '
// resource "system/dx9Shaders/shader_full" (a length word and a self-relative offset word before
// the text, the layout of 'lua!' chunks), else the source built into the program.
#pragma once

#include "core/Types.h"

namespace gpu {
class VertexShader;
}

namespace gfx {

struct ShaderProgram {
    // The shader with its constant table: the layer keeps the constants inside the shader object,
    // so one counted pointer stands for both.
    gpu::VertexShader* shader;
    // Constant handles; 0 where the permutation does not fetch the constant.
    u32 dirLightDirection[3];     // "s_dlDir[%d]"
    u32 dirLightColour[3];        // "s_dlCol[%d]"
    u32 pointLightPosition[3];    // "s_plPos[%d]"
    u32 pointLightColour[3];      // "s_plCol[%d]"
    u32 pointLightAttenuation[3]; // "s_plAtt[%d]"
    u32 materialAmbient;          // "s_materialAmbient"
    u32 cameraPos;                // "g_cameraPos"
    u32 factor;                   // "s_factor"
    u32 localPosToProjection;     // "g_localPosToProjection"
    u32 localPosToWorld;          // "g_localPosToWorld"
    u32 texMatrix;                // "s_texMatrix"
    u32 localNormalToWorld;       // "g_localNormalToWorld"
    u32 skinMatrix;               // "s_skinMatrix"

    // True when the permutation is in the cache afterwards. Refused (false, with a line on the
    // debugger output) for a variant above 3, light counts above 3, a stage count above 7 or a
    // coordinate source above 14, and when the source does not compile.
    static bool compile(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                        const u32 sources[4]);
    // The cached program of the permutation, or null.
    static ShaderProgram* find(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                               const u32 sources[4]);
    // Removes the permutation's entry: its shader is released and the record freed.
    static void release(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                        const u32 sources[4]);
    // Every entry's shader released to its last reference, records freed, the cache emptied.
    static void releaseAll();
    static u32 cachedCount();
};

// Variants 0 and 1 with 3 directional and 3 point lights for the stage layout, then again with
// each further stage up to the device's texture stages (at most 4) given source 7, the projected
// shadow stage. False at the first compile that fails.
bool precompileWithLightStages(u32 stageCount, const u32 sources[4]);

// What the load hook of a 'gshd' surface shader compiles ahead, by the shader's type: sources are
// the coordinate sources of its texture records 0..3 (0 for records at or beyond layerCount).
// Types 21 and 22 first set record 1's source to 11 here; the caller writes it back into the
// record. False when a compile failed.
bool precompileSurfaceShader(u32 shaderType, u32 layerCount, u32 sources[4]);

// Selection for a draw: variant 1 for skinned geometry, else 0; the exact light counts first,
// then the three-and-three program, then the precompile of the layout and one more look. The
// program found becomes the current one and its shader the device's; without one the device draws
// through its built-in transform and the current program is null.
ShaderProgram* selectProgram(bool skinned, s32 directionalLights, s32 pointLights, s32 stageCount,
                             const u32 sources[4]);

extern ShaderProgram* g_currentProgram; // set by the selection; null before any

// The device's part. createBaseShaders precompiles the start-up permutations (no stages; one stage
// of source 1; the particle variant without lights or stages): false when one does not compile.
bool createBaseShaders();
void resetProgramCache(); // the reset step: programs survive a device reset
void releaseProgramCache();

// The text every compile uses, loaded on first use.
const char* shaderSource();
// Forgets the loaded text, so that the next compile reads it again (tests; new data).
void forgetShaderSource();
// The source compiled into the program.
const char* builtInShaderSource();

} // namespace gfx
