/*
 * Compiles vertex programs on demand and hands them out by permutation key. A compile checks its
 * input, looks for the key in the cache, joins macro definitions, the shared source and a
 * generated main into one text, has the device build it, and caches the record before filling in
 * its constant handles. Selection for a draw looks in the cache, precompiles the layout on a miss
 * and binds the result. The buckets own the records while g_currentProgram only borrows one, so
 * freeing a record must also clear that pointer. Compiling needs g_gpuDevice to be set.
 */
#include "render/ShaderProgram.h"

#include "core/Memory.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "core/ResourceManager.h"
#include "platform/gfx/Gpu.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Os.h"
#include "render/Device.h"
#include "render/ShaderPermutation.h"
#include "script/ScriptResource.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

namespace gfx {

ShaderProgram* g_currentProgram = nullptr;

namespace {

constexpr ResourceTag kRawTag = makeResourceTag("raw ");
constexpr const char* kSourceFile = "shader_full.fx";
constexpr const char* kSourceResource = "system/dx9Shaders/shader_full";

// A 'raw ' resource has the layout of a 'lua!' chunk: a bad one ends the load like a bad script.
CheckedResourceLoadHook g_rawResourceLoadHook(kRawTag, "'raw ' resource", checkScriptResource);

std::string g_source; // empty until the first compile loads it

// Rebuilds the text line by line, so a last line without a newline gains one. When the file cannot
// be opened the text is left untouched, and loadSource goes on to the next supplier.
bool readSourceFile(std::string& text)
{
    std::FILE* file = os::openFile(kSourceFile, "r");
    if (!file)
        return false;
    text.clear();
    std::string line;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        text += line + "\n";
        line.clear();
    }
    if (!line.empty())
        text += line + "\n";
    std::fclose(file);
    return true;
}

void loadSource()
{
    if (readSourceFile(g_source))
        return;
    if (const void* data = ResourceManager::find(kSourceResource, kRawTag)) {
        const ScriptChunk chunk = scriptChunkAt(data);
        g_source.assign(chunk.bytes, chunk.size);
        return;
    }
    g_source = builtInShaderSource();
}

// The cache: chained buckets of key and program.
constexpr u32 kBucketCount = 100;

struct CacheEntry {
    CacheEntry* next;
    u32 key;
    ShaderProgram* program;
};

CacheEntry* g_buckets[kBucketCount] = {};
u32 g_cachedCount = 0;

// Returns the link that points at the key's entry, or the null link at the chain's end when there
// is none. Getting the link lets release unhook an entry without tracking its predecessor. Keys 25
// and 125 share bucket 25 and are told apart by the compare of the full key.
CacheEntry** slotOf(u32 key)
{
    CacheEntry** slot = &g_buckets[key % kBucketCount];
    while (*slot && (*slot)->key != key)
        slot = &(*slot)->next;
    return slot;
}

ShaderProgram* lookUp(u32 key)
{
    CacheEntry* entry = *slotOf(key);
    return entry ? entry->program : nullptr;
}

// Takes over the program and puts it at the head of its chain. An existing entry with the key is
// not looked for here, so the caller must do that first, as compile does.
void insert(u32 key, ShaderProgram* program)
{
    auto* entry = static_cast<CacheEntry*>(memAllocZeroed(sizeof(CacheEntry)));
    entry->key = key;
    entry->program = program;
    CacheEntry** head = &g_buckets[key % kBucketCount];
    entry->next = *head;
    *head = entry;
    ++g_cachedCount;
}

// The program's shader released to its last reference. The device lets go of its bound shader
// first, whichever it is (the next selection binds one again), so that it keeps no pointer to it.
void destroyProgram(ShaderProgram* program)
{
    if (g_gpuDevice)
        g_gpuDevice->setVertexShader(nullptr);
    // The record is about to be freed, so the current pointer must not outlive it. Callers unhook
    // the cache entry beforehand, which keeps find from returning the freed record.
    if (program == g_currentProgram)
        g_currentProgram = nullptr;
    if (program->shader)
        while (program->shader->release() != 0) {
        }
    memFree(program);
}

bool refuse(const char* reason, u32 value)
{
    char text[128];
    std::snprintf(text, sizeof text, "ShaderProgram::compile - %s: %u\n", reason, value);
    os::debuggerOutput(text);
    return false;
}

// The key gives the variant and each light count two bits and the stage count three, so larger
// values would spill into neighbouring fields and name another permutation. The light limit also
// keeps fetchHandles within its arrays of three. Sources are checked just for the stages in use,
// the first four at most.
bool checkInput(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount, const u32 sources[4])
{
    if (variant > SHADER_PARTICLE)
        return refuse("no such shader variant", variant);
    if (directionalLights > 3)
        return refuse("more than 3 directional lights", directionalLights);
    if (pointLights > 3)
        return refuse("more than 3 point lights", pointLights);
    if (stageCount > kMaxPermutationStages)
        return refuse("too many texture stages", stageCount);
    for (u32 stage = 0; stage < std::min(stageCount, 4u); ++stage)
        if (sources[stage] > 14)
            return refuse("no such texture-coordinate source", sources[stage]);
    return true;
}

// The compiler's macros in their order, as GLSL definitions, and the entry point as main.
std::string permutationText(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                            const u32 sources[4])
{
    char line[64];
    std::string text = "#define SUPPORT_SPECULAR 0\n#define SUPPORT_TOON_OUTLINE 0\n";
    const u32 counts[3] = {directionalLights, pointLights, stageCount};
    const char* const countNames[3] = {"dirLightCount", "pointLightCount", "stages"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(line, sizeof line, "#define %s %u\n", countNames[i], counts[i]);
        text += line;
    }
    for (u32 stage = 0; stage < 4; ++stage) {
        // Stages at or beyond the count get class 0 and their source is not read. With stageCount
        // 2 and sources {5, 11, 9, 9} the macros are stage0 4, stage1 5, stage2 0 and stage3 0.
        const s32 cls = stage < stageCount ? coordinateClass(sources[stage]) : 0;
        std::snprintf(line, sizeof line, "#define stage%u %d\n", stage, cls);
        text += line;
    }
    text += shaderSource();
    std::snprintf(line, sizeof line, "\nvoid main()\n{\n    %s();\n}\n", shaderEntryPoint(variant));
    return text + line;
}

// Looks constants up by name according to the variant, lights and stages; handles not looked up
// keep the 0 of the zeroed record. The light counts index arrays of three, so they must have
// passed checkInput.
void fetchHandles(ShaderProgram& program, u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                  const u32 sources[4])
{
    const gpu::VertexShader& shader = *program.shader;
    char name[32];
    auto fetch = [&](const char* format, u32 slot) {
        std::snprintf(name, sizeof name, format, slot);
        return shader.findConstant(name);
    };
    for (u32 i = 0; i < directionalLights; ++i) {
        program.dirLightDirection[i] = fetch("s_dlDir[%u]", i);
        program.dirLightColour[i] = fetch("s_dlCol[%u]", i);
    }
    for (u32 i = 0; i < pointLights; ++i) {
        program.pointLightPosition[i] = fetch("s_plPos[%u]", i);
        program.pointLightColour[i] = fetch("s_plCol[%u]", i);
        program.pointLightAttenuation[i] = fetch("s_plAtt[%u]", i);
    }
    if (variant != SHADER_PARTICLE) {
        program.materialAmbient = shader.findConstant("s_materialAmbient");
        program.localPosToWorld = shader.findConstant("g_localPosToWorld");
        program.localNormalToWorld = shader.findConstant("g_localNormalToWorld");
    }
    program.factor = shader.findConstant("s_factor");
    program.localPosToProjection = shader.findConstant("g_localPosToProjection");
    bool reflective = false;
    for (u32 stage = 0; stage < std::min(stageCount, 4u); ++stage)
        reflective |= coordinateClass(sources[stage]) == 4;
    if (reflective)
        program.cameraPos = shader.findConstant("g_cameraPos");
    if (stageCount != 0)
        program.texMatrix = shader.findConstant("s_texMatrix");
    if (variant == SHADER_SKINNED || variant == SHADER_TOON)
        program.skinMatrix = shader.findConstant("s_skinMatrix");
}

} // namespace

const char* shaderSource()
{
    if (g_source.empty())
        loadSource();
    return g_source.c_str();
}

void forgetShaderSource()
{
    g_source.clear();
}

// A hit returns before the device is looked at, so a cached permutation succeeds even without one.
// A failed build caches nothing, and the next request compiles again. Sources of the same class
// share a key: source 8 in place of 5 reuses the program already built.
bool ShaderProgram::compile(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                            const u32 sources[4])
{
    if (!checkInput(variant, directionalLights, pointLights, stageCount, sources))
        return false;
    const u32 key = makePermutationKey(variant, directionalLights, pointLights, stageCount, sources);
    if (lookUp(key))
        return true;
    if (!g_gpuDevice)
        return false;
    const std::string text = permutationText(variant, directionalLights, pointLights, stageCount, sources);
    gpu::VertexShader* shader = nullptr;
    std::string errors;
    if (gpu::failed(g_gpuDevice->createVertexShader(text.c_str(), &shader, &errors))) {
        os::debuggerOutput(errors.c_str());
        return false;
    }
    auto* program = new (memAllocZeroed(sizeof(ShaderProgram))) ShaderProgram{};
    program->shader = shader;
    insert(key, program);
    fetchHandles(*program, variant, directionalLights, pointLights, stageCount, sources);
    return true;
}

ShaderProgram* ShaderProgram::find(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                                   const u32 sources[4])
{
    return lookUp(makePermutationKey(variant, directionalLights, pointLights, stageCount, sources));
}

void ShaderProgram::release(u32 variant, u32 directionalLights, u32 pointLights, u32 stageCount,
                            const u32 sources[4])
{
    CacheEntry** slot =
        slotOf(makePermutationKey(variant, directionalLights, pointLights, stageCount, sources));
    CacheEntry* entry = *slot;
    if (!entry)
        return;
    *slot = entry->next;
    destroyProgram(entry->program);
    memFree(entry);
    --g_cachedCount;
}

void ShaderProgram::releaseAll()
{
    if (g_gpuDevice)
        g_gpuDevice->setVertexShader(nullptr);
    g_currentProgram = nullptr;
    for (CacheEntry*& head : g_buckets) {
        while (CacheEntry* entry = head) {
            head = entry->next;
            destroyProgram(entry->program);
            memFree(entry);
        }
    }
    g_cachedCount = 0;
}

u32 ShaderProgram::cachedCount()
{
    return g_cachedCount;
}

// With stageCount 1, source 1 and 4 texture stages, this requests the layouts {1}, {1, 7}, {1, 7,
// 7} and {1, 7, 7, 7}, each plain and skinned: eight programs. The stages are added to a copy, so
// the caller's array stays unchanged.
bool precompileWithLightStages(u32 stageCount, const u32 sources[4])
{
    u32 layout[4] = {sources[0], sources[1], sources[2], sources[3]};
    auto bothVariants = [&](u32 stages) {
        return ShaderProgram::compile(SHADER_PLAIN, 3, 3, stages, layout) &&
               ShaderProgram::compile(SHADER_SKINNED, 3, 3, stages, layout);
    };
    if (!bothVariants(stageCount))
        return false;
    // Capped at 4 because layout has four places; a negative device value counts as 0. A
    // stageCount at or above the result compiles its own layout and adds no stages.
    const u32 samplers = u32(std::clamp(g_textureStageMax, 0, 4));
    for (u32 stages = stageCount + 1; stages <= samplers; ++stages) {
        layout[stages - 1] = 7;
        if (!bothVariants(stages))
            return false;
    }
    return true;
}

// The cases reorder the record sources into the stage order to compile, or add a layout with
// another stage count. For type 6 with three layers and sources {1, 2, 5, 0}, the stages get 1, 5
// and 2. A failure ends the && chain, so later layouts are then left out.
bool precompileSurfaceShader(u32 shaderType, u32 layerCount, u32 sources[4])
{
    const u32 n = layerCount;
    // An alias, not a copy: the write to sources[1] for types 21 and 22 shows through s in the
    // compile that follows.
    const u32* s = sources;
    switch (shaderType) {
    case 3:
    case 24: {
        const u32 pair[4] = {s[0], s[1], 0, 0};
        return precompileWithLightStages(n, pair) && precompileWithLightStages(n + 1, pair);
    }
    case 6: {
        const u32 order[4] = {s[0], s[2], s[1], s[3]};
        return precompileWithLightStages(n, order);
    }
    case 9: {
        const u32 order[4] = {s[0], s[1], s[3], s[2]};
        return precompileWithLightStages(n, order);
    }
    case 13: {
        const u32 order[4] = {s[0], s[2], s[1], s[3]};
        return precompileWithLightStages(2, s) && precompileWithLightStages(n, order);
    }
    case 15:
        return precompileWithLightStages(n, s) && precompileWithLightStages(n + 1, s);
    case 21:
    case 22:
        sources[1] = 11;
        return precompileWithLightStages(n, s);
    case 25:
        // A shader without layers has no n - 1 stages to compile.
        return (n == 0 || precompileWithLightStages(n - 1, s)) && precompileWithLightStages(n, s);
    default:
        return precompileWithLightStages(n, s);
    }
}

ShaderProgram* selectProgram(bool skinned, s32 directionalLights, s32 pointLights, s32 stageCount,
                             const u32 sources[4])
{
    const u32 variant = skinned ? SHADER_SKINNED : SHADER_PLAIN;
    const u32 stages = u32(std::max(stageCount, 0));
    // The counts are clamped because find does not check its input, and a count of 4 would carry
    // into the next field of the key.
    const u32 directional = u32(std::clamp(directionalLights, 0, 3));
    const u32 point = u32(std::clamp(pointLights, 0, 3));
    ShaderProgram* program = nullptr;
    // The second round looks again after the precompile of the layout; a layout that does not
    // compile leaves no program.
    for (int round = 0; round < 2 && !program; ++round) {
        // A draw with 1 directional and 0 point lights looks for exactly that program, then for
        // the one with 3 and 3. Precompiling builds the 3 and 3 kind, so after a miss that
        // fallback is what the second round finds.
        program = ShaderProgram::find(variant, directional, point, stages, sources);
        if (!program)
            program = ShaderProgram::find(variant, 3, 3, stages, sources);
        if (!program && round == 0)
            precompileWithLightStages(stages, sources);
    }
    g_currentProgram = program;
    if (g_gpuDevice)
        g_gpuDevice->setVertexShader(program ? program->shader : nullptr);
    return program;
}

// The first call starts from no stages and also covers layouts made of source 7 alone; the second
// starts from one stage of source 1, whose class is 0. The particle program is compiled
// separately, under key 3, because precompileWithLightStages builds just the plain and skinned
// variants.
bool createBaseShaders()
{
    if (!g_gpuDevice)
        return false;
    const u32 none[4] = {0, 0, 0, 0};
    const u32 firstSet[4] = {1, 0, 0, 0};
    return precompileWithLightStages(0, none) && precompileWithLightStages(1, firstSet) &&
           ShaderProgram::compile(SHADER_PARTICLE, 0, 0, 0, none);
}

void resetProgramCache()
{
    // The layer's shaders survive a reset: every entry stays, and the start-up permutations that
    // follow are found in the cache.
}

void releaseProgramCache()
{
    ShaderProgram::releaseAll();
}

} // namespace gfx
