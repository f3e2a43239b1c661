// Float to integer conversion for values that come from data or scripts, where any float may
// arrive: truncated toward zero, saturating at the ends of the s32 range, not-a-number giving 0.
#pragma once

#include "core/Types.h"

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
