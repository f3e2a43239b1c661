// The castle-smash game events and power-ups: one table row per game-event code and per power-up
// kind. The same handlers apply the events raised here and those read from a peer, so every
// field is checked as outside input: a side other than 0 or 1, a code or kind outside the tables
// and a float argument that is not finite do nothing.
#include "core/Random.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "multiplayer/smash/SmashRound.h"
#include "ui/hud/MultiHud.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/GOBMultiWeapon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr Vec3 kUp = {0.0f, 0.0f, 1.0f};
constexpr Vec3 kUnitScale = {1.0f, 1.0f, 1.0f};
constexpr u32 kRebuildPrice = 1000;
constexpr f32 kRebuildDepth = 15.0f; // a rebuilt tower rises from this far below its slot
constexpr f32 kSiteHeight = 25.0f;   // the cleared segment, up from the slot's place
constexpr f32 kSiteMargin = 1.25f;   // added to every half extent of a brick's box
constexpr f32 kQuarterTurnSine = 0.70710677f;

constexpr u32 kNoticeTargetDown = 1;
constexpr u32 kNoticeTowerRebuilt = 2;

constexpr const char* kSideWinsNarration[2] = {"loc/eng/multiplayer03/nar_multiplayer_16",
                                               "loc/eng/multiplayer03/nar_multiplayer_17"};
constexpr const char* kPirateLaugh = "menus/ingame_multiplayer/sounds/pirate_laugh";
constexpr const char* kOilSplat = "menus/ingame_multiplayer/sounds/oil_splat";
constexpr const char* kCowPickup = "menus/ingame_multiplayer/sounds/cow_pickup";
constexpr const char* kTowerRebuilt = "menus/ingame_multiplayer/sounds/crossbow_draw_back";

// The power-up sounds play on voice flags 0.
constexpr u32 kPowerupVoiceFlags = 0;

f32 floatFromWord(u32 word)
{
    f32 value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

bool isSide0(s32 side)
{
    return side == 0;
}

// ---- game events; side is word1, checked to be 0 or 1 for the rows that take one ----

// A place or orientation that is not finite is refused: a rebuilt tower would be placed there.
void registerPiece(MultiSmashGame& game, const NetEvent_GameEvent& event, s32 side)
{
    const Vec3 position = {event.vector[0], event.vector[1], event.vector[2]};
    const Quat orientation = {event.quaternion[0], event.quaternion[1], event.quaternion[2],
                              event.quaternion[3]};
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !quatIsFinite(orientation))
        return;
    game.addPiece(isSide0(side), event.word2 & 0xFFu, event.word3, position, orientation);
}

// A health from a peer that is not finite is dropped, and one outside 0..1 is clamped: the points
// for the loss are the drop times the kind's rate, as an integer.
void setPieceHealth(MultiSmashGame& game, const NetEvent_GameEvent& event, s32 side)
{
    const f32 health = floatFromWord(event.word4);
    if (!std::isfinite(health))
        return;
    game.setPieceHealth(isSide0(side), event.word2, std::clamp(health, 0.0f, 1.0f));
}

void setPieceTarget(MultiSmashGame& game, const NetEvent_GameEvent& event, s32 side)
{
    game.setPieceTarget(isSide0(side), event.word2, event.word3 != 0);
}

// word2: the side's targets still standing; word3 the actors' line selector.
void targetDown(MultiSmashGame& game, const NetEvent_GameEvent& event, s32 side)
{
    if (!game.isPlaying())
        return;
    MultiHud::instance().addNotice(kNoticeTargetDown, static_cast<u32>(side));
    if (event.word2 != 0)
        game.onTargetTowerDown(side, static_cast<s32>(event.word3));
    else
        game.endRound(1 - side);
}

void sideWins(MultiSmashGame& game, const NetEvent_GameEvent&, s32 side)
{
    game.endRound(side);
    playNarration(kSideWinsNarration[side]);
}

void beginCountdown(MultiSmashGame& game, const NetEvent_GameEvent&, s32)
{
    game.setState(smash::MS_COUNTDOWN);
    game.playMusic(0);
}

void setWindAngle(MultiSmashGame& game, const NetEvent_GameEvent& event, s32)
{
    const f32 angle = floatFromWord(event.word4);
    if (std::isfinite(angle))
        game.record().windAngle = angle;
}

void addPoints(MultiSmashGame& game, const NetEvent_GameEvent& event, s32 side)
{
    game.addScore(side, event.word2);
}

// The 1000 points buy the rebuilding of a destroyed target tower (power-up 3).
void buyTowerRebuild(MultiSmashGame& game, const NetEvent_GameEvent&, s32 side)
{
    game.subtractScore(side, kRebuildPrice);
    NetEvent_PowerupEvent rebuild;
    rebuild.side = static_cast<u32>(side);
    rebuild.flag = 0;
    rebuild.kind = 3;
    handlePowerupEvent(rebuild);
}

void towerRebuilt(MultiSmashGame&, const NetEvent_GameEvent&, s32 side)
{
    MultiHud& hud = MultiHud::instance();
    hud.addNotice(kNoticeTowerRebuilt, static_cast<u32>(side));
    hud.incStandingTargets(side);
}

// The marker is kept, aged and given back by the HUD; nothing in the mode changes.
void blastMarker(MultiSmashGame&, const NetEvent_GameEvent& event, s32 side)
{
    MinimapMarker marker;
    initBlastMarker(marker, static_cast<u32>(side), Vec3{event.vector[0], event.vector[1], event.vector[2]});
    MultiHud::instance().addMarker(marker);
}

void setExtraFlag(MultiSmashGame& game, const NetEvent_GameEvent&, s32)
{
    game.record().extraFlag = true;
}
void nextRound(MultiSmashGame& game, const NetEvent_GameEvent&, s32)
{
    game.startNextRound();
}
void leaveMatch(MultiSmashGame& game, const NetEvent_GameEvent&, s32)
{
    game.leaveMatch();
}
void shotOver(MultiSmashGame& game, const NetEvent_GameEvent&, s32)
{
    game.endShot();
}
void turnPressed(MultiSmashGame& game, const NetEvent_GameEvent&, s32)
{
    game.enterTurnRelease();
}
void turnReleased(MultiSmashGame& game, const NetEvent_GameEvent&, s32)
{
    game.swapWeapons();
}

struct GameEventRow {
    bool takesSide;
    void (*apply)(MultiSmashGame& game, const NetEvent_GameEvent& event, s32 side);
};

// By code.
constexpr GameEventRow kGameEvents[] = {
    {true, registerPiece},   {true, setPieceHealth},  {true, setPieceTarget}, {true, targetDown},
    {true, sideWins},        {false, beginCountdown}, {false, setWindAngle},  {true, addPoints},
    {true, buyTowerRebuild}, {true, towerRebuilt},    {true, blastMarker},    {false, setExtraFlag},
    {false, nextRound},      {false, leaveMatch},     {false, shotOver},      {false, turnPressed},
    {false, turnReleased},
};
static_assert(std::size(kGameEvents) == 17, "game event codes 0..16");

// ---- power-ups ----

void loadAmmunition(s32 side, s32 level)
{
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(GOBMultiWeapon::kGroupWeapons, members);
    for (fw::GameObjectBase* member : members) {
        GameObject* object = GameObject::of(member);
        GOBMultiWeapon* weapon = object ? object->asMultiWeapon() : nullptr;
        if (weapon && weapon->side == side)
            weapon->spawnAmmo(level);
    }
}

// Destroys every castle brick whose first body's box, each half extent 1.25 larger, meets the
// vertical segment that the rebuilt tower will rise into.
void clearTowerSite(const Vec3& site)
{
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(GOBSmashable::kGroupSmashables, members);
    const Vec3 margin = {kSiteMargin, kSiteMargin, kSiteMargin};
    for (fw::GameObjectBase* member : members) {
        GameObject* object = GameObject::of(member);
        GOBMultiSmash_Brick* brick = object ? object->asMultiBrick() : nullptr;
        Vec3 position;
        Quat rotation;
        if (!brick || brick->pendingDelete || !brick->getFirstBodyTransform(position, rotation))
            continue;
        if (smashRound::segmentMeetsBox(site, kSiteHeight, position, rotation, brick->extraExtents + margin))
            brick->kill();
    }
}

bool towerStands(u32 groupId)
{
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(GOBMultiSmash_Tower::kGroupTowers, members);
    for (fw::GameObjectBase* member : members) {
        GameObject* object = GameObject::of(member);
        GOBMultiSmash_Tower* tower = object ? object->asMultiTower() : nullptr;
        if (tower && !tower->pendingDelete && static_cast<u32>(tower->pinKey) == groupId)
            return true;
    }
    return false;
}

bool isDestroyedTarget(const smash::PieceSlot& slot)
{
    return slot.used && slot.isTarget && slot.health == 0.0f;
}

// A tower of the slot's piece rises from below its place, with the slot's group id, as a target.
void raiseTower(MultiSmashGame& game, s32 side, const smash::PieceSlot& slot)
{
    clearTowerSite(slot.position);
    const Quat quarter = {0.0f, 0.0f, -kQuarterTurnSine, kQuarterTurnSine};
    Quat facing;
    quatMultiply(facing, slot.orientation, quarter);
    const char* name = getPieceObjectName(game.record().castleType[side], smash::kPieceTower);
    GOBMultiSmash_Tower* tower =
        GOBMultiSmash_Tower::spawn(name, slot.position - kRebuildDepth * kUp, facing, kUnitScale, side);
    if (tower) {
        tower->castleFlags |= GOBSmashable::kCastleStopFollow;
        tower->setBodyActive(true, static_cast<s32>(slot.groupId));
        tower->pinKey = static_cast<s32>(slot.groupId);
        tower->resetIntactness();
        tower->makeTarget();
        tower->raise();
    }
    raiseGameEvent(9, static_cast<u32>(side));
    playSmashSound(kTowerRebuilt, kPowerupVoiceFlags);
}

// Rebuilds one of the side's destroyed target towers, chosen at random among those whose tower is
// gone; with none the price is given back.
void rebuildTower(MultiSmashGame& game, s32 side)
{
    const smash::PieceSlot* slots = game.record().castle(isSide0(side));
    const int destroyed =
        static_cast<int>(std::count_if(slots, slots + smash::kPieceSlots, isDestroyedTarget));
    if (destroyed > 0) {
        int skip =
            std::clamp(static_cast<int>(randomRange(0.0f, static_cast<f32>(destroyed))), 0, destroyed - 1);
        for (int i = 0; i < smash::kPieceSlots; ++i) {
            const smash::PieceSlot& slot = slots[i];
            if (!isDestroyedTarget(slot))
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            if (towerStands(slot.groupId))
                continue;
            raiseTower(game, side, slot);
            return;
        }
    }
    raiseGameEvent(7, static_cast<u32>(side), kRebuildPrice);
}

void pirateLaugh(MultiSmashGame& game, s32 side)
{
    playSmashSound(kPirateLaugh, kPowerupVoiceFlags);
    if (side == 0)
        game.record().pirateEffect = 1.0f;
}

void oilSplat(MultiSmashGame& game, s32 side)
{
    playSmashSound(kOilSplat, kPowerupVoiceFlags);
    game.record().oilEffect[1 - side] = 1.0f;
}

void goldAmmunition(MultiSmashGame&, s32 side)
{
    loadAmmunition(side, 1);
}

void cowAmmunition(MultiSmashGame&, s32 side)
{
    playSmashSound(kCowPickup, kPowerupVoiceFlags);
    loadAmmunition(side, 2);
}

void fireAmmunition(MultiSmashGame&, s32 side)
{
    loadAmmunition(side, 3);
}
void points500(MultiSmashGame& game, s32 side)
{
    game.postGameEvent(side, 500);
}
void points1000(MultiSmashGame& game, s32 side)
{
    game.postGameEvent(side, 1000);
}
void triplePoints(MultiSmashGame& game, s32 side)
{
    game.startTripleTime(side);
}

// By kind - 1.
constexpr void (*kPowerups[])(MultiSmashGame& game, s32 side) = {
    pirateLaugh,    oilSplat,  rebuildTower, goldAmmunition, cowAmmunition,
    fireAmmunition, points500, points1000,   triplePoints,
};
static_assert(std::size(kPowerups) == 9, "power-up kinds 1..9");

} // namespace

namespace smashRound {

bool segmentMeetsBox(const Vec3& from, f32 height, const Vec3& centre, const Quat& rotation,
                     const Vec3& halfExtents)
{
    const Quat inverse = {-rotation.x, -rotation.y, -rotation.z, rotation.w};
    Vec3 start;
    Vec3 direction;
    quatRotateVector(start, inverse, from - centre);
    quatRotateVector(direction, inverse, height * kUp);
    f32 enter = 0.0f;
    f32 leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const f32 s = start[axis];
        const f32 d = direction[axis];
        const f32 h = halfExtents[axis];
        if (std::fabs(d) < 1e-9f) {
            if (s < -h || s > h)
                return false;
            continue;
        }
        f32 t0 = (-h - s) / d;
        f32 t1 = (h - s) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

} // namespace smashRound

void handleGameEvent(const NetEvent_GameEvent& event)
{
    if (event.code >= std::size(kGameEvents))
        return;
    const GameEventRow& row = kGameEvents[event.code];
    if (row.takesSide && event.word1 >= static_cast<u32>(smash::kSides))
        return;
    row.apply(MultiSmashGame::instance(), event, static_cast<s32>(event.word1));
}

void handlePowerupEvent(const NetEvent_PowerupEvent& event)
{
    if (event.flag != 0 || event.side >= static_cast<u32>(smash::kSides))
        return;
    if (event.kind < 1 || event.kind > std::size(kPowerups))
        return;
    kPowerups[event.kind - 1](MultiSmashGame::instance(), static_cast<s32>(event.side));
}
