// Objects a level script deletes (deleteGameObject) go at once and only once, as the program runs
// them on the built sample data: the hero's body leaves the picture in the frame he is deleted,
// and a level left after its camera objects were deleted, at once or later, by the level exit
// command or by a level switch node, ends cleanly and the next level starts.
#include "core/Types.h"
#include "input/PadState.h"
#include "tests/integration/SampleRun.h"
#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/SampleLevels.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kSampleBuild = BROLKHAVEN_SAMPLE_BUILD;
const fs::path kSampleSources = BROLKHAVEN_SAMPLE_DATA;
const char* const kSampleLevelScript = "levels/sample/levelscript.lua";

// "levels/sample.res" from the sample's own sources, its level script followed by `tail`: the
// sources are linked into "src" of the test's folder, all but the level script, which is copied.
void writeSampleLevel(const std::string& tail)
{
    fs::create_directories("src");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSampleSources)) {
        const fs::path relative = fs::relative(entry.path(), kSampleSources);
        if (entry.is_directory())
            fs::create_directories("src" / relative);
        else if (relative != kSampleLevelScript)
            fs::create_symlink(entry.path(), "src" / relative);
    }
    writeWholeFile("src/" + std::string(kSampleLevelScript),
                   readWholeFile((kSampleSources / kSampleLevelScript).string()) + tail);
    fs::create_directories("levels");
    buildResourceFile("src/levels/sample.res.lua", "levels/sample.res");
}

// The hero's tunic, the magenta nothing else in the sample level has.
bool isTunic(u32 p)
{
    return red(p) > 170 && blue(p) > 120 && green(p) < 60 && red(p) > blue(p) + 20;
}

// 9.3 seconds into the level the script deletes the player's object, his run held back by the
// welcome dialog as long before: late enough that the capture at frame 979 comes before the level
// flow, finding no player, has darkened the picture for his death and brought him back.
const char* const kDeleteTheHero = R"(
local sampleLevelStart = onLevelStart
function onLevelStart(levelName)
    sampleLevelStart(levelName)
    LuaCommand_TimerAssign({ value = 9.3, scriptToCall = "deleteTheHero" })
end
function deleteTheHero()
    print("test: the hero, object " .. getPlayer(0) .. ", is deleted")
    deleteGameObject(getPlayer(0))
end
)";

// Where the level stays in view once he has gone: the follow camera stops where it was, behind
// his spot, and sees what it saw of the level before.
struct StayingPart {
    const char* what;
    int x, y, w, h;
    bool (*test)(u32);
    int atLeast;
};

bool isRobeViolet(u32 p)
{
    return blue(p) > green(p) + 60 && red(p) > green(p) + 40 && blue(p) > red(p);
}

// The rooms' walls: grey stone with a green cast, unlit by any lantern.
bool isWallStone(u32 p)
{
    const int r = int(red(p)), g = int(green(p)), b = int(blue(p));
    return r > 100 && std::abs(r - g) < 25 && g - b > 15 && g - b < 50;
}

struct HeroCase {
    const char* title;
    bool running; // the stick held forward from the first frame, or left alone
    StayingPart staying;
};

const HeroCase kHeroCases[] = {
    // The keeper, a body of the level's graph, stands on in the gate.
    {"standing at the start spot", false, {"the keeper stays", 80, 220, 70, 140, isRobeViolet, 2500}},
    // The wall he was running at, its plain grey-green stone filling the view's middle, is still
    // seen from where the camera stopped.
    {"running through the rooms", true, {"the wall before him stays", 0, 200, 600, 150, isWallStone, 60000}},
};

// Without the deletion the hero is seen in both runs (SamplePlay's tests), the camera following
// him: standing at the start spot, or at the yard's far wall at the end of his run. Deleted,
// nothing of him is left in the picture, while the level around him stays.
TEST(DeletedObjects, ADeletedHeroLeavesThePicture)
{
    for (const HeroCase& c : kHeroCases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        linkBuiltData(kSampleBuild, false);
        writeSampleLevel(kDeleteTheHero);
        std::vector<std::string> arguments = {
            "-headless", "-frames", std::to_string(900 + samplerun::kWelcomeDelay), "-capture", "frame.tga"};
        if (c.running) {
            // The lever's button held too, as the forward run holds it, so the hall's far door is open.
            writeWholeFile("forward.rec",
                           samplerun::afterWelcome(padRecording(1000, 0.0f, 1.0f, PAD_TRIGGER_LEFT1)));
            arguments.insert(arguments.end(), {"-playback", "forward.rec"});
        }
        arguments.push_back("levels/sample");
        EXPECT_EQ(runProgram(BROLKHAVEN_PROGRAM, arguments), 0) << readWholeFile("stdout.txt");
        EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
        const std::string printed = readWholeFile("stdout.txt");
        ASSERT_NE(printed.find("test: the hero, object "), std::string::npos) << printed;
        if (c.running) {
            EXPECT_NE(printed.find("sample_hero: run\n"), std::string::npos)
                << "he ran before he was deleted";
        }

        const TgaImage frame = readTga("frame.tga");
        ASSERT_EQ(frame.width, 800);
        ASSERT_EQ(frame.height, 600);
        const auto floorGreen = [](u32 p) { return green(p) > red(p) + 15 && green(p) > blue(p) + 30; };
        EXPECT_GT(frame.count(0, 500, 800, 100, floorGreen), 25000) << "the level is drawn";
        const StayingPart& part = c.staying;
        EXPECT_GT(frame.count(part.x, part.y, part.w, part.h, part.test), part.atLeast) << part.what;
        EXPECT_EQ(frame.count(0, 0, 800, 600, isTunic), 0) << "nothing of the hero anywhere";
    }
}

// The first level's switch, to the second.
const char* const kLevelSwitch = "{ name = \"exit\", type = \"levelSwitch\", level = \"levels/second\" },";

// The second level notes that it started, in the game's user folder.
const char* const kSecondLevelScript = R"(
function onLevelStart(name)
    local file = io.open("user/Brolkhaven/second-started.txt", "w")
    file:write(name)
    file:close()
end
)";

enum class Leaving { byExitCommand, byLevelSwitch };

struct DeleteThenLeaveCase {
    const char* title;
    const char* deletion; // the level script's deletion, one second into the level
    bool later;           // the level is left a second after the deletion, or in the same call
    Leaving leaving;
};

// Object 1 is the camera node's camera-man, made as the level's graph is built; object 2 the
// level camera the level start makes. Deleted and left in the same call, the objects are still
// queued when the level goes; a second later they are long destroyed.
const DeleteThenLeaveCase kDeleteThenLeaveCases[] = {
    {"cameraman_at_once_by_exit", "deleteGameObject(1)", false, Leaving::byExitCommand},
    {"cameraman_later_by_exit", "deleteGameObject(1)", true, Leaving::byExitCommand},
    {"cameraman_at_once_by_switch", "deleteGameObject(1)", false, Leaving::byLevelSwitch},
    {"cameraman_later_by_switch", "deleteGameObject(1)", true, Leaving::byLevelSwitch},
    {"both_cameras_later_by_exit", "deleteGameObject(1) deleteGameObject(2)", true, Leaving::byExitCommand},
    {"both_cameras_at_once_by_switch", "deleteGameObject(2) deleteGameObject(1)", false,
     Leaving::byLevelSwitch},
};

std::string firstLevelScript(const DeleteThenLeaveCase& c)
{
    const std::string leave = c.leaving == Leaving::byExitCommand
                                  ? "cLevel_Exit({ fadeTime = 0, skip_EndOfLevel_Menus = true })"
                                  : "findNode('exit').activate = 1";
    std::string script = levelLeadingTo("levels/second");
    script += "function onLevelStart(name) setNextFuncTimer(1, 'deleteObjects') end\n";
    script += "function leave() " + leave + " end\n";
    script += "function deleteObjects()\n    " + std::string(c.deletion) + "\n";
    script += c.later ? "    setNextFuncTimer(1, 'leave')\n" : "    leave()\n";
    script += "end\n";
    return script;
}

class DeleteThenLeave : public testing::TestWithParam<DeleteThenLeaveCase> {};

TEST_P(DeleteThenLeave, TheLevelEndsCleanlyAndTheNextStarts)
{
    const DeleteThenLeaveCase& c = GetParam();
    TempDir dir;
    linkBuiltData(kSampleBuild, false);
    fs::create_directories("levels");
    fs::create_directories("user/Brolkhaven");
    const ScopedEnvironment dataHome("XDG_DATA_HOME", dir.file("user").c_str());
    writeRoomLevel("levels/first", firstLevelScript(c), kLevelSwitch);
    writeRoomLevel("levels/second", kSecondLevelScript);
    writeEndGameMenuFile();

    // The legal screen, two loads and two seconds of the first level; longer on a slow machine.
    int exitCode = -1;
    for (const char* frames : {"1500", "3000"}) {
        exitCode = runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", frames, "levels/first"});
        if (exitCode != 0 || fs::exists("user/Brolkhaven/second-started.txt"))
            break;
    }
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    EXPECT_FALSE(fs::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
    EXPECT_EQ(readWholeFile("user/Brolkhaven/second-started.txt"), "levels/second")
        << readWholeFile("log.txt");
    const std::string said = readWholeFile("stdout.txt") + readWholeFile("log.txt");
    EXPECT_EQ(said.find("does not exist"), std::string::npos) << "every deleted object was there\n" << said;
}

INSTANTIATE_TEST_SUITE_P(Orders, DeleteThenLeave, testing::ValuesIn(kDeleteThenLeaveCases),
                         [](const testing::TestParamInfo<DeleteThenLeaveCase>& info) {
                             return std::string(info.param.title);
                         });

} // namespace
