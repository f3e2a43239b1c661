// Writers of the sound module's resources: 'wave' sound definitions (a 64-byte header, then the
// samples inside the resource), 'rvbw' reverb presets (twelve words), and music streams: 'musc'
// records whose sample data go into the file's streamed data, each stream's data starting on the
// 4096-byte alignment of 'mdat', the type of music sample data. Also the reader of PCM ".wav"
// files that the manifest's sound entries name.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <array>
#include <string>
#include <vector>

struct lua_State;

namespace resbuild {

// PCM samples as the sound code plays them: 8-bit data signed, 16-bit data signed little-endian.
struct PcmSamples {
    u32 channels = 1;
    u32 bitsPerSample = 16;
    u32 sampleRate = 22050;
    std::vector<u8> bytes;
};

// formatCode 7 lets a sound of any channel count play in 3D.
ResourceData writeSoundDefinition(const PcmSamples& samples, u8 formatCode = 0);
ResourceData writeReverbPreset(const std::array<u32, 12>& values);

// A sine tone of the given seconds, frequency and peak (0..1), for test and sample sounds.
PcmSamples sineTone(f32 seconds, f32 frequency, f32 peak, u32 sampleRate, u32 channels = 1, u32 bits = 16);

// Reads a PCM ".wav" (8 or 16 bits, any channel count); 8-bit data become signed. False with a
// message when the file is not one.
bool readWaveFile(const std::string& path, PcmSamples& out, std::string& error);

// Manifest entries:
//   { name = "sounds/coin", type = "wave", file = "coin.wav" }            -- format = 7 optional
//   { name = "sounds/beep", type = "wave", tone = { seconds = 0.5, frequency = 880, rate = 22050 } }
//   { name = "reverb/cave", type = "rvbw", values = { 8, 1000, 0, 100, 0, 1490, 830, 0, 7, 0, 11, 0 } }
//   (a reverb preset takes twelve words)
bool writeSoundEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                     std::string& error);
bool writeReverbEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                      std::string& error);

constexpr u32 kMusicDataAlignment = 4096;

class MusicStreamSet {
public:
    // formatCode 0 for 8-bit and 1 for 16-bit samples; formatData are the 92 further bytes.
    void add(const std::string& name, const PcmSamples& samples, const std::vector<u8>& formatData = {});
    // Adds the records and the type entries of 'musc' and 'mdat', and sets the file's stream data.
    void addTo(ResourceFileWriter& writer) const;

private:
    struct Stream {
        std::string name;
        PcmSamples samples;
        std::vector<u8> formatData;
    };
    std::vector<Stream> streams;
};

} // namespace resbuild
