/*
 * Builds resource files in memory, loads them as an image and checks the sound, music and reverb
 * records found by name and tag. Sounds come from generated tones, from wave files or from Lua
 * manifests written to a temporary directory. Sound definitions carry their samples, and lip data
 * if asked for, inside the record. Music records hold only a header, with the samples in the
 * file's streamed data, so those tests also need the layout that the build reports. Faulty
 * manifests are expected to fail with an error that names the trouble or the entry.
 */
#include "tools/resbuild/SoundResourceWriter.h"

#include "audio/MusicStreams.h"
#include "audio/ReverbState.h"
#include "audio/SoundDefinition.h"
#include "core/ResourceImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaveFile.h"
#include "tests/tools/LoadedImage.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Loaded = LoadedImage;

// Builds the file and loads it under a fixed name. The bytes go out through `file`, which keeps
// them in the caller's scope beside the image.
void load(const resbuild::ResourceFileWriter& writer, Loaded& loaded, std::vector<u8>& file)
{
    file = writer.build();
    loaded.load(file, "sounds.res");
}

TEST(SoundResourceWriter, ASoundDefinitionCarriesItsSamplesInsideTheResource)
{
    resbuild::PcmSamples samples = resbuild::sineTone(0.01f, 440, 0.5f, 8000, 2, 8);
    resbuild::ResourceFileWriter writer;
    writer.add("sounds/tick", kSoundDefinitionTag, resbuild::writeSoundDefinition(samples, 7));
    Loaded loaded;
    std::vector<u8> file;
    load(writer, loaded, file);
    const SoundDefinition* definition = soundDefinition(loaded.find("sounds/tick", kSoundDefinitionTag));
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->formatCode, 7);
    EXPECT_EQ(definition->channelCount, 2);
    EXPECT_EQ(definition->bitsPerSample, 8u);
    EXPECT_EQ(definition->frequency(), 8000u);
    EXPECT_TRUE(definition->allows3D());
    ASSERT_EQ(definition->dataLength, samples.bytes.size());
    // The samples follow the header at once, with no gap, so the header size plus `dataLength` is
    // the full size of a definition without lip data.
    EXPECT_EQ(reinterpret_cast<const u8*>(definition) + kSoundDefinitionHeaderSize, definition->samples());
    EXPECT_EQ(std::memcmp(definition->samples(), samples.bytes.data(), samples.bytes.size()), 0);
    // The exact size passes and one byte less must not, which pins the bounds check to the last
    // sample byte. The third call offers fewer bytes than the header itself takes.
    EXPECT_EQ(checkSoundDefinition(definition, kSoundDefinitionHeaderSize + definition->dataLength), nullptr);
    EXPECT_STREQ(checkSoundDefinition(definition, kSoundDefinitionHeaderSize + definition->dataLength - 1),
                 "sample data reach outside the resource");
    EXPECT_STREQ(checkSoundDefinition(definition, 0x30), "shorter than its header");
}

TEST(SoundResourceWriter, MusicStreamsPutTheirSamplesInTheStreamedData)
{
    resbuild::MusicStreamSet streams;
    const resbuild::PcmSamples first = resbuild::sineTone(0.1f, 440, 0.5f, 22050);
    const resbuild::PcmSamples second = resbuild::sineTone(0.1f, 880, 0.5f, 32000, 2, 8);
    streams.add("music/first", first);
    // The 92 extra bytes become the header's format data; reading back index 91 below shows that
    // the last of them arrived.
    streams.add("music/second", second, std::vector<u8>(92, 5));
    resbuild::ResourceFileWriter writer;
    streams.addTo(writer);
    resbuild::ResourceFileLayout layout;
    // This build is the one that reports the layout. The load() below builds the same writer again
    // for the image, and its bytes aren't needed.
    const std::vector<u8> file = writer.build(&layout);
    Loaded loaded;
    std::vector<u8> unused;
    load(writer, loaded, unused);
    const auto* a =
        static_cast<const MusicStreamHeader*>(loaded.find("music/first", makeResourceTag("musc")));
    const auto* b =
        static_cast<const MusicStreamHeader*>(loaded.find("music/second", makeResourceTag("musc")));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->formatCode, 1);
    EXPECT_EQ(b->formatCode, 0);
    EXPECT_EQ(b->channelCount, 2);
    EXPECT_EQ(b->sampleRate, 32000u);
    EXPECT_EQ(b->formatData[91], 5);
    EXPECT_EQ(a->dataOffset, 0u);
    // The first stream sits at offset 0, which any alignment divides, so only the second one tests
    // the padding between streams.
    EXPECT_EQ(b->dataOffset % resbuild::kMusicDataAlignment, 0u);
    EXPECT_EQ(checkMusicStreamHeader(a, sizeof *a), nullptr);
    // A `dataOffset` counts from the start of the streamed data, so `streamOffset` is added to get
    // a place in the file. The bound is asserted first because the comparison after it reads that
    // far.
    ASSERT_LE(layout.streamOffset + b->dataOffset + b->dataSize, file.size());
    EXPECT_EQ(std::memcmp(&file[layout.streamOffset + b->dataOffset], second.bytes.data(), b->dataSize), 0);
    EXPECT_EQ(std::memcmp(&file[layout.streamOffset + a->dataOffset], first.bytes.data(), a->dataSize), 0);
}

TEST(SoundResourceWriter, WaveFilesAreReadAndEightBitDataMadeSigned)
{
    TempDir dir;
    // The length 3 is given because the last sample is a zero byte, which would otherwise end the
    // string.
    writeWholeFile(dir.file("blip.wav"), waveFile(1, 11025, 8, std::string("\x80\xff\x00", 3)));
    resbuild::PcmSamples samples;
    std::string error;
    ASSERT_TRUE(resbuild::readWaveFile(dir.file("blip.wav"), samples, error)) << error;
    EXPECT_EQ(samples.sampleRate, 11025u);
    EXPECT_EQ(samples.bitsPerSample, 8u);
    // Unsigned bytes centred on 0x80 become signed ones centred on 0: 0x80 - 0x80 = 0x00, 0xff -
    // 0x80 = 0x7f, and 0x00 - 0x80 wraps to 0x80, which is -128.
    EXPECT_EQ(samples.bytes, (std::vector<u8>{0x00, 0x7f, 0x80}));

    writeWholeFile(dir.file("bad.wav"), "RIFF\x10\0\0\0WAVEdata\xff\xff\xff\x7f");
    EXPECT_FALSE(resbuild::readWaveFile(dir.file("bad.wav"), samples, error));
    // Nothing has written `none.wav`, so a file that can't be opened must also end in false.
    EXPECT_FALSE(resbuild::readWaveFile(dir.file("none.wav"), samples, error));
}

TEST(SoundResourceWriter, ManifestsBuildSoundsAndReverbPresets)
{
    TempDir dir;
    // Eight bytes make two frames of 16-bit stereo, at four bytes a frame.
    writeWholeFile(dir.file("blip.wav"), waveFile(2, 22050, 16, std::string(8, '\x01')));
    // The manifest gives `blip.wav` without a directory, so the reader has to find it beside the
    // manifest. The `format` of 7 replaces nothing in the wave file; it ends up as the
    // definition's format code.
    writeWholeFile(dir.file("sounds.lua"), R"(
        return {
            { name = "sounds/blip", type = "wave", file = "blip.wav", format = 7 },
            { name = "sounds/beep", type = "wave", tone = { seconds = 0.5, frequency = 880, rate = 11025 } },
            { name = "reverb/hall", type = "rvbw", values = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
        })");
    resbuild::ResourceFileWriter writer;
    std::string error;
    ASSERT_TRUE(resbuild::readManifest(dir.file("sounds.lua"), writer, error)) << error;
    Loaded loaded;
    std::vector<u8> file;
    load(writer, loaded, file);
    const SoundDefinition* blip = soundDefinition(loaded.find("sounds/blip", kSoundDefinitionTag));
    ASSERT_NE(blip, nullptr);
    EXPECT_EQ(blip->formatCode, 7);
    EXPECT_EQ(blip->channelCount, 2);
    EXPECT_EQ(blip->dataLength, 8u);
    const SoundDefinition* beep = soundDefinition(loaded.find("sounds/beep", kSoundDefinitionTag));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->dataLength, 11024u); // 5512 frames of 16-bit mono: half a second, cut to whole frames
    const auto* hall = static_cast<const ReverbPreset*>(loaded.find("reverb/hall", makeResourceTag("rvbw")));
    ASSERT_NE(hall, nullptr);
    // The last of the twelve values, so a list cut short would show here.
    EXPECT_EQ(hall->values[11], 12u);

    // Neither a file nor a tone nor notes: the entry has no source for its samples.
    writeWholeFile(dir.file("broken.lua"), R"(return { { name = "x", type = "wave" } })");
    resbuild::ResourceFileWriter other;
    EXPECT_FALSE(resbuild::readManifest(dir.file("broken.lua"), other, error));
    EXPECT_NE(error.find("needs a `file`"), std::string::npos);
}

// A line's lip data follow its loudness: a loud note, a rest and a quiet note give loud, silent and
// quiet samples, the loud one the peak, and the load hook accepts the result.
TEST(SoundResourceWriter, LipSyncEntriesCarryLoudnessPerPeriod)
{
    TempDir dir;
    // `lipSync` takes three forms: true uses the default period, a number is the period in
    // seconds, and false leaves the lip data out. The notes of `lines/hello` last 0.5 + 0.25 +
    // 0.25 = 1 second, and a frequency of 0 is a rest.
    writeWholeFile(dir.file("lines.lua"), R"(
        return {
            { name = "lines/hello", type = "wave", peak = 0.8, rate = 8000, lipSync = true,
              notes = { { 440, 0.5 }, { 0, 0.25 }, { 220, 0.25 } } },
            { name = "lines/fast", type = "wave", tone = { seconds = 0.3, rate = 8000 }, lipSync = 0.1 },
            { name = "lines/plain", type = "wave", tone = { seconds = 0.3, rate = 8000 }, lipSync = false },
        })");
    resbuild::ResourceFileWriter writer;
    std::string error;
    ASSERT_TRUE(resbuild::readManifest(dir.file("lines.lua"), writer, error)) << error;
    Loaded loaded;
    std::vector<u8> file;
    load(writer, loaded, file);

    const SoundDefinition* hello = soundDefinition(loaded.find("lines/hello", kSoundDefinitionTag));
    ASSERT_NE(hello, nullptr);
    ASSERT_TRUE(hello->hasLipData());
    EXPECT_FLOAT_EQ(hello->lipDuration, 1.0f);
    EXPECT_FLOAT_EQ(hello->lipPeriod, resbuild::kDefaultLipPeriod);
    // Asserted, since the reads below go up to index 19. Twenty samples over one second put 0.05
    // seconds in each: 0 to 9 cover the first note, 10 to 14 the rest and 15 to 19 the second
    // note.
    ASSERT_EQ(hello->lipCount, 20);
    const u8* lip = hello->lipSamples();
    // A sine of amplitude 0.8 has a root mean square of 0.8 / sqrt 2: 144 of 255.
    EXPECT_NEAR(lip[4], 144, 2);
    EXPECT_EQ(lip[12], 0) << "the rest";
    EXPECT_NEAR(lip[17], 144, 2) << "the second note, as loud";
    EXPECT_EQ(hello->lipPeak, *std::max_element(lip, lip + 20));
    // The pointer difference is signed, hence the cast of the unsigned sum to `s64`.
    EXPECT_GE(lip - reinterpret_cast<const u8*>(hello), s64(kSoundDefinitionHeaderSize + hello->dataLength))
        << "after the sound's own samples";
    // The lip samples end the record, so their offset plus their count of 20 is the smallest size
    // the check may accept; one byte less has to fail.
    const u32 size = u32(lip - reinterpret_cast<const u8*>(hello)) + 20;
    EXPECT_EQ(checkSoundDefinition(hello, size), nullptr);
    EXPECT_STREQ(checkSoundDefinition(hello, size - 1), "lip samples reach outside the resource");

    const SoundDefinition* fast = soundDefinition(loaded.find("lines/fast", kSoundDefinitionTag));
    ASSERT_NE(fast, nullptr);
    // 0.3 seconds at 0.1 a sample.
    EXPECT_EQ(fast->lipCount, 3);
    EXPECT_FLOAT_EQ(fast->lipPeriod, 0.1f);
    const SoundDefinition* plain = soundDefinition(loaded.find("lines/plain", kSoundDefinitionTag));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->hasLipData());

    // The entry has a tone, so the complaint can only be about `lipSync`. Zero and negative
    // periods are refused rather than read as off, which only false or leaving the field out
    // means.
    for (const char* broken : {"lipSync = 0", "lipSync = -0.1", "lipSync = 'yes'"}) {
        writeWholeFile(dir.file("broken.lua"),
                       std::string("return { { name = 'x', type = 'wave', tone = {}, ") + broken + " } }");
        resbuild::ResourceFileWriter other;
        EXPECT_FALSE(resbuild::readManifest(dir.file("broken.lua"), other, error)) << broken;
        EXPECT_NE(error.find("`lipSync`"), std::string::npos) << broken;
    }
}

// Music entries of a manifest become 'musc' records whose samples lie in the streamed data: a
// sequence of notes keeps its rests silent, and the records sit beside the file's other entries.
TEST(SoundResourceWriter, ManifestsBuildMusicStreamsFromNotesAndTones)
{
    TempDir dir;
    writeWholeFile(dir.file("streams.lua"), R"(
        return {
            { name = "music/tune", type = "musc", rate = 8000, peak = 0.5,
              notes = { { 440, 0.25 }, { 0, 0.25 }, { 660, 0.125 } } },
            { name = "music/drone", type = "musc", tone = { seconds = 0.5, frequency = 220, rate = 11025, channels = 2 } },
            { name = "sounds/beep", type = "wave", tone = { seconds = 0.1, frequency = 880 } },
        })");
    resbuild::ResourceFileWriter writer;
    std::string error;
    ASSERT_TRUE(resbuild::readManifest(dir.file("streams.lua"), writer, error)) << error;
    resbuild::ResourceFileLayout layout;
    // As with the streams added by hand, the first build yields the layout and the bytes to look
    // into, and load() builds again for the image.
    const std::vector<u8> file = writer.build(&layout);
    Loaded loaded;
    std::vector<u8> unused;
    load(writer, loaded, unused);
    const auto* tune =
        static_cast<const MusicStreamHeader*>(loaded.find("music/tune", makeResourceTag("musc")));
    const auto* drone =
        static_cast<const MusicStreamHeader*>(loaded.find("music/drone", makeResourceTag("musc")));
    ASSERT_NE(tune, nullptr);
    ASSERT_NE(drone, nullptr);
    EXPECT_NE(loaded.find("sounds/beep", kSoundDefinitionTag), nullptr);
    EXPECT_EQ(tune->formatCode, 1);
    EXPECT_EQ(tune->channelCount, 1);
    EXPECT_EQ(tune->sampleRate, 8000u);
    // Frames per note at 8000 Hz, 0.25 seconds being 2000 and 0.125 being 1000, times two bytes
    // for 16-bit mono: 10000 bytes. The rest takes up room like any note.
    EXPECT_EQ(tune->dataSize, (2000u + 2000u + 1000u) * 2u);
    EXPECT_EQ(drone->channelCount, 2);
    // Half of 11025 is 5512.5, cut to 5512 whole frames, times two channels and two bytes: 22048.
    EXPECT_EQ(drone->dataSize, 5512u * 2u * 2u);
    EXPECT_EQ(drone->dataOffset % resbuild::kMusicDataAlignment, 0u);
    // Keeps the reads of peakOf() inside the file; without it a wrong offset or size would send
    // them past the end.
    ASSERT_LE(layout.streamOffset + tune->dataOffset + tune->dataSize, file.size());
    // Gives the largest absolute sample from `fromFrame` up to but not including `toFrame`. It
    // steps two bytes a frame, so it suits only a 16-bit mono stream such as the tune.
    const auto peakOf = [&](u32 fromFrame, u32 toFrame) {
        int peak = 0;
        for (u32 f = fromFrame; f < toFrame; ++f) {
            const u8* p = &file[layout.streamOffset + tune->dataOffset + f * 2];
            // Joins the low byte first, then goes through `s16` to get the sign back: bytes 0x00
            // 0x80 make 0x8000, which is -32768. The value is widened to int before abs, because
            // 32768 doesn't fit in an `s16`.
            peak = std::max(peak, std::abs(int(s16(u16(p[0] | p[1] << 8)))));
        }
        return peak;
    };
    // A peak of 0.5 is about 16383 of 32767, so the limit leaves a little room for samples that
    // miss the crest.
    EXPECT_GT(peakOf(0, 2000), 16000) << "the first note at half scale";
    EXPECT_EQ(peakOf(2000, 4000), 0) << "the rest";
    EXPECT_GT(peakOf(4000, 5000), 16000) << "the last note";
    // At frame 3 a 440 Hz sine has reached an angle of about 1.04, whose sine of 0.86 times 16383
    // gives the figure without the ramp.
    EXPECT_LT(peakOf(0, 4), 2000) << "notes fade in rather than click"; // 14000 without the ramp

    // In turn: no source at all, a note without a length, a negative length, a bare number in
    // place of a pair, and an unsupported sample size.
    for (const char* broken :
         {R"(return { { name = "m", type = "musc" } })",
          R"(return { { name = "m", type = "musc", notes = { { 440 } } } })",
          R"(return { { name = "m", type = "musc", notes = { { 440, -1 } } } })",
          R"(return { { name = "m", type = "musc", notes = { 440 } } })",
          R"(return { { name = "m", type = "musc", bits = 12, notes = { { 440, 1 } } } })"}) {
        writeWholeFile(dir.file("broken.lua"), broken);
        // A fresh writer for each case, so nothing added by one can affect the next.
        resbuild::ResourceFileWriter other;
        EXPECT_FALSE(resbuild::readManifest(dir.file("broken.lua"), other, error)) << broken;
        // Only the entry's quoted name is looked for, so the wording of the reasons is free to
        // change.
        EXPECT_NE(error.find("\"m\""), std::string::npos) << error;
    }
}

} // namespace
