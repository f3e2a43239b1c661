// The application's message popup. The application embeds one; whether a popup is open is
// process-wide (one flag and its companion word), so anything may ask without reaching the
// application. The application's user-interface pass draws it while it is open.
#pragma once

#include "core/Types.h"

class PopupScreen {
public:
    static bool isOpen() { return open != 0; }
    // Closed: the open flag and its companion word cleared.
    void markClosed();
    // Draws the open popup; it has nothing to draw yet.
    void draw();

    static u8 open;
    static u32 openWord; // goes with the open flag; 0 while closed
};
