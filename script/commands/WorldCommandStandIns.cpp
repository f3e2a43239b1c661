#include "script/commands/WorldCommandStandIns.h"

#include <map>

namespace worldObjectViewsStub {
namespace {

struct Views {
    std::map<const fw::GameObjectBase*, CannonView*> cannons;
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

CannonView* cannon(const fw::GameObjectBase* object)
{
    return find(views().cannons, object);
}

void attach(const fw::GameObjectBase* object, CannonView* view)
{
    views().cannons[object] = view;
}
void reset()
{
    views() = Views{};
}

} // namespace worldObjectViewsStub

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
