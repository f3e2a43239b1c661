/*
 * Checks that a sound definition whose sample or lip data reach outside its resource is refused,
 * and that loudness read from lip data stays within the samples. The death tests damage one field
 * of a well-formed resource and load it from a file, expecting the process to exit. The other
 * tests lay out a definition in memory and call the check and the lookup directly, which allows
 * extreme values to be tried cheaply.
 */
#include "audio/SoundDefinition.h"

#include "audio/SoundSystem.h"
#include "core/ResourceFile.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SoundResourceWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(SoundDefinitionDeathTest, SamplesOutsideTheResourceAreRefusedAtLoad)
{
    TempDir dir;
    resbuild::ResourceData data = resbuild::writeSoundDefinition(resbuild::sineTone(0.01f, 440, 0.5f, 8000));
    data.setU32(0x34, data.u32At(0x34) + 1); // one byte more than the resource holds
    resbuild::ResourceFileWriter writer;
    writer.add("sounds/long", kSoundDefinitionTag, data);
    writeResourceFile("bad.res", writer);
    SoundSystem::system(); // the sound module is part of this program
    EXPECT_EXIT(loadResourceFile("bad.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "sound definition: sample data reach outside the resource");
}

TEST(SoundDefinitionDeathTest, AnOffsetBeforeTheResourceIsRefused)
{
    TempDir dir;
    resbuild::ResourceData data = resbuild::writeSoundDefinition(resbuild::sineTone(0.01f, 440, 0.5f, 8000));
    // The offset is signed, so this points 4096 bytes backwards. Testing only the far end of the
    // resource would let it through.
    data.setU32(0x38, u32(-0x1000));
    resbuild::ResourceFileWriter writer;
    writer.add("sounds/back", kSoundDefinitionTag, data);
    writeResourceFile("back.res", writer);
    EXPECT_EXIT(loadResourceFile("back.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "sound definition: sample data reach outside the resource");
}

TEST(SoundDefinitionDeathTest, LipSamplesOutsideTheResourceAreRefusedAtLoad)
{
    TempDir dir;
    resbuild::LipData lip;
    // Duration, period, peak and count must all be above 0, or the lip data would count as none
    // and the damaged count would not be looked at.
    lip.duration = 0.2f;
    lip.period = 0.1f;
    lip.peak = 9;
    lip.samples = {9, 9};
    resbuild::ResourceData data =
        resbuild::writeSoundDefinition(resbuild::sineTone(0.01f, 440, 0.5f, 8000), 0, &lip);
    data.setU32(0x18, 3); // one sample more than the resource holds
    resbuild::ResourceFileWriter writer;
    writer.add("sounds/lips", kSoundDefinitionTag, data);
    writeResourceFile("lips.res", writer);
    SoundSystem::system();
    EXPECT_EXIT(loadResourceFile("lips.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "sound definition: lip samples reach outside the resource");
}

// A definition without sound samples whose lip samples follow its 64-byte header.
struct LipSound {
    // Sixteen words hold the 64-byte header and the samples are rounded up to whole words: 3
    // samples take (3 + 3) / 4 = 1 word, so 17 in all. Using words also keeps the header aligned.
    explicit LipSound(std::vector<u8> lip, f32 duration, f32 period, u32 peak)
        : words(16 + (lip.size() + 3) / 4)
    {
        SoundDefinition& d = definition();
        // An offset counts from its own field and not from the start of the record, so the field's
        // position is taken off: a field at byte 56 would hold 8 to reach byte 64.
        d.dataOffset = s32(kSoundDefinitionHeaderSize - offsetof(SoundDefinition, dataOffset));
        d.lipDuration = duration;
        d.lipPeriod = period;
        d.lipPeak = peak;
        d.lipCount = s32(lip.size());
        d.lipOffset = s32(kSoundDefinitionHeaderSize - offsetof(SoundDefinition, lipOffset));
        std::memcpy(reinterpret_cast<u8*>(words.data()) + kSoundDefinitionHeaderSize, lip.data(), lip.size());
        // The exact byte count without the rounding, 67 for 3 samples, so that a size one byte too
        // small can be told apart.
        size = kSoundDefinitionHeaderSize + u32(lip.size());
    }
    // A view of the same bytes that check() reads, so a change made through it counts in the next
    // check.
    SoundDefinition& definition() { return *reinterpret_cast<SoundDefinition*>(words.data()); }
    const char* check() { return checkSoundDefinition(words.data(), size); }

    std::vector<u32> words;
    u32 size;
};

TEST(SoundDefinition, LipSamplesMustLieInsideTheResource)
{
    LipSound sound({10, 20, 30}, 0.3f, 0.1f, 30);
    EXPECT_EQ(sound.check(), nullptr);
    // With 66 bytes the third sample lies just outside.
    sound.size -= 1;
    EXPECT_STREQ(sound.check(), "lip samples reach outside the resource");
    sound.size += 1;
    // Extreme offsets in both directions: a position worked out in 32 bits could wrap round and
    // seem to lie inside.
    sound.definition().lipOffset = -0x7FFFFFFF;
    EXPECT_STREQ(sound.check(), "lip samples reach outside the resource");
    sound.definition().lipOffset = 0x7FFFFFFF;
    EXPECT_STREQ(sound.check(), "lip samples reach outside the resource");
    // The offset is made valid again so that the count alone is to blame for the next refusal.
    sound.definition().lipOffset = s32(kSoundDefinitionHeaderSize - offsetof(SoundDefinition, lipOffset));
    sound.definition().lipCount = 0x7FFFFFFF;
    EXPECT_STREQ(sound.check(), "lip samples reach outside the resource");
}

// Any of the four not above 0 means the line has no lip data: nothing is read, so wherever the
// offset points the hook accepts it, and the loudness is 0 without a division.
TEST(SoundDefinition, LipDataWithAFieldNotAbove0AreNone)
{
    // Every comparison with NaN is false, so a test for "not above 0" catches it while a test for
    // "0 or less" would let it pass.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        const char* name;
        s32 count;
        f32 duration, period;
        u32 peak;
    } cases[] = {
        {"no samples", 0, 0.3f, 0.1f, 30},       {"negative count", -3, 0.3f, 0.1f, 30},
        {"no duration", 3, 0.0f, 0.1f, 30},      {"negative duration", 3, -1.0f, 0.1f, 30},
        {"NaN duration", 3, nan, 0.1f, 30},      {"no period", 3, 0.3f, 0.0f, 30},
        {"negative period", 3, 0.3f, -0.1f, 30}, {"NaN period", 3, 0.3f, nan, 30},
        {"no peak", 3, 0.3f, 0.1f, 0},
    };
    for (const Case& c : cases) {
        LipSound sound({10, 20, 30}, c.duration, c.period, c.peak);
        sound.definition().lipCount = c.count;
        // Far outside the 67 bytes, so the check would complain if it looked at the offset at all.
        sound.definition().lipOffset = 0x40000000;
        EXPECT_FALSE(sound.definition().hasLipData()) << c.name;
        EXPECT_EQ(sound.check(), nullptr) << c.name;
        EXPECT_EQ(sound.definition().lipValueAt(0.15f), 0) << c.name;
    }
}

// Samples 0, 100, 200 every 0.1 s over 0.3 s: inside, a time blends its period's sample with the
// next; in the last period (time + period past the duration) its sample stands alone.
TEST(SoundDefinition, LoudnessBlendsNeighbouringSamplesAndHoldsTheLast)
{
    // At 0.15 s the time is halfway between samples 100 and 200, giving 150. At 0.25 s, 0.25 + 0.1
    // passes 0.3, so the last sample 200 is used unblended.
    LipSound sound({0, 100, 200}, 0.3f, 0.1f, 200);
    const SoundDefinition& d = sound.definition();
    struct Case {
        f32 time;
        s32 value;
    } cases[] = {
        {-1.0f, 0},  {0.0f, 0},    {0.05f, 50},
        {0.1f, 100}, {0.15f, 150}, {0.25f, 200},
        {0.3f, 200}, {5.0f, 200},  {std::numeric_limits<f32>::quiet_NaN(), 0},
    };
    // A tolerance of 1 is needed because rounding in the float steps can put a blend just below a
    // whole number, which truncation then lowers by one.
    for (const Case& c : cases)
        EXPECT_NEAR(d.lipValueAt(c.time), c.value, 1) << c.time;
    // Truncated, not rounded: a quarter of the way from 0 to 3 is 0.75.
    LipSound small({0, 3, 3}, 0.3f, 0.1f, 3);
    EXPECT_EQ(small.definition().lipValueAt(0.025f), 0);
}

// Extreme periods and durations read inside the samples and give values inside their range.
TEST(SoundDefinition, ExtremeTimingsStayInsideTheSamples)
{
    // Dividing by the smallest float overflows to infinity, and infinity by infinity gives NaN;
    // neither may be turned into a sample index.
    const f32 big = std::numeric_limits<f32>::max(), tiny = std::numeric_limits<f32>::denorm_min();
    const f32 inf = std::numeric_limits<f32>::infinity();
    for (f32 duration : {tiny, 1.0f, big, inf})
        for (f32 period : {tiny, 0.5f, big, inf})
            for (f32 time : {0.0f, 0.7f, 1e30f, big, inf}) {
                // The first sample equals the peak, so a blend that overshoots in either direction
                // would leave the range 0 to 255.
                LipSound sound({255, 9}, duration, period, 255);
                const s32 value = sound.definition().lipValueAt(time);
                EXPECT_TRUE(value >= 0 && value <= 255) << duration << " " << period << " " << time;
            }
}

} // namespace
