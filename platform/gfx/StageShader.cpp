/*
 * Turns a fixed-function texture-stage setup, held in a FragmentKey, into GLSL 3.30 fragment
 * shader text. fragmentShaderSource emits the declarations, then appendStage writes one block per
 * active stage, with argument and operation supplying the expressions as strings; specular, fog
 * and the alpha test follow in that order. The stages are chained through the shader variable
 * `current`, which starts as the diffuse colour. canonicaliseFragmentKey and hashFragmentKey
 * prepare a key for lookup: canonicalise first, so that setups producing the same stages also hash
 * alike.
 */
#include "platform/gfx/StageShader.h"

#include "platform/gfx/GpuTypes.h"

#include <cstdio>

namespace gpu {

namespace {

// Indexed by the source bits of a TextureArg, so the order must follow TA_DIFFUSE to TA_TEMP. Each
// entry must also match a name declared by fragmentShaderSource or appendStage.
const char* const kSources[] = {"diffuse", "current", "tex", "u_textureFactor", "specular", "temp"};

// The vec4 an argument reads, with its modifiers.
std::string argument(std::uint32_t arg)
{
    const std::uint32_t select = arg & TA_SELECTMASK;
    // Selectors above TA_TEMP would run off the table, so they read `current` instead.
    std::string value = select <= TA_TEMP ? kSources[select] : "current";
    // Replication comes before the complement, so 0x32 (texture with both modifiers) gives
    // (vec4(1.0) - vec4(tex.a)), the inverted alpha in every channel.
    if (arg & TA_ALPHAREPLICATE)
        value = "vec4(" + value + ".a)";
    if (arg & TA_COMPLEMENT)
        value = "(vec4(1.0) - " + value + ")";
    return value;
}

bool readsTexture(std::uint32_t arg)
{
    return (arg & TA_SELECTMASK) == TA_TEXTURE;
}

// The texture-alpha blends read the stage's texture whatever their arguments are.
bool opReadsTexture(std::uint32_t op)
{
    return op == TOP_BLENDTEXTUREALPHA || op == TOP_BLENDTEXTUREALPHAPM;
}

// One channel group (".rgb" or ".a") of an operation on full vec4 arguments a0, a1, a2.
std::string operation(std::uint32_t op, const std::string& part)
{
    // The returned expression has no outer parentheses, and results may leave 0..1. appendStage
    // relies on this being a whole initialiser and clamps afterwards.
    const std::string a0 = "a0" + part, a1 = "a1" + part, a2 = "a2" + part;
    const bool colour = part == ".rgb";
    auto blend = [&](const char* alpha) {
        return a1 + " * " + alpha + " + " + a2 + " * (1.0 - " + alpha + ")";
    };
    switch (op) {
    case TOP_SELECTARG2:
        return a2;
    case TOP_MODULATE:
        return a1 + " * " + a2;
    case TOP_MODULATE2X:
        return a1 + " * " + a2 + " * 2.0";
    case TOP_MODULATE4X:
        return a1 + " * " + a2 + " * 4.0";
    case TOP_ADD:
        return a1 + " + " + a2;
    case TOP_ADDSIGNED:
        return a1 + " + " + a2 + " - 0.5";
    case TOP_ADDSIGNED2X:
        return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case TOP_SUBTRACT:
        return a1 + " - " + a2;
    case TOP_ADDSMOOTH:
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case TOP_BLENDDIFFUSEALPHA:
        return blend("diffuse.a");
    case TOP_BLENDTEXTUREALPHA:
        return blend("tex.a");
    case TOP_BLENDFACTORALPHA:
        return blend("u_textureFactor.a");
    case TOP_BLENDCURRENTALPHA:
        return blend("current.a");
    case TOP_BLENDTEXTUREALPHAPM:
        return a1 + " + " + a2 + " * (1.0 - tex.a)";
    case TOP_MODULATEALPHA_ADDCOLOR:
        // In the colour group a1.a is the alpha of the colour argument, since appendStage has not
        // yet loaded the alpha arguments. The alpha group just passes argument 1 through.
        return colour ? a1 + " + a1.a * " + a2 : a1;
    case TOP_MODULATECOLOR_ADDALPHA:
        return colour ? a1 + " * " + a2 + " + a1.a" : a1;
    case TOP_MODULATEINVALPHA_ADDCOLOR:
        return colour ? a1 + " + (1.0 - a1.a) * " + a2 : a1;
    case TOP_MODULATEINVCOLOR_ADDALPHA:
        return colour ? "(vec3(1.0) - " + a1 + ") * " + a2 + " + a1.a" : a1;
    case TOP_DOTPRODUCT3:
        // The dot product is a scalar, widened to vec3 for colour. Two arguments of (0.5, 0.5,
        // 1.0) give 4 * 0.25 = 1.
        return colour ? "vec3(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5))"
                      : "4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5)";
    case TOP_MULTIPLYADD:
        return a0 + " + " + a1 + " * " + a2;
    case TOP_LERP:
        return a0 + " * " + a1 + " + (" + (colour ? "vec3(1.0)" : "1.0") + " - " + a0 + ") * " + a2;
    default: // select argument 1, and the operations this layer does not have
        return a1;
    }
}

// Indexed by CompareFunc, whose values start at 1; entry 0 only fills the gap.
const char* const kCompare[] = {
    "false", "false", "a < ref", "a == ref", "a <= ref", "a > ref", "a != ref", "a >= ref", "true",
};

// Emits one stage as its own GLSL block, so that tex, a0, a1, a2, rgb and alpha can be declared
// afresh by every stage.
void appendStage(std::string& out, const StageKey& stage, int index)
{
    char line[160];
    out += "    {\n";
    const bool texture = opReadsTexture(stage.colorOp) || opReadsTexture(stage.alphaOp) ||
                         readsTexture(stage.colorArg0) || readsTexture(stage.colorArg1) ||
                         readsTexture(stage.colorArg2) || readsTexture(stage.alphaArg0) ||
                         readsTexture(stage.alphaArg1) || readsTexture(stage.alphaArg2);
    if (texture) {
        // The mask keeps the index inside v_tex[8]: 10 becomes 2.
        const int coord = stage.texCoordIndex & 7;
        // textureProj divides by the last component it is given, so a count of 3 divides by z and
        // 4 by w. Other counts sample xy undivided.
        if (stage.projectedCount == 3)
            std::snprintf(line, sizeof line,
                          "        vec4 tex = textureProj(u_texture[%d], v_tex[%d].xyz);\n", index, coord);
        else if (stage.projectedCount == 4)
            std::snprintf(line, sizeof line, "        vec4 tex = textureProj(u_texture[%d], v_tex[%d]);\n",
                          index, coord);
        else
            std::snprintf(line, sizeof line, "        vec4 tex = texture(u_texture[%d], v_tex[%d].xy);\n",
                          index, coord);
        out += line;
    } else {
        out += "        vec4 tex = vec4(0.0, 0.0, 0.0, 1.0);\n";
    }
    out += "        vec4 a0 = " + argument(stage.colorArg0) + ";\n";
    out += "        vec4 a1 = " + argument(stage.colorArg1) + ";\n";
    out += "        vec4 a2 = " + argument(stage.colorArg2) + ";\n";
    out += "        vec3 rgb = " + operation(stage.colorOp, ".rgb") + ";\n";
    // The dot product also fills alpha, and the stage's alpha operation is ignored.
    if (stage.colorOp == TOP_DOTPRODUCT3) {
        out += "        float alpha = rgb.r;\n";
    } else if (stage.alphaOp == TOP_DISABLE) {
        out += "        float alpha = current.a;\n";
    } else {
        // a0 to a2 are reused for the alpha arguments, so rgb must already be computed above.
        out += "        a0 = " + argument(stage.alphaArg0) + ";\n";
        out += "        a1 = " + argument(stage.alphaArg1) + ";\n";
        out += "        a2 = " + argument(stage.alphaArg2) + ";\n";
        out += "        float alpha = " + operation(stage.alphaOp, ".a") + ";\n";
    }
    // Clamping here means the next stage starts from 0..1, even after an operation such as
    // TOP_MODULATE4X.
    out += "        current = clamp(vec4(rgb, alpha), 0.0, 1.0);\n";
    out += "    }\n";
}

// Indexed by the key's fog value. A factor of 1 leaves the colour unfogged and 0 gives pure fog
// colour. In the linear row x is the start and y the end: 10 and 50 at depth 20 give 30 / 40 =
// 0.75.
const char* const kFogFactor[] = {
    "",
    "exp(-u_fogParams.z * depth)",
    "exp(-(u_fogParams.z * depth) * (u_fogParams.z * depth))",
    "(u_fogParams.y - depth) / (u_fogParams.y - u_fogParams.x)",
    "v_fog",
};

} // namespace

// Every byte of the key counts, including any padding, so keys meant to match must be identical
// byte for byte.
std::uint32_t hashFragmentKey(const FragmentKey& key)
{
    // FNV-1a over the key's bytes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&key);
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < sizeof key; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// Resets the first disabled stage and all after it to one fixed value, since the generator stops
// there and leftover settings cannot affect the shader. An operation of 0 counts as disabled.
void canonicaliseFragmentKey(FragmentKey& key)
{
    bool ended = false;
    for (StageKey& stage : key.stages) {
        if (stage.colorOp == TOP_DISABLE || stage.colorOp == 0)
            ended = true;
        if (ended)
            stage = StageKey{TOP_DISABLE, 0, 0, 0, TOP_DISABLE, 0, 0, 0, 0, 0};
    }
}

std::string fragmentShaderSource(const FragmentKey& key)
{
    std::string out = "#version 330 core\n"
                      "in vec4 v_color0;\n"
                      "in vec4 v_color1;\n"
                      "in vec4 v_tex[8];\n"
                      "in float v_fog;\n"
                      "uniform sampler2D u_texture[8];\n"
                      "uniform vec4 u_textureFactor;\n"
                      "uniform float u_alphaRef;\n"
                      "uniform vec4 u_fogColor;\n"
                      "uniform vec3 u_fogParams;\n"
                      "uniform bool u_fogUsesW;\n"
                      "out vec4 fragColor;\n"
                      "void main()\n"
                      "{\n"
                      "    vec4 diffuse = clamp(v_color0, 0.0, 1.0);\n"
                      "    vec4 specular = clamp(v_color1, 0.0, 1.0);\n"
                      "    vec4 current = diffuse;\n"
                      "    vec4 temp = vec4(0.0);\n";
    // Stops at the first disabled stage, even if later ones are set, matching
    // canonicaliseFragmentKey.
    for (int i = 0; i < 8 && key.stages[i].colorOp != TOP_DISABLE && key.stages[i].colorOp != 0; ++i)
        appendStage(out, key.stages[i], i);
    if (key.specular)
        out += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    if (key.fog != FRAGFOG_OFF && key.fog <= FRAGFOG_VERTEX) {
        // gl_FragCoord.w holds 1 / w, so its inverse recovers the clip-space w; otherwise fog uses
        // window depth.
        out += "    float depth = u_fogUsesW ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;\n";
        out += std::string("    float fog = clamp(") + kFogFactor[key.fog] + ", 0.0, 1.0);\n";
        // Only rgb is fogged, so the alpha test below sees the alpha the stages produced.
        out += "    current.rgb = mix(u_fogColor.rgb, current.rgb, fog);\n";
    }
    if (key.alphaFunc != 0 && key.alphaFunc <= CMP_ALWAYS) {
        // Alpha is rounded to a whole number in 0..255, which makes equality tests exact: 0.5
        // becomes 128. u_alphaRef must be on the same scale.
        out += "    float a = floor(current.a * 255.0 + 0.5);\n";
        out += "    float ref = u_alphaRef;\n";
        out += std::string("    if (!(") + kCompare[key.alphaFunc] + "))\n        discard;\n";
    }
    out += "    fragColor = current;\n}\n";
    return out;
}

} // namespace gpu
