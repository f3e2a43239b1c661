// The renderer's error boxes: a message chosen by a device error code, or a given text that ends
// the program. The user sees at most one terminal message; every terminal one raises the quit flag.
#pragma once

#include "core/Types.h"

namespace gfx {

constexpr u32 kErrorTerminal = 1;

// Texts of the device error codes; the generic text for any other code.
const char* deviceErrorText(u32 code);

// Unless a terminal message was shown: the code's text (kind 1: the shown flag, the exit line, the
// quit flag) in a box captioned with the application title. Returns.
void showDeviceError(u32 code, u32 kind);
// Unless a terminal message was shown: the text likewise, then the process ends with exit code 0.
// With one shown before it returns at once.
void fatalDeviceMessage(const char* text, u32 kind);

} // namespace gfx
