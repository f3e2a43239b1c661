/*
 * Exercises script and shader nodes by building small graphs from descriptions, setting
 * attributes, running passes and reading the effect back from Lua globals or raw record memory. In
 * the Lua tests a pass starts a thread and later scheduler ticks run it, so a test that looks at
 * what a script did calls tick() first. The shader tests compare floats in the record a node
 * writes with the attributes it reads. The last tests damage a written graph or hand the writer a
 * bad description, and expect a refusal with a given reason.
 */
#include "scene/nodes/ScriptNodes.h"

#include "core/Scheduler.h"
#include "scene/NodeGraphInstance.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

using resbuild::NodeDescription;
using resbuild::NodeGraphDescription;

// Gives each test its own Lua state and scheduler, so globals such as calls or import_parent do
// not leak from one test to the next.
class LuaScriptNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        installNodeTypes();
        createScriptState();
        L = g_luaState;
        // Thirty ticks make one second; these tests depend on the number of ticks, not on the
        // length of one.
        scheduler.secondsPerTick = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        // Threads started by a test are run from the scheduler, so it is emptied while their Lua
        // state still exists.
        scheduler.clear();
        closeScriptState();
    }

    // Builds a graph of one luaScript node. The node name matters because it becomes the chunk
    // name in compile messages, and the graph name "level/hall" is what import_parent receives as
    // its argument.
    static NodeGraphDescription scriptGraph(const std::string& source, const char* name = "script")
    {
        NodeDescription node = graphNode("luaScript", name);
        node.chunk = source;
        NodeGraphDescription description;
        description.name = "level/hall";
        description.nodes = {node};
        return description;
    }

    // Far enough for a thread started now to have run.
    void tick()
    {
        for (int i = 0; i < 2; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    Scheduler scheduler;
    // A borrowed copy of g_luaState, valid from SetUp until closeScriptState; tests must not close
    // it.
    lua_State* L = nullptr;
};

// Counts its calls and keeps what it was called with.
const char* kRecorder = "return function(node, tag) calls = (calls or 0) + 1; lastTag = tag;"
                        " lastRun = node.run end";

TEST_F(LuaScriptNodeTest, EachRiseOfRunStartsOneThreadWithTheNodeAndTheTag)
{
    BuiltGraph graph(scriptGraph(kRecorder), &scheduler);
    ASSERT_TRUE(graph.built);
    // The count is taken as a baseline so that the test measures only the threads its own graph
    // starts.
    const int before = scriptTaskCount();
    // Run goes up at the second and the fifth value, so two threads are due. The repeated 1 must
    // not start another, and the 0 arms the node again.
    const f32 runs[] = {0, 1, 1, 0, 1};
    for (f32 run : runs) {
        graph.set("script", "run", run);
        // A pass after every change lets the node see each value; several changes before one pass
        // would hide the 0 between the ones.
        graph.passes(1);
    }
    EXPECT_EQ(scriptTaskCount() - before, 2);
    tick();
    EXPECT_EQ(scriptGlobal(L, "calls"), "2");
    EXPECT_EQ(scriptGlobal(L, "lastTag"), "bob_the_nodegraph");
    // The recorder reads node.run when the thread runs, not when it is started, so it sees the
    // last value set, 1.
    EXPECT_EQ(scriptGlobal(L, "lastRun"), "1");
}

TEST_F(LuaScriptNodeTest, ChunksThatGiveNoFunctionStartNothing)
{
    // Begins with the signature Lua puts at the head of binary chunks, which is how loading tells
    // them from source text.
    std::string precompiled = "\x1bLua";
    // The length is passed explicitly because the literal holds zero bytes, and a plain C string
    // would end at the first one.
    precompiled += std::string("\x51\0\1\4\4\4\x08\0", 8);
    struct Case {
        const char* what;
        std::string source;
        const char* warning; // part of the warning; null: none expected
    };
    const Case cases[] = {
        {"a syntax error", "return function(", "[string \"script\"]"},
        {"an error while it runs", "error('boom')", "boom"},
        {"no result", "x = 1", nullptr},
        {"a number", "return 5", nullptr},
        {"precompiled code", precompiled, "precompiled"},
    };
    for (const Case& c : cases) {
        // Overwrites the last warning, so text left by an earlier case cannot satisfy the search
        // below.
        scriptWarning("%s", "");
        BuiltGraph graph(scriptGraph(c.source), &scheduler);
        // A chunk that fails to compile or run is reported as a warning; the graph is still built.
        ASSERT_TRUE(graph.built) << c.what;
        auto* node = static_cast<LuaScriptNode*>(graph["script"]);
        if (c.warning) {
            EXPECT_NE(std::string(lastScriptWarning()).find(c.warning), std::string::npos)
                << c.what << ": " << lastScriptWarning();
        }
        const int before = scriptTaskCount();
        graph.set("script", "run", 1.0f);
        graph.passes(1);
        EXPECT_EQ(scriptTaskCount(), before) << c.what;
        // The rise of run is recorded even though there was no function to start.
        EXPECT_EQ(node->running, 1) << c.what;
        // Every failure path has to pop what it pushed, or the Lua stack would grow with each bad
        // chunk.
        EXPECT_EQ(lua_gettop(L), 0) << c.what;
    }
}

TEST_F(LuaScriptNodeTest, ANodeWithoutANameCompilesUnderAQuestionMark)
{
    // The empty second argument replaces the default name "script". No pass is run, so the warning
    // must come from building the graph.
    BuiltGraph graph(scriptGraph("return function(", ""), &scheduler);
    ASSERT_TRUE(graph.built);
    EXPECT_NE(std::string(lastScriptWarning()).find("[string \"?\"]"), std::string::npos)
        << lastScriptWarning();
}

TEST_F(LuaScriptNodeTest, ScriptFunctionsTakeTheEnvironmentTheGraphsParentGives)
{
    // Has to run before the graph is built, since import_parent is called during the build. An
    // empty result from runScript means the script ran without an error.
    ASSERT_EQ(runScript(L, "shared = { marker = 42 }"
                           " function import_parent(name) asked = name; return shared end"),
              "");
    BuiltGraph graph(scriptGraph("return function() seen = marker end"), &scheduler);
    ASSERT_TRUE(graph.built);
    // Already set before the first pass, which shows that the environment is chosen at build time
    // and not when the thread starts.
    EXPECT_EQ(scriptGlobal(L, "asked"), "level/hall");
    graph.set("script", "run", 1.0f);
    graph.passes(1);
    tick();
    // The function's free names resolve in the shared table both ways: marker is read from it as
    // 42 and seen is written to it, so the real global stays nil.
    EXPECT_EQ(scriptValue(L, "shared.seen"), "42");
    EXPECT_EQ(scriptGlobal(L, "seen"), "nil");
}

TEST_F(LuaScriptNodeTest, HostFunctionsKeepTheirEnvironment)
{
    ASSERT_EQ(runScript(L, "function import_parent(name) return { } end"), "");
    // Here the chunk returns a function implemented by the host. It is one object shared by all
    // scripts, so giving it the parent's environment would change it for everyone.
    BuiltGraph graph(scriptGraph("return print"), &scheduler);
    ASSERT_TRUE(graph.built);
    EXPECT_EQ(scriptValue(L, "getfenv(print) == _G"), "true");
}

TEST_F(LuaScriptNodeTest, WithoutImportParentTheEnvironmentStaysAsItIs)
{
    // No import_parent is defined in this state, so the assignment has to land in the ordinary
    // globals.
    BuiltGraph graph(scriptGraph("return function() ranWith = 7 end"), &scheduler);
    ASSERT_TRUE(graph.built);
    graph.set("script", "run", 1.0f);
    graph.passes(1);
    tick();
    EXPECT_EQ(scriptGlobal(L, "ranWith"), "7");
}

TEST_F(LuaScriptNodeTest, AFailingImportParentLeavesTheFunctionUsable)
{
    ASSERT_EQ(runScript(L, "function import_parent(name) error('no parent') end"), "");
    BuiltGraph graph(scriptGraph("return function() ranWith = 8 end"), &scheduler);
    ASSERT_TRUE(graph.built);
    // The error raised in import_parent is caught during the build and turned into a warning; the
    // function keeps the environment it had.
    EXPECT_NE(std::string(lastScriptWarning()).find("no parent"), std::string::npos);
    graph.set("script", "run", 1.0f);
    graph.passes(1);
    tick();
    EXPECT_EQ(scriptGlobal(L, "ranWith"), "8");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaScriptNodeTest, TheFunctionIsReleasedWithTheNode)
{
    // Starts as "no reference", and the check for a value above 0 inside the block proves that the
    // node really stored its function in the registry.
    s32 ref = kLuaNoRef;
    {
        BuiltGraph graph(scriptGraph(kRecorder), &scheduler);
        ASSERT_TRUE(graph.built);
        ref = static_cast<LuaScriptNode*>(graph["script"])->function.ref;
        ASSERT_GT(ref, 0);
    }
    // The graph is gone by now, but the number is still usable as a registry index. Lua may reuse
    // a released slot for its list of free slots and keep a number there, so the test asks for
    // "not a function" rather than for nil.
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    EXPECT_FALSE(lua_isfunction(L, -1));
    lua_pop(L, 1);
}

// --- shader ------------------------------------------------------------------------------------

TEST(TextureTranslation, KeepsTheFractionAndTheLowestBit)
{
    // The whole part is cut toward zero, its lowest bit is kept as 0 or 1, and the signed fraction
    // is added. For -3.25 that is 1 - 0.25 = 0.75; for -0.5 it is 0 - 0.5 = -0.5, so results can
    // be negative. The large inputs check that the bit is right far from zero: -16777215 is odd
    // and gives 1.
    const struct {
        f32 in, out;
    } cases[] = {{3.75f, 1.75f}, {-3.25f, 0.75f}, {-0.5f, -0.5f},      {0.25f, 0.25f},
                 {1.5f, 1.5f},   {2.0f, 0.0f},    {-1.0f, 1.0f},       {-2.0f, 0.0f},
                 {5.5f, 1.5f},   {1e10f, 0.0f},   {-16777215.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(wrapTextureTranslation(c.in), c.out) << c.in;
}

// Reads a float at a byte offset from the start of the record. Copying the bytes avoids reading
// through a pointer of an unrelated type; the caller must keep the offset inside the record.
f32 floatAt(const SurfaceShader* shader, u32 offset)
{
    f32 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(shader) + offset, 4);
    return v;
}

// The order of the nodes is relied on elsewhere: mover is node 0 and look is node 1. Stage 0 names
// no transform and stage 1 follows mover. A stage count of -1 gives a shader node without a
// record.
NodeGraphDescription shaderGraph(s32 stages)
{
    NodeDescription mover = graphNode("transform", "mover", {{"translateX", 3.75f}, {"translateY", -3.25f}});
    NodeDescription shader = graphNode("shader", "look");
    shader.shaderStages = stages;
    shader.stageTransforms = {"", "mover"};
    NodeGraphDescription description;
    description.nodes = {mover, shader};
    return description;
}

// The cast is unchecked, so the index must belong to a shader node. The result points into the
// graph's own block and lives no longer than data does.
SurfaceShader* recordOf(GraphResource& data, u32 node)
{
    auto& record = reinterpret_cast<ShaderDefinition&>(*data.resource()->nodes.get()[node].get());
    return record.shader.get();
}

TEST(ShaderNode, DrivesTheGraphsRecordFromItsAttributes)
{
    BuiltGraph graph(shaderGraph(5));
    ASSERT_TRUE(graph.built);
    SurfaceShader* shader = recordOf(graph.data, 1);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->animated, 1u);
    // Bit 0 is clear here, so the pass has to set it and keep the others: 0x32 becomes 0x33.
    shader->flags = 0x32; // lighting off, other bits set
    Node* node = graph["look"];
    // Each attribute gets a value of its own, so reading the wrong one cannot pass by chance;
    // attribute 33, for example, holds 33.5.
    for (u32 i = 0; i < 49; ++i)
        node->setFloatAttribute(i, f32(i) + 0.5f);
    graph.passes(1);

    // Pairs a byte offset in the record with the attribute that feeds it. The offsets are not
    // continuous: 64 and 72 are left out and not checked.
    const struct {
        u32 offset;
        u32 attribute;
    } material[] = {{12, 33}, {16, 34}, {20, 35}, {24, 36}, {28, 37}, {32, 38}, {36, 39}, {40, 40},
                    {44, 41}, {48, 42}, {52, 43}, {56, 44}, {60, 45}, {68, 46}, {76, 47}};
    for (const auto& m : material)
        EXPECT_EQ(floatAt(shader, m.offset), f32(m.attribute) + 0.5f) << "offset " << m.offset;
    EXPECT_EQ(shader->flags, 0x33u);

    // Stage offsets against the attribute each reads: the first four stages from their own group
    // of eight, later ones from the first group.
    const struct {
        u32 offset;
        u32 attribute;
    } stage[] = {{8, 1}, {12, 0}, {24, 2}, {28, 3}, {32, 4}, {36, 5}};
    // Stage records begin at byte 100 and are 120 bytes apart. Offset 24 of stage 3 is byte 100 +
    // 360 + 24 = 484 and reads attribute 24 + 2, so it must hold 26.5.
    const u32 bases[] = {0, 8, 16, 24, 0};
    for (u32 i = 0; i < 5; ++i)
        for (const auto& s : stage)
            EXPECT_EQ(floatAt(shader, 100 + 120 * i + s.offset), f32(bases[i] + s.attribute) + 0.5f)
                << "stage " << i << " offset " << s.offset;

    // Stage 1 follows the transform, its translation wrapped; stage 0 has none and keeps zeros.
    EXPECT_EQ(shader->layer(1).matrix[12], 1.75f);
    EXPECT_EQ(shader->layer(1).matrix[13], 0.75f);
    EXPECT_EQ(shader->layer(1).matrix[0], 1.0f);
    EXPECT_EQ(shader->layer(1).matrix[15], 1.0f);
    EXPECT_EQ(shader->layer(0).matrix[0], 0.0f);

    // Only the lighting bit may go; the bits set by hand above must survive this pass too.
    graph.set("look", "enableLighting", 0.0f);
    graph.passes(1);
    EXPECT_EQ(shader->flags, 0x32u);
}

TEST(ShaderNode, AnInstanceDrivesItsOwnCopy)
{
    installNodeTypes();
    GraphResource data(shaderGraph(2));
    ASSERT_EQ(data.error, "");
    SurfaceShader* original = recordOf(data, 1);
    Scheduler scheduler;
    // Deleted by hand at the end, before the scheduler is cleared and before data, whose resource
    // it is bound to, goes out of scope.
    auto* instance = new NodeGraphInstance(&scheduler);
    ASSERT_TRUE(instance->bind(data.resource(), CellIdList(), nullptr, defaultHeapAllocators[0], nullptr));
    auto* node = static_cast<ShaderNode*>(instance->findNodeByName("look"));
    ASSERT_NE(node->shader, nullptr);
    EXPECT_NE(node->shader, original);
    EXPECT_EQ(node->shader->animated, 1u);
    // The mark is set on the copy alone; the record in the resource stays as it was loaded.
    EXPECT_EQ(original->animated, 0u);
    EXPECT_EQ(node->shader->layers(), 2);
    // The map holds addresses cut to 32 bits, so where pointers are wider this compares their low
    // halves.
    EXPECT_EQ(IntMap::lookupOrKey(instance->materialMap, u32(reinterpret_cast<std::uintptr_t>(original))),
              u32(reinterpret_cast<std::uintptr_t>(node->shader)));
    node->setFloatAttribute(ShaderNode::DIFFUSE_RED, 0.25f);
    instance->evaluate();
    EXPECT_EQ(node->shader->colour[0], 0.25f);
    EXPECT_EQ(original->colour[0], 0.0f);
    delete instance;
    scheduler.clear();
}

TEST(ShaderNode, ANodeWithoutARecordDrivesNothing)
{
    BuiltGraph graph(shaderGraph(-1));
    ASSERT_TRUE(graph.built);
    EXPECT_EQ(static_cast<ShaderNode*>(graph["look"])->shader, nullptr);
    graph.set("look", "diffuseRed", 1.0f);
    // Nothing is expected afterwards: the point is that a pass with a changed attribute gets
    // through with a null shader.
    graph.passes(1);
}

// --- the load check ----------------------------------------------------------------------------

template <typename T> T& record(GraphResource& data, u32 i)
{
    // T must be the definition type of node i, as nothing checks the cast. The reference allows a
    // case to change the loaded graph in place.
    return reinterpret_cast<T&>(*data.resource()->nodes.get()[i].get());
}

TEST(ScriptNodes, TheLoadCheckHoldsChunksRecordsAndStagesToTheGraph)
{
    installNodeTypes();
    NodeGraphDescription d = shaderGraph(2);
    NodeDescription script = graphNode("luaScript", "script");
    script.chunk = "return 1";
    d.nodes.push_back(script);
    // Indices follow the order in the description, with the script appended last. As constants
    // they can be used in the lambdas below without a capture, which those need in order to
    // convert to plain function pointers.
    const u32 kShader = 1, kScript = 2;
    struct Case {
        const char* what;
        void (*spoil)(GraphResource&);
        const char* reason;
    };
    const Case cases[] = {
        {"a chunk record past the graph",
         [](GraphResource& g) { record<LuaScriptDefinition>(g, kScript).chunk.offset = 0x100000; },
         "the chunk record lies outside the graph"},
        {"a chunk longer than the graph",
         [](GraphResource& g) {
             // The relative pointer yields a const record, so the cast is needed to damage it. The
             // header stays in range and only the length leads outside.
             const_cast<LuaChunkRecord*>(record<LuaScriptDefinition>(g, kScript).chunk.get())->length =
                 0x100000;
         },
         "the chunk text lies outside the graph"},
        {"a chunk text of none",
         [](GraphResource& g) {
             const_cast<LuaChunkRecord*>(record<LuaScriptDefinition>(g, kScript).chunk.get())->text.offset =
                 1;
         },
         "the chunk text lies outside the graph"},
        {"a shader record past the graph",
         [](GraphResource& g) { record<ShaderDefinition>(g, kShader).shader.offset = 0x100000; },
         "the shader record lies outside the graph"},
        {"a stage count past the graph",
         [](GraphResource& g) { record<ShaderDefinition>(g, kShader).shader->layerCount = 100000; },
         "stages or textures lie outside the graph"},
        {"a negative stage count",
         [](GraphResource& g) { record<ShaderDefinition>(g, kShader).shader->layerCount = -1; },
         "stages or textures lie outside the graph"},
        {"a stage transform past the graph",
         [](GraphResource& g) {
             // The graph has nodes 0 to 2, so 3 is the first index that must be refused.
             const_cast<s32*>(record<ShaderDefinition>(g, kShader).stageTransforms())[1] = 3;
         },
         "the transform of stage 1, node 3, is outside the graph"},
        {"a negative stage transform",
         [](GraphResource& g) {
             const_cast<s32*>(record<ShaderDefinition>(g, kShader).stageTransforms())[0] = -2;
         },
         "the transform of stage 0, node -2"},
    };
    expectGraphRefusals(d, cases);
}

TEST(ScriptNodes, TheWriterRefusesStageTransformsItCannotPlace)
{
    installNodeTypes();
    // Each case breaks one rule only: the unknown name comes with enough stages, and the surplus
    // transform names a node that exists.
    const struct {
        const char* what;
        s32 stages;
        std::vector<std::string> transforms;
        const char* error;
    } cases[] = {
        {"an unknown node", 2, {"", "nobody"}, "no transform node nobody"},
        {"more transforms than stages", 1, {"mover", "mover"}, "more stage transforms than stages"},
    };
    for (const auto& c : cases) {
        NodeGraphDescription d = shaderGraph(c.stages);
        // Node 1 is the shader; its default transforms are replaced before writing.
        d.nodes[1].stageTransforms = c.transforms;
        resbuild::ResourceData out;
        std::string error;
        EXPECT_FALSE(resbuild::writeNodeGraph(d, out, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
