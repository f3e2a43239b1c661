// What the "helpnode" node asks of the game's help display, by text key; the interface's help
// display implements it. The scene context holds the game's one (null when it has none).
#pragma once

#include "core/Types.h"

class HelpTextDisplay {
public:
    virtual ~HelpTextDisplay() = default;
    virtual void show(const char* text) = 0;
    virtual void hide(const char* text) = 0;
    virtual void moveSelection(const char* text, s32 direction) = 0; // 1 one way, 0 the other
    virtual s32 selectedAnswer(const char* text) = 0;
    virtual bool isShowing(const char* text) = 0;
};
