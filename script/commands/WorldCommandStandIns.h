// STAND-IN for what the world-object, HUD and game commands ask of work not built yet: the views
// of the enemy cart and the cannon, and the HUD's level title and help text (its puzzle-pickup
// counter is ui/HudStandIns.h's). Each keeps its owner's interface with the simplest behaviour: a
// view exists only where a test attached one, so the game's own objects answer none (the coin
// pickups are world/WorldObjectStandIns.h's). The world objects and the HUD replace these
// namespaces.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "ui/HudStandIns.h"

#include <string>
#include <vector>

namespace fw {
class GameObjectBase;
}
namespace zym {
class Cell;
}

namespace worldObjectViewsStub {

struct EnemyCartView {
    f32 distAheadOfPlayer = 0.0f;
    f32 maxThrowDst = 0.0f;
    f32 throwPeriod = 0.0f;
    f32 accelScaler = 0.0f;
    u8 forceThrow = 0; // requests the cart's next update takes up
    u8 forceTaunt = 0;
};

struct CannonView {
    f32 fireClock = 0.0f; // 1000000 fires on the next update; negative: automatic fire off
};

// The object's view of that kind; null for an object without one (every object of the game until
// the world objects exist). The views are the tests', attached by object and not owned.
EnemyCartView* enemyCart(const fw::GameObjectBase* object);
CannonView* cannon(const fw::GameObjectBase* object);

void attach(const fw::GameObjectBase* object, EnemyCartView* view);
void attach(const fw::GameObjectBase* object, CannonView* view);
void reset(); // every view forgotten

} // namespace worldObjectViewsStub

// The HUD's level title and help text (the puzzle-pickup counter's set-up and display, with the
// counter itself, are ui/HudStandIns.h's).
constexpr int kHudTitleKeyCapacity = 16; // 15 characters
constexpr int kHudHelpKeyCapacity = 24;  // 23 characters

struct HudLevelTitleStub {
    FixedString<kHudTitleKeyCapacity> titleKey;
    FixedString<kHudTitleKeyCapacity> locationKey;
    f32 displayClock = 0.0f; // 0: not shown
};
namespace hudWorldStub {
HudLevelTitleStub& levelTitle();
FixedString<kHudHelpKeyCapacity>& helpKey();
void reset(); // the title, the help text and the puzzle display
} // namespace hudWorldStub
