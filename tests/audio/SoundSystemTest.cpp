#include "audio/SoundSystem.h"

#include "audio/AudioStartup.h"
#include "audio/MusicStreams.h"
#include "audio/MusicThemeManager.h"
#include "audio/SoundVoices.h"
#include "audio/StreamingLowLevel.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Each case runs in a fresh copy of the program, so that no earlier test has opened a device.
class SoundSystemStartTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SoundSystemStartTest, WithoutADeviceTheGameRunsSilent)
{
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "none-at-all", 1); // no backend of OpenAL Soft opens
            SoundSystem::setDeviceKind(sound::DEVICE_DEFAULT);
            SoundSystem::init();
            SoundVoices::createPool();
            const bool silent = SoundSystem::system() == nullptr &&
                                SoundVoices::start(nullptr, nullptr, 0) == nullptr &&
                                !streaming_lowlevel::setupStream(kMusicFormatPcm16, 2, 22050);
            tickInstance();
            std::exit(silent ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Without a sound card the sound libraries would print their own errors (ALSA's configuration,
// OpenAL's backend) on the terminal; the game prints one line of its own, however often the sound
// is asked to start.
TEST_F(SoundSystemStartTest, WithoutACardTheTerminalShowsOneLineOfOurs)
{
    EXPECT_EXIT(
        {
            writeWholeFile("no-cards.conf", "");
            setenv("ALSOFT_DRIVERS", "alsa", 1);
            setenv("ALSA_CONFIG_PATH", "no-cards.conf", 1); // no "default" device, no card
            std::fflush(stdout);
            const int outFile = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFile = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(outFile, 1);
            dup2(errFile, 2);
            SoundSystem::setDeviceKind(sound::DEVICE_DEFAULT);
            SoundSystem::init();
            streaming_lowlevel::createMusicGroup(); // asks for the sound again
            std::fflush(stdout);
            std::fflush(stderr);
            const std::string out = readWholeFile("stdout.txt");
            const std::string err = readWholeFile("stderr.txt");
            const std::string line = "sound: no sound device could be opened; the game runs without sound\n";
            std::exit(SoundSystem::system() == nullptr && err.empty() && out == line ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(SoundSystemStartTest, HeadlessRunsOpenTheTimedLoopbackDevice)
{
    EXPECT_EXIT(
        {
            setenv("BROLKHAVEN_HEADLESS", "1", 1);
            SoundSystem::init();
            SoundSystem::init(); // a second call does nothing
            const bool opened = SoundSystem::system() != nullptr;
            SoundSystem::update(); // renders the time since the last update, into nothing
            SoundSystem::shutdown();
            std::exit(opened && SoundSystem::system() == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(SoundSystemStartTest, NoSoundStartsNothingButThePool)
{
    EXPECT_EXIT(
        {
            startSoundAndMusic(true, false, 0);
            MusicThemeManager::instance().play("theme");
            for (int i = 0; i < 5; ++i)
                tickInstance();
            const bool silent = SoundSystem::system() == nullptr && SoundVoices::poolCreated() &&
                                MusicStreams::instance().activeCount() == 0 &&
                                MusicStreams::instance().file() == nullptr;
            stopSoundAndMusic();
            std::exit(silent ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(SoundSystemStartTest, AMissingStreamsFileLeavesTheMusicQuiet)
{
    EXPECT_EXIT(
        {
            setenv("BROLKHAVEN_HEADLESS", "1", 1);
            startSoundAndMusic(false, false, 0); // no "streams.res" in the test's folder
            const bool quiet =
                SoundSystem::system() != nullptr && !MusicStreams::instance().queue("anything");
            for (int i = 0; i < 5; ++i)
                tickInstance();
            stopSoundAndMusic();
            std::exit(quiet && SoundSystem::system() == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
