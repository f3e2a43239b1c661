// The vertex-program source built into the program: the text the cache compiles when neither
// "shader_full.fx" nor the 'raw ' resource supplies one.
//
// One GLSL text with four entry points, specialised by the macros the cache defines in front of
// it: dirLightCount and pointLightCount (lights the program adds up, 0..3), stages (texture
// stages given coordinates) and stage0..stage3 (the coordinate class of each of the first four
// stages), SUPPORT_SPECULAR and SUPPORT_TOON_OUTLINE (0 in every compile). The cache appends a
// main that calls the entry point.
//
// Colours follow the combiners' doubling convention: the diffuse output 0.5 is full brightness
// once a stage modulates it by 2. The diffuse output of the plain program is
//   s_materialAmbient + sum of lights + vertex colour x s_factor,
// so an unlit material (ambient 0.5 grey, factor rgb 0) shows its textures as they are and its
// vertex alpha times the material alpha, and a lit one adds its lights to the baked vertex colour.
// Skinned vertices carry no colour: their output is s_materialAmbient (alpha the material alpha)
// plus the lights. A directional light adds s_dlCol x max(N . s_dlDir, 0) (s_dlDir points towards
// the light); a point light adds s_plCol x max(N . L, 0) / (d² s_plAtt), d the distance to
// s_plPos. The toon program bands N . L to 0, 0.5 and 1. The particle program passes the vertex
// colour scaled by s_factor. Every output colour is clamped to 0..1.
//
// Coordinate classes, each then multiplied by the stage's matrix in s_texMatrix:
//   0 (and -1) the first texture coordinates (u, v, 0, 1); 1 the second set;
//   2 the world normal (x, y, z, 1); 3 the local position (x, y, z, 1);
//   4 the world reflection of the eye ray from g_cameraPos about the world normal (x, y, z, 1);
//   5 the screen position, 0..1 from the top left corner (u, v, 0, 1).
// Stages from 4 up take the first texture coordinates unchanged.
#include "render/ShaderProgram.h"

namespace gfx {

namespace {

const char* const kShaderFull = R"(#ifndef dirLightCount
#define dirLightCount 0
#endif
#ifndef pointLightCount
#define pointLightCount 0
#endif
#ifndef stages
#define stages 0
#endif
#ifndef stage0
#define stage0 0
#endif
#ifndef stage1
#define stage1 0
#endif
#ifndef stage2
#define stage2 0
#endif
#ifndef stage3
#define stage3 0
#endif
#ifndef SUPPORT_SPECULAR
#define SUPPORT_SPECULAR 0
#endif
#ifndef SUPPORT_TOON_OUTLINE
#define SUPPORT_TOON_OUTLINE 0
#endif

// Every program puts a vertex in the same place: passes that draw geometry again compare depths
// for equality.
invariant gl_Position;

uniform vec3 s_dlDir[3];
uniform vec3 s_dlCol[3];
uniform vec3 s_plPos[3];
uniform vec3 s_plCol[3];
uniform float s_plAtt[3];
uniform vec4 s_materialAmbient;
uniform vec3 g_cameraPos;
uniform vec4 s_factor;
uniform mat4 g_localPosToProjection;
uniform mat4 g_localPosToWorld;
uniform mat4 s_texMatrix[4];
uniform mat4 g_localNormalToWorld;
uniform mat4 s_skinMatrix[15];

in vec3 a_position;
in vec3 a_normal;
in vec4 a_color0;
in vec4 a_texcoord0;
in vec4 a_texcoord1;
in vec4 a_blendWeight;
in uvec4 a_blendIndices;
in float a_pointSize;

struct SourceVertex {
    vec4 position; // local
    vec3 normal;   // local
};

SourceVertex plainVertex()
{
    return SourceVertex(vec4(a_position, 1.0), a_normal);
}

// Up to four palette entries by weight; a vertex without weights stays as it is.
SourceVertex skinnedVertex()
{
    SourceVertex v = plainVertex();
    if (dot(a_blendWeight, vec4(1.0)) == 0.0)
        return v;
    uvec4 bone = min(a_blendIndices, uvec4(14u));
    mat4 skin = a_blendWeight.x * s_skinMatrix[bone.x] + a_blendWeight.y * s_skinMatrix[bone.y] +
                a_blendWeight.z * s_skinMatrix[bone.z] + a_blendWeight.w * s_skinMatrix[bone.w];
    v.position = skin * v.position;
    v.normal = (skin * vec4(v.normal, 0.0)).xyz;
    return v;
}

vec3 worldNormal(SourceVertex v)
{
    vec3 n = (g_localNormalToWorld * vec4(v.normal, 0.0)).xyz;
    float length2 = dot(n, n);
    return length2 > 0.0 ? n * inversesqrt(length2) : n;
}

float shade(float nDotL, bool toon)
{
    if (toon)
        return nDotL > 0.5 ? 1.0 : (nDotL > 0.0 ? 0.5 : 0.0);
    return max(nDotL, 0.0);
}

vec3 lightSum(vec3 world, vec3 n, bool toon)
{
    vec3 sum = vec3(0.0);
#if dirLightCount > 0
    for (int i = 0; i < dirLightCount; ++i)
        sum += s_dlCol[i] * shade(dot(n, s_dlDir[i]), toon);
#endif
#if pointLightCount > 0
    for (int i = 0; i < pointLightCount; ++i) {
        vec3 d = s_plPos[i] - world;
        float distance2 = max(dot(d, d), 2.3283064e-10);
        float falloff = 1.0 / max(distance2 * s_plAtt[i], 1.0e-30);
        sum += s_plCol[i] * (shade(dot(n, d) * inversesqrt(distance2), toon) * falloff);
    }
#endif
    return sum;
}

vec4 coordinateSource(int cls, SourceVertex v, vec3 world, vec3 n, vec4 clip)
{
    if (cls == 1)
        return vec4(a_texcoord1.xy, 0.0, 1.0);
    if (cls == 2)
        return vec4(n, 1.0);
    if (cls == 3)
        return v.position;
    if (cls == 4)
        return vec4(reflect(normalize(world - g_cameraPos), n), 1.0);
    if (cls == 5) {
        vec2 screen = clip.xy / clip.w;
        return vec4(0.5 + 0.5 * screen.x, 0.5 - 0.5 * screen.y, 0.0, 1.0);
    }
    return vec4(a_texcoord0.xy, 0.0, 1.0);
}

void writeTexCoords(SourceVertex v, vec3 world, vec3 n, vec4 clip)
{
    const int classes[4] = int[4](stage0, stage1, stage2, stage3);
    for (int i = 0; i < stages && i < 4; ++i)
        v_tex[i] = s_texMatrix[i] * coordinateSource(classes[i], v, world, n, clip);
    for (int i = 4; i < stages && i < 8; ++i)
        v_tex[i] = a_texcoord0;
}

#if SUPPORT_SPECULAR
vec3 specular(vec3 world, vec3 n)
{
    vec3 sum = vec3(0.0);
    vec3 toEye = normalize(g_cameraPos - world);
    for (int i = 0; i < dirLightCount; ++i)
        sum += s_dlCol[i] * pow(max(dot(n, normalize(s_dlDir[i] + toEye)), 0.0), 16.0);
    return sum;
}
#endif

// Position, coordinates and the lit colour without the vertex colour.
vec4 transformAndLight(SourceVertex v, bool toon)
{
    vec3 n = worldNormal(v);
    vec3 world = (g_localPosToWorld * v.position).xyz;
    gl_Position = g_localPosToProjection * v.position;
    writeTexCoords(v, world, n, gl_Position);
#if SUPPORT_SPECULAR
    v_color1 = vec4(clamp(specular(world, n), 0.0, 1.0), 0.0);
#endif
    return s_materialAmbient + vec4(lightSum(world, n, toon), 0.0);
}

void VerboseVS()
{
    vec4 lit = transformAndLight(plainVertex(), false);
    v_color0 = clamp(lit + a_color0 * s_factor, 0.0, 1.0);
}

void SkinVS()
{
    v_color0 = clamp(transformAndLight(skinnedVertex(), false), 0.0, 1.0);
}

void ToonVS()
{
    SourceVertex v = skinnedVertex();
#if SUPPORT_TOON_OUTLINE
    v.position.xyz += normalize(v.normal) * 0.02;
#endif
    v_color0 = clamp(transformAndLight(v, true), 0.0, 1.0);
}

void ParticleVS()
{
    SourceVertex v = plainVertex();
    gl_Position = g_localPosToProjection * v.position;
    writeTexCoords(v, a_position, a_normal, gl_Position);
    v_color0 = clamp(a_color0 * s_factor, 0.0, 1.0);
    gl_PointSize = max(a_pointSize, 1.0);
}
)";

} // namespace

const char* builtInShaderSource()
{
    return kShaderFull;
}

} // namespace gfx
