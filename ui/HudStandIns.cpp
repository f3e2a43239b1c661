/*
 * Keeps the highlight, the puzzle counter and its display state in function-local statics and
 * hands them out by reference, so all callers work on the same objects. Setting up a counter
 * rewrites the counter and the display together.
 */
#include "ui/HudStandIns.h"

#include <strings.h>

namespace hudPickupsStub {

f32& fairyDustHighlight()
{
    static f32 seconds = 0.0f;
    return seconds;
}

PuzzlePickupCounter& puzzleCounter()
{
    static PuzzlePickupCounter counter;
    return counter;
}

} // namespace hudPickupsStub

namespace hudWorldStub {
namespace {

struct PuzzleIcon {
    const char* itemType;
    s32 icon;
};
const PuzzleIcon kPuzzleIcons[] = {
    {"item_coin", kPuzzleIconCoin},
    {"item_shoe", kPuzzleIconShoe},
    {"item_horseshoe", kPuzzleIconHorseshoe},
    {"item_key", kPuzzleIconKey},
};

// Case is ignored, so "ITEM_KEY" gives kPuzzleIconKey. A null type or one not in the table gives
// the general icon.
s32 puzzleIconOf(const char* itemType)
{
    for (const PuzzleIcon& entry : kPuzzleIcons)
        if (itemType && strcasecmp(itemType, entry.itemType) == 0)
            return entry.icon;
    return kPuzzleIconGeneral;
}

const char* textOrEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

HudPuzzleDisplayStub& puzzleDisplay()
{
    static HudPuzzleDisplayStub display;
    return display;
}

void setPuzzlePickupCounter(const char* itemType, bool active, bool showZero, u32 target,
                            const char* variable, const char* onChange, const char* onReached)
{
    PuzzlePickupCounter& counter = hudPickupsStub::puzzleCounter();
    // Progress never carries over: setting up the same counter again also starts from 0.
    counter.count = 0;
    counter.required = target;
    counter.expectedItem.assign(textOrEmpty(itemType));
    counter.variable.assign(textOrEmpty(variable));
    counter.perItemScript.assign(textOrEmpty(onChange));
    counter.doneScript.assign(textOrEmpty(onReached));
    HudPuzzleDisplayStub& display = puzzleDisplay();
    display.active = active ? 1 : 0;
    display.showZeroInHud = showZero ? 1 : 0;
    // Switching the counter off leaves the last icon in place.
    if (active)
        display.icon = puzzleIconOf(itemType);
}

} // namespace hudWorldStub
