// STAND-INS for the HUD's notifications until the HUD is built: the help prompt that world
// objects set in each frame in which it applies. It keeps the request as the HUD's record would
// and steps it once a frame as the HUD's draw does; nothing is drawn.
#pragma once

#include "core/String.h"
#include "core/Types.h"

constexpr int kHelpPromptTextCapacity = 64; // 63 characters

struct HelpPromptStub {
    s32 requested = 0; // the icon asked for this frame; 0: none
    s32 current = 0;   // the icon asked for during the last draw; 0: none
    FixedString<kHelpPromptTextCapacity> text;
    bool mash = false;        // the first flag
    bool passThrough = false; // the second flag: game input is left alone
};

namespace Hud {
// The icon, the text (null: empty; cut to 63 characters) and the two flags, for this frame.
void setHelpPrompt(s32 icon, const char* text, bool first, bool second);
// A prompt asked for this frame or shown in the last draw, unless it passes input through.
bool isPromptActive();
} // namespace Hud

namespace hudPromptStub {
HelpPromptStub& prompt();
// The draw's step of the prompt: the request becomes the shown prompt and is consumed.
void drawStep();
void reset();
} // namespace hudPromptStub
