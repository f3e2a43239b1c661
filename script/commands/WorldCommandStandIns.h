// STAND-IN for what the world-object, HUD and game commands ask of work not built yet: the views
// of the enemy cart, the cannon and the player-retry region; the keep answers of breakable props and
// complex objects; and the HUD's level title, help text and puzzle-pickup counter set-up. Each keeps
// its owner's interface with the simplest behaviour: a view exists only where a test attached one, so
// the game's own objects answer none. The world objects and the HUD replace these namespaces.
#pragma once

#include "core/Quat.h"
#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"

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

struct PlayerRetryRegionView {
    Vec3 teleportPosition = {0.0f, 0.0f, 0.0f};
    Quat teleportRotation = kQuatIdentity;
    u8 hasTeleportDestination = 0;
};

// The object's view of that kind; null for an object without one (every object of the game until
// the world objects exist). The views are the tests', attached by object and not owned.
EnemyCartView* enemyCart(const fw::GameObjectBase* object);
CannonView* cannon(const fw::GameObjectBase* object);
// Only an object whose class name is "GOBTriggerPlayerRetry".
PlayerRetryRegionView* playerRetryRegion(const fw::GameObjectBase* object);
// A breakable prop whose keep query answers true, or a complex object with its keep flag set.
bool keepsFromFarAwayKill(const fw::GameObjectBase* object);

void attach(const fw::GameObjectBase* object, EnemyCartView* view);
void attach(const fw::GameObjectBase* object, CannonView* view);
void attach(const fw::GameObjectBase* object, PlayerRetryRegionView* view);
void setKeep(const fw::GameObjectBase* object, bool keep);
void reset(); // every view and keep answer forgotten

} // namespace worldObjectViewsStub

// The HUD's level title, help text and the set-up of its puzzle-pickup counter (the counter the
// puzzle pickups count into is hudPickupsStub::puzzleCounter, PickupCommands.h).
constexpr int kHudTitleKeyCapacity = 16; // 15 characters
constexpr int kHudHelpKeyCapacity = 24;  // 23 characters

// The counter's icons by item type; any other type shows the general one.
constexpr s32 kPuzzleIconGeneral = 0;
constexpr s32 kPuzzleIconCoin = 6;
constexpr s32 kPuzzleIconShoe = 7;
constexpr s32 kPuzzleIconHorseshoe = 8;
constexpr s32 kPuzzleIconKey = 9;

struct HudLevelTitleStub {
    FixedString<kHudTitleKeyCapacity> titleKey;
    FixedString<kHudTitleKeyCapacity> locationKey;
    f32 displayClock = 0.0f; // 0: not shown
};
struct HudPuzzleDisplayStub {
    u8 active = 0;
    u8 showZeroInHud = 0;
    s32 icon = kPuzzleIconGeneral; // chosen only when active
};
namespace hudWorldStub {
HudLevelTitleStub& levelTitle();
FixedString<kHudHelpKeyCapacity>& helpKey();
HudPuzzleDisplayStub& puzzleDisplay();
// Hud::setPuzzlePickupCounter: the count back to 0, the texts kept (47 characters each; null
// gives an empty text), the icon chosen from the type when active.
void setPuzzlePickupCounter(const char* itemType, bool active, bool showZero, u32 target,
                            const char* variable, const char* onChange, const char* onReached);
void reset();
} // namespace hudWorldStub
