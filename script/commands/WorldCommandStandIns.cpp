#include "script/commands/WorldCommandStandIns.h"

#include "script/commands/PickupCommands.h"

#include <strings.h>

#include <map>

namespace worldObjectViewsStub {
namespace {

struct Views {
    std::map<const fw::GameObjectBase*, EnemyCartView*> carts;
    std::map<const fw::GameObjectBase*, CannonView*> cannons;
    std::map<const fw::GameObjectBase*, PlayerRetryRegionView*> regions;
    std::map<const fw::GameObjectBase*, bool> keeps;
};

Views& views()
{
    static Views all;
    return all;
}

template <typename View>
View* find(const std::map<const fw::GameObjectBase*, View*>& list, const fw::GameObjectBase* object)
{
    const auto found = object ? list.find(object) : list.end();
    return found == list.end() ? nullptr : found->second;
}

} // namespace

EnemyCartView* enemyCart(const fw::GameObjectBase* object)
{
    return find(views().carts, object);
}
CannonView* cannon(const fw::GameObjectBase* object)
{
    return find(views().cannons, object);
}
PlayerRetryRegionView* playerRetryRegion(const fw::GameObjectBase* object)
{
    return find(views().regions, object);
}
bool keepsFromFarAwayKill(const fw::GameObjectBase* object)
{
    const auto found = views().keeps.find(object);
    return found != views().keeps.end() && found->second;
}

void attach(const fw::GameObjectBase* object, EnemyCartView* view)
{
    views().carts[object] = view;
}
void attach(const fw::GameObjectBase* object, CannonView* view)
{
    views().cannons[object] = view;
}
void attach(const fw::GameObjectBase* object, PlayerRetryRegionView* view)
{
    views().regions[object] = view;
}
void setKeep(const fw::GameObjectBase* object, bool keep)
{
    views().keeps[object] = keep;
}
void reset()
{
    views() = Views{};
}

} // namespace worldObjectViewsStub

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
HudPuzzleDisplayStub& puzzleDisplay()
{
    static HudPuzzleDisplayStub display;
    return display;
}

void setPuzzlePickupCounter(const char* itemType, bool active, bool showZero, u32 target,
                            const char* variable, const char* onChange, const char* onReached)
{
    PuzzlePickupCounter& counter = hudPickupsStub::puzzleCounter();
    counter.count = 0;
    counter.required = target;
    counter.expectedItem.assign(textOrEmpty(itemType));
    counter.variable.assign(textOrEmpty(variable));
    counter.perItemScript.assign(textOrEmpty(onChange));
    counter.doneScript.assign(textOrEmpty(onReached));
    HudPuzzleDisplayStub& display = puzzleDisplay();
    display.active = active ? 1 : 0;
    display.showZeroInHud = showZero ? 1 : 0;
    if (active)
        display.icon = puzzleIconOf(itemType);
}

void reset()
{
    levelTitle() = HudLevelTitleStub{};
    helpKey().clear();
    puzzleDisplay() = HudPuzzleDisplayStub{};
}

} // namespace hudWorldStub
