// Processor identification: whether the cpuid instruction answers leaves 0 and 1.
#pragma once

namespace os {

// True on processors that identify themselves; false where cpuid is missing or refused.
bool processorIdentifies();

} // namespace os
