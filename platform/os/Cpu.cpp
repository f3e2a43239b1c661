#include "platform/os/Cpu.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace os {

bool processorIdentifies()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid checks the instruction's presence first instead of faulting.
    return __get_cpuid(0, &a, &b, &c, &d) != 0 && __get_cpuid(1, &a, &b, &c, &d) != 0;
#else
    return true; // other processors: nothing to ask, and nothing older than the oldest we build for
#endif
}

} // namespace os
