/*
 * Forwards the world objects' HUD requests through one shared table of function pointers, read
 * anew on each call, so a hook takes effect as soon as it is set.
 */
#include "world/WorldHud.h"

namespace worldHud {

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

void setHelpPrompt(s32 icon, const char* text, bool first, bool second)
{
    if (hooks().setHelpPrompt)
        hooks().setHelpPrompt(icon, text, first, second);
}

PuzzleCounterReading puzzleCounter()
{
    return hooks().puzzleCounter ? hooks().puzzleCounter() : PuzzleCounterReading{};
}

void clearPuzzleCounter()
{
    if (hooks().clearPuzzleCounter)
        hooks().clearPuzzleCounter();
}

} // namespace worldHud
