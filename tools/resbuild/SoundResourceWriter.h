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

// The lip data of a spoken line: one loudness sample (0..255, the root mean square of the period's
// samples over every channel, full scale 255) per period, and the loudest of them as the peak.
struct LipData {
    f32 duration = 0.0f; // seconds of sound
    f32 period = 0.0f;   // seconds
    u32 peak = 0;
    std::vector<u8> samples;
};
constexpr f32 kDefaultLipPeriod = 0.05f; // seconds

// No samples for a silent-length sound or a period not above 0. The peak is at least 1, so that a
// silent line still has lip data and keeps the jaw shut.
LipData computeLipData(const PcmSamples& samples, f32 period);

// formatCode 7 lets a sound of any channel count play in 3D. Lip data, when given and not empty,
// follow the samples.
ResourceData writeSoundDefinition(const PcmSamples& samples, u8 formatCode = 0, const LipData* lip = nullptr);
ResourceData writeReverbPreset(const std::array<u32, 12>& values);

// A sine tone of the given seconds, frequency and peak (0..1), for test and sample sounds.
PcmSamples sineTone(f32 seconds, f32 frequency, f32 peak, u32 sampleRate, u32 channels = 1, u32 bits = 16);

struct ToneNote {
    f32 frequency; // Hz; 0 is a rest
    f32 seconds;
};
// Sine notes one after another, each faded in and out over a few milliseconds so that the joins
// do not click.
PcmSamples toneSequence(const std::vector<ToneNote>& notes, f32 peak, u32 sampleRate, u32 channels = 1,
                        u32 bits = 16);

// Reads a PCM ".wav" (8 or 16 bits, any channel count); 8-bit data become signed. False with a
// message when the file is not one.
bool readWaveFile(const std::string& path, PcmSamples& out, std::string& error);

// The samples an entry names: a PCM ".wav" `file`, a `tone` = { seconds, frequency, peak, rate,
// channels, bits }, or `notes` = { { frequency, seconds }, ... } with the entry's own peak (0.5),
// rate (22050), channels (1) and bits (16). False with a message when it names none of them.
bool readSampleSource(lua_State* L, int entry, const std::string& folder, PcmSamples& out,
                      std::string& error);

// Manifest entries:
//   { name = "sounds/coin", type = "wave", file = "coin.wav" }            -- format = 7 optional
//   { name = "sounds/beep", type = "wave", tone = { seconds = 0.5, frequency = 880, rate = 22050 } }
//   { name = "loc/eng/sounds/hello", type = "wave", notes = { ... }, lipSync = true }
//   (`lipSync` adds the lip data a speaking character's jaw follows: true samples the loudness
//   every 0.05 s, a number is the period in seconds; absent or false, the sound has none)
//   { name = "reverb/cave", type = "rvbw", values = { 8, 1000, 0, 100, 0, 1490, 830, 0, 7, 0, 11, 0 } }
//   (a reverb preset takes twelve words)
// Music streams, the 'musc' entries the music player queues by name, take their samples the same
// ways; their data go into the file's streamed data (see MusicStreamSet below), so a streams file
// such as "streams.res" is a manifest of them:
//   { name = "music/drone", type = "musc", tone = { seconds = 2, frequency = 220, rate = 22050 } }
//   { name = "music/tune", type = "musc", peak = 0.4, rate = 22050,
//     notes = { { 523.25, 0.25 }, { 0, 0.125 }, { 659.25, 0.25 }, { 783.99, 0.5 } } }
//   { name = "music/jingle", type = "musc", file = "coin.wav" }
// The themes that play them are script tables (audio/MusicThemeManager.h), each segment's
// `resource` naming a stream.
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
    bool empty() const { return streams.empty(); }

private:
    struct Stream {
        std::string name;
        PcmSamples samples;
        std::vector<u8> formatData;
    };
    std::vector<Stream> streams;
};

} // namespace resbuild
