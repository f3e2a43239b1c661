// The sound definition: the data of a 'wave' resource, as the sound code reads it. A voice names
// its definition by address; the data stay valid while the resource file is loaded.
//
// Layout (offsets from the start of the data; other bytes are not read):
//   0x04 u8   format code; 7 allows a 3D voice whatever the channel count
//   0x05 u8   channel count; 1 (mono) allows a 3D voice
//   0x20 u32  bits per sample: 16 means 16-bit PCM, any other value 8-bit PCM (signed)
//   0x24 s32  default playback frequency in Hz (a negative value is taken as unsigned)
//   0x34 u32  length of the sample data in bytes
//   0x38 s32  offset of the sample data, counted from this field's own position
// The sample data lie inside the resource itself (resbuild writes them after a 64-byte header);
// the load hook refuses a definition whose data reach outside it.
#pragma once

#include "core/ResourceType.h"
#include "core/Types.h"

constexpr ResourceTag kSoundDefinitionTag = makeResourceTag("wave");
constexpr u32 kSoundDefinitionHeaderSize = 64; // what resbuild writes before the samples
constexpr u8 kSoundFormatAny3D = 7;

struct SoundDefinition {
    u8 unused0[4];
    u8 formatCode;
    u8 channelCount;
    u8 unused6[26];
    u32 bitsPerSample;
    s32 defaultFrequency;
    u8 unused28[12];
    u32 dataLength;
    s32 dataOffset; // from this field

    const u8* samples() const { return reinterpret_cast<const u8*>(&dataOffset) + dataOffset; }
    u32 frequency() const { return u32(defaultFrequency); }
    bool isSixteenBit() const { return bitsPerSample == 16; }
    bool allows3D() const { return channelCount == 1 || formatCode == kSoundFormatAny3D; }
};
static_assert(sizeof(SoundDefinition) == 0x3C);

inline const SoundDefinition* soundDefinition(const void* data)
{
    return static_cast<const SoundDefinition*>(data);
}

// Null when the definition of dataSize bytes is sound; else what is wrong with it.
const char* checkSoundDefinition(const void* data, u32 dataSize);
