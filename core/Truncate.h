// Float to integer conversion for values that come from data or scripts, where any float may
// arrive: truncated toward zero, saturating at the ends of the s32 range, not-a-number giving 0.
#pragma once

#include "core/Types.h"

#include <cmath>

inline s32 truncateToS32(f32 value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return 0x7FFFFFFF;
    if (value <= -2147483648.0f)
        return s32(-0x7FFFFFFF - 1);
    return s32(value);
}

// Truncated toward zero and wrapped to 32 bits, as an integer's low word (-1 gives 0xFFFFFFFF,
// 2^32 + 5 gives 5); not-a-number and the infinities give 0.
inline u32 truncateToU32Wrapped(f32 value)
{
    if (!std::isfinite(value))
        return 0;
    double low = std::fmod(std::trunc(double(value)), 4294967296.0);
    if (low < 0.0)
        low += 4294967296.0;
    return u32(low);
}
