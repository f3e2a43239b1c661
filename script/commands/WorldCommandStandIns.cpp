/*
 * Holds the title and help text in function-local statics, built on first use and shared by all
 * callers until reset.
 */
#include "script/commands/WorldCommandStandIns.h"

namespace hudWorldStub {

HudLevelTitleStub& levelTitle()
{
    static HudLevelTitleStub title;
    return title;
}
FixedString<kHudHelpKeyCapacity>& helpKey()
{
    static FixedString<kHudHelpKeyCapacity> key;
    return key;
}

void reset()
{
    levelTitle() = HudLevelTitleStub{};
    helpKey().clear();
    puzzleDisplay() = HudPuzzleDisplayStub{};
}

} // namespace hudWorldStub
