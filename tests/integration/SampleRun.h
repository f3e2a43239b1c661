// A headless run of the program on a level of the built sample data, as the sample's end-to-end
// tests make it in their own folder: the sample linked in, a recording played back when one is
// given, the user folders (the profile, the saves) in that folder too, then the exit code, the
// standard output, the log, whether a crash was logged and the last frame, and the checks of a
// clean run.
#pragma once

#include "tests/support/Program.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace samplerun {

struct Run {
    int exitCode = -1;
    std::string printed;
    std::string logged;
    bool crashed = false;
    TgaImage frame; // empty when no capture was written
};

// Links every entry of the built sample data folder into the current folder.
inline void linkSampleData()
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(BROLKHAVEN_SAMPLE_BUILD))
        fs::create_symlink(entry.path(), entry.path().filename());
}

// The program on the level (none: the front end) for that many frames, capturing the last one;
// the recording's bytes are played back when not empty. The run starts from a new profile in the
// current folder's "user": what one run saves (a quit to the menu saves the purse) never reaches
// another test's run, nor a game played on the machine.
inline Run runSample(const std::string& level, int frames, const std::string& recording)
{
    namespace fs = std::filesystem;
    const std::string user = (fs::current_path() / "user").string();
    const ScopedEnvironment dataHome("XDG_DATA_HOME", user.c_str());
    const ScopedEnvironment stateHome("XDG_STATE_HOME", user.c_str());
    std::vector<std::string> arguments = {"-headless", "-frames", std::to_string(frames), "-capture",
                                          "frame.tga"};
    if (!recording.empty()) {
        writeWholeFile("input.rec", recording);
        arguments.insert(arguments.end(), {"-playback", "input.rec"});
    }
    if (!level.empty())
        arguments.push_back(level);
    Run run;
    run.exitCode = runProgram(BROLKHAVEN_PROGRAM, arguments);
    run.printed = readWholeFile("stdout.txt");
    run.logged = readWholeFile("log.txt");
    run.crashed = fs::exists("crashlog.txt");
    if (fs::exists("frame.tga"))
        run.frame = readTga("frame.tga");
    return run;
}

// A run that ended by itself with status 0, logged no crash, reached play and captured a whole
// frame.
inline void expectCleanRun(const Run& run)
{
    EXPECT_EQ(run.exitCode, 0) << run.printed;
    EXPECT_FALSE(run.crashed) << readWholeFile("crashlog.txt");
    EXPECT_NE(run.logged.find("GameFlow: entered \"game play\""), std::string::npos) << run.logged;
    ASSERT_EQ(run.frame.width, 800);
    ASSERT_EQ(run.frame.height, 600);
}

} // namespace samplerun
