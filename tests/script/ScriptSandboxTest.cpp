/*
 * Runs script text in a state whose file and system functions are restricted, over a small tree of
 * real folders and symbolic links made for each test. Refusal rows expect a raised error and
 * unharmed files; allowed rows assert their own results and expect an empty error text. Reading
 * works in the data folder, writing only in the user folders, and a link is judged by where it
 * leads. A last table checks that the loaders refuse precompiled chunks.
 */
#include "script/ScriptSandbox.h"

#include "script/ScriptState.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The folders of a game on disk, all inside one test folder:
//   game/                the data folder, made current: readme.txt, levels/notes.txt,
//                        link-out -> ../secret.txt
//   home/data/Brolkhaven/   the game's user folders ($XDG_DATA_HOME, $XDG_STATE_HOME), with
//   home/state/Brolkhaven/  to-game -> ../../../game and dangling -> ../../../made.txt in the first
//   secret.txt           outside every folder of the game
class ScriptSandbox : public testing::Test {
protected:
    // The state is made last, so the folders, the environment and the current directory are in
    // place however early it looks at them.
    void SetUp() override
    {
        const fs::path root = dir.path();
        fs::create_directories(root / "game/levels");
        fs::create_directories(root / "home/data/Brolkhaven");
        fs::create_directories(root / "home/state/Brolkhaven");
        writeWholeFile((root / "game/readme.txt").string(), "castle notes");
        writeWholeFile((root / "game/levels/notes.txt").string(), "first\nsecond\n");
        writeWholeFile((root / "secret.txt").string(), "secret");
        // A relative link target is taken from the folder that holds the link, so one step up from
        // game is the root of the test folder, and the links in the user folder need three.
        fs::create_symlink("../secret.txt", root / "game/link-out");
        fs::create_directory_symlink("../../../game", root / "home/data/Brolkhaven/to-game");
        // Nothing here creates made.txt. Opening the link for writing could create it in the root,
        // outside the game's folders, which is what later checks look for.
        fs::create_symlink("../../../made.txt", root / "home/data/Brolkhaven/dangling");
        dataHome = std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", (root / "home/data").c_str());
        stateHome = std::make_unique<ScopedEnvironment>("XDG_STATE_HOME", (root / "home/state").c_str());
        fs::current_path(root / "game"); // TempDir goes back to the folder it started in
        createScriptState();
        L = g_luaState;
    }

    void TearDown() override { closeScriptState(); }

    std::string run(const std::string& code) { return runScript(L, code.c_str()); }
    // Reads from C++, past the restrictions of the script state; the path starts at the root of
    // the test folder.
    std::string file(const char* path) const { return readWholeFile(dir.file(path)); }

    TempDir dir;
    // Pointers, because the values depend on the root and are set in SetUp. Declared after dir,
    // they are destroyed before it.
    std::unique_ptr<ScopedEnvironment> dataHome, stateHome;
    lua_State* L = nullptr;
};

struct RefusalCase {
    const char* what;
    const char* code;
    const char* error; // a part of the raised error's text
};

// A row passes only on a raised error; a nil result is not enough. Besides withdrawn functions and
// paths leading outside, the rows cover writes into the data folder, where 'r+' is refused
// although it truncates nothing. Debug functions such as setupvalue are listed because they could
// change what io.open holds inside. In the backslash row, four backslashes in the C++ literal are
// two in the Lua source and one in the path.
const RefusalCase kRefusals[] = {
    {"os execute", "os.execute('touch ../made.txt')", "os.execute is not available to scripts"},
    {"os exit", "os.exit(0)", "os.exit is not available to scripts"},
    {"os getenv", "os.getenv('HOME')", "os.getenv is not available to scripts"},
    {"os remove", "os.remove('readme.txt')", "os.remove is not available to scripts"},
    {"os rename", "os.rename('readme.txt', 'gone.txt')", "os.rename is not available to scripts"},
    {"os tmpname", "os.tmpname()", "os.tmpname is not available to scripts"},
    {"os setlocale", "os.setlocale('C')", "os.setlocale is not available to scripts"},
    {"io popen", "io.popen('touch ../made.txt')", "io.popen is not available to scripts"},
    {"io tmpfile", "io.tmpfile()", "io.tmpfile is not available to scripts"},
    {"debug getupvalue", "debug.getupvalue(io.open, 1)", "debug.getupvalue is not available to scripts"},
    {"debug setupvalue", "debug.setupvalue(io.open, 1, print)",
     "debug.setupvalue is not available to scripts"},
    {"debug getregistry", "debug.getregistry()", "debug.getregistry is not available to scripts"},
    {"debug setmetatable", "debug.setmetatable(1, {})", "debug.setmetatable is not available to scripts"},
    {"debug getlocal", "debug.getlocal(1, 1)", "debug.getlocal is not available to scripts"},
    {"debug setlocal", "debug.setlocal(1, 1, 0)", "debug.setlocal is not available to scripts"},
    {"debug sethook", "debug.sethook(print, 'c')", "debug.sethook is not available to scripts"},
    {"debug setfenv", "debug.setfenv(io.open, {})", "debug.setfenv is not available to scripts"},
    {"debug debug", "debug.debug()", "debug.debug is not available to scripts"},
    {"read outside", "io.open('../secret.txt')", "io.open: '../secret.txt' is outside the game's folders"},
    {"dot dot escape", "io.open('levels/../../secret.txt')", "io.open: 'levels/../../secret.txt' is outside"},
    {"backslash escape", "io.open('levels\\\\..\\\\..\\\\secret.txt')", "is outside the game's folders"},
    {"absolute path", "io.open('/etc/passwd')", "io.open: '/etc/passwd' is outside the game's folders"},
    {"symlink escape", "io.open('link-out')", "io.open: 'link-out' is outside the game's folders"},
    {"write in data folder", "io.open('readme.txt', 'w')",
     "io.open: 'readme.txt' is outside the game's folders"},
    {"append in data folder", "io.open('readme.txt', 'a')", "io.open: 'readme.txt' is outside"},
    {"update in data folder", "io.open('readme.txt', 'r+')", "io.open: 'readme.txt' is outside"},
    {"write through a linked folder", "io.open('../home/data/Brolkhaven/to-game/new.txt', 'w')",
     "io.open: '../home/data/Brolkhaven/to-game/new.txt' is outside the game's folders"},
    {"lines outside", "io.lines('../secret.txt')", "io.lines: '../secret.txt' is outside the game's folders"},
    {"input outside", "io.input('link-out')", "io.input: 'link-out' is outside the game's folders"},
    {"output in data folder", "io.output('readme.txt')",
     "io.output: 'readme.txt' is outside the game's folders"},
    {"loadfile outside", "loadfile('../secret.txt')",
     "loadfile: '../secret.txt' is outside the game's folders"},
    {"dofile outside", "dofile('link-out')", "dofile: 'link-out' is outside the game's folders"},
    {"dofile standard input", "dofile()", "dofile from standard input is not available to scripts"},
    {"loadfile standard input", "loadfile()", "loadfile from standard input is not available to scripts"},
};

class ScriptSandboxRefusal : public ScriptSandbox, public testing::WithParamInterface<RefusalCase> {};

TEST_P(ScriptSandboxRefusal, RaisesAnErrorNamingTheFunction)
{
    const RefusalCase& c = GetParam();
    // Compares a part only, as the error text can carry a script position or a traceback around
    // it.
    EXPECT_THAT(run(c.code), testing::HasSubstr(c.error));
    // The error alone does not show that the call had no effect: 'w' empties a file on opening,
    // and remove or rename would take readme.txt away.
    EXPECT_EQ(file("secret.txt"), "secret");
    EXPECT_EQ(file("game/readme.txt"), "castle notes");
    EXPECT_FALSE(fs::exists(dir.file("made.txt")));
    // The path to new.txt begins in a user folder, where writing is allowed, but to-game leads
    // into the data folder. The file would appear here if only the text of the path were checked.
    EXPECT_FALSE(fs::exists(dir.file("game/new.txt")));
}

INSTANTIATE_TEST_SUITE_P(Calls, ScriptSandboxRefusal, testing::ValuesIn(kRefusals), caseName<RefusalCase>);

struct AllowedCase {
    const char* what;
    const char* code; // asserts what it expects
};

const AllowedCase kAllowed[] = {
    {"clock and calendar", "local t = os.time() assert(type(t) == 'number' and os.difftime(t, t) == 0) "
                           "assert(type(os.clock()) == 'number' and os.date('!%Y', 0) == '1970')"},
    {"read a data file",
     "local f = assert(io.open('readme.txt')) assert(f:read('*a') == 'castle notes') f:close()"},
    {"read a data file in binary",
     "local f = assert(io.open('readme.txt', 'rb')) assert(f:read(6) == 'castle')"},
    {"windows names", "local f = assert(io.open('LEVELS\\\\Notes.TXT')) assert(f:read('*l') == 'first')"},
    {"dot dot inside", "assert(io.open('levels/../readme.txt'))"},
    {"lines of a data file", "local t = {} for l in io.lines('levels/notes.txt') do t[#t + 1] = l end "
                             "assert(table.concat(t, ',') == 'first,second')"},
    {"input from a data file", "io.input('readme.txt') assert(io.read('*a') == 'castle notes')"},
    {"missing data file",
     "local f, e = io.open('absent.txt') assert(f == nil and string.find(e, 'absent.txt'))"},
    {"missing folder", "local f, e = io.open('nowhere/absent.txt', 'w') assert(f == nil and e)"},
    {"dangling link", "local f, e = io.open('../home/data/Brolkhaven/dangling', 'w') assert(f == nil and e)"},
    {"write in the user folder",
     "local f = assert(io.open('../home/data/Brolkhaven/out.txt', 'w')) f:write('saved') f:close() "
     "f = assert(io.open('../home/data/Brolkhaven/out.txt')) assert(f:read('*a') == 'saved') f:close()"},
    {"write to standard output", "io.write('') io.stdout:write('')"},
    {"source text loads", "assert(loadstring('return 1 + 1')() == 2) "
                          "local parts = {'return ', '3'} local i = 0 "
                          "assert(load(function() i = i + 1 return parts[i] end)() == 3)"},
    {"syntax errors answer nil",
     "local f, e = loadstring('return +') assert(f == nil and e) "
     "f, e = loadfile('readme.txt') assert(f == nil and string.find(e, 'readme.txt'))"},
    {"missing file to load",
     "local f, e = loadfile('absent.lua') assert(f == nil and string.find(e, 'cannot open'))"},
    {"source files load",
     "local f = assert(io.open('../home/data/Brolkhaven/m.lua', 'w')) f:write('#!first line\\nreturn ...') "
     "f:close() assert(dofile('../home/data/Brolkhaven/m.lua') == nil) "
     "assert(loadfile('../home/data/Brolkhaven/m.lua')(5) == 5)"},
    {"line numbers after a skipped first line",
     "local f = assert(io.open('../home/data/Brolkhaven/e.lua', 'w')) f:write('#!first "
     "line\\nerror(\"here\")') "
     "f:close() local ok, e = pcall(dofile, '../home/data/Brolkhaven/e.lua') "
     "assert(not ok and string.find(e, 'e.lua:2: here', 1, true), e)"},
    {"traceback and getinfo",
     "assert(type(debug.traceback()) == 'string' and debug.getinfo(1, 'l').currentline == 1)"},
};

class ScriptSandboxAllowed : public ScriptSandbox, public testing::WithParamInterface<AllowedCase> {};

TEST_P(ScriptSandboxAllowed, StillWorks)
{
    EXPECT_EQ(run(GetParam().code), "");
    // Matters for the dangling link row: the failed open must not have created the target.
    EXPECT_FALSE(fs::exists(dir.file("made.txt")));
}

INSTANTIATE_TEST_SUITE_P(Calls, ScriptSandboxAllowed, testing::ValuesIn(kAllowed), caseName<AllowedCase>);

TEST_F(ScriptSandbox, WritesLandInTheUserFolders)
{
    // Both files are closed by the script, so their text is flushed before C++ reads it. io.close
    // without an argument closes the default output, which io.output set to log.txt.
    ASSERT_EQ(
        run("local f = assert(io.open('../home/data/Brolkhaven/out.txt', 'w')) f:write('saved') f:close() "
            "io.output('../home/state/Brolkhaven/log.txt') io.write('logged') io.close()"),
        "");
    EXPECT_EQ(file("home/data/Brolkhaven/out.txt"), "saved");
    EXPECT_EQ(file("home/state/Brolkhaven/log.txt"), "logged");
}

// Each loader refuses a chunk the library would take as precompiled, which a script can make with
// string.dump and keep in its user folder.
const RefusalCase kPrecompiled[] = {
    {"loadstring", "loadstring(chunk)", "loadstring: precompiled chunks are refused"},
    {"load", "local done load(function() if not done then done = true return chunk end end)",
     "load: precompiled chunks are refused"},
    {"loadfile", "loadfile(path)", "loadfile: precompiled chunks are refused"},
    {"dofile", "dofile(path)", "dofile: precompiled chunks are refused"},
    {"loadfile after a first line", "write('#!/bin/lua\\n' .. chunk) loadfile(path)",
     "loadfile: precompiled chunks are refused"},
};

// In the load row, done makes the reader hand over the chunk once and nil after that. The last row
// puts a # line before the chunk, so a look at the first byte of the file alone would miss it.
class ScriptSandboxPrecompiled : public ScriptSandbox, public testing::WithParamInterface<RefusalCase> {};

TEST_P(ScriptSandboxPrecompiled, IsRefused)
{
    // chunk, path and write are globals because each run is a separate chunk and the row's code
    // comes in the next one. The dumped function would set ran to true if it were called, and 'wb'
    // keeps its bytes unchanged in the file.
    const std::string prelude = "ran = false chunk = string.dump(function() ran = true end) "
                                "path = '../home/data/Brolkhaven/compiled.luac' "
                                "function write(bytes) local f = assert(io.open(path, 'wb')) f:write(bytes) "
                                "f:close() end write(chunk) ";
    ASSERT_EQ(run(prelude), "");
    EXPECT_THAT(run(GetParam().code), testing::HasSubstr(GetParam().error));
    // Catches a loader that reports the refusal after it has already run the chunk.
    EXPECT_EQ(run("assert(not ran)"), "");
}

INSTANTIATE_TEST_SUITE_P(Loaders, ScriptSandboxPrecompiled, testing::ValuesIn(kPrecompiled),
                         caseName<RefusalCase>);

} // namespace
