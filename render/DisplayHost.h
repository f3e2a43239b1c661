// What the device's window and the display-mode choice ask of the running application: whether
// the game is paused, pausing and unpausing it as the window loses and regains the focus, whether
// its pause menu is open (the game stays paused under it), and the language its messages speak. The application implements it and registers itself while it lives.
#pragma once

#include "core/Types.h"

namespace gfx {

class DisplayHost {
public:
    virtual ~DisplayHost() = default;
    virtual bool isPaused() = 0;
    virtual void pause() = 0;
    virtual void unpause() = 0;
    virtual s32 getLanguage() = 0;
    virtual bool pauseMenuOpen() { return false; }
};

// The registered host; null when no application lives.
DisplayHost* displayHost();
void setDisplayHost(DisplayHost* host);

} // namespace gfx
