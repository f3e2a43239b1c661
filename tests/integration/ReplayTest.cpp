// Recorded input repeats exactly: the sample game run headless, with its input played back from a
// file of slot-0 frames, meets the same frames each time, so two runs leave the same last frame and
// the same sound mix; and a run that records leaves a file whose playback reaches what it reached.
#include "input/InputManager.h"

#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Past the road into the level (legal screen, intro, loading: under 400 frames headless) and a
// while into it.
const char* const kFrames = "480";

struct RunResult {
    int exitCode = -1;
    std::string log;
    std::string frame; // the capture's bytes
    std::string mix;   // the sound capture's bytes
};

// The sample level run headless in a folder of its own under the current one, with user folders of
// its own too, so that nothing one run saves is read by the next.
RunResult runSample(const std::string& name, const std::vector<std::string>& inputArguments)
{
    const fs::path folder = fs::absolute(name);
    fs::create_directories(folder / "user");
    for (const fs::directory_entry& entry : fs::directory_iterator(BROLKHAVEN_SAMPLE_BUILD))
        fs::create_symlink(entry.path(), folder / entry.path().filename());
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    RunResult result;
    {
        ScopedEnvironment data("XDG_DATA_HOME", (folder / "user").c_str());
        ScopedEnvironment state("XDG_STATE_HOME", (folder / "user").c_str());
        std::vector<std::string> arguments = {"-headless", "-frames",       kFrames,  "-capture",
                                              "frame.tga", "-soundcapture", "mix.wav"};
        arguments.insert(arguments.end(), inputArguments.begin(), inputArguments.end());
        arguments.push_back("levels/sample");
        result.exitCode = runProgram(BROLKHAVEN_PROGRAM, arguments);
    }
    result.log = readWholeFile("log.txt");
    result.frame = readWholeFile("frame.tga");
    result.mix = readWholeFile("mix.wav");
    fs::current_path(previous);
    return result;
}

void expectReachedTheLevel(const RunResult& run, const char* name)
{
    EXPECT_EQ(run.exitCode, 0) << name;
    EXPECT_NE(run.log.find("GameFlow: entered \"game play\""), std::string::npos) << name << ": " << run.log;
    EXPECT_FALSE(run.frame.empty()) << name;
    EXPECT_GT(run.mix.size(), 44u) << name;
}

TEST(Replay, TwoPlaybacksOfOneRecordingMeetTheSameFrames)
{
    TempDir dir;
    writeWholeFile(dir.file("stick.rec"), stickRecording(400, 0.25f, 0.9f));
    const RunResult first = runSample("first", {"-playback", dir.file("stick.rec")});
    const RunResult second = runSample("second", {"-playback", dir.file("stick.rec")});
    expectReachedTheLevel(first, "first");
    expectReachedTheLevel(second, "second");
    EXPECT_TRUE(first.frame == second.frame) << "the last frames differ";
    EXPECT_TRUE(first.mix == second.mix) << "the sound mixes differ";
}

TEST(Replay, PlayingBackARecordingReachesWhatTheRecordedRunReached)
{
    TempDir dir;
    const RunResult recorded = runSample("recorded", {"-record", dir.file("run.rec")});
    const std::string recording = readWholeFile(dir.file("run.rec"));
    // One frame a tick of the frame loop, every tick of the run.
    EXPECT_EQ(recording.size() % sizeof(InputRecordFrame), 0u);
    EXPECT_GE(recording.size(), std::stoul(kFrames) * sizeof(InputRecordFrame) - sizeof(InputRecordFrame));
    const RunResult played = runSample("played", {"-playback", dir.file("run.rec")});
    expectReachedTheLevel(recorded, "recorded");
    expectReachedTheLevel(played, "played");
    EXPECT_TRUE(recorded.frame == played.frame) << "the last frames differ";
    EXPECT_TRUE(recorded.mix == played.mix) << "the sound mixes differ";
}

} // namespace
