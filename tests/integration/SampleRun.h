// A headless run of the program on a level of the built sample data, as the sample's end-to-end
// tests make it in their own folder: the sample linked in, a recording played back when one is
// given, the user folders (the profile, the saves) in that folder too, then the exit code, the
// standard output, the log, whether a crash was logged and the last frame, and the checks of a
// clean run.
#pragma once

#include "input/InputManager.h"
#include "input/PadState.h"
#include "tests/support/InputRecording.h"
#include "tests/support/Program.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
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

// The welcome dialog that opens as play in "levels/sample" begins (about frame 390) takes the pad
// until it goes: the hero neither runs nor jumps under it. A recording made for play from the
// level's start is put behind Triangle, which closes the dialog as soon as it listens: the hero
// then starts kWelcomeDelay frames later than he did from play's start, so the recording's frames
// from that many before the close on follow the close, and the checks of its timeline come that
// much later.
constexpr int kWelcomeClosePress = 472; // Triangle, held four frames
constexpr int kWelcomeClosed = 476;
constexpr int kWelcomeDelay = 79;

// From the front end, counted from Accept on "Play": Triangle, held four frames from here, closes
// the dialog as soon as it listens, and the hero starts this much later than from play's start.
constexpr int kFrontEndWelcomeClose = 160;
constexpr int kFrontEndWelcomeDelay = 88;

inline std::string afterWelcome(const std::string& recording)
{
    std::string bytes = buttonRecording(
        kWelcomeClosed, {{kWelcomeClosePress, PAD_TRIANGLE, kWelcomeClosed - kWelcomeClosePress}});
    const std::size_t skip = std::size_t(kWelcomeClosed - kWelcomeDelay) * sizeof(InputRecordFrame);
    if (recording.size() <= skip)
        return bytes;
    // Its first frame follows the close's, which held nothing of it: all its buttons are new.
    InputRecordFrame first;
    std::memcpy(&first, recording.data() + skip, sizeof first);
    std::fill(std::begin(first.previous), std::end(first.previous), 0.0f);
    std::fill(std::begin(first.latch), std::end(first.latch), u8(0));
    bytes.append(reinterpret_cast<const char*>(&first), sizeof first);
    bytes.append(recording, skip + sizeof first, std::string::npos);
    return bytes;
}

} // namespace samplerun
