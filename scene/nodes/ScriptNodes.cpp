/*
 * Checks, builds and evaluates two node types whose definitions point at further records inside
 * the graph. The check and link functions establish the bounds and node indices that init and
 * evaluate then use without testing them again. A script node runs its chunk once in init, keeps
 * the result and starts it as a task on the rising edge of its run attribute. A shader node
 * settles on one record in init, then overwrites that record's surface parameters from its
 * attributes when evaluated.
 */
#include "scene/nodes/ScriptNodes.h"

#include "platform/os/LowArena.h"
#include "scene/NodeGraph.h"
#include "scene/NodeGraphInstance.h"
#include "scene/NodeScript.h"
#include "scene/nodes/TransformNode.h"
#include "script/ScriptSandbox.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The cast relies on NodeDefinition being the first member of the larger record, so the caller
// must pass the definition of a script node.
const LuaScriptDefinition& luaScriptRecord(const NodeDefinition& definition)
{
    return reinterpret_cast<const LuaScriptDefinition&>(definition);
}

const ShaderDefinition& shaderRecord(const NodeDefinition& definition)
{
    return reinterpret_cast<const ShaderDefinition&>(definition);
}

// Gives the function its graph's shared environment: what "import_parent" answers for the graph's
// resource name, when that is a table. The function stays on top; a missing "import_parent", or
// one that fails, leaves the environment as it is.
void importParentEnvironment(lua_State* L, const char* graphName, bool scriptFunction)
{
    scriptGetGlobal(L, "import_parent");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, graphName);
    // A failed call leaves its error message where the result would be, so this path has one value
    // to pop as well.
    if (scriptPCall(L, 1, 1) != 0) {
        scriptWarning("import_parent(%s): %s", graphName, lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    // lua_setfenv pops the table itself, while the other branch pops the result by hand; either
    // way the stack ends as it began.
    if (scriptFunction && lua_istable(L, -1))
        lua_setfenv(L, -2);
    else
        lua_pop(L, 1);
}

} // namespace

const char* checkLuaScriptDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const LuaChunkRecord* chunk = luaScriptRecord(definition).chunk.get();
    if (!chunk)
        return nullptr;
    // The bounds of the record come first, because the text pointer and the length are read out of
    // it next.
    if (!bounds.holds(chunk, sizeof(LuaChunkRecord)))
        return "the chunk record lies outside the graph";
    const char* text = chunk->text.get();
    if (!text || !bounds.holds(text, chunk->length, false))
        return "the chunk text lies outside the graph";
    return nullptr;
}

const char* checkShaderDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const ShaderDefinition& record = shaderRecord(definition);
    const SurfaceShader* shader = record.shader.get();
    if (!shader)
        return nullptr;
    if (!bounds.holds(shader, sizeof(SurfaceShader)))
        return "the shader record lies outside the graph";
    const auto* start = reinterpret_cast<const u8*>(shader);
    // The fixed part is known to fit by now, so its fields may be read to judge the rest against
    // the bytes left before the graph's end.
    if (!surfaceShaderFits(*shader, u32(bounds.end - start)))
        return "the shader record's stages or textures lie outside the graph";
    // The layer count is used only after the fit test. The table takes 4 bytes per stage, so 3
    // stages need 12.
    if (!bounds.holds(record.stageTransforms(), u64(shader->layers()) * 4))
        return "the shader's stage transforms lie outside the graph";
    return nullptr;
}

const char* linkShaderDefinition(const NodeDefinition& definition, const NodeGraphTypeNames& nodes)
{
    // Static so that the text outlives the call; the next failure overwrites it, so a caller that
    // keeps it must copy it first.
    static char reason[80];
    const ShaderDefinition& record = shaderRecord(definition);
    const SurfaceShader* shader = record.shader.get();
    const s32 stages = shader ? shader->layers() : 0;
    for (s32 i = 0; i < stages; ++i) {
        const s32 index = record.stageTransforms()[i];
        // Only the presence of the node is tested, not its type; ShaderNode::evaluate skips a node
        // that is no transform.
        if (index != -1 && !nodes.typeOf(index)) {
            std::snprintf(reason, sizeof reason, "the transform of stage %d, node %d, is outside the graph",
                          i, index);
            return reason;
        }
    }
    return nullptr;
}

// The amount removed is even, which leaves both a repeating and a mirrored texture in phase. For
// -3.25 the whole part is -3, which is odd, so -4 is removed and 0.75 remains; -2.5 loses -2 and
// gives -0.5. Finite results lie above -1 and below 2.
f32 wrapTextureTranslation(f32 t)
{
    // The integer part with its lowest bit cleared in two's complement (3 -> 2, -3 -> -4), worked
    // out in floats so that translations beyond the range of an integer stay defined.
    const f32 whole = std::trunc(t);
    const f32 even = std::fmod(whole, 2.0f) != 0.0f ? whole - 1.0f : whole;
    return t - even;
}

// --- luaScript ---------------------------------------------------------------------------------

bool LuaScriptNode::init(NodeBuildContext&)
{
    lua_State* L = g_luaState;
    const LuaChunkRecord* chunk = luaScriptDefinition().chunk.get();
    if (!L || !chunk)
        return true;
    const char* name = getName()[0] ? getName() : "?";
    const char* text = chunk->text.get();
    // luaL_loadbuffer accepts binary chunks as well as source, so the refusal has to come before
    // it. As with the other failures here, the node is kept without a function and the graph still
    // builds.
    if (isPrecompiledChunk(text, chunk->length)) {
        scriptWarning("luaScript %s: precompiled chunks are refused; graphs carry source text", name);
        return true;
    }
    if (luaL_loadbuffer(L, text, chunk->length, name) != 0) {
        scriptWarning("luaScript %s: %s", name, lua_tostring(L, -1));
        lua_pop(L, 1);
        return true;
    }
    // One result is requested, so exactly one value is on the stack afterwards: the chunk's first
    // result, nil if it returned nothing, or the error message.
    const bool called = scriptPCall(L, 0, 1) == 0;
    if (!called)
        scriptWarning("luaScript %s: %s", name, lua_tostring(L, -1));
    const bool scriptFunction = called && lua_isfunction(L, -1) && !lua_iscfunction(L, -1);
    // Runs after a failed chunk too: import_parent is still called, but its answer is dropped and
    // the error message stays on top for the pop below.
    importParentEnvironment(L, graph ? graph->name() : "<unknown>", scriptFunction);
    if (called)
        function = LuaRef::fromTop(L);
    else
        lua_pop(L, 1);
    return true;
}

void LuaScriptNode::evaluate(u32)
{
    if (values[RUN] == 0.0f) {
        running = 0;
        return;
    }
    if (running)
        return;
    // Set before the tests below, so a rise that cannot start anything is still used up; run has
    // to return to 0 before another attempt.
    running = 1;
    lua_State* L = g_luaState;
    if (!L || !graph || function.empty())
        return;
    // Whatever else the chunk returned (nil, a number) has nothing to start.
    function.push(L);
    const bool callable = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!callable)
        return;
    NodeLuaBinding::pushNode(L, this);
    lua_pushstring(L, kSecondArgument);
    // The task is given two arguments, the node and the fixed string. If none was started, they
    // are still on this stack and must be removed.
    if (!spawnScriptTask(graph->scheduler, graph->group(), function, 2, L))
        lua_pop(L, 2);
}

// --- shader ------------------------------------------------------------------------------------

ShaderNode::~ShaderNode()
{
    // A record used in place belongs to the graph's data, so only the copy made by init is freed.
    if (ownsCopy)
        os::lowFree(shader);
}

bool ShaderNode::init(NodeBuildContext& context)
{
    SurfaceShader* record = shaderDefinition().shader.get();
    if (!record)
        return true;
    // Instances must not drive the shared record, or their attributes would overwrite one
    // another's results.
    if (graph && graph->asInstance()) {
        // The instance's users of the record find its copy through the map: both live in low
        // memory, so their addresses serve as keys and values.
        shader = copySurfaceShader(*record);
        ownsCopy = true;
        if (context.materialMap)
            context.materialMap->values[u32(reinterpret_cast<std::uintptr_t>(record))] =
                u32(reinterpret_cast<std::uintptr_t>(shader));
    } else {
        shader = record;
    }
    shader->animated = 1;
    return true;
}

void ShaderNode::evaluate(u32)
{
    if (!shader)
        return;
    const f32* v = values;
    const s32 stages = shader->layers();
    const s32* transforms = shaderDefinition().stageTransforms();
    for (s32 i = 0; i < stages; ++i) {
        // Attributes come in blocks of 8: stage 2 starts at 16 and reads its rotation from 19.
        // Stage 4 and later fall back to block 0.
        const u32 b = i < kAnimatedStages ? u32(i) * kTextureAttributes : 0;
        SurfaceShaderLayer& stage = shader->layer(i);
        stage.frameSpeed = v[b + 1];
        stage.staticFrame = v[b + 0];
        stage.scale = v[b + 2];
        stage.rotation = v[b + 3];
        stage.uOffset = v[b + 4];
        stage.vOffset = v[b + 5];
        // The stage keeps the matrix it already has.
        if (transforms[i] == -1)
            continue;
        Node* source = graph ? graph->node(u32(transforms[i])) : nullptr;
        TransformNode* transform = source ? source->asTransform() : nullptr;
        if (!transform)
            continue;
        // A local copy, so that wrapping the translation leaves the transform node's own world
        // matrix untouched.
        Matrix44 matrix = transform->group.worldMatrix;
        matrix.m[3][0] = wrapTextureTranslation(matrix.m[3][0]);
        matrix.m[3][1] = wrapTextureTranslation(matrix.m[3][1]);
        std::memcpy(stage.matrix, &matrix, sizeof stage.matrix);
    }
    for (int k = 0; k < 3; ++k) {
        shader->colour[k] = v[DIFFUSE_RED + k];
        shader->alternateColour[k] = v[AMBIENT_RED + k];
        shader->thirdColour[k] = v[EMISSIVE_RED + k];
    }
    // The renderer keeps no named fields for the specular colour and power.
    std::memcpy(shader->unused36, &v[SPECULAR_RED], sizeof shader->unused36);
    // Copies the bits of the float without converting the number.
    std::memcpy(&shader->unused60, &v[POWER], 4);
    // Replaces the lighting bit alone; the record's other flags survive.
    shader->flags = (shader->flags & ~kShaderLighting) | (v[ENABLE_LIGHTING] != 0.0f ? kShaderLighting : 0u);
    shader->opacity = v[SHADER_ALPHA];
    shader->alphaReference = v[ALPHA_REF];
}
