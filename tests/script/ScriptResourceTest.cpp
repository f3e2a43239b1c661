/*
 * Builds small resource files, loads them through a resource group and runs the Lua chunks inside
 * by name: from engine code, through doresource and require, and as a level script. Text chunks
 * hand their results or errors back to the calling script, precompiled ones are refused when run,
 * and a resource whose chunk reaches outside its bytes is refused at load. The death tests expect
 * the process to end, so that part of them runs in a child process.
 */
#include "script/ScriptResource.h"

#include "core/ResourceManager.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptState.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/ScriptResourceWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

const ResourceTag kScript = makeResourceTag("lua!");

using Scripts = std::vector<std::pair<std::string, std::string>>; // name, chunk

// The bytes string.dump gives for a function: a precompiled chunk.
std::string precompiledChunk()
{
    // A state of its own, so a chunk can be made while no script state is open, as one death test
    // does.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "return string.dump(function() return 1 end)");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    // Copied with its length, since a dumped chunk can contain zero bytes, and before lua_close,
    // which frees the string that bytes points to.
    std::string chunk(bytes, length);
    lua_close(L);
    return chunk;
}

class ScriptResources : public ScriptFixture {
protected:
    void TearDown() override
    {
        ScriptFixture::TearDown();
        for (ResourceGroup* group : groups)
            destroyResourceGroup(group);
    }

    // Each call writes a new file, scripts0.res and then scripts1.res, numbered by the groups so
    // far, and lists its group for TearDown to destroy.
    void load(const Scripts& scripts)
    {
        resbuild::ResourceFileWriter writer;
        for (const auto& [name, chunk] : scripts)
            writer.add(name.c_str(), kScript, resbuild::writeScriptResource(chunk));
        const std::string file = "scripts" + std::to_string(groups.size()) + ".res";
        writeResourceFile(file, writer);
        groups.push_back(createResourceGroup(1 << 16, 8));
        groups.back()->load(file.c_str(), false, true);
    }

    TempDir dir;
    std::vector<ResourceGroup*> groups;
};

TEST_F(ScriptResources, RunLeavesAnEmptyStack)
{
    load({{"lua/init", "started = (started or 0) + 1 return 1, 2"}});
    // A leftover value below the call: the run clears it along with the chunk's two results.
    lua_pushnumber(L, 9);
    EXPECT_EQ(runScriptResource("LUA/Init", L), 0); // names compare without regard to case
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(global("started"), "1");
    EXPECT_EQ(runScriptResource("lua/missing", L), 2);
}

TEST_F(ScriptResources, DoresourceReturnsExtraArgumentsThenResults)
{
    load({{"lua/pair", "return 1, 2"}});
    // Arguments after the name come back in front of the chunk's results, so 5 precedes 1 and 2.
    EXPECT_EQ(run("local a, b, c = doresource('lua/pair', 5) assert(a == 5 and b == 1 and c == 2)"), "");
    EXPECT_EQ(run("assert(select('#', doresource('lua/pair')) == 2)"), "");
}

TEST_F(ScriptResources, DoresourceErrorsReachTheCaller)
{
    load({{"lua/broken", "error('inside the resource')"}, {"lua/typo", "x = = 1"}});
    EXPECT_EQ(run("local ok, e = pcall(doresource, 'lua/broken') "
                  "assert(not ok and string.find(e, 'inside the resource', 1, true))"),
              "");
    EXPECT_EQ(run("local ok, e = pcall(doresource, 'lua/typo') "
                  "assert(not ok and string.find(e, '[string \"lua/typo\"]:1:', 1, true))"),
              "");
}

TEST_F(ScriptResources, PrecompiledChunksAreRefused)
{
    load({{"lua/compiled", precompiledChunk()}});
    EXPECT_EQ(run("local ok, e = pcall(doresource, 'lua/compiled') assert(not ok) "
                  "assert(string.find(e, 'lua/compiled: precompiled chunks are refused', 1, true))"),
              "");
    EXPECT_EQ(
        run("local ok, e = pcall(require, 'lua/compiled') assert(not ok and string.find(e, 'precompiled'))"),
        "");
}

TEST_F(ScriptResources, RequireRunsAResourceOnceWithItsName)
{
    load({{"lua/module", "loads = (loads or 0) + 1 return {name = ...}"}, {"lua/silent", "x = 1"}});
    // The second require answers with the table kept in _LOADED; running the chunk again would
    // make a different table and raise loads to 2.
    EXPECT_EQ(run("local a = require('lua/module') local b = require('lua/module') "
                  "assert(a == b and a.name == 'lua/module' and loads == 1 and _LOADED['lua/module'] == a)"),
              "");
    EXPECT_EQ(run("assert(require('lua/silent') == true and _LOADED['lua/silent'] == true)"), "");
}

TEST_F(ScriptResources, LevelScriptsLoadedWithTheirResource)
{
    load({{"levels/meadow/levelscript", "levelData = true"}});
    // Copies levelData, so assigned becomes true only if the level script ran before this function
    // was called.
    ASSERT_EQ(run("assigned = false function game_level_scriptManager_assign() assigned = levelData end"),
              "");
    EXPECT_TRUE(onLevelLoadedScripts("levels/meadow/levelscript"));
    EXPECT_EQ(global("assigned"), "true");
}

TEST_F(ScriptResources, ChunksOutsideTheirResourceAreRefusedAtLoad)
{
    std::vector<u8> fine(12, 0);
    fine[0] = 4; // length 4, offset 4: the chunk is the last four bytes
    fine[4] = 4;
    EXPECT_EQ(checkScriptResource(fine.data(), 12), nullptr);
    // The offset counts from its own field at byte 4, so the chunk spans bytes 8 to 11 and needs
    // all 12. Seven bytes cannot even hold the two leading fields.
    EXPECT_NE(checkScriptResource(fine.data(), 11), nullptr);
    EXPECT_NE(checkScriptResource(fine.data(), 7), nullptr);
    fine[4] = 0xFF;
    fine[5] = 0xFF;
    fine[6] = 0xFF;
    fine[7] = 0xFF; // an offset that wraps
    // In 32 bits 4 + 0xFFFFFFFF wraps to 3, and a chunk ending at 3 + 4 = 7 would seem to lie
    // inside the 12 bytes.
    EXPECT_NE(checkScriptResource(fine.data(), 12), nullptr);
}

TEST(ScriptResourceDeathTest, DamagedScriptResourceEndsTheLoad)
{
    TempDir dir;
    resbuild::ResourceData damaged;
    // Claims a chunk of 1000 bytes, while only a short text follows the two fields.
    damaged.appendU32(1000);
    damaged.appendU32(4);
    damaged.appendString("x = 1");
    resbuild::ResourceFileWriter writer;
    writer.add("lua/damaged", kScript, std::move(damaged));
    writeResourceFile("bad.res", writer);
    EXPECT_EXIT(createResourceGroup(1 << 16, 8)->load("bad.res", false, true), testing::ExitedWithCode(3),
                "load of \"bad.res\" failed: script resource: chunk reaches outside the resource");
}

TEST(ScriptResourceDeathTest, FailingScriptResourceIsFatal)
{
    TempDir dir;
    resbuild::ResourceFileWriter writer;
    writer.add("lua/init", kScript, resbuild::writeScriptResource("error('init failed')"));
    writer.add("lua/compiled", kScript, resbuild::writeScriptResource(precompiledChunk()));
    writeResourceFile("scripts.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 16, 8);
    group->load("scripts.res", false, true);
    // The state is made inside the statement, which runs in the child process, so the parent has
    // none to close.
    EXPECT_EXIT(
        {
            createScriptState();
            runScriptResource("lua/init", g_luaState);
        },
        testing::ExitedWithCode(3), "   \\.\\.\\. error: .*init failed\nstack traceback:");
    EXPECT_EXIT(
        {
            createScriptState();
            runScriptResource("lua/compiled", g_luaState);
        },
        testing::ExitedWithCode(3), "   \\.\\.\\. error: lua/compiled: precompiled chunks are refused");
    destroyResourceGroup(group);
}

} // namespace
