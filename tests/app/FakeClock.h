// A performance counter that tests move by hand, with a sleep that only moves it, for the frame
// timer.
#pragma once

#include "core/Types.h"

namespace fakeclock {

inline s64 now = 0;
inline s64 countsPerSecond = 64000;
inline int naps = 0;

inline s64 counter()
{
    return now;
}
inline s64 frequency()
{
    return countsPerSecond;
}
inline void sleep(int milliseconds)
{
    ++naps;
    now += countsPerSecond / 1000 * milliseconds;
}

// Starts again at 0 with that many counts a second.
inline void reset(s64 perSecond)
{
    now = 0;
    countsPerSecond = perSecond;
    naps = 0;
}

} // namespace fakeclock
