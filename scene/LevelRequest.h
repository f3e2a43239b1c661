// The game's level request: where the scene leaves what the application does on its next update.
// The warp slot moves the player (the application's pre-update takes it, clears it and warps the
// player there); the level-switch slot changes the level (the pre-update takes it, clears it and
// loads the level of its level path). The game instance owns the holder from start-up to exit;
// the records the slots point at belong to whoever filled them and must outlive the next update.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

namespace fw {

// Where the followed object is put on the application's next update.
struct PlayerPlacement {
    Vec3 position;
    Quat orientation;
    u16 cellId; // kNoCellId: none
};

constexpr int kLevelChangePathCapacity = 260; // 259 characters and the terminator

// The level, cut scene and start spot the application changes to on its next update. The level
// flow loads the level path only.
struct LevelChangeRequest {
    char cutScenePath[kLevelChangePathCapacity];
    char levelPath[kLevelChangePathCapacity];
    char startSpotName[kLevelChangePathCapacity];
};

struct LevelRequestHolder {
    void clear() { *this = LevelRequestHolder(); } // everything back to zero

    u8 flag = 0;
    PlayerPlacement* playerPlacement = nullptr; // the warp slot
    LevelChangeRequest* levelChange = nullptr;  // the level-switch slot
};

} // namespace fw
