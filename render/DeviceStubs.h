// Stand-ins for what the device and its window ask of subsystems not built yet: the application's
// titles, the pause menu's open flag and the user interface's scale values. Each keeps the shape
// its owner's interface will have and the simplest behaviour that owner gives; the interface work
// replaces them.
#pragma once

#include "core/Types.h"

// The application's two texts: the first names the window class and captions the error boxes,
// the second is the window's title.
extern const char* applicationTitle;
extern const char* windowTitle;

// Stand-in for the in-game pause menu's open flag.
struct PauseMenuStub {
    static inline bool open = false;
};

// The user interface's scale values, rewritten after a resolution change.
extern f32 uiAspectX;
extern f32 uiAspectY;
extern f32 uiAspectXScaled;
