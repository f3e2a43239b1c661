// The program itself on a level built with resbuild: a headless start with the level named on the
// command line goes through the states into game play, runs the level's script and quits cleanly,
// also when a quit signal comes while it loads, and when its graph holds nodes the game does not
// build or could not be built at all; the saved volumes reach the voices' buses.
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "core/ResourceFile.h"
#include "render/SurfaceShader.h"
#include "tools/resbuild/LevelWriter.h"
#include "tools/resbuild/NodeGraphWriter.h"
#include "tools/resbuild/ResourceFileWriter.h"
#include "tools/resbuild/ScriptResourceWriter.h"

#include "tests/support/Program.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* kLevel = "levels/testlevel";
const char* kLevelGraph = "levels/testlevel/graph";

// What a level holds beyond the camera rig and the start spot: further graph nodes, and the
// indices of the graph's lights that the second cell names.
struct LevelExtras {
    std::vector<resbuild::NodeDescription> nodes;
    std::vector<u16> yardLights;
};

// A quad mesh in each of the two cells, one colour each, upright in the x-z plane: the first cell's
// is red and 4 units wide, the second cell's (not seen from the first) is yellow.
resbuild::LevelDescription levelWithMeshes(const LevelExtras& extras)
{
    resbuild::LevelDescription level;
    level.nodeGraph = kLevelGraph;
    level.cells.resize(2);
    level.cells[0].name = "hall";
    level.cells[1].name = "yard";
    level.cells[1].lights = extras.yardLights;
    for (int i = 0; i < 2; ++i) {
        const f32 colour[3] = {1.0f, i ? 1.0f : 0.0f, 0.0f};
        resbuild::LevelModel model;
        // Lit, with half the colour as its ambient colour over black vertices: without lights the
        // basic type doubles the ambient part and shows the colour itself.
        resbuild::SurfaceShaderDesc shader = resbuild::flatShaderDesc(0, colour, 1.0f, 0.0f, kAutomaticCode,
                                                                      kShaderLighting | kShaderCullNone);
        for (f32& c : shader.thirdColour)
            c *= 0.5f;
        model.shader = resbuild::surfaceShaderBytes(shader);
        model.vertices =
            resbuild::batchVertices({{-2, 0, -2}, {2, 0, -2}, {-2, 0, 2}, {2, 0, 2}}, 0xff000000u);
        model.vertexCount = 4;
        model.indices = {0, 1, 2, 2, 1, 3};
        level.models.push_back(model);
        resbuild::LevelMesh mesh;
        mesh.cells = {u16(i)};
        mesh.lods.push_back({i, 1000.0f});
        const f32 bounds[6] = {-2, -1, -2, 2, 1, 2};
        std::copy(bounds, bounds + 6, mesh.localBounds);
        level.meshes.push_back(mesh);
    }
    return level;
}

// The level graph: a camera 10 units in front of the first cell's quad, looking at it along +y
// (the camera node looks along its own -z, so its parent turns it a quarter turn about x), and the
// start spot (without one the level flow finds no player and fades to black as for a death).
resbuild::ResourceData levelGraph(const LevelExtras& extras)
{
    resbuild::NodeGraphDescription graph;
    resbuild::NodeDescription rig;
    rig.name = "rig";
    rig.type = "transform";
    rig.values = {{"translateY", -10.0f}, {"rotateX", 1.5707964f}};
    resbuild::NodeDescription eye;
    eye.name = "eye";
    eye.type = "camera";
    eye.parent = "rig";
    eye.values = {{"enable", 1.0f}};
    resbuild::NodeDescription spot;
    spot.name = "startspot";
    spot.type = "locator";
    spot.values = {{"localPositionY", -5.0f}};
    graph.nodes = {rig, eye, spot};
    graph.nodes.insert(graph.nodes.end(), extras.nodes.begin(), extras.nodes.end());
    resbuild::ResourceData data;
    std::string error;
    EXPECT_TRUE(resbuild::writeNodeGraph(graph, data, error)) << error;
    return data;
}

// The start-up script also declares the character a level starts the player as when it names
// none, with its hit points, so that the level's player lives and no death darkens the picture.
const char* const kInitScript = "function redefinePrint() print = dprint end\n"
                                "cNewSpecies({ name = 'brolk_troll', controlType = 'CombatControl' })\n"
                                "characterdata_list = { brolk_troll = { hp = 100 } }";

// The resident files the start-up loads ("lua/init" from initScript) and the level file with its
// record and level script.
void writeGameData(const char* levelScript, const char* initScript = kInitScript,
                   const LevelExtras& extras = {})
{
    resbuild::ResourceFileWriter interface;
    interface.add("interface/placeholder", makeResourceTag("lua!"), resbuild::writeScriptResource("x = 1"));
    writeResourceFile("interface.res", interface);
    resbuild::ResourceFileWriter system;
    system.add("system/placeholder", makeResourceTag("lua!"), resbuild::writeScriptResource("y = 1"));
    writeResourceFile("system.res", system);
    resbuild::ResourceFileWriter lua;
    lua.add("lua/init", makeResourceTag("lua!"), resbuild::writeScriptResource(initScript));
    writeResourceFile("lua.res", lua);

    resbuild::ResourceFileWriter level;
    level.add(kLevel, makeResourceTag("levl"), resbuild::writeLevel(levelWithMeshes(extras)));
    level.add(kLevelGraph, makeResourceTag("node"), levelGraph(extras));
    level.add((std::string(kLevel) + "/levelscript").c_str(), makeResourceTag("lua!"),
              resbuild::writeScriptResource(levelScript));
    std::filesystem::create_directories("levels");
    writeResourceFile(std::string(kLevel) + ".res", level);
}

const std::string kGamePlay = "GameFlow: entered \"game play\"";

// Runs the program on the level named on the command line until it has entered game play. The
// legal screen holds for five seconds of real time and the frames are not paced, so the frame
// count that covers the road depends on the machine: the run is repeated with more. Answers the
// exit code of the last run.
int runIntoGamePlay(const std::vector<std::string>& options)
{
    int exitCode = -1;
    for (const char* frames : {"600", "2400", "9600"}) {
        std::vector<std::string> arguments = {"-headless", "-frames", frames};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(kLevel);
        exitCode = runProgram(BROLKHAVEN_PROGRAM, arguments);
        if (exitCode != 0 || readWholeFile("log.txt").find(kGamePlay) != std::string::npos)
            break;
    }
    return exitCode;
}

// A level script that writes the level's name into "level_started.txt" of the user folder. Level
// scripts write only in the game's user folders: the tests give it one inside the test's folder.
const char* const kLevelStartRecorder = "function onLevelStart(name)\n"
                                        "    local file = io.open('user/Brolkhaven/level_started.txt', 'w')\n"
                                        "    file:write(name)\n"
                                        "    file:close()\n"
                                        "end\n";

TEST(HeadlessLevel, CommandLineLevelRunsIntoGamePlayRunsItsScriptAndDrawsItsMeshes)
{
    TempDir dir;
    std::filesystem::create_directories("user/Brolkhaven");
    const ScopedEnvironment dataHome("XDG_DATA_HOME", dir.file("user").c_str());
    writeGameData(kLevelStartRecorder);
    const int exitCode = runIntoGamePlay({"-capture", "frame.tga"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    EXPECT_EQ(readWholeFile("user/Brolkhaven/level_started.txt"), kLevel)
        << "onLevelStart ran with the level's name";
    const std::string log = readWholeFile("log.txt");
    // The road in order: each state entered after the one before it.
    size_t from = 0;
    for (const char* state : {"intro", "memcard load auto", "loading", "game play"}) {
        const size_t at = log.find("GameFlow: entered \"" + std::string(state) + "\"", from);
        ASSERT_NE(at, std::string::npos) << state << " after the states before it\n" << log;
        from = at;
    }
    EXPECT_FALSE(std::filesystem::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    const TgaImage frame = readTga("frame.tga");
    EXPECT_EQ(frame.width, 800) << readWholeFile("stdout.txt");
    EXPECT_EQ(frame.height, 600);
    EXPECT_NE(readWholeFile("stdout.txt").find("Frame capture written to "), std::string::npos);
    // The red quad, 4 units wide at 10 units' distance, fills the middle of the view and no more.
    ASSERT_EQ(frame.pixels.size(), 800u * 600u);
    const auto isRed = [](u32 p) { return red(p) > 128 && green(p) < 64 && blue(p) < 64; };
    EXPECT_EQ(frame.count(340, 240, 120, 120, isRed), 120 * 120) << "the quad covers the middle";
    const int allRed = frame.count(0, 0, 800, 600, isRed);
    EXPECT_EQ(allRed, frame.count(250, 150, 300, 300, isRed)) << "all of it lies near the centre";
    // The HUD's camera-zoom icon shows in the first second of play: its box at (0.9, 0.9), half
    // size (0.035, 0.045), is white here, where the level has no HUD art.
    const auto isGreen = [](u32 p) { return green(p) > 128; };
    const int hudIcon = frame.count(691, 512, 58, 56, isGreen); // a pixel of rounding round it
    EXPECT_EQ(frame.count(0, 0, 800, 600, isGreen) - hudIcon, 0)
        << "the second cell's yellow quad is not seen from the first";
}

// A light that the second cell names.
resbuild::NodeDescription yardLamp()
{
    resbuild::NodeDescription lamp;
    lamp.name = "lamp";
    lamp.type = "light";
    lamp.lightKind = 2; // point
    lamp.lightId = 0;
    lamp.values = {{"intensity", 50.0f}, {"colorR", 1.0f}};
    return lamp;
}

resbuild::NodeDescription nodeOfType(const char* type, const char* name)
{
    resbuild::NodeDescription node;
    node.type = type;
    node.name = name;
    return node;
}

struct GraphCase {
    const char* title;
    const char* type; // of the node beside the lamp
    bool built;       // whether the level's graph builds
};

// A game-object generator, which the start-up registers, and a type nothing registers, which
// fails the whole graph. Either way the level runs: a graph that could not be built is named in
// the log and lights nothing, where the yard's light would otherwise end the start.
const GraphCase kGraphCases[] = {
    {"generator", "gameObjectGenerator", true},
    {"unbuildable", "noSuchType", false},
};

TEST(HeadlessLevel, ALevelRunsWhateverItsGraphHolds)
{
    for (const GraphCase& c : kGraphCases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        std::filesystem::create_directories("user/Brolkhaven");
        const ScopedEnvironment dataHome("XDG_DATA_HOME", dir.file("user").c_str());
        LevelExtras extras;
        extras.nodes = {yardLamp(), nodeOfType(c.type, "spawner")};
        extras.yardLights = {0};
        writeGameData(kLevelStartRecorder, kInitScript, extras);
        EXPECT_EQ(runIntoGamePlay({}), 0) << readWholeFile("stdout.txt");
        const std::string log = readWholeFile("log.txt");
        EXPECT_NE(log.find(kGamePlay), std::string::npos) << log;
        EXPECT_EQ(readWholeFile("user/Brolkhaven/level_started.txt"), kLevel);
        EXPECT_FALSE(std::filesystem::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
        const std::string failed =
            "level graph \"" + std::string(kLevelGraph) + "\" could not be built; the level runs without it";
        EXPECT_EQ(log.find(failed) != std::string::npos, !c.built) << log;
    }
}

// The loading screen holds: the level's minimum load time is longer than any run.
const char* const kHoldingInitScript = "function redefinePrint() print = dprint end\n"
                                       "elemDefaults = { minLoadTime = 1e9 }\n";

// A quit signal while the level loads ends the run through its normal shutdown: the exit code of a
// quit, no crash record, and the level never starts. The frame limit only ends a run that ignores
// the signal.
TEST(HeadlessLevel, AQuitSignalWhileTheLevelLoadsEndsTheRunCleanly)
{
    TempDir dir;
    writeGameData("function onLevelStart(name) dprint('level started') end\n", kHoldingInitScript);
    for (int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        RunningProgram program(BROLKHAVEN_PROGRAM, {"-headless", "-frames", "6000", kLevel});
        ASSERT_TRUE(program.waitFor("GameFlow: entered \"loading\"")) << program.output;
        program.signal(number);
        EXPECT_EQ(program.wait(), 0) << program.output;
        EXPECT_NE(program.output.find("Quit requested by signal " + std::to_string(number)),
                  std::string::npos)
            << program.output;
        EXPECT_EQ(program.output.find("level started"), std::string::npos) << program.output;
        EXPECT_EQ(program.output.find("GameFlow: entered \"game play\""), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    }
}

// A quit signal that waits, blocked, when the program starts is taken before the start-up loads
// anything: no game state is ever entered.
TEST(HeadlessLevel, AQuitSignalWaitingAtTheStartEndsTheRunBeforeTheStartUp)
{
    TempDir dir;
    writeGameData("", kInitScript);
    RunningProgram program(BROLKHAVEN_PROGRAM, {"-headless", "-frames", "600", kLevel}, SIGTERM);
    EXPECT_EQ(program.wait(), 0) << program.output;
    EXPECT_NE(program.output.find("Quit requested by signal " + std::to_string(SIGTERM)), std::string::npos)
        << program.output;
    EXPECT_EQ(program.output.find("GameFlow: entered"), std::string::npos) << program.output;
    EXPECT_FALSE(std::filesystem::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
}

// The saved options' volumes reach the buses every voice plays through: the level script reads the
// game-wide offsets back once the level has started.
TEST(HeadlessLevel, TheSavedVolumesReachTheVoicesBuses)
{
    TempDir dir;
    std::filesystem::create_directories("user/Brolkhaven");
    const ScopedEnvironment dataHome("XDG_DATA_HOME", dir.file("user").c_str());
    const ScopedEnvironment stateHome("XDG_STATE_HOME", dir.file("user").c_str());
    Profile& profile = currentProfile();
    const Profile before = profile;
    profile.volumeMusic = 50;
    profile.volumeFX = 20;
    const bool saved = MemcardManager::instance().saveOptionsFile();
    profile = before;
    ASSERT_TRUE(saved);
    // The full data set's end-game menu file: a demo neither loads nor saves the options.
    resbuild::ResourceFileWriter endGame;
    endGame.add("menu/placeholder", makeResourceTag("note"), resbuild::ResourceData());
    ASSERT_TRUE(endGame.write("menu_end_game.res"));
    writeGameData("function onLevelStart(name)\n"
                  "    local file = io.open('user/Brolkhaven/volumes.txt', 'w')\n"
                  "    file:write(string.format('%g %g %g', getVolume('music'), getVolume('sfx'),\n"
                  "                             getVolume('gui')))\n"
                  "    file:close()\n"
                  "end\n");
    int exitCode = -1;
    for (const char* frames : {"600", "2400", "9600"}) {
        exitCode = runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", frames, kLevel});
        if (exitCode != 0 || std::filesystem::exists("user/Brolkhaven/volumes.txt"))
            break;
    }
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    // Music at 50 gives -50 (1 - 0.5)^2; effects at 20 give -50 (1 - 0.2)^2 on every effects bus.
    EXPECT_EQ(readWholeFile("user/Brolkhaven/volumes.txt"), "-12.5 -32 -32") << readWholeFile("log.txt");
}

} // namespace
