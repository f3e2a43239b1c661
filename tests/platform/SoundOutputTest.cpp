// The sound output layer on OpenAL Soft's loopback device: every check reads the mixed samples.
#include "platform/sound/SoundOutput.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace sound;

// The rate of the test's own samples, not of the device, which renders 48000 frames a second. One
// second is therefore sine(kRate) on the one scale and render(48000) on the other.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Levels {
    double left = 0.0;
    double right = 0.0;
};

// A second of a 440 Hz sine at half scale, 16-bit mono unless told.
std::vector<std::int16_t> sine(int frames, int channels = 1, double peak = 0.5)
{
    // Frames count for all channels together and their samples are interleaved. The lengths used
    // with looping sounds hold whole periods of the tone, 440 in kRate frames and 44 in a tenth of
    // that, so the loop joins without a click.
    std::vector<std::int16_t> samples(size_t(frames) * size_t(channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[size_t(f * channels + c)] =
                std::int16_t(std::lround(peak * 32767.0 * std::sin(2.0 * kPi * 440.0 * f / kRate)));
    return samples;
}

// A sound of the system holding the samples.
Sound* soundOf(System* system, std::uint32_t mode, const std::vector<std::int16_t>& samples, int channels = 1)
{
    // The length is in bytes, two for each 16-bit sample.
    SoundInfo info{std::uint32_t(samples.size() * 2), channels, kRate, FORMAT_PCM16};
    Sound* created = nullptr;
    EXPECT_EQ(system->createSound(mode, info, &created), RESULT_OK);
    void *a, *b;
    std::uint32_t la, lb;
    // A lock from offset 0 over the whole length does not wrap, so everything lies in the first
    // piece and the second needs no copy. Unlock gets the same four values back.
    EXPECT_EQ(created->lock(0, info.length, &a, &b, &la, &lb), RESULT_OK);
    std::memcpy(a, samples.data(), la);
    created->unlock(a, b, la, lb);
    return created;
}

// Gives each test a fresh system on a loopback device. Sound time passes only as render asks for
// frames, so the levels do not depend on how fast the test runs.
class SoundOutput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(System::create(&system), RESULT_OK);
        ASSERT_EQ(system->init(8, INIT_3D_RIGHTHANDED, DEVICE_LOOPBACK), RESULT_OK);
        // The listener looks along +y with +z up, which puts +x on its right and -x on its left.
        const Vector origin{0, 0, 0}, forward{0, 1, 0}, up{0, 0, 1};
        system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp has failed, and the pointer is still null if the system
        // was never created.
        if (system)
            system->release();
    }

    Sound* makeSound(std::uint32_t mode, const std::vector<std::int16_t>& samples, int channels = 1)
    {
        return soundOf(system, mode, samples, channels);
    }

    // Renders frames and answers the root mean square of each side.
    Levels render(int frames)
    {
        // The device delivers left and right interleaved, hence two floats a frame. The sums are
        // divided by frames, which must be above zero.
        std::vector<float> out(size_t(frames) * 2);
        system->renderSamples(out.data(), frames);
        double l = 0, r = 0;
        for (int i = 0; i < frames; ++i) {
            l += double(out[size_t(2 * i)]) * out[size_t(2 * i)];
            r += double(out[size_t(2 * i + 1)]) * out[size_t(2 * i + 1)];
        }
        return {std::sqrt(l / frames), std::sqrt(r / frames)};
    }

    System* system = nullptr;
};

TEST_F(SoundOutput, APausedChannelIsSilentUntilUnpausedAndStopsWhenTold)
{
    Sound* tone = makeSound(MODE_2D | MODE_LOOP_NORMAL, sine(kRate));
    Channel channel;
    ASSERT_EQ(system->playSound(tone, true, &channel), RESULT_OK);
    EXPECT_LT(render(4800).left, 1e-6);
    channel.setPaused(false);
    const Levels playing = render(4800);
    // A centred half-scale sine: 0.5 / sqrt(2) overall, split by the pan law between the sides.
    EXPECT_GT(playing.left, 0.2);
    EXPECT_NEAR(playing.left, playing.right, 0.01);
    channel.stop();
    // Starts as true so that the check below proves isPlaying writes false even while it refuses
    // the stale handle.
    bool still = true;
    EXPECT_EQ(channel.isPlaying(&still), RESULT_INVALID_HANDLE);
    EXPECT_FALSE(still);
    render(512); // what the mixer held already
    EXPECT_LT(render(4800).left, 1e-6);
}

TEST_F(SoundOutput, AOneShotEndsAndItsHandleGoesStale)
{
    Sound* blip = makeSound(MODE_2D, sine(kRate / 10));
    Channel channel;
    ASSERT_EQ(system->playSound(blip, false, &channel), RESULT_OK);
    EXPECT_TRUE(channel.valid());
    // This is 0.2 s, twice the length of the sound. The update that follows lets the system notice
    // the end and retire the handle.
    render(48000 / 5);
    system->update();
    EXPECT_FALSE(channel.valid());
    EXPECT_EQ(channel.setVolume(1.0f), RESULT_INVALID_HANDLE);
    EXPECT_EQ(system->channelsPlaying(), 0);
}

TEST_F(SoundOutput, PanAndPositionPickTheSide)
{
    Sound* flat = makeSound(MODE_2D | MODE_LOOP_NORMAL, sine(kRate));
    Channel channel;
    system->playSound(flat, false, &channel);
    channel.setPan(1.0f);
    // Rendered and thrown away, so that the change of pan has reached the mix before the level is
    // measured.
    render(1024);
    const Levels right = render(4800);
    EXPECT_GT(right.right, 10 * right.left);
    channel.stop();

    Sound* placed = makeSound(MODE_3D | MODE_LOOP_NORMAL | MODE_3D_LINEARROLLOFF, sine(kRate));
    system->playSound(placed, false, &channel);
    const Vector west{-5, 0, 0};
    // At a distance of 5 the sound is inside the minimum of 10, so its level is not reduced and
    // only its direction shapes the result.
    channel.set3DMinMaxDistance(10, 100);
    channel.set3DAttributes(&west, nullptr);
    render(1024);
    const Levels left = render(4800);
    EXPECT_GT(left.left, 10 * left.right);
}

struct RolloffCase {
    std::uint32_t mode;
    float distance;
    // With mode 0 the gain is minimum over distance, held from the maximum on: 10 / 20 = 0.5, and
    // at 90 still 10 / 50 = 0.2. Linear at 30 gives (50 - 30) / (50 - 10) = 0.5. The custom curve
    // is read between its points, so 20 lies halfway from 1 to 0.5 and gives 0.75.
    float gain;
};

// Minimum 10, maximum 50; the custom curve (10, 1) (30, 0.5) (50, 0).
const RolloffCase kRolloffCases[] = {
    {MODE_3D_LINEARROLLOFF, 5.0f, 1.0f},
    {MODE_3D_LINEARROLLOFF, 30.0f, 0.5f},
    {MODE_3D_LINEARROLLOFF, 60.0f, 0.0f},
    {0, 20.0f, 0.5f},
    {0, 90.0f, 0.2f},
    {MODE_3D_CUSTOMROLLOFF, 20.0f, 0.75f},
    {MODE_3D_CUSTOMROLLOFF, 40.0f, 0.25f},
    {MODE_3D_CUSTOMROLLOFF, 80.0f, 0.0f},
};

class SoundOutputRolloff : public SoundOutput, public testing::WithParamInterface<RolloffCase> {};

TEST_P(SoundOutputRolloff, AttenuatesByItsModel)
{
    const RolloffCase& c = GetParam();
    Sound* placed = makeSound(MODE_3D | MODE_LOOP_NORMAL | c.mode, sine(kRate));
    Channel channel;
    system->playSound(placed, false, &channel);
    channel.set3DMinMaxDistance(10, 50);
    const Vector curve[] = {{10, 1, 0}, {30, 0.5f, 0}, {50, 0, 0}};
    // Set for all the cases, so the other modes also show that they ignore it: at 20 the curve
    // would give 0.75, not 0.5.
    channel.set3DCustomRolloff(curve, 3);
    // The mix follows the gain: the level straight ahead at the distance against the level
    // inside the minimum distance.
    const Vector near{0, 1, 0};
    channel.set3DAttributes(&near, nullptr);
    render(1024);
    const Levels full = render(9600);
    // Straight ahead like the reference position, so the pan is the same in both measurements and
    // the ratio holds the distance alone.
    const Vector ahead{0, c.distance, 0};
    channel.set3DAttributes(&ahead, nullptr);
    float gain = -1;
    // Asked before anything more is rendered, so the gain has to follow from the new position at
    // once.
    channel.getAudibleGain(&gain);
    EXPECT_NEAR(gain, c.gain, 1e-4);
    render(1024);
    const Levels heard = render(9600);
    // Combines the two sides by their power, which makes the ratio independent of how the sound is
    // split between them.
    EXPECT_NEAR(std::hypot(heard.left, heard.right) / std::hypot(full.left, full.right), c.gain, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Models, SoundOutputRolloff, testing::ValuesIn(kRolloffCases));

TEST_F(SoundOutput, VolumeAndGroupVolumeScaleTheLevel)
{
    Sound* tone = makeSound(MODE_2D | MODE_LOOP_NORMAL, sine(kRate));
    Channel channel;
    system->playSound(tone, false, &channel);
    render(1024);
    const double full = render(4800).left;
    ChannelGroup* group = nullptr;
    system->createChannelGroup("music", &group);
    EXPECT_STREQ(group->name(), "music");
    channel.setChannelGroup(group);
    channel.setVolume(0.5f);
    group->setVolume(0.5f);
    render(1024);
    // The two volumes multiply: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(render(4800).left / full, 0.25, 0.01);
}

TEST_F(SoundOutput, FrequencyChangesThePlayingRate)
{
    Sound* tone = makeSound(MODE_2D, sine(kRate));
    Channel channel;
    system->playSound(tone, false, &channel);
    channel.setFrequency(2.0f * kRate);
    render(48000 / 2 + 2400); // a one-second sound at twice its rate is over after half a second
    system->update();
    EXPECT_FALSE(channel.valid());
}

TEST_F(SoundOutput, RefusesSoundsItCannotPlay)
{
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(MODE_2D, SoundInfo{100, 0, kRate, FORMAT_PCM16}, &sound), RESULT_FORMAT);
    EXPECT_EQ(system->createSound(MODE_2D, SoundInfo{100, 3, kRate, FORMAT_PCM16}, &sound), RESULT_FORMAT);
    EXPECT_EQ(system->createSound(MODE_2D, SoundInfo{100, 1, 0, FORMAT_PCM16}, &sound), RESULT_FORMAT);
    EXPECT_EQ(system->createSound(MODE_2D, SoundInfo{100, 1, kRate, 7}, &sound), RESULT_FORMAT);
    EXPECT_EQ(system->createSound(MODE_2D, SoundInfo{0, 1, kRate, FORMAT_PCM16}, &sound),
              RESULT_INVALID_PARAM);
    // A refused call leaves the caller's pointer as it was, still null after all five.
    EXPECT_EQ(sound, nullptr);
}

TEST_F(SoundOutput, EveryChannelInUseRefusesAnother)
{
    Sound* tone = makeSound(MODE_2D | MODE_LOOP_NORMAL, sine(kRate / 10));
    Channel channel;
    // The handle is overwritten each time, but the channels go on playing, because the sound loops
    // and none of them ends.
    for (int i = 0; i < system->maxChannels(); ++i)
        ASSERT_EQ(system->playSound(tone, false, &channel), RESULT_OK);
    EXPECT_EQ(system->playSound(tone, false, &channel), RESULT_NO_CHANNEL);
    // The handle held the last channel started, so the refused call must have cleared it.
    EXPECT_FALSE(bool(channel));
}

TEST_F(SoundOutput, ARingPlaysWhatIsWrittenAheadOfItsCursor)
{
    // Two seconds of 16-bit mono silence; a tone written one second in is heard only then.
    Sound* ring = nullptr;
    // 2 * 22050 samples of two bytes make 88200 bytes, so a byte offset of kRate * 2 is one second
    // into the ring.
    SoundInfo info{std::uint32_t(2 * kRate * 2), 1, kRate, FORMAT_PCM16};
    ASSERT_EQ(system->createRingSound(MODE_3D | MODE_3D_HEADRELATIVE, info, &ring), RESULT_OK);
    Channel channel;
    ASSERT_EQ(system->playSound(ring, false, &channel), RESULT_OK);
    const Vector origin{0, 0, 0};
    channel.set3DAttributes(&origin, nullptr);
    Levels quiet{};
    for (int i = 0; i < 20; ++i) { // 0.2 s
        const Levels l = render(480);
        quiet.left = std::max(quiet.left, l.left);
        system->update();
    }
    EXPECT_LT(quiet.left, 1e-6);
    std::uint32_t cursor = 0;
    channel.getPosition(&cursor);
    // The position is in bytes: 0.2 s is 8820, give or take 882.
    EXPECT_NEAR(double(cursor), 0.2 * kRate * 2, 0.02 * kRate * 2);

    const std::vector<std::int16_t> tone = sine(kRate / 2);
    void *a, *b;
    std::uint32_t la, lb;
    // Half a second of tone takes 22050 bytes from offset 44100 and ends at 66150, inside the
    // ring, so it comes in one piece.
    ASSERT_EQ(ring->lock(kRate * 2, std::uint32_t(tone.size() * 2), &a, &b, &la, &lb), RESULT_OK);
    std::memcpy(a, tone.data(), la);
    ring->unlock(a, b, la, lb);
    double loudest = 0;
    int firstLoud = -1;
    for (int i = 0; i < 150; ++i) { // on to 1.7 s
        const Levels l = render(480);
        if (l.left > 0.05 && firstLoud < 0)
            firstLoud = i;
        loudest = std::max(loudest, l.left);
        system->update();
    }
    EXPECT_GT(loudest, 0.2);
    // Blocks last 0.01 s and 20 were rendered before this loop, so the tone's start at 1.0 s falls
    // in block 80.
    EXPECT_NEAR(firstLoud, 80, 8); // about 1.0 s after the start
    channel.getPosition(&cursor);
    EXPECT_NEAR(double(cursor), 1.7 * kRate * 2, 0.02 * kRate * 2);
}

TEST_F(SoundOutput, ALockThatWrapsComesInTwoPieces)
{
    Sound* ring = nullptr;
    ASSERT_EQ(system->createRingSound(MODE_2D, SoundInfo{1000, 1, kRate, FORMAT_PCM8}, &ring), RESULT_OK);
    void *a, *b;
    std::uint32_t la, lb;
    ASSERT_EQ(ring->lock(900, 300, &a, &b, &la, &lb), RESULT_OK);
    EXPECT_EQ(la, 100u);
    EXPECT_EQ(lb, 200u);
    // With one byte a sample, 900 + 300 runs 200 past the end at 1000. The second piece starts at
    // the beginning of the buffer, 900 bytes before the first.
    EXPECT_EQ(static_cast<std::uint8_t*>(a) - static_cast<std::uint8_t*>(b), 900);
    // An offset equal to the length is refused, not wrapped round to 0.
    EXPECT_EQ(ring->lock(1000, 10, &a, &b, &la, &lb), RESULT_INVALID_PARAM);
}

// Copies four bytes in the machine's own order, so it reads the file's little-endian fields
// correctly on a little-endian machine. The four bytes must lie within the string. Callers mask
// with 0xFFFF where the field is only 16 bits wide, as the upper half then belongs to the next
// field.
std::uint32_t littleWord(const std::string& bytes, size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A headless run's mix: the timed loopback device renders wall-clock time at each update, and with
// a mix file set that is written out as a WAV that is whole once the system is released. Only a
// system initialised after the call on the timed device writes one.
TEST(SoundOutputMixFile, TheTimedLoopbackWritesWhatItRendersToTheFile)
{
    TempDir dir;
    setTimedMixFile(dir.file("mix.wav").c_str());
    System* untimed = nullptr;
    ASSERT_EQ(System::create(&untimed), RESULT_OK);
    ASSERT_EQ(untimed->init(8, 0, DEVICE_LOOPBACK), RESULT_OK);
    untimed->release();
    EXPECT_FALSE(std::filesystem::exists(dir.file("mix.wav"))) << "the untimed loopback writes nothing";

    System* system = nullptr;
    ASSERT_EQ(System::create(&system), RESULT_OK);
    ASSERT_EQ(system->init(8, 0, DEVICE_LOOPBACK_TIMED), RESULT_OK);
    setTimedMixFile(nullptr); // the system keeps the file it opened
    Sound* tone = soundOf(system, MODE_2D | MODE_LOOP_NORMAL, sine(kRate));
    Channel channel;
    ASSERT_EQ(system->playSound(tone, false, &channel), RESULT_OK);
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        system->update();
    }
    // The file is read only after this, since release is what makes it whole, sizes in the header
    // included.
    system->release();

    const std::string wav = readWholeFile(dir.file("mix.wav"));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(wav.compare(8, 8, "WAVEfmt "), 0);
    // The RIFF size leaves out the tag and the size field themselves, which are 8 bytes together.
    EXPECT_EQ(littleWord(wav, 4), wav.size() - 8);
    EXPECT_EQ(littleWord(wav, 22) & 0xFFFF, 2u) << "stereo";
    EXPECT_EQ(littleWord(wav, 24), std::uint32_t(kLoopbackRate));
    EXPECT_EQ(littleWord(wav, 34) & 0xFFFF, 16u) << "bits";
    EXPECT_EQ(wav.compare(36, 4, "data"), 0);
    const std::uint32_t dataBytes = littleWord(wav, 40);
    EXPECT_EQ(dataBytes, wav.size() - 44);
    // Four updates 50 ms apart: at least 0.2 s of frames of two 16-bit samples, and the tone in them.
    EXPECT_GE(dataBytes, std::uint32_t(kLoopbackRate / 5 * 4 * 95 / 100));
    int loudest = 0;
    for (size_t at = 44; at + 2 <= wav.size(); at += 2) {
        std::int16_t sample;
        std::memcpy(&sample, wav.data() + at, 2);
        loudest = std::max(loudest, std::abs(int(sample)));
    }
    // A sine of peak 16384 split evenly by power peaks at about 11600 on each side, so 6000 leaves
    // ample room.
    EXPECT_GT(loudest, 6000) << "the centred half-scale tone";
}

// On a clock of the caller's, the timed device renders exactly that clock's time: steps of 1/1024 s
// are 46.875 frames each, and the parts of a frame carry, so eight steps are 375 frames, not 368.
// Two identical runs on the clock write identical files.
double g_mixSeconds = 0.0;
double mixSeconds()
{
    return g_mixSeconds;
}

std::string timedMixOnSteps(const std::string& path)
{
    // Both runs start from the same time, and 1/1024 is exact in binary, so the sums have no
    // rounding that could make the files differ. The high start also shows that only time since
    // the start is rendered.
    g_mixSeconds = 1000.0;
    setTimedMixClock(mixSeconds);
    setTimedMixFile(path.c_str());
    System* system = nullptr;
    EXPECT_EQ(System::create(&system), RESULT_OK);
    EXPECT_EQ(system->init(8, 0, DEVICE_LOOPBACK_TIMED), RESULT_OK);
    setTimedMixFile(nullptr);
    Channel channel;
    EXPECT_EQ(system->playSound(soundOf(system, MODE_2D | MODE_LOOP_NORMAL, sine(kRate)), false, &channel),
              RESULT_OK);
    for (int step = 0; step < 8; ++step) {
        g_mixSeconds += 1.0 / 1024.0;
        system->update();
    }
    system->update(); // no time has passed: nothing more
    system->release();
    // Takes the test's clock away again so that later systems do not run on one that stands still.
    setTimedMixClock(nullptr);
    return readWholeFile(path);
}

TEST(SoundOutputMixFile, TheTimedLoopbackRendersTheTimeOfItsClock)
{
    TempDir dir;
    const std::string first = timedMixOnSteps(dir.file("first.wav"));
    ASSERT_GT(first.size(), 44u);
    // 375 frames of two channels and two bytes a sample make 1500 bytes.
    EXPECT_EQ(littleWord(first, 40), 375u * kLoopbackChannels * 2);
    EXPECT_EQ(timedMixOnSteps(dir.file("second.wav")), first);
}

TEST(SoundOutputWithoutDevice, UninitialisedSystemRefusesWork)
{
    System* system = nullptr;
    ASSERT_EQ(System::create(&system), RESULT_OK);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(MODE_2D, SoundInfo{100, 1, kRate, FORMAT_PCM16}, &sound),
              RESULT_NOT_INITIALISED);
    EXPECT_EQ(system->update(), RESULT_NOT_INITIALISED);
    // A system with no channels is refused, and release must still work on one that was never
    // initialised.
    EXPECT_EQ(system->init(0, 0, DEVICE_LOOPBACK), RESULT_INVALID_PARAM);
    system->release();
}

} // namespace
