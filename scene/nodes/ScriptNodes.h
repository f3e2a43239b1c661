// Node types that carry logic of their own: "luaScript" (a Lua function compiled from a chunk
// stored in the graph, started as a script thread whenever `run` rises) and "shader" (the animated
// surface parameters of a shader record stored in the graph, driven from the node's attributes).
#pragma once

#include "render/SurfaceShader.h"
#include "scene/Node.h"
#include "scene/nodes/NodeTypes.h"
#include "script/LuaRef.h"

// A Lua chunk stored in a graph: source text, never precompiled code.
struct LuaChunkRecord {
    u32 length; // bytes of text
    RelPtr<const char> text;
};
static_assert(sizeof(LuaChunkRecord) == 8);

struct LuaScriptDefinition {
    NodeDefinition node;
    RelPtr<const LuaChunkRecord> chunk; // none: the node has no function
};
static_assert(sizeof(LuaScriptDefinition) == 0x20);

// Followed by one s32 per stage of the record: the graph index of the transform node that animates
// that stage's texture coordinates, or -1.
struct ShaderDefinition {
    NodeDefinition node;
    RelPtr<SurfaceShader> shader; // none: the node drives nothing

    const s32* stageTransforms() const { return reinterpret_cast<const s32*>(this + 1); }
};
static_assert(sizeof(ShaderDefinition) == 0x20);

// The record checks of the resource check: null when the record is sound.
const char* checkLuaScriptDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkShaderDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* linkShaderDefinition(const NodeDefinition& definition, const NodeGraphTypeNames& nodes);

// The stored translation of an animated texture matrix: t less its integer part with the lowest
// bit cleared (3.75 -> 1.75, -3.25 -> 0.75), so that it stays small and keeps its phase.
f32 wrapTextureTranslation(f32 t);

class LuaScriptNode : public Node {
public:
    enum : u32 { RUN };
    static constexpr const char* kSecondArgument = "bob_the_nodegraph";

    bool init(NodeBuildContext& context) override; // compiles and runs the chunk; always true
    void evaluate(u32 dirtyMask) override;

    const LuaScriptDefinition& luaScriptDefinition() const
    {
        return *reinterpret_cast<const LuaScriptDefinition*>(definition);
    }

    LuaRef function; // what the chunk returned; empty until init succeeds (released with the node)
    u8 running = 0;  // the last seen state of `run`
};

class ShaderNode : public Node {
public:
    enum : u32 {
        TEXTURE1_CURRENT_FRAME = 0,
        ENABLE_LIGHTING = 32,
        DIFFUSE_RED = 33,
        AMBIENT_RED = 36,
        SPECULAR_RED = 39,
        EMISSIVE_RED = 42,
        POWER = 45,
        SHADER_ALPHA = 46,
        ALPHA_REF = 47,
        GLOW_AMOUNT = 48
    };
    static constexpr u32 kTextureAttributes = 8; // per stage, for the first four stages
    static constexpr s32 kAnimatedStages = 4;    // later stages read the first stage's attributes

    ~ShaderNode() override;
    // Picks the record to drive (an instance's own copy, else the graph's) and marks it driven.
    bool init(NodeBuildContext& context) override;
    void evaluate(u32 dirtyMask) override; // every time, whatever the mask

    const ShaderDefinition& shaderDefinition() const
    {
        return *reinterpret_cast<const ShaderDefinition*>(definition);
    }

    SurfaceShader* shader = nullptr; // the driven record; null for none
    bool ownsCopy = false;           // an instance's copy, freed with the node
};
