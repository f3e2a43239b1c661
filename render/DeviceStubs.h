// Stand-in for what the device and its window ask of the user interface, until it lands: the
// pause menu's open flag. It keeps the shape its owner's interface will have and the simplest
// behaviour that owner gives; the pause menu's work replaces it.
#pragma once

#include "core/Types.h"

// Stand-in for the in-game pause menu's open flag.
struct PauseMenuStub {
    static inline bool open = false;
};
