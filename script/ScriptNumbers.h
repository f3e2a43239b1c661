// Numbers at the script boundary: the scripts were written for single-precision numbers, so the
// engine takes every script number as a float and truncates integers toward zero from that float.
#pragma once

#include "core/Truncate.h"
#include "core/Types.h"

// The float a script number stands for.
inline f32 scriptFloat(double value)
{
    return f32(value);
}

// The integer of a script number: its float truncated toward zero, saturating at the s32 range
// (not-a-number gives 0).
inline s32 scriptInteger(double value)
{
    return truncateToS32(f32(value));
}
