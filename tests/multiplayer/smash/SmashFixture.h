// The castle-smash mode's one record and HUD put back to a fresh match before and after each test,
// so the tests of the mode's handlers and builder start from the same state whatever ran before.
#pragma once

#include "multiplayer/smash/MultiSmashGame.h"
#include "ui/hud/MultiHud.h"
#include "world/smash/SmashRecord.h"

#include <gtest/gtest.h>

namespace smashtest {

inline void clearMatch()
{
    smash::SmashRecord& record = smash::smashRecord();
    record.active = false;
    record.state = smash::MS_NONE;
    record.gameType = 0;
    record.targetTowers = 5;
    record.rounds = 3;
    record.castleType[0] = 0;
    record.castleType[1] = 1;
    record.randomIndex = 0;
    record.extraFlag = false;
    record.lastRoundWinner = -1;
    record.turnPlayer = -1;
    record.viewsSwapped = 0;
    record.shotInFlight = false;
    record.windAngle = 0.0f;
    record.pirateEffect = 0.0f;
    for (int side = 0; side < smash::kSides; ++side) {
        record.score[side] = 0;
        record.roundWins[side] = 0;
        record.tripleTime[side] = 0.0f;
        record.oilEffect[side] = 0.0f;
        record.hitFlash[side] = 0.0f;
        for (smash::PieceSlot& slot : record.pieces[side])
            slot = smash::PieceSlot{};
    }
    for (fw::GameObjectBase*& weapon : record.weapons)
        weapon = nullptr;
    for (int side = 0; side < smash::kSides; ++side) {
        record.cameras[side].reset();
        record.sideActor[side].reset();
    }
    MultiHud& hud = MultiHud::instance();
    hud.standingTargets[0] = hud.standingTargets[1] = 0;
    for (MinimapMarker& marker : hud.markers)
        marker = MinimapMarker{};
}

// A round in play: active and in MS_PLAY.
inline void startPlay(u32 gameType)
{
    smash::SmashRecord& record = smash::smashRecord();
    record.gameType = gameType;
    record.active = true;
    record.state = smash::MS_PLAY;
}

inline int usedSlots(bool side0)
{
    int used = 0;
    for (const smash::PieceSlot& slot : smash::smashRecord().pieces[side0 ? 0 : 1])
        used += slot.used ? 1 : 0;
    return used;
}

class SmashTest : public testing::Test {
protected:
    SmashTest() { clearMatch(); }
    ~SmashTest() override { clearMatch(); }
    smash::SmashRecord& record = smash::smashRecord();
    MultiSmashGame& game = MultiSmashGame::instance();
};

} // namespace smashtest
