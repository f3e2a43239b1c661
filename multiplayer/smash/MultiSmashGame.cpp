#include "multiplayer/smash/MultiSmashGame.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/Behavior.h"
#include "multiplayer/CameramanBehavior63.h"
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/smash/SmashAppHost.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "script/ScriptCall.h"
#include "ui/hud/MultiHud.h"
#include "ui/hud/PauseMenu.h"
#include "world/characters/Actor.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/GOBMultiWeapon.h"
#include "world/smashables/GOBSmashable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using smash::PieceSlot;
using smash::SmashRecord;

u32 MultiSmashGame::retryCount = 0;

namespace {

// The same 32 numbers on every machine, so both ends of a match draw alike.
constexpr f32 kSharedRandom[32] = {
    0.224485f, 0.460198f, 0.826821f, 0.371113f, 0.394105f, 0.884977f, 0.278219f, 0.7433f,
    0.341579f, 0.292495f, 0.127768f, 0.531664f, 0.225875f, 0.501544f, 0.560526f, 0.885351f,
    0.562035f, 0.408298f, 0.593573f, 0.358818f, 0.137976f, 0.144174f, 0.128693f, 0.694003f,
    0.11903f,  0.015296f, 0.30349f,  0.143653f, 0.076003f, 0.852521f, 0.722059f, 0.284502f,
};

constexpr int kCastleTypes = 3;
constexpr int kPieceNameKinds = 5;
// By piece kind, then castle type.
const char* const kPieceNames[kPieceNameKinds][kCastleTypes] = {
    {"multi_smash_brick_0", "multi_smash_brick_prison_0", "multi_smash_brick_fire_0"},
    {"multi_smash_brick_long_0", "multi_smash_brick_long_0", "multi_smash_brick_long_0"},
    {"multi_smash_brick_long_0", "multi_smash_brick_long_prison_0", "multi_smash_brick_long_fire_0"},
    {"multi_smash_brick_long_0", "multi_smash_brick_long_prison_1", "multi_smash_brick_long_fire_1"},
    {"multi_smash_tower_worst_0", "multi_smash_tower_prison_0", "multi_smash_tower_fire_0"},
};

struct CharacterRow {
    const char* actorObject;
    f32 heightOffset;
    const char* narrationPrefix;
    const char* displayNameKey;
};
const CharacterRow kCharacters[] = {
    {"multi_actor_brolk_knight", 0.6f, "brl", "multichar_0"},
    {"multi_actor_barb", 0.63f, "brb", "multichar_1"},
    {"multi_actor_lirra", 0.6f, "lir", "multichar_2"},
    {"multi_actor_cyclops", 0.7f, "cyl", "multichar_3"},
    {"multi_actor_dwarves", 0.6f, "dwr", "multichar_4"},
};
constexpr u32 kCharacterCount = sizeof(kCharacters) / sizeof(kCharacters[0]);

// Any index past the table plays as the first character.
const CharacterRow& characterRow(u32 character)
{
    return kCharacters[character < kCharacterCount ? character : 0];
}

constexpr const char* kNarrationFormat = "loc/eng/multiplayer03/%s_%s";
constexpr const char* kDisplayNameFormat = "dialogueLines.sec_menus.%s";
constexpr const char* kRoundNarrationFormat = "loc/eng/multiplayer03/nar_multiplayer_%d";
constexpr const char* kNarrationOverview = "loc/eng/multiplayer03/nar_multiplayer_14";
constexpr const char* kNarrationOverviewTimed = "loc/eng/multiplayer03/nar_multiplayer_15";
constexpr const char* kNarrationPlayerWon = "loc/eng/multiplayer03/nar_multiplayer_16";
constexpr const char* kNarrationPlayerLost = "loc/eng/multiplayer03/nar_multiplayer_17";
constexpr const char* kNarrationTenSeconds = "loc/eng/multiplayer03/nar_multiplayer_18";
constexpr const char* kNarrationTie = "loc/eng/multiplayer03/nar_multiplayer03_49";

constexpr u32 kNarrationFlags = 1;
constexpr f32 kTwoPi = 6.2831855f;
constexpr f32 kPinSeconds = 4.0f;
constexpr f32 kActivationRetrySeconds = 2.0f;
constexpr f32 kSampleSeconds = 0.2f;
constexpr u32 kSampledSlots = 3;
constexpr f32 kIntroLineSeconds = 2.25f;
constexpr f32 kOverviewSeconds = 5.603981971740723f;
constexpr f32 kCountdownSeconds = 3.0f;
constexpr f32 kButtonGuardSeconds = 0.5f;
constexpr f32 kTripleSeconds = 15.0f;
constexpr u32 kScoreCap = 1000;
constexpr u32 kTowerRebuildPrice = 1000;
constexpr f32 kAnimBlend = 0.25f;
constexpr s32 kAnimIntroLine = 72;
constexpr s32 kAnimOwnTowerDown = 73;
constexpr s32 kAnimOtherTowerDown = 71;
constexpr s32 kAnimFired = 70;
constexpr s32 kBehaviorPlayDialogue = 16;

enum GameEventCode : u32 {
    kEventPieceAdded = 0,
    kEventPieceHealth = 1,
    kEventPieceTarget = 2,
    kEventPoints = 7,
    kEventBuyTower = 8,
    kEventNextRound = 12,
    kEventLeaveMatch = 13,
    kEventTurnPress = 15,
    kEventTurnRelease = 16,
};

void (*g_gameEventTap)(const NetEvent_GameEvent& event) = nullptr;

bool validSide(s32 side)
{
    return side == 0 || side == 1;
}

s32 otherSide(s32 side)
{
    return side == 0 ? 1 : 0;
}

u32 bitsOf(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Points a piece earns the other side per unit of intactness lost: target towers earn nothing.
f32 pointsPerUnit(const PieceSlot& slot)
{
    switch (slot.kind) {
    case 0:
    case 1:
        return 400.0f;
    case 2:
        return 300.0f;
    case 5:
        return 200.0f;
    case smash::kPieceTower:
        return slot.isTarget ? 0.0f : 600.0f;
    default:
        return 0.0f;
    }
}

PieceSlot* findPiece(PieceSlot* table, u32 groupId)
{
    for (int i = 0; i < smash::kPieceSlots; ++i)
        if (table[i].used && table[i].groupId == groupId)
            return &table[i];
    return nullptr;
}

bool hasDestroyedTarget(const PieceSlot* table)
{
    for (int i = 0; i < smash::kPieceSlots; ++i)
        if (table[i].used && table[i].isTarget && table[i].health == 0.0f)
            return true;
    return false;
}

GameObjectManager::ObjectList groupMembers(s32 group)
{
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(group, members);
    return members;
}

GOBMultiWeapon* asWeapon(fw::GameObjectBase* object)
{
    GameObject* game = GameObject::of(object);
    return game ? game->asMultiWeapon() : nullptr;
}

// The record keeps plain pointers to the round's weapons: only those still in the weapons'
// group are used.
GOBMultiWeapon* liveWeapon(fw::GameObjectBase* object)
{
    if (!object)
        return nullptr;
    const GameObjectManager::ObjectList members = groupMembers(GOBMultiWeapon::kGroupWeapons);
    return std::find(members.begin(), members.end(), object) != members.end() ? asWeapon(object) : nullptr;
}

void speak(fw::GameObjectBase* actor, u32 character, const char* line)
{
    PlayDialogMessage message;
    setMessageText(message.soundRes, MultiSmashGame::instance().getNarrationPath(character, line));
    actor->handleMessage(message);
}

bool runsPlayDialogue(fw::GameObjectBase* actor)
{
    return actor->contains(kBehaviorPlayDialogue);
}

// A released brick group goes back to fixed bodies once every one of its loose members rests;
// false when one still moves (look again later).
bool settleGroup(s32 groupId)
{
    const GameObjectManager::ObjectList members = groupMembers(GOBSmashable::kGroupSmashables);
    for (fw::GameObjectBase* member : members) {
        const GOBSmashable* prop = GOBSmashable::of(member);
        if (prop && !prop->pinned && prop->pinKey == groupId && !prop->isAtRest())
            return false;
    }
    for (fw::GameObjectBase* member : members) {
        GOBSmashable* prop = GOBSmashable::of(member);
        if (prop && !prop->pinned && prop->pinKey == groupId)
            prop->setBodyActive(true, groupId);
    }
    return true;
}

// How much of the piece stands: the towers' own measure, else the share of bricks still near
// their home place and upright.
f32 pieceIntactness(u32 groupId)
{
    f32 total = 0.0f;
    f32 intact = 0.0f;
    for (fw::GameObjectBase* member : groupMembers(GOBSmashable::kGroupSmashables)) {
        GameObject* game = GameObject::of(member);
        GOBSmashable* prop = GOBSmashable::of(member);
        if (!game || !prop || u32(prop->pinKey) != groupId)
            continue;
        if (GOBMultiSmash_Tower* tower = game->asMultiTower()) {
            total += 1.0f;
            intact += tower->intactness();
        } else if (GOBMultiSmash_Brick* brick = game->asMultiBrick()) {
            total += 1.0f;
            Vec3 position;
            Quat rotation;
            if (!brick->getFirstBodyTransform(position, rotation))
                continue;
            const Vec3 away = position - brick->spawnPosition;
            Vec3 up;
            quatAxisZ(up, rotation);
            const f32 upright = up.x * brick->spawnUp.x + up.y * brick->spawnUp.y + up.z * brick->spawnUp.z;
            if (away.x * away.x + away.y * away.y + away.z * away.z < 1.0f && upright > 0.8f)
                intact += 1.0f;
        }
    }
    return intact / std::max(total, 1.0f);
}

} // namespace

// ---- sounds ----

void playSmashSound(const char* name, u32 flags)
{
    const auto* wave = static_cast<const SoundDefinition*>(ResourceManager::find(name, kSoundDefinitionTag));
    if (!wave)
        return;
    SoundVoice* voice = SoundVoices::start(nullptr, wave, flags);
    if (!voice)
        return;
    if (voice->is3D())
        voice->setPosition(Vec3{0.0f, 0.0f, 0.0f});
    voice->play(0.0f);
    voice->release();
}

void playNarration(const char* name)
{
    playSmashSound(name, kNarrationFlags);
}

// ---- the instance ----

MultiSmashGame::MultiSmashGame() = default;

MultiSmashGame& MultiSmashGame::instance()
{
    static MultiSmashGame game;
    return game;
}

bool MultiSmashGame::isPlaying() const
{
    return smash::smashRecord().isPlaying();
}

u32 MultiSmashGame::score(s32 side) const
{
    return validSide(side) ? smash::smashRecord().score[side] : 0;
}

u32 MultiSmashGame::roundWins(s32 side) const
{
    return validSide(side) ? smash::smashRecord().roundWins[side] : 0;
}

f32 MultiSmashGame::tripleTime(s32 side) const
{
    return validSide(side) ? smash::smashRecord().tripleTime[side] : 0.0f;
}

const PieceSlot* MultiSmashGame::pieceSlot(bool side0Castle, int index) const
{
    if (index < 0 || index >= smash::kPieceSlots)
        return nullptr;
    return &smash::smashRecord().pieces[side0Castle ? 0 : 1][index];
}

bool MultiSmashGame::isOnePlayerGame() const
{
    return smash::smashRecord().gameType == kGameTypeOnePlayer;
}

// ---- names and texts ----

const char* getPieceObjectName(u32 castleType, u32 kind)
{
    const SmashRecord& r = smash::smashRecord();
    if (r.gameType == kGameTypeOnePlayer)
        castleType = r.castleType[0];
    if (castleType >= u32(kCastleTypes) || kind >= u32(kPieceNameKinds))
        return "";
    return kPieceNames[kind][castleType];
}

const char* getActorObjectName(u32 character)
{
    return characterRow(character).actorObject;
}

f32 getActorHeightOffset(u32 character)
{
    return characterRow(character).heightOffset;
}

const char* MultiSmashGame::getNarrationPath(u32 character, const char* line)
{
    char* path = record().narrationPath;
    std::snprintf(path, smash::kNarrationPathCapacity, kNarrationFormat,
                  characterRow(character).narrationPrefix, line ? line : "");
    return path;
}

const char* getCharacterDisplayName(u32 character)
{
    char* key = smash::smashRecord().narrationPath;
    std::snprintf(key, smash::kNarrationPathCapacity, kDisplayNameFormat,
                  characterRow(character).displayNameKey);
    return getTextByKey(key);
}

// ---- random numbers and wind ----

f32 MultiSmashGame::nextSharedRandom()
{
    SmashRecord& r = record();
    if (r.randomIndex >= 32)
        r.randomIndex = 0;
    return kSharedRandom[r.randomIndex++];
}

Vec3 computeWind(f32 angle)
{
    const f32 x = 1.5f * std::sin(angle) + std::sin(2.0f * angle + 2.5132742f) +
                  0.8f * std::sin(4.0f * angle + 4.3982296f);
    const f32 y = 0.05f * std::sin(angle + 3.7699115f) + 0.03f * std::sin(2.0f * angle + 1.2566371f) +
                  0.02f * std::sin(4.0f * angle + 1.8849558f);
    return Vec3{x, y, 0.0f};
}

// ---- scores ----

void MultiSmashGame::addScore(s32 side, u32 points)
{
    SmashRecord& r = record();
    if (!isPlaying() || !validSide(side))
        return;
    u32& score = r.score[side];
    score += points;
    if (r.gameType == 0 && score > kScoreCap)
        score = kScoreCap;
}

void MultiSmashGame::subtractScore(s32 side, u32 points)
{
    if (!validSide(side))
        return;
    u32& score = record().score[side];
    const s32 left = s32(score - points);
    score = left > 0 ? u32(left) : 0;
}

void MultiSmashGame::postGameEvent(s32 side, u32 points)
{
    if (!validSide(side))
        return;
    if (record().tripleTime[side] != 0.0f)
        points *= 3;
    raiseGameEvent(kEventPoints, u32(side), points);
}

void MultiSmashGame::startTripleTime(s32 side)
{
    if (validSide(side))
        record().tripleTime[side] = kTripleSeconds;
}

void MultiSmashGame::clearHudEffects()
{
    SmashRecord& r = record();
    r.pirateEffect = 0.0f;
    for (int side = 0; side < smash::kSides; ++side) {
        r.oilEffect[side] = 0.0f;
        r.hitFlash[side] = 0.0f;
        r.tripleTime[side] = 0.0f;
    }
}

s32 MultiSmashGame::getMatchWinner() const
{
    const SmashRecord& r = smash::smashRecord();
    const u32 half = r.rounds / 2;
    if (r.roundWins[0] > half)
        return 0;
    if (r.roundWins[1] > half)
        return 1;
    return -1;
}

bool MultiSmashGame::isSideTrailing(s32 side)
{
    if (!validSide(side))
        return false;
    const SmashRecord& r = record();
    const s32 other = otherSide(side);
    switch (r.gameType) {
    case 0:
        return countStandingTargets(other == 0) >= countStandingTargets(side == 0) + 2;
    case 1:
        return r.score[side] + 1000u < r.score[other];
    default:
        return false;
    }
}

u32 MultiSmashGame::countStandingTargets(bool side0Castle)
{
    const PieceSlot* table = record().castle(side0Castle);
    u32 standing = 0;
    for (int i = 0; i < smash::kPieceSlots; ++i)
        if (table[i].used && table[i].kind == smash::kPieceTower && table[i].isTarget &&
            table[i].health != 0.0f)
            ++standing;
    return standing;
}

// ---- pieces ----

void MultiSmashGame::addPiece(bool side0Castle, u32 kind, u32 groupId, const Vec3& position,
                              const Quat& orientation)
{
    PieceSlot* table = record().castle(side0Castle);
    for (int i = 0; i < smash::kPieceSlots; ++i) {
        PieceSlot& slot = table[i];
        if (slot.used)
            continue;
        slot.kind = u8(kind);
        slot.used = true;
        slot.isTarget = false;
        slot.position = position;
        slot.orientation = orientation;
        slot.groupId = groupId;
        slot.health = 1.0f;
        return;
    }
}

void MultiSmashGame::setPieceTarget(bool side0Castle, u32 groupId, bool target)
{
    if (PieceSlot* slot = findPiece(record().castle(side0Castle), groupId))
        slot->isTarget = target;
}

void MultiSmashGame::setPieceHealth(bool side0Castle, u32 groupId, f32 health)
{
    PieceSlot* slot = findPiece(record().castle(side0Castle), groupId);
    // The value may come from a peer: intactness lies in 0..1.
    if (!slot || !std::isfinite(health))
        return;
    health = std::min(std::max(health, 0.0f), 1.0f);
    const f32 drop = std::max(slot->health - health, 0.0f);
    const u32 points = u32(drop * pointsPerUnit(*slot));
    if (points != 0)
        postGameEvent(side0Castle ? 1 : 0, points);
    const f32 change = slot->health - health;
    if ((change > 0.05f || health == 0.0f) && isPlaying())
        smashAppHost::startRumble(side0Castle ? 0 : 1, 0.0f, 1.0f, change, change * 0.1f);
    slot->health = health;
}

void MultiSmashGame::scheduleActivation(u32 groupId)
{
    smash::PendingActivation* entries = record().pendingActivations;
    if (groupId != 0)
        for (int i = 0; i < smash::kPendingActivations; ++i)
            if (entries[i].groupId == groupId) {
                entries[i].delay = kPinSeconds;
                return;
            }
    for (int i = 0; i < smash::kPendingActivations; ++i)
        if (entries[i].groupId == 0) {
            entries[i].groupId = groupId;
            entries[i].delay = kPinSeconds;
            return;
        }
}

void MultiSmashGame::notePinKey(s32 key)
{
    smash::PinKey* keys = record().pinKeys;
    for (int i = 0; i < smash::kPinKeys; ++i)
        if (keys[i].timer > 0.0f && keys[i].key == key) {
            keys[i].timer = kPinSeconds;
            return;
        }
    for (int i = 0; i < smash::kPinKeys; ++i)
        if (keys[i].timer <= 0.0f) {
            keys[i].key = key;
            keys[i].timer = kPinSeconds;
            return;
        }
}

void MultiSmashGame::raisePieceAdded(s32 side, u32 kind, u32 groupId, const Vec3& position,
                                     const Quat& orientation)
{
    raiseGameEvent(kEventPieceAdded, u32(side), kind, groupId, 0, position, orientation);
}

void MultiSmashGame::raisePieceHealth(s32 side, u32 groupId, f32 health)
{
    raiseGameEvent(kEventPieceHealth, u32(side), groupId, 0, bitsOf(health));
}

void MultiSmashGame::raisePieceTarget(s32 side, u32 groupId, bool target)
{
    raiseGameEvent(kEventPieceTarget, u32(side), groupId, target ? 1u : 0u);
}

void MultiSmashGame::samplePieces(f32 dt)
{
    SmashRecord& r = record();
    r.sampleClock += dt;
    if (r.sampleClock < kSampleSeconds)
        return;
    r.sampleClock = 0.0f;
    const auto sampleTable = [&](s32 side) {
        const PieceSlot* table = r.pieces[side];
        for (u32 k = 0; k < kSampledSlots; ++k) {
            const PieceSlot& slot = table[(r.sampleCursor + k) % smash::kPieceSlots];
            if (!slot.used)
                continue;
            const f32 health = pieceIntactness(slot.groupId);
            if (health != slot.health)
                raisePieceHealth(side, slot.groupId, health);
        }
    };
    sampleTable(0);
    r.sampleCursor = (r.sampleCursor + kSampledSlots) % smash::kPieceSlots;
    if (!r.pieces[0][r.sampleCursor].used)
        r.sampleCursor = 0;
    if (r.gameType == kGameTypeOnePlayer)
        return;
    sampleTable(1);
    if (!r.pieces[1][r.sampleCursor].used)
        r.sampleCursor = 0;
}

// ---- raising events ----

void raiseGameEvent(u32 code, u32 word1, u32 word2, u32 word3, u32 word4, const Vec3& vector,
                    const Quat& quaternion)
{
    NetEvent_GameEvent event;
    event.code = code;
    event.word1 = word1;
    event.word2 = word2;
    event.word3 = word3;
    event.word4 = word4;
    event.vector[0] = vector.x;
    event.vector[1] = vector.y;
    event.vector[2] = vector.z;
    event.quaternion[0] = quaternion.x;
    event.quaternion[1] = quaternion.y;
    event.quaternion[2] = quaternion.z;
    event.quaternion[3] = quaternion.w;
    if (g_gameEventTap)
        g_gameEventTap(event);
    handleGameEvent(event);
}

void setGameEventTap(void (*tap)(const NetEvent_GameEvent& event))
{
    g_gameEventTap = tap;
}

// Remaining bodies: the state machine comes in the next step.
void MultiSmashGame::reset() {}
bool MultiSmashGame::start()
{
    return true;
}
void MultiSmashGame::setState(u32 newState)
{
    record().state = newState;
}
void MultiSmashGame::update(f32) {}
void MultiSmashGame::endRound(s32) {}
void MultiSmashGame::leaveMatch() {}
void MultiSmashGame::startNextRound() {}
void MultiSmashGame::playMusic(s32) {}
void MultiSmashGame::endShot() {}
void MultiSmashGame::enterTurnRelease() {}
void MultiSmashGame::swapWeapons() {}
fw::GameObjectBase* MultiSmashGame::getSideObject(s32)
{
    return nullptr;
}
fw::GameObjectBase* MultiSmashGame::getCamera(s32)
{
    return nullptr;
}
CameramanBehavior63* MultiSmashGame::getCameraBehavior(s32)
{
    return nullptr;
}
void MultiSmashGame::setCameraModes(s32) {}
void MultiSmashGame::onTargetTowerDown(s32, s32) {}
void MultiSmashGame::onWeaponFired(fw::GameObjectBase*) {}
void launchMultiplayerLevel(const NetEvent_LaunchGame&) {}
void handleWeaponEvent(const NetEvent_WeaponEvent&) {}
void installSmashHost() {}
