// The sound definition: the data of a 'wave' resource, as the sound code reads it. A voice names
// its definition by address; the data stay valid while the resource file is loaded.
//
// Layout (offsets from the start of the data; other bytes are not read):
//   0x04 u8   format code; 7 allows a 3D voice whatever the channel count
//   0x05 u8   channel count; 1 (mono) allows a 3D voice
//   0x08 f32  lip data: their duration in seconds
//   0x0C f32  lip data: the time between two loudness samples, seconds
//   0x10 u32  lip data: not read
//   0x14 u32  lip data: the peak sample value, the loudness of a fully open jaw
//   0x18 s32  lip data: loudness sample count
//   0x1C s32  lip data: offset of the first loudness sample (u8 each), from this field's position
//   0x20 u32  bits per sample: 16 means 16-bit PCM, any other value 8-bit PCM (signed)
//   0x24 s32  default playback frequency in Hz (a negative value is taken as unsigned)
//   0x34 u32  length of the sample data in bytes
//   0x38 s32  offset of the sample data, counted from this field's own position
// The sample data lie inside the resource itself (resbuild writes them after a 64-byte header);
// the load hook refuses a definition whose data reach outside it. A line has lip data only when
// their count, duration, period and peak are all above 0 (any other value means none, so no
// reader divides by them); the load hook then refuses loudness samples that reach outside.
#pragma once

#include "core/ResourceType.h"
#include "core/Types.h"

#include <cstddef>

constexpr ResourceTag kSoundDefinitionTag = makeResourceTag("wave");
constexpr u32 kSoundDefinitionHeaderSize = 64; // what resbuild writes before the samples
constexpr u8 kSoundFormatAny3D = 7;

struct SoundDefinition {
    u8 unused0[4];
    u8 formatCode;
    u8 channelCount;
    u8 unused6[2];
    f32 lipDuration;
    f32 lipPeriod;
    u32 lipUnused;
    u32 lipPeak;
    s32 lipCount;
    s32 lipOffset; // from this field
    u32 bitsPerSample;
    s32 defaultFrequency;
    u8 unused28[12];
    u32 dataLength;
    s32 dataOffset; // from this field

    const u8* samples() const { return reinterpret_cast<const u8*>(&dataOffset) + dataOffset; }
    u32 frequency() const { return u32(defaultFrequency); }
    bool isSixteenBit() const { return bitsPerSample == 16; }
    bool allows3D() const { return channelCount == 1 || formatCode == kSoundFormatAny3D; }

    bool hasLipData() const;
    const u8* lipSamples() const { return reinterpret_cast<const u8*>(&lipOffset) + lipOffset; }
    // The loudness at the time (clamped to 0 .. the duration): the sample of the period the time
    // falls in blended with the next one, truncated; the last period's sample alone near the end.
    // 0 without lip data.
    s32 lipValueAt(f32 time) const;
};
static_assert(sizeof(SoundDefinition) == 0x3C);
static_assert(offsetof(SoundDefinition, lipDuration) == 0x08 &&
              offsetof(SoundDefinition, lipOffset) == 0x1C &&
              offsetof(SoundDefinition, bitsPerSample) == 0x20);

inline const SoundDefinition* soundDefinition(const void* data)
{
    return static_cast<const SoundDefinition*>(data);
}

// Null when the definition of dataSize bytes is sound; else what is wrong with it.
const char* checkSoundDefinition(const void* data, u32 dataSize);
