/*
 * Turns manifest entries into sound, reverb and music resources. Sound passes through PcmSamples:
 * readSampleSource fills one from a wave file, a note list or a tone, and writeSoundDefinition
 * puts its bytes behind a header, followed by the loudness curve of computeLipData if there is
 * one. Music is collected in a MusicStreamSet instead, whose addTo writes a small record per
 * stream and gathers the samples into one block, so it belongs after the last add. The Lua readers
 * leave the stack as they found it, on failure too.
 */
#include "tools/resbuild/SoundResourceWriter.h"

#include "audio/MusicStreams.h"
#include "audio/SoundDefinition.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace resbuild {

namespace {

constexpr ResourceTag kMusicTag = makeResourceTag("musc");
constexpr ResourceTag kMusicDataTag = makeResourceTag("mdat");
constexpr f64 kPi = 3.14159265358979323846;

u32 littleU32(const u8* p)
{
    // Each byte is widened before its shift, because a top byte of 0x80 or more would reach the
    // sign bit of an int. The bytes 22 56 00 00 give 0x5622, which is 22050.
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

u16 littleU16(const u8* p)
{
    return u16(p[0] | p[1] << 8);
}

// One frame of the value (-1..1) in every channel, in the samples' own format.
void appendSample(PcmSamples& samples, f64 value)
{
    for (u32 c = 0; c < samples.channels; ++c) {
        if (samples.bitsPerSample == 16) {
            // Scaling by 32767 keeps +1 within s16: 0.5 gives 16383.5, rounded to 16384 and stored
            // as 00 40. The value must stay within -1..1 to fit.
            const s16 v = s16(std::lround(value * 32767.0));
            samples.bytes.push_back(u8(u16(v) & 0xFF));
            samples.bytes.push_back(u8(u16(v) >> 8));
        } else {
            samples.bytes.push_back(u8(s8(std::lround(value * 127.0))));
        }
    }
}

} // namespace

namespace {

// One frame's value (-1..1) in one channel.
f64 sampleValue(const PcmSamples& samples, size_t frame, u32 channel)
{
    if (samples.bitsPerSample == 16) {
        const size_t at = (frame * samples.channels + channel) * 2;
        // Dividing by 32768 maps the lowest sample to exactly -1, so no magnitude, and no root
        // mean square made from them, exceeds 1.
        return f64(s16(u16(samples.bytes[at] | samples.bytes[at + 1] << 8))) / 32768.0;
    }
    return f64(s8(samples.bytes[frame * samples.channels + channel])) / 128.0;
}

} // namespace

LipData computeLipData(const PcmSamples& samples, f32 period)
{
    LipData lip;
    const u32 frameBytes = samples.channels * (samples.bitsPerSample == 16 ? 2 : 1);
    // Written as a negation so that a NaN period is refused too.
    if (!(period > 0.0f) || frameBytes == 0 || samples.sampleRate == 0)
        return lip;
    const size_t frames = samples.bytes.size() / frameBytes;
    // At 22050 Hz a period of 0.05 s is 1102.5 frames, rounded to 1103, so one second gives 20
    // values, the last over 1093 frames. The minimum of 1 keeps the loop advancing when the period
    // is shorter than a frame.
    const size_t perPeriod = std::max<size_t>(1, size_t(std::lround(f64(period) * samples.sampleRate)));
    lip.duration = f32(f64(frames) / samples.sampleRate);
    lip.period = period;
    for (size_t first = 0; first < frames; first += perPeriod) {
        const size_t last = std::min(frames, first + perPeriod);
        f64 sum = 0.0;
        for (size_t f = first; f < last; ++f)
            for (u32 c = 0; c < samples.channels; ++c)
                sum += sampleValue(samples, f, c) * sampleValue(samples, f, c);
        // The last run is divided by its own length, so a short tail does not read as quieter. A
        // steady sine of peak 0.5 has a root mean square near 0.354 and is stored as 90.
        const f64 rms = std::sqrt(sum / f64((last - first) * samples.channels));
        lip.samples.push_back(u8(std::min<long>(255, std::lround(rms * 255.0))));
    }
    lip.peak = 1;
    for (u8 value : lip.samples)
        lip.peak = std::max<u32>(lip.peak, value);
    return lip;
}

// The header goes in with its lip fields zero, and they are filled in once the curve's place is
// known; without lip data the zeros remain.
ResourceData writeSoundDefinition(const PcmSamples& samples, u8 formatCode, const LipData* lip)
{
    SoundDefinition header{};
    header.formatCode = formatCode;
    header.channelCount = u8(samples.channels);
    header.bitsPerSample = samples.bitsPerSample;
    header.defaultFrequency = s32(samples.sampleRate);
    header.dataLength = u32(samples.bytes.size());
    header.dataOffset = s32(kSoundDefinitionHeaderSize - offsetof(SoundDefinition, dataOffset));
    ResourceData data;
    data.append(&header, sizeof header);
    data.appendZeros(kSoundDefinitionHeaderSize - u32(sizeof header));
    data.append(samples.bytes.data(), u32(samples.bytes.size()));
    if (lip && !lip->samples.empty()) {
        const u32 start = data.append(lip->samples.data(), u32(lip->samples.size()));
        const auto field = [&](size_t offset, u32 value) { data.setU32(u32(offset), value); };
        u32 word;
        std::memcpy(&word, &lip->duration, 4);
        field(offsetof(SoundDefinition, lipDuration), word);
        std::memcpy(&word, &lip->period, 4);
        field(offsetof(SoundDefinition, lipPeriod), word);
        field(offsetof(SoundDefinition, lipPeak), lip->peak);
        field(offsetof(SoundDefinition, lipCount), u32(lip->samples.size()));
        // Like dataOffset, this counts from its own field. With 1000 sample bytes the curve starts
        // at 64 + 1000 = 1064, and the word holds 1064 less the position of lipOffset.
        field(offsetof(SoundDefinition, lipOffset), start - u32(offsetof(SoundDefinition, lipOffset)));
    }
    return data;
}

ResourceData writeReverbPreset(const std::array<u32, 12>& values)
{
    ResourceData data;
    for (u32 value : values)
        data.appendU32(value);
    return data;
}

PcmSamples sineTone(f32 seconds, f32 frequency, f32 peak, u32 sampleRate, u32 channels, u32 bits)
{
    PcmSamples samples;
    samples.channels = channels;
    samples.bitsPerSample = bits;
    samples.sampleRate = sampleRate;
    // Any part of a frame is dropped. seconds must not be negative, as u32 cannot hold the result;
    // readSampleSource clamps it first.
    const u32 frames = u32(seconds * f32(sampleRate));
    for (u32 f = 0; f < frames; ++f)
        appendSample(samples, f64(peak) * std::sin(2.0 * kPi * f64(frequency) * f64(f) / f64(sampleRate)));
    return samples;
}

PcmSamples toneSequence(const std::vector<ToneNote>& notes, f32 peak, u32 sampleRate, u32 channels, u32 bits)
{
    PcmSamples samples;
    samples.channels = channels;
    samples.bitsPerSample = bits;
    samples.sampleRate = sampleRate;
    // At 22050 Hz this is 110 frames. The minimum of 1 avoids a division by zero at rates under
    // 200.
    const u32 ramp = std::max(1u, sampleRate / 200); // 5 ms
    for (const ToneNote& note : notes) {
        const u32 frames = u32(std::max(0.0f, note.seconds) * f32(sampleRate));
        for (u32 f = 0; f < frames; ++f) {
            // The factor is 0 on a note's first and last frames. A note too short for both ramps
            // never reaches the full peak: 50 frames against a ramp of 110 get no further than
            // 24/110. With no frames the body does not run, so frames - 1 cannot wrap.
            const f64 envelope = f64(std::min({f, frames - 1 - f, ramp})) / f64(ramp);
            const f64 value =
                f64(peak) * envelope * std::sin(2.0 * kPi * f64(note.frequency) * f64(f) / f64(sampleRate));
            appendSample(samples, value);
        }
    }
    return samples;
}

// Loads the whole file and walks its chunks, passing over those it does not know, so format and
// data may come in either order. After a failure, out may already hold some of the file's values.
bool readWaveFile(const std::string& path, PcmSamples& out, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<u8> bytes;
    u8 buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    std::fclose(file);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + " is not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const u8* chunk = bytes.data() + at;
        const u32 size = littleU32(chunk + 4);
        // The loop condition ensures that at + 8 fits, so the subtraction cannot wrap. The reads
        // and the copy below rely on this check to stay inside bytes.
        if (size > bytes.size() - at - 8) {
            error = path + ": a chunk reaches past the end of the file";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            if (littleU16(chunk + 8) != 1) {
                error = path + ": only PCM data can be read";
                return false;
            }
            out.channels = littleU16(chunk + 10);
            out.sampleRate = littleU32(chunk + 12);
            out.bitsPerSample = littleU16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            out.bytes.assign(chunk + 8, chunk + 8 + size);
            haveData = true;
        }
        // A chunk of odd length is followed by a pad byte that its size does not count: 5 bytes of
        // content advance by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData || (out.bitsPerSample != 8 && out.bitsPerSample != 16) ||
        out.channels == 0) {
        error = path + ": needs a PCM format of 8 or 16 bits and a data chunk";
        return false;
    }
    // Flipping the top bit takes the midpoint 0x80 to 0, 0xFF to 127 and 0x00 to -128.
    if (out.bitsPerSample == 8)
        for (u8& b : out.bytes)
            b = u8(b ^ 0x80); // unsigned in the file, signed in the game
    return true;
}

void MusicStreamSet::add(const std::string& name, const PcmSamples& samples,
                         const std::vector<u8>& formatData)
{
    streams.push_back(Stream{name, samples, formatData});
}

// The records' offsets count from the start of the block built here, not from the start of the
// file. setStreamData replaces the writer's previous block, so a file's streams must all come from
// one set.
void MusicStreamSet::addTo(ResourceFileWriter& writer) const
{
    writer.addType(kMusicTag, 3, 8);
    writer.addType(kMusicDataTag, 3, kMusicDataAlignment);
    std::vector<u8> streamData;
    for (const Stream& stream : streams) {
        // Rounds the end up and fills the gap with zeros: 5000 bytes become 8192, while 0 and
        // exact multiples stay. This must happen before dataOffset is taken from the size.
        streamData.resize((streamData.size() + kMusicDataAlignment - 1) / kMusicDataAlignment *
                          kMusicDataAlignment);
        MusicStreamHeader header{};
        header.formatCode = stream.samples.bitsPerSample == 16 ? 1 : 0;
        header.channelCount = u16(stream.samples.channels);
        header.sampleRate = stream.samples.sampleRate;
        header.dataSize = u32(stream.samples.bytes.size());
        header.dataOffset = u32(streamData.size());
        if (!stream.formatData.empty())
            std::memcpy(header.formatData, stream.formatData.data(),
                        std::min(stream.formatData.size(), sizeof header.formatData));
        streamData.insert(streamData.end(), stream.samples.bytes.begin(), stream.samples.bytes.end());
        ResourceData record;
        record.append(&header, sizeof header);
        writer.add(stream.name.c_str(), kMusicTag, std::move(record));
    }
    writer.setStreamData(std::move(streamData));
}

namespace {

f32 numberField(lua_State* L, int table, const char* key, f32 fallback)
{
    lua_getfield(L, table, key);
    // lua_isnumber also accepts a string that reads as a number; other values, and a missing key,
    // give the fallback.
    const f32 value = lua_isnumber(L, -1) ? f32(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return value;
}

// The notes list at the top of the stack: { frequency, seconds } pairs.
bool readNotes(lua_State* L, std::vector<ToneNote>& notes, std::string& error)
{
    const int list = lua_gettop(L);
    for (int i = 1;; ++i) {
        lua_rawgeti(L, list, i);
        // The first nil ends the list, so an empty list succeeds and yields a sound of no frames.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return true;
        }
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            error = "`notes` must be a list of { frequency, seconds } pairs";
            return false;
        }
        lua_rawgeti(L, -1, 1);
        lua_rawgeti(L, -2, 2);
        // Tested separately because lua_tonumber turns a non-number into 0, which would pass for a
        // rest.
        const bool numbers = lua_isnumber(L, -2) && lua_isnumber(L, -1);
        notes.push_back(ToneNote{f32(lua_tonumber(L, -2)), f32(lua_tonumber(L, -1))});
        lua_pop(L, 3);
        if (!numbers || notes.back().frequency < 0.0f || notes.back().seconds < 0.0f) {
            error = "note " + std::to_string(i) + " needs a frequency and seconds, neither negative";
            return false;
        }
    }
}

bool supportedFormat(const PcmSamples& samples, std::string& error)
{
    if ((samples.bitsPerSample == 8 || samples.bitsPerSample == 16) && samples.channels >= 1 &&
        samples.channels <= 8 && samples.sampleRate >= 1000 && samples.sampleRate <= 192000)
        return true;
    error = "needs 8 or 16 bits, 1 to 8 channels and a rate of 1000 to 192000 Hz";
    return false;
}

} // namespace

// Tries `file`, then `notes`, then `tone`; the first one present in the right type decides, and
// the rest are not looked at.
bool readSampleSource(lua_State* L, int entry, const std::string& folder, PcmSamples& samples,
                      std::string& error)
{
    lua_getfield(L, entry, "file");
    const char* file = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    // The name is copied before the pop, since Lua guarantees the pointer only while the value is
    // on the stack. A relative name is joined without a separator, so folder must end with its
    // own.
    const std::string path = file ? (file[0] == '/' ? std::string(file) : folder + file) : std::string();
    lua_pop(L, 1);
    if (!path.empty())
        return readWaveFile(path, samples, error);
    lua_getfield(L, entry, "notes");
    if (lua_istable(L, -1)) {
        std::vector<ToneNote> notes;
        const bool read = readNotes(L, notes, error);
        lua_pop(L, 1);
        if (!read)
            return false;
        // For notes these settings stand in the entry beside the list, whereas a tone carries them
        // in its own table. samples holds them only until toneSequence replaces it.
        samples.channels = u32(numberField(L, entry, "channels", 1.0f));
        samples.bitsPerSample = u32(numberField(L, entry, "bits", 16.0f));
        samples.sampleRate = u32(numberField(L, entry, "rate", 22050.0f));
        if (!supportedFormat(samples, error))
            return false;
        samples = toneSequence(notes, numberField(L, entry, "peak", 0.5f), samples.sampleRate,
                               samples.channels, samples.bitsPerSample);
        return true;
    }
    lua_pop(L, 1);
    lua_getfield(L, entry, "tone");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        error = "needs a `file` (a PCM .wav), a `tone` or `notes`";
        return false;
    }
    const int tone = lua_gettop(L);
    samples.channels = u32(numberField(L, tone, "channels", 1.0f));
    samples.bitsPerSample = u32(numberField(L, tone, "bits", 16.0f));
    samples.sampleRate = u32(numberField(L, tone, "rate", 22050.0f));
    const f32 seconds = numberField(L, tone, "seconds", 1.0f);
    const f32 frequency = numberField(L, tone, "frequency", 440.0f);
    const f32 peak = numberField(L, tone, "peak", 0.5f);
    lua_pop(L, 1);
    if (!supportedFormat(samples, error))
        return false;
    samples = sineTone(std::max(0.0f, seconds), frequency, peak, samples.sampleRate, samples.channels,
                       samples.bitsPerSample);
    return true;
}

bool writeSoundEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                     std::string& error)
{
    PcmSamples samples;
    if (!readSampleSource(L, entry, folder, samples, error))
        return false;
    lua_getfield(L, entry, "lipSync");
    const int kind = lua_type(L, -1);
    // Absent or false gives a period of 0, for which computeLipData returns no samples and
    // writeSoundDefinition adds nothing.
    const f32 period = kind == LUA_TNUMBER    ? f32(lua_tonumber(L, -1))
                       : lua_toboolean(L, -1) ? kDefaultLipPeriod
                                              : 0.0f;
    lua_pop(L, 1);
    // A period of 0 is refused rather than read as false. Strings and tables are refused as well,
    // although they count as true in the test above.
    if (kind != LUA_TNIL && kind != LUA_TBOOLEAN && !(kind == LUA_TNUMBER && period > 0.0f)) {
        error = "`lipSync` must be true, false or a period in seconds above 0";
        return false;
    }
    const LipData lip = computeLipData(samples, period);
    out = writeSoundDefinition(samples, u8(numberField(L, entry, "format", 0.0f)), &lip);
    return true;
}

bool writeReverbEntry(lua_State* L, int entry, const std::string&, ResourceData& out, std::string& error)
{
    lua_getfield(L, entry, "values");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        error = "needs a `values` list of twelve numbers";
        return false;
    }
    std::array<u32, 12> values{};
    for (int i = 0; i < 12; ++i) {
        lua_rawgeti(L, -1, i + 1);
        // The conversion drops any fraction.
        values[size_t(i)] = u32(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    out = writeReverbPreset(values);
    return true;
}

} // namespace resbuild
