#include "audio/SoundSystem.h"

#include "audio/AudioStartup.h"
#include "audio/MusicStreams.h"
#include "audio/MusicThemeManager.h"
#include "audio/SoundVoices.h"
#include "audio/StreamingLowLevel.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
