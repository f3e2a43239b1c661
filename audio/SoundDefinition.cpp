#include "audio/SoundDefinition.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a field's self-relative offset leads, as a byte position in the data; checked in 64 bits
// so that no offset can wrap.
s64 fieldTarget(const SoundDefinition& definition, const s32& field)
{
    return s64(reinterpret_cast<const u8*>(&field) - reinterpret_cast<const u8*>(&definition)) + s64(field);
}

// The period index of a time, clamped to the samples before it becomes an integer: a huge quotient
// must not overflow the conversion.
s32 sampleIndex(f32 quotient, s32 count)
{
    const f32 index = std::floor(quotient);
    if (!(index > 0.0f))
        return 0;
    return index >= f32(count - 1) ? count - 1 : s32(index);
}

} // namespace

bool SoundDefinition::hasLipData() const
{
    // Written as "not above 0" so that a NaN also means none.
    return lipCount > 0 && lipDuration > 0.0f && lipPeriod > 0.0f && lipPeak > 0;
}

s32 SoundDefinition::lipValueAt(f32 time) const
{
    if (!hasLipData())
        return 0;
    const f32 t = time > 0.0f ? std::min(time, lipDuration) : 0.0f; // a NaN time counts as 0
    const u8* lip = lipSamples();
    const s32 i0 = sampleIndex(t / lipPeriod, lipCount);
    if (t + lipPeriod > lipDuration)
        return lip[i0];
    const s32 i1 = sampleIndex((t + lipPeriod) / lipPeriod, lipCount);
    // In doubles: a period near the float range must not overflow the weighted sum.
    const f64 period = f64(lipPeriod);
    const f64 r = std::fmod(f64(t), period);
    if (!(r > 0.0 && r < period) || std::isinf(period)) // on a period's start, or no next period
        return lip[i0];
    return s32((f64(lip[i0]) * (period - r) + f64(lip[i1]) * r) / period);
}

const char* checkSoundDefinition(const void* data, u32 dataSize)
{
    if (dataSize < sizeof(SoundDefinition))
        return "shorter than its header";
    const SoundDefinition& definition = *soundDefinition(data);
    const s64 start = fieldTarget(definition, definition.dataOffset);
    if (start < 0 || start > s64(dataSize) || s64(definition.dataLength) > s64(dataSize) - start)
        return "sample data reach outside the resource";
    if (definition.hasLipData()) {
        const s64 lipStart = fieldTarget(definition, definition.lipOffset);
        if (lipStart < 0 || lipStart > s64(dataSize) || s64(definition.lipCount) > s64(dataSize) - lipStart)
            return "lip samples reach outside the resource";
    }
    return nullptr;
}
