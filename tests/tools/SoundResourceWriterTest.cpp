#include "tools/resbuild/SoundResourceWriter.h"

#include "audio/MusicStreams.h"
#include "audio/ReverbState.h"
#include "audio/SoundDefinition.h"
#include "core/ResourceImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaveFile.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct Loaded {
    Loaded() : image(new ResourceImage) {}
    ~Loaded() { image->release(); }
    const void* find(const char* name, ResourceTag tag) const
    {
        const ResourceDirectoryEntry* entry =
            ResourceDirectory::find(resourceDirectory(image->area, image->header()), name);
        return entry && entry->tag == tag ? entry->data.get() : nullptr;
    }
    std::unique_ptr<ResourceImage> image;
};

void load(const resbuild::ResourceFileWriter& writer, Loaded& loaded, std::vector<u8>& file)
{
    file = writer.build();
    ResourceTypeRegistry registry;
    registerStandardResourceTypes(registry);
    loadResourceImage(*loaded.image, file.data(), file.size(), "sounds.res", registry, true);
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
    EXPECT_EQ(reinterpret_cast<const u8*>(definition) + kSoundDefinitionHeaderSize, definition->samples());
    EXPECT_EQ(std::memcmp(definition->samples(), samples.bytes.data(), samples.bytes.size()), 0);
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
    streams.add("music/second", second, std::vector<u8>(92, 5));
    resbuild::ResourceFileWriter writer;
    streams.addTo(writer);
    resbuild::ResourceFileLayout layout;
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
    EXPECT_EQ(b->dataOffset % resbuild::kMusicDataAlignment, 0u);
    EXPECT_EQ(checkMusicStreamHeader(a, sizeof *a), nullptr);
    ASSERT_LE(layout.streamOffset + b->dataOffset + b->dataSize, file.size());
    EXPECT_EQ(std::memcmp(&file[layout.streamOffset + b->dataOffset], second.bytes.data(), b->dataSize), 0);
    EXPECT_EQ(std::memcmp(&file[layout.streamOffset + a->dataOffset], first.bytes.data(), a->dataSize), 0);
}

TEST(SoundResourceWriter, WaveFilesAreReadAndEightBitDataMadeSigned)
{
    TempDir dir;
    writeWholeFile(dir.file("blip.wav"), waveFile(1, 11025, 8, std::string("\x80\xff\x00", 3)));
    resbuild::PcmSamples samples;
    std::string error;
    ASSERT_TRUE(resbuild::readWaveFile(dir.file("blip.wav"), samples, error)) << error;
    EXPECT_EQ(samples.sampleRate, 11025u);
    EXPECT_EQ(samples.bitsPerSample, 8u);
    EXPECT_EQ(samples.bytes, (std::vector<u8>{0x00, 0x7f, 0x80}));

    writeWholeFile(dir.file("bad.wav"), "RIFF\x10\0\0\0WAVEdata\xff\xff\xff\x7f");
    EXPECT_FALSE(resbuild::readWaveFile(dir.file("bad.wav"), samples, error));
    EXPECT_FALSE(resbuild::readWaveFile(dir.file("none.wav"), samples, error));
}

TEST(SoundResourceWriter, ManifestsBuildSoundsAndReverbPresets)
{
    TempDir dir;
    writeWholeFile(dir.file("blip.wav"), waveFile(2, 22050, 16, std::string(8, '\x01')));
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
    EXPECT_EQ(hall->values[11], 12u);

    writeWholeFile(dir.file("broken.lua"), R"(return { { name = "x", type = "wave" } })");
    resbuild::ResourceFileWriter other;
    EXPECT_FALSE(resbuild::readManifest(dir.file("broken.lua"), other, error));
    EXPECT_NE(error.find("needs a `file`"), std::string::npos);
}

} // namespace
