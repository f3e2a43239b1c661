#include "render/ShaderProgram.h"

#include "core/Matrix.h"
#include "platform/gfx/Gpu.h"
#include "render/Device.h"

#include <cstdio>
#include <string>

namespace gfx {

ShaderProgram* g_currentProgram = nullptr;

namespace {

// Formats 0, 2 and 3 read position, colour and texture coordinates; format 1 is skinned by up to
// four palette entries.
const char* const kBaseProgram = R"(uniform mat4 g_localPosToProjection;
uniform mat4 g_localPosToWorld;
uniform mat4 g_localNormalToWorld;
uniform mat4 s_texMatrix[4];
#ifdef SKINNED
uniform mat4 s_skinMatrix[15];
#endif
in vec3 a_position;
in vec4 a_color0;
in vec4 a_texcoord0;
in float a_pointSize;
in vec4 a_blendWeight;
in uvec4 a_blendIndices;
void main()
{
    vec4 position = vec4(a_position, 1.0);
#ifdef SKINNED
    if (dot(a_blendWeight, vec4(1.0)) != 0.0) {
        uvec4 bone = min(a_blendIndices, uvec4(14u));
        position = a_blendWeight.x * (s_skinMatrix[bone.x] * position) +
                   a_blendWeight.y * (s_skinMatrix[bone.y] * position) +
                   a_blendWeight.z * (s_skinMatrix[bone.z] * position) +
                   a_blendWeight.w * (s_skinMatrix[bone.w] * position);
    }
#endif
    gl_Position = g_localPosToProjection * position;
    v_color0 = a_color0;
    vec4 uv = vec4(a_texcoord0.xy, 0.0, 1.0);
    for (int i = 0; i < 4; ++i)
        v_tex[i] = s_texMatrix[i] * uv;
    gl_PointSize = max(a_pointSize, 1.0);
}
)";

ShaderProgram g_programs[2] = {}; // plain, skinned

bool build(ShaderProgram& program, bool skinned)
{
    const std::string source = std::string(skinned ? "#define SKINNED\n" : "") + kBaseProgram;
    std::string errors;
    gpu::VertexShader* shader = nullptr;
    if (gpu::failed(g_gpuDevice->createVertexShader(source.c_str(), &shader, &errors))) {
        std::fprintf(stderr, "renderer: the base program does not compile: %s\n", errors.c_str());
        return false;
    }
    program.shader = shader;
    program.localPosToProjection = shader->findConstant("g_localPosToProjection");
    program.localPosToWorld = shader->findConstant("g_localPosToWorld");
    program.localNormalToWorld = shader->findConstant("g_localNormalToWorld");
    program.cameraPos = shader->findConstant("g_cameraPos");
    program.texMatrix = shader->findConstant("s_texMatrix");
    program.skinMatrix = shader->findConstant("s_skinMatrix");
    program.materialAmbient = shader->findConstant("s_materialAmbient");
    program.factor = shader->findConstant("s_factor");
    Matrix44 identities[4];
    for (Matrix44& m : identities)
        mat44Identity(m);
    shader->setMatrixArray(program.texMatrix, &identities[0].m[0][0], 4);
    return true;
}

} // namespace

bool createBaseShaders()
{
    if (!g_gpuDevice)
        return false;
    for (int i = 0; i < 2; ++i)
        if (!g_programs[i].shader && !build(g_programs[i], i == 1))
            return false;
    return true;
}

void resetProgramCache()
{
    // The layer's programs survive a reset; the cache drops them so they are built afresh.
    releaseProgramCache();
}

void releaseProgramCache()
{
    if (g_gpuDevice) {
        g_gpuDevice->setVertexShader(nullptr);
    }
    for (ShaderProgram& program : g_programs) {
        if (program.shader)
            program.shader->release();
        program = ShaderProgram{};
    }
    g_currentProgram = nullptr;
}

ShaderProgram* findProgram(bool skinned)
{
    ShaderProgram& program = g_programs[skinned ? 1 : 0];
    return program.shader ? &program : nullptr;
}

} // namespace gfx
