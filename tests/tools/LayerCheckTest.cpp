/*
 * Checks the rule that a source folder may include only its own layer and those below it. Most
 * tests share a fixture that parses a small table, write a few source files into a temporary
 * folder, run the tree check over it and compare the findings as text. The tests of single
 * directions instead build a one-file tree for each case and look into the finding itself. The
 * last test does the same with the project's real table, so it fails when someone reorders that
 * table.
 */
#include "tools/layercheck/LayerCheck.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using layercheck::Finding;
using layercheck::LayerTable;

// The real table's shape, small: its folder prefixes and its unchecked folders.
const char* const kTable = R"(# lowest first
platform
core
script
scene, render, ui/text   # one line
gameobject ui
app, script/commands
unchecked: tests, build
)";

// The test framework makes a new fixture object for each test, so each starts with an empty folder
// and a freshly parsed table.
class LayerCheck : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // half-read table.
        ASSERT_TRUE(layercheck::parseLayerTable(kTable, table, error)) << error;
    }

    void write(const std::string& file, const std::string& text)
    {
        // The file name may hold folders, such as "script/commands/Camera.cpp". They are made
        // first, and it is no error when they are already there.
        const std::filesystem::path path = std::filesystem::path(dir.path()) / file;
        std::filesystem::create_directories(path.parent_path());
        writeWholeFile(path.string(), text);
    }
    std::vector<std::string> faults()
    {
        std::vector<std::string> lines;
        // The findings keep the order in which the check returns them, and the tests compare the
        // whole list, so one finding too many fails as surely as one missing.
        for (const Finding& finding : layercheck::checkTree(dir.path(), table))
            lines.push_back(layercheck::formatFinding(finding));
        return lines;
    }

    TempDir dir;
    LayerTable table;
};

TEST_F(LayerCheck, TheLongestFolderDecidesTheLayer)
{
    // Layers count from 0 at the lowest line, and comment lines do not count.
    // "script/commands/Camera.cpp" lies under both script (2) and script/commands (5), and the
    // longer folder wins.
    EXPECT_EQ(table.layerOf("platform/os/File.h"), 0);
    EXPECT_EQ(table.layerOf("script/ScriptState.h"), 2);
    EXPECT_EQ(table.layerOf("script/commands/Camera.cpp"), 5);
    EXPECT_EQ(table.layerOf("ui/text/Font.h"), 3);
    EXPECT_EQ(table.layerOf("ui/Menu.h"), 4);
    EXPECT_EQ(table.layerOf("scenery/Tree.h"), -1) << "a folder is a whole name, not a prefix of one";
    // The argument is a file's path, so a bare "core" is a file at the root and lies in no folder
    // of the table.
    EXPECT_EQ(table.layerOf("core"), -1);
    EXPECT_TRUE(table.isUnchecked("tests"));
    EXPECT_FALSE(table.isUnchecked("core"));
}

TEST_F(LayerCheck, ATableNamingAFolderTwiceOrNoneIsRefused)
{
    LayerTable other;
    std::string error;
    EXPECT_FALSE(layercheck::parseLayerTable("core\nscene, core\n", other, error));
    EXPECT_EQ(error, "line 2: \"core\" is in the table twice");
    // A table with only a comment and unchecked folders has no layer at all, which is refused as
    // well.
    EXPECT_FALSE(layercheck::parseLayerTable("# nothing\nunchecked: tests\n", other, error));
}

TEST_F(LayerCheck, AnUpwardIncludeIsNamedWithItsFileAndLine)
{
    write("app/World.h", "#pragma once\n");
    write("scene/Thing.h", "#pragma once\n");
    write("scene/Thing.cpp", "#include \"scene/Thing.h\"\n\n#include \"app/World.h\"\n");
    EXPECT_EQ(faults(),
              std::vector<std::string>{
                  "scene/Thing.cpp:3: includes \"app/World.h\": app is in a higher layer than scene"});
}

TEST_F(LayerCheck, ACleanTreePasses)
{
    write("platform/os/File.h", "#pragma once\n#include <cstdio>\n");
    write("platform/window/Window.h", "#include \"platform/os/File.h\"\n");
    // An include without a folder in its name, such as <lua.hpp>, is passed over.
    write("core/Log.h", "#include \"platform/os/File.h\"\n#include <lua.hpp>\n");
    write("scene/Thing.cpp",
          "#include \"core/Log.h\"\n#include \"render/Renderer.h\"\n  #  include \"ui/text/Font.h\"\n");
    write("render/Renderer.h", "#include \"scene/Thing.h\"\n"); // one line includes itself freely
    // No test file exists at gameobject/Stub.h: an include is judged by its path alone. Both
    // folders stand on one line of the table, so neither is higher.
    write("ui/Menu.cpp", "#include \"ui/text/Font.h\"\n#include \"gameobject/Stub.h\"\n");
    // The commands and app share the top layer, so this file and the next may include each other's
    // folders.
    write("script/commands/Camera.cpp", "#include \"app/World.h\"\n#include \"script/ScriptState.h\"\n");
    write("app/World.cpp", "#include \"script/commands/Camera.h\"\n");
    write("app/Notes.txt", "#include \"nowhere/Else.h\"\n"); // not a source file
    // Unchecked and hidden folders, and files at the root, may include anything.
    write("tests/scene/ThingTest.cpp", "#include \"app/World.h\"\n");
    write("build/debug/gen/Table.cpp", "#include \"app/World.h\"\n");
    write(".cache/Thing.cpp", "#include \"app/World.h\"\n");
    write("Top.cpp", "#include \"app/World.h\"\n");
    EXPECT_EQ(faults(), std::vector<std::string>{});
}

struct DirectionCase {
    const char* what;
    const char* file;
    const char* include;
    bool fault;
};

TEST_F(LayerCheck, EachFolderIncludesOnlyItsOwnLayerAndThoseBelow)
{
    const DirectionCase cases[] = {
        {"platform includes core", "platform/os/File.cpp", "core/Log.h", true},
        {"core includes script", "core/Log.cpp", "script/ScriptState.h", true},
        {"script includes its commands", "script/ScriptState.cpp", "script/commands/Camera.h", true},
        {"the commands include the script core", "script/commands/Camera.cpp", "script/ScriptState.h", false},
        {"ui/text includes ui", "ui/text/Font.cpp", "ui/Menu.h", true},
        {"ui includes ui/text", "ui/Menu.cpp", "ui/text/Font.h", false},
        {"scene includes gameobject", "scene/Thing.cpp", "gameobject/Stub.h", true},
        {"render includes scene", "render/Renderer.cpp", "scene/Thing.h", false},
        {"gameobject includes the commands", "gameobject/Stub.cpp", "script/commands/Camera.h", true},
    };
    // The included file is never created, so a finding can only come from the one file written for
    // the case. In a shared tree, the fault of an earlier case would be counted again.
    for (const DirectionCase& c : cases) {
        TempDir fresh; // each case in a tree of its own
        const std::filesystem::path root = fresh.path();
        std::filesystem::create_directories((root / c.file).parent_path());
        writeWholeFile((root / c.file).string(), std::string("#include \"") + c.include + "\"\n");
        const std::vector<Finding> found = layercheck::checkTree(fresh.path(), table);
        // The count is asserted, not just expected, because found[0] is read below and must exist.
        ASSERT_EQ(found.size(), c.fault ? 1u : 0u) << c.what;
        if (c.fault) {
            EXPECT_EQ(found[0].file, c.file) << c.what;
            EXPECT_EQ(found[0].line, 1) << c.what;
            EXPECT_NE(found[0].text.find(c.include), std::string::npos) << c.what;
        }
    }
}

TEST_F(LayerCheck, FilesAndIncludesOutsideEveryLayerFail)
{
    // A file outside the layers gives one finding for itself, without a line, and its includes are
    // not reported.
    write("net/Socket.cpp", "#include \"core/Log.h\"\n");
    // An unchecked folder may include anything, but a layered file may not include from it.
    // "Log.h" has no folder, so it is taken as lying beside the file and passes.
    write("core/Log.cpp", "#include \"tests/support/Fake.h\"\n#include \"Log.h\"\n");
    write("core/Log.h", "#pragma once\n");
    write("tests/support/Fake.h", "#pragma once\n");
    write("scene/Thing.cpp", "#include \"Beside.h\"\n");
    // Angle brackets do not hide an include: one that names a folder of the table is checked like
    // a quoted one.
    write("scene/Beside.h", "#include <app/World.h>\n");
    write("app/World.h", "#pragma once\n");
    // The findings come in the order of the file paths, core before net before scene, although net
    // was written first.
    EXPECT_EQ(faults(),
              (std::vector<std::string>{
                  "core/Log.cpp:1: includes \"tests/support/Fake.h\", which lies in no layer",
                  "net/Socket.cpp: lies in no layer: place its folder in tools/layercheck/layers.txt",
                  "scene/Beside.h:1: includes \"app/World.h\": app is in a higher layer than scene",
              }));
}

// The folders of the engine and of the game each stand on a line of their own in the real table:
// of two that once shared a line, the lower one including the higher one fails, the other way
// passes.
TEST(LayerTableOrder, FoldersOnceOnOneLineIncludeOnlyDownward)
{
    LayerTable real;
    std::string error;
    // An unreadable file is read as empty text, which names no layer, so a wrong path to the table
    // stops the test here.
    ASSERT_TRUE(layercheck::parseLayerTable(readWholeFile(BROLKHAVEN_LAYER_TABLE), real, error)) << error;
    // Here render lies below scene, while the small table above puts the two on one line. Cases
    // without a fault also need both folders in the table, since a missing one would give a
    // finding.
    const DirectionCase cases[] = {
        {"render includes scene", "render/Frame.cpp", "scene/World.h", true},
        {"scene includes render", "scene/World.cpp", "render/Light.h", false},
        {"physics includes body", "physics/PhysicsFrame.cpp", "body/Ragdoll.h", true},
        {"body includes physics", "body/Ragdoll.cpp", "physics/PhysicsWorld.h", false},
        {"physics includes scene", "physics/PhysicsWorld.cpp", "scene/NodeGraph.h", true},
        {"audio includes scene", "audio/SoundVoices.cpp", "scene/Node.h", true},
        {"body includes the controls", "body/Critter.cpp", "control/ControlFactory.h", true},
        {"the controls include body", "control/ControlFactory.cpp", "body/Critter.h", false},
        {"input includes body", "input/InputManager.cpp", "body/Critter.h", true},
        {"the text drawing is render's", "render/Draw2D.cpp", "render/text/Font.h", false},
        {"scene's drawing includes the scene", "scene/draw/Renderer.cpp", "scene/World.h", false},
        {"gameobject includes camera", "gameobject/Cameraman.cpp", "camera/CameraFrame.h", true},
        {"gameobject includes ai", "gameobject/ContactTriggerThing.h", "ai/Query.h", true},
        {"combat includes ui", "combat/Combat.cpp", "ui/PrintText.h", true},
        {"world includes ui", "world/Door.cpp", "ui/PrintText.h", true},
        {"ui includes world", "ui/PrintText.cpp", "world/Door.h", false},
    };
    for (const DirectionCase& c : cases) {
        TempDir fresh;
        const std::filesystem::path root = fresh.path();
        std::filesystem::create_directories((root / c.file).parent_path());
        writeWholeFile((root / c.file).string(), std::string("#include \"") + c.include + "\"\n");
        const std::vector<Finding> found = layercheck::checkTree(fresh.path(), real);
        ASSERT_EQ(found.size(), c.fault ? 1u : 0u) << c.what;
        if (c.fault) {
            // The wording matters: a folder dropped from the table would also give one finding,
            // but one that says it lies in no layer.
            EXPECT_NE(found[0].text.find("is in a higher layer"), std::string::npos) << c.what;
        }
    }
}

} // namespace
