// STAND-INS for what the next-level state asks of the front-end menu state, which is not built
// yet: the shared menu backdrops (load, slide, draw).
// Each keeps the menu state's interface with the "none" answer (nothing loaded, nothing drawn)
// and, while the call log of app/FrameworkStandIns is on, notes the call so tests can check the
// order. The menu state's own work replaces this namespace with the real calls.
#pragma once

#include "core/Types.h"

namespace menuStateStub {
void loadBackdrops();
void updateBackdrops(f32 dt);
void drawBackdrops();
} // namespace menuStateStub
