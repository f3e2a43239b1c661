// STAND-IN for the game's help display, until the interface's help texts are built: the
// operations the "helpnode" node and the game call on it, by text key. The game instance holds
// one (null when there is none). The interface's HelpDisplay replaces this header.
#pragma once

#include "core/Types.h"

class HelpDisplayStub {
public:
    virtual ~HelpDisplayStub() = default;
    virtual void show(const char* text) = 0;
    virtual void hide(const char* text) = 0;
    virtual void moveSelection(const char* text, s32 direction) = 0; // 1 one way, 0 the other
    virtual s32 selectedAnswer(const char* text) = 0;
    virtual bool isShowing(const char* text) = 0;
};
