// Stand-ins for what the device and its window ask of the user interface, until it lands: the
// pause menu's open flag and the interface's scale values. Each keeps the shape its owner's
// interface will have and the simplest behaviour that owner gives; the interface work replaces
// them.
#pragma once

#include "core/Types.h"

// Stand-in for the in-game pause menu's open flag.
struct PauseMenuStub {
    static inline bool open = false;
};

// The user interface's scale values, rewritten after a resolution change.
extern f32 uiAspectX;
extern f32 uiAspectY;
extern f32 uiAspectXScaled;
