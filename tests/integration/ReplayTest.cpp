// Recorded input repeats exactly: the sample game run headless, with its input played back from a
// file of slot-0 frames, meets the same frames each time, so its runs leave the same last frame and
// the same sound mix; and a run that records leaves a file whose playback reaches what it reached.
// The playbacks lay the heap out differently on purpose (BROLKHAVEN_HEAP_PAD_SEED): nothing the
// game draws or plays may follow where its objects happen to lie.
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
// its own too, so that nothing one run saves is read by the next; with a seed, its heap is padded
// by that seed.
RunResult runSample(const std::string& name, const std::vector<std::string>& inputArguments,
                    const char* heapPadSeed = nullptr)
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
        ScopedEnvironment heap("BROLKHAVEN_HEAP_PAD_SEED", heapPadSeed);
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

TEST(Replay, PlaybacksOfOneRecordingMeetTheSameFramesWhereverTheHeapPutsThings)
{
    TempDir dir;
    writeWholeFile(dir.file("stick.rec"), stickRecording(400, 0.25f, 0.9f));
    // The heap as it comes, then padded by three seeds, each playback a process of its own.
    const char* const seeds[] = {nullptr, "1", "2", "3"};
    std::vector<RunResult> runs;
    for (const char* seed : seeds) {
        const std::string name = std::string("playback-") + (seed ? seed : "unpadded");
        runs.push_back(runSample(name, {"-playback", dir.file("stick.rec")}, seed));
        expectReachedTheLevel(runs.back(), name.c_str());
    }
    for (size_t i = 1; i < runs.size(); ++i) {
        const char* seed = seeds[i];
        EXPECT_TRUE(runs[0].frame == runs[i].frame)
            << "the last frame differs with the heap padded by " << seed;
        EXPECT_TRUE(runs[0].mix == runs[i].mix) << "the sound mix differs with the heap padded by " << seed;
    }
}

TEST(Replay, PlayingBackARecordingReachesWhatTheRecordedRunReached)
{
    TempDir dir;
    const RunResult recorded = runSample("recorded", {"-record", dir.file("run.rec")});
    const std::string recording = readWholeFile(dir.file("run.rec"));
    // One frame a tick of the frame loop, every tick of the run.
    EXPECT_EQ(recording.size() % sizeof(InputRecordFrame), 0u);
    EXPECT_GE(recording.size(), std::stoul(kFrames) * sizeof(InputRecordFrame) - sizeof(InputRecordFrame));
    const RunResult played = runSample("played", {"-playback", dir.file("run.rec")}, "6");
    expectReachedTheLevel(recorded, "recorded");
    expectReachedTheLevel(played, "played");
    EXPECT_TRUE(recorded.frame == played.frame) << "the last frames differ";
    EXPECT_TRUE(recorded.mix == played.mix) << "the sound mixes differ";
}

} // namespace
