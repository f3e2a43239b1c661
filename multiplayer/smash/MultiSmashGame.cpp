/*
 * Runs the two-sided castle smash match. Its state lives in the shared SmashRecord, and update
 * steps it from intro through overview, round intro and countdown to play, then to round over or
 * match over, with separate press and release states for turns. Most changes of play travel as
 * events: raiseGameEvent fills one, shows it to the tap and handles it before returning, so loops
 * that raise events look at the state again. samplePieces measures the castles and raises health
 * changes, and setPieceHealth turns a loss into points for the other side. start must come before
 * the first update, and installSmashHost connects the castle props to the mode.
 */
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
#include "input/MenuInput.h"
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

// Tries lost and started again in the one-player game. The second adds 15 to the time limit and
// the fourth another 35; from the fifth on the back button leaves the level. start and
// leaveOnePlayerLevel zero it.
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

// One row per playable character; the row number is the character number, so the order of
// kCharacters must match what the callers store.
struct CharacterRow {
    const char* actorObject;
    f32 heightOffset;
    // Goes into the first %s of kNarrationFormat, so it has to match the start of the character's
    // sound names.
    const char* narrationPrefix;
    // The last part of the text key built with kDisplayNameFormat.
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
// Used for both waiting tables, the pending activations and the pin keys: a group disturbed again
// within this time starts its four seconds afresh.
constexpr f32 kPinSeconds = 4.0f;
constexpr f32 kActivationRetrySeconds = 2.0f;
// Each sampling pass reads kSampledSlots slots per table, so a long table takes several passes to
// go round and a change can be noticed some fifths of a second late.
constexpr f32 kSampleSeconds = 0.2f;
constexpr u32 kSampledSlots = 3;
constexpr f32 kIntroLineSeconds = 2.25f;
constexpr f32 kOverviewSeconds = 5.603981971740723f;
constexpr f32 kCountdownSeconds = 3.0f;
// Held buttons are ignored for this long after a state begins, so the press that ended the last
// state does not also answer the new one.
constexpr f32 kButtonGuardSeconds = 0.5f;
constexpr f32 kTripleSeconds = 15.0f;
// Equal to kTowerRebuildPrice: in game type 0 a side can save up for one tower and no more.
// Lowering the cap below the price would stop towers being bought.
constexpr u32 kScoreCap = 1000;
constexpr u32 kTowerRebuildPrice = 1000;
constexpr f32 kAnimBlend = 0.25f;
constexpr s32 kAnimIntroLine = 72;
constexpr s32 kAnimOwnTowerDown = 73;
constexpr s32 kAnimOtherTowerDown = 71;
constexpr s32 kAnimFired = 70;
constexpr s32 kBehaviorPlayDialogue = 16;

// The numbers travel in NetEvent_GameEvent::code, so both ends must agree on them: add new codes
// without renumbering these.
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

// Called by raiseGameEvent before the event is handled, so it sees the record as it was before the
// event. Null means no tap.
void (*g_gameEventTap)(const NetEvent_GameEvent& event) = nullptr;

bool validSide(s32 side)
{
    return side == 0 || side == 1;
}

s32 otherSide(s32 side)
{
    return side == 0 ? 1 : 0;
}

// Copies the bits unchanged, so a float can ride in an integer word of an event; 1.0 becomes
// 0x3F800000. The reader has to turn the bits back the same way, not convert the number.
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

// Returns the first used slot with the id, or null. The used test matters because an empty slot
// still holds some groupId, which could match by chance.
PieceSlot* findPiece(PieceSlot* table, u32 groupId)
{
    for (int i = 0; i < smash::kPieceSlots; ++i)
        if (table[i].used && table[i].groupId == groupId)
            return &table[i];
    return nullptr;
}

bool hasDestroyedTarget(const PieceSlot* table)
{
    // The exact comparison with 0 works because setPieceHealth clamps the value, so anything at or
    // below zero is stored as plain 0.
    for (int i = 0; i < smash::kPieceSlots; ++i)
        if (table[i].used && table[i].isTarget && table[i].health == 0.0f)
            return true;
    return false;
}

// Returns a copy of the group, so callers such as startNextRound can delete objects while they
// walk the list.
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
    // The pointer is compared with the live members before anything reads through it, since the
    // weapon it names may already be deleted.
    const GameObjectManager::ObjectList members = groupMembers(GOBMultiWeapon::kGroupWeapons);
    return std::find(members.begin(), members.end(), object) != members.end() ? asWeapon(object) : nullptr;
}

// Needs a non-null actor. The path is built in the record's shared text buffer, which the next
// narration path or display name overwrites.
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
    // Two passes, so that no member is fixed while another still moves. A group without loose
    // members, or with none left at all, counts as settled, and the caller then frees its entry.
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
            // A brick without a body transform has already been added to total, so it counts as
            // knocked down.
            if (!brick->getFirstBodyTransform(position, rotation))
                continue;
            const Vec3 away = position - brick->spawnPosition;
            Vec3 up;
            quatAxisZ(up, rotation);
            // The cosine of the brick's tilt from its spawn direction: above 0.8 means within
            // about 37 degrees. The distance must also be under one unit. With 10 bricks of which
            // 7 pass both tests, the piece is 0.7 intact.
            const f32 upright = up.x * brick->spawnUp.x + up.y * brick->spawnUp.y + up.z * brick->spawnUp.z;
            if (away.x * away.x + away.y * away.y + away.z * away.z < 1.0f && upright > 0.8f)
                intact += 1.0f;
        }
    }
    // The floor of 1 avoids dividing by zero: a group with no towers or bricks left measures 0,
    // which is a destroyed piece.
    return intact / std::max(total, 1.0f);
}

} // namespace

// ---- sounds ----

void playSmashSound(const char* name, u32 flags)
{
    const auto* wave = static_cast<const SoundDefinition*>(ResourceManager::find(name, kSoundDefinitionTag));
    if (wave)
        SoundVoices::playOneShot(nullptr, wave, flags, Vec3{0.0f, 0.0f, 0.0f});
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

// Sides other than 0 and 1 read as 0, so callers can pass an unset side such as -1.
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

// Returns a pointer into the live record, so its contents change as the match goes on and are
// emptied between rounds. Null when the index is outside the table.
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
    // The one-player game has a single castle type, kept in entry 0, so the caller's castleType is
    // replaced before the range check.
    if (r.gameType == kGameTypeOnePlayer)
        castleType = r.castleType[0];
    // Kinds or castle types outside the table give an empty name, never null.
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

// Writes into the record's one text buffer and returns it, so use or copy the result before the
// next call here or to getCharacterDisplayName. Character 1 with line "multiplayer_2" gives
// loc/eng/multiplayer03/brb_multiplayer_2; a null line leaves the last part empty.
const char* MultiSmashGame::getNarrationPath(u32 character, const char* line)
{
    char* path = record().narrationPath;
    std::snprintf(path, smash::kNarrationPathCapacity, kNarrationFormat,
                  characterRow(character).narrationPrefix, line ? line : "");
    return path;
}

const char* getCharacterDisplayName(u32 character)
{
    // Borrows the narration path buffer for the key, so a path from getNarrationPath still in use
    // would be overwritten. Character 2 looks up dialogueLines.sec_menus.multichar_2.
    char* key = smash::smashRecord().narrationPath;
    std::snprintf(key, smash::kNarrationPathCapacity, kDisplayNameFormat,
                  characterRow(character).displayNameKey);
    return getTextByKey(key);
}

// ---- random numbers and wind ----

f32 MultiSmashGame::nextSharedRandom()
{
    SmashRecord& r = record();
    // The check comes before the read, so an index of 32 or more, as a launch seed may be, starts
    // again at the first number instead of reading past the table.
    if (r.randomIndex >= 32)
        r.randomIndex = 0;
    return kSharedRandom[r.randomIndex++];
}

// Sums of sines at one, two and four times the angle, so the wind repeats after a full turn. x
// stays within 3.3 either way and y within 0.1. updatePlay turns the angle by 0.015 a second, so a
// full cycle takes about seven minutes.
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
    // Points that arrive outside play, for instance from a piece that falls after the round has
    // ended, are dropped.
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
    // The unsigned difference wraps when more is taken than the side has, and the signed cast
    // shows it as negative: 300 - 500 becomes -200, so the score is set to 0. This holds while
    // scores stay below 2^31.
    const s32 left = s32(score - points);
    score = left > 0 ? u32(left) : 0;
}

// The side is the one that earns the points. Tripling happens here, before the event is raised, so
// the event already carries the final amount and whoever handles it must not triple again.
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

// Ends triple time as well as the screen effects, so points earned afterwards count once.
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
    // More than half the rounds are needed: of 3 rounds, half is 1, so two wins decide; a single
    // round gives half 0 and one win decides. The result is -1 while neither side has enough.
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
    // In game type 0 a side trails when it has at least two standing target towers fewer than the
    // other; in type 1 when it is more than 1000 points behind, so 500 against 1500 is not yet
    // trailing and 500 against 1501 is. No side trails in the remaining types.
    switch (r.gameType) {
    case 0:
        return countStandingTargets(other == 0) >= countStandingTargets(side == 0) + 2;
    case 1:
        return r.score[side] + 1000u < r.score[other];
    default:
        return false;
    }
}

// Counts from the recorded health, not from the objects in the world, so a tower that has just
// fallen still counts until its health change has been stored.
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
    // Takes the first free slot, which keeps the table filled from the front; samplePieces relies
    // on that to find the end. When the table is full the piece is dropped, and it then neither
    // scores nor counts as a target. A duplicate group id is not looked for, and findPiece would
    // return the first.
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
    // Done before the drop is worked out, so one bad value cannot earn more than the piece is
    // worth.
    health = std::min(std::max(health, 0.0f), 1.0f);
    const f32 drop = std::max(slot->health - health, 0.0f);
    // The cast cuts fractions, so a loss worth less than one point earns nothing. A piece that
    // stands better than before has drop 0 and takes no points back.
    const u32 points = u32(drop * pointsPerUnit(*slot));
    if (points != 0)
        postGameEvent(side0Castle ? 1 : 0, points);
    // Unlike drop, this is negative when the piece recovers, so a recovery causes no rumble. The
    // damaged side's own player feels it, for any loss above 0.05 or when the piece is gone.
    const f32 change = slot->health - health;
    if ((change > 0.05f || health == 0.0f) && isPlaying())
        smashAppHost::startRumble(side0Castle ? 0 : 1, 0.0f, 1.0f, change, change * 0.1f);
    // Stored last: the points and the rumble above are measured against the old value.
    slot->health = health;
}

void MultiSmashGame::scheduleActivation(u32 groupId)
{
    smash::PendingActivation* entries = record().pendingActivations;
    // Group id 0 marks a free entry, so searching for it would match an empty one. A call with id
    // 0 therefore leaves the table as good as unchanged.
    if (groupId != 0)
        for (int i = 0; i < smash::kPendingActivations; ++i)
            if (entries[i].groupId == groupId) {
                entries[i].delay = kPinSeconds;
                return;
            }
    // If no entry is free the request is dropped, and the group is not settled through this table.
    for (int i = 0; i < smash::kPendingActivations; ++i)
        if (entries[i].groupId == 0) {
            entries[i].groupId = groupId;
            entries[i].delay = kPinSeconds;
            return;
        }
}

// Works like scheduleActivation, but a free entry is one whose timer has run out, so every key
// value can be used, 0 included. A key already waiting starts its time again; with no free entry
// the call does nothing.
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
    // The health goes in the last word as raw float bits, since the event's words are integers;
    // word3 stays 0.
    raiseGameEvent(kEventPieceHealth, u32(side), groupId, 0, bitsOf(health));
}

void MultiSmashGame::raisePieceTarget(s32 side, u32 groupId, bool target)
{
    raiseGameEvent(kEventPieceTarget, u32(side), groupId, target ? 1u : 0u);
}

void MultiSmashGame::samplePieces(f32 dt)
{
    SmashRecord& r = record();
    // Time is gathered until 0.2 s have passed and then zeroed, so at most one pass runs per call
    // however long the frame was.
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
            // The new health is not written here but left to the event's handling, so that the
            // points are worked out against the old value. An unchanged piece raises nothing.
            if (health != slot.health)
                raisePieceHealth(side, slot.groupId, health);
        }
    };
    sampleTable(0);
    // One cursor serves both tables: side 0 is read at it, then it moves on three slots before
    // side 1 is read. An unused slot at the cursor means the pieces have ended, since addPiece
    // fills from the front, and the walk starts again at 0.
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
    // The tap runs before the event is handled, because handling may change the state, the score
    // or the pieces at once.
    if (g_gameEventTap)
        g_gameEventTap(event);
    handleGameEvent(event);
}

void setGameEventTap(void (*tap)(const NetEvent_GameEvent& event))
{
    g_gameEventTap = tap;
}

// ---- lifecycle ----

void MultiSmashGame::reset()
{
    SmashRecord& r = record();
    r.state = smash::MS_NONE;
    r.active = false;
    for (int side = 0; side < smash::kSides; ++side) {
        for (PieceSlot& slot : r.pieces[side])
            slot = PieceSlot{};
        r.score[side] = 0;
        // The handle is asked first, as the actor may already be gone; only a living one is
        // deleted.
        if (fw::GameObjectBase* actor = r.sideActor[side].target())
            GameObjectManager::instance().deleteObject(actor);
        r.sideActor[side].reset();
    }
    r.victoryScroll = nullptr;
    r.defeatScroll = nullptr;
    // A plain pointer to one of the actors just deleted, so it must not outlive them.
    r.introActor = nullptr;
    leavingLevel = false;
    smashAppHost::endSplitScreen();
}

bool MultiSmashGame::start()
{
    SmashRecord& r = record();
    r.state = smash::MS_NONE;
    r.windAngle = 0.0f;
    r.wind = Vec3{0.0f, 0.0f, 0.0f};
    r.tripleTime[0] = r.tripleTime[1] = 0.0f;
    r.sampleClock = 0.0f;
    r.sampleCursor = 0;
    r.stateTime = 0.0f;
    // The first balloons come 15 seconds into play; after that updatePlay draws 18 to 22 seconds
    // each time.
    r.powerupTimer = 15.0f;
    r.lastRoundWinner = -1;
    r.introActor = nullptr;
    for (smash::PendingActivation& entry : r.pendingActivations)
        entry = smash::PendingActivation{};
    for (smash::PinKey& entry : r.pinKeys)
        entry = smash::PinKey{};
    retryCount = 0;
    leavingLevel = false;
    r.unusedByte = 0;
    // The upper end of the range can be 32, one past the table; nextSharedRandom turns that into
    // 0.
    r.randomIndex = u32(randomRange(0.0f, 32.0f));
    setState(smash::MS_INTRO);
    r.active = true;
    return true;
}

void MultiSmashGame::setState(u32 newState)
{
    SmashRecord& r = record();
    const u32 oldState = r.state;
    // Leaving an end screen brings the match music back. This runs before the new state's own
    // case, so going from one end screen to the other finishes with that screen's theme.
    if (oldState == smash::MS_ROUND_OVER || oldState == smash::MS_MATCH_OVER)
        playMusic(0);
    r.state = newState;
    // Entering a play state during an active match keeps stateTime, because updatePlay measures
    // the time limit against it; going from play to a shot and back must not restart the round
    // clock. Every other change starts from zero.
    if (!(r.active && smash::isPlayState(newState))) {
        r.stateTime = 0.0f;
        r.stateCounter = 0;
    }
    logPrintf("castle smash state %u\n", newState);

    switch (newState) {
    case smash::MS_INTRO: {
        // A random starting angle gives each match its own wind; updatePlay then moves it on
        // slowly.
        r.windAngle = randomRange(0.0f, kTwoPi);
        r.wind = computeWind(r.windAngle);
        for (smash::PendingActivation& entry : r.pendingActivations)
            entry = smash::PendingActivation{};
        setupRound();
        setCameraModes(1);
        if (fw::GameObjectBase* actor = getSideObject(0)) {
            HeadLookMessage lookAtNothing;
            actor->handleMessage(lookAtNothing);
        }
        break;
    }
    case smash::MS_OVERVIEW:
        setCameraModes(2);
        playNarration(r.gameType == 1 ? kNarrationOverviewTimed : kNarrationOverview);
        break;
    case smash::MS_ROUND_INTRO: {
        const u32 played = r.roundWins[0] + r.roundWins[1];
        // The number of rounds already played picks the line: 8 before the first round, up to 12
        // before the fifth. A match of one round, or a sixth round, gets none.
        if (r.rounds > 1 && played < 5) {
            char name[smash::kNarrationPathCapacity];
            std::snprintf(name, sizeof name, kRoundNarrationFormat, int(8 + played));
            playNarration(name);
        }
        break;
    }
    case smash::MS_PLAY:
        // The warnings are armed again only on coming from a state outside play. Returning from a
        // shot would otherwise repeat the ten-second and tie lines in the same round.
        if (!smash::isPlayState(oldState)) {
            r.tenSecondsWarned = false;
            r.tieWarned = false;
        }
        // Runs on every entry into this state, so a triple time still running is lost when play
        // resumes after a shot or a swap.
        r.tripleTime[0] = r.tripleTime[1] = 0.0f;
        break;
    case smash::MS_ROUND_OVER:
        r.extraFlag = false;
        r.tripleTime[0] = r.tripleTime[1] = 0.0f;
        [[fallthrough]];
    case smash::MS_MATCH_OVER:
        // Chooses the theme from lastRoundWinner, which endRound therefore sets before it changes
        // the state.
        playMusic(1);
        clearHudEffects();
        break;
    default:
        break;
    }
}

void MultiSmashGame::endRound(s32 winner)
{
    SmashRecord& r = record();
    // Once the round has ended the state is no longer a playing one, so a second call for the same
    // round adds no win.
    if (!isPlaying() || !validSide(winner))
        return;
    MultiHud::instance().standingTargets[otherSide(winner)] = 0;
    if (r.gameType == kGameTypeOnePlayer)
        playNarration(winner == 0 ? kNarrationPlayerWon : kNarrationPlayerLost);
    r.lastRoundWinner = winner;
    ++r.roundWins[winner];
    const u32 half = r.rounds / 2;
    // With 3 rounds half is 1: the first win leads to round over and a side's second to match
    // over. With a single round the first win ends the match.
    setState(r.roundWins[0] > half || r.roundWins[1] > half ? smash::MS_MATCH_OVER : smash::MS_ROUND_OVER);
}

// ---- the per-frame step ----

namespace {

int localPlayers()
{
    return smash::smashRecord().gameType == kGameTypeOnePlayer ? 1 : kLocalPlayers;
}

// The end scroll's buttons: the player's menu actions choose (go on) and back (leave).
bool menuActionHeld(s32 player, int action)
{
    const MenuInput* menu = smashAppHost::playerMenu(player);
    return menu && menuHeld(*menu, action);
}

// The actor that speaks for the match: side 0's, or side 1's when a coin says so outside the
// one-player game.
s32 reactingSide()
{
    if (smash::smashRecord().gameType != kGameTypeOnePlayer && randomInt(2) != 0)
        return 1;
    return 0;
}

// The record's intro actor when it is still one of the side actors.
fw::GameObjectBase* liveIntroActor()
{
    SmashRecord& r = smash::smashRecord();
    // The saved pointer is compared with the side actors' handles before it is used, so an actor
    // deleted during the intro comes back as null.
    for (int side = 0; side < smash::kSides; ++side)
        if (r.introActor && r.sideActor[side].target() == r.introActor)
            return r.introActor;
    return nullptr;
}

void spawnBalloon(s32 side, s32 markerSet)
{
    Vec3 position;
    Quat orientation;
    // Without the marker no balloon appears this time; the timer still runs on to the next pair.
    if (!smash::findPlayerByIndex(markerSet, 3, position, &orientation))
        return;
    Vec3 across;
    quatAxisX(across, orientation);
    // Moves the balloon up to 35 units either way along the marker's own x axis, so it does not
    // rise from the same spot each time.
    const f32 offset = randomRange(-35.0f, 35.0f);
    position = position + across * offset;
    position.z -= 1.0f;
    const f32 half = 0.70710677f; // sin and cos of pi/4: a quarter turn about the vertical
    Quat turned;
    quatMultiply(turned, orientation, Quat{0.0f, 0.0f, half, half});
    GOBMultiSmash_Powerup::spawn("multi_smash_powerup", side, position, turned, Vec3{1.0f, 1.0f, 1.0f});
}

// Counts the entry's time down; once it is up the entry settles its brick group and is freed, or
// waits again while a member still moves.
template <typename Entry> void countDownSettling(Entry& entry, u32 groupId, f32& timer, f32 dt)
{
    timer -= dt;
    if (timer > 0.0f)
        return;
    if (settleGroup(s32(groupId)))
        entry = Entry{};
    else
        timer = kActivationRetrySeconds;
}

} // namespace

void MultiSmashGame::update(f32 dt)
{
    SmashRecord& r = record();
    // Kept so that updateIntro can tell the one frame in which the clock passes its mark.
    const f32 before = r.stateTime;
    r.stateTime += dt;
    switch (r.state) {
    case smash::MS_INTRO:
        updateIntro(before);
        break;
    case smash::MS_OVERVIEW:
        if (r.stateTime >= kOverviewSeconds) {
            setCameraModes(3);
            setState(smash::MS_ROUND_INTRO);
        }
        break;
    case smash::MS_ROUND_INTRO:
        if (r.stateTime > (r.rounds > 1 ? 2.5f : 1.0f) && r.stateCounter == 0) {
            setState(smash::MS_COUNTDOWN);
            // setState has just zeroed the counter, so the countdown begins with it at 1.
            ++r.stateCounter;
        }
        break;
    case smash::MS_COUNTDOWN:
        if (r.stateTime > kCountdownSeconds) {
            // Zeroed by hand, because setState leaves the clock alone when an active match enters
            // play; the three seconds of countdown would otherwise come off the round's time
            // limit.
            r.stateTime = 0.0f;
            setState(smash::MS_PLAY);
        }
        samplePieces(dt);
        break;
    case smash::MS_PLAY:
    case smash::MS_SHOT:
        updatePlay(dt);
        break;
    case smash::MS_ROUND_OVER:
        samplePieces(dt);
        // The state is tested for each player because the first one's event is handled at once and
        // may already have begun the next round; the second player's press would then skip ahead
        // again.
        for (s32 player = 0; player < localPlayers() && r.state == smash::MS_ROUND_OVER; ++player)
            if (menuActionHeld(player, MENU_CHOOSE) && r.stateTime > kButtonGuardSeconds)
                raiseGameEvent(kEventNextRound, u32(player));
        break;
    case smash::MS_MATCH_OVER:
        samplePieces(dt);
        updateMatchOver();
        break;
    case smash::MS_TURN_PRESS:
        for (s32 player = 0; player < localPlayers(); ++player) {
            PadState* pad = smashAppHost::playerPad(player);
            if (pad && padHeld(*pad, kCrossButton) && r.stateTime > kButtonGuardSeconds) {
                raiseGameEvent(kEventTurnPress, u32(player));
                // Remembers who pressed, since only that player's release counts in the next
                // state.
                r.turnPlayer = player;
                inputUpdateLatch(*pad, kCrossButton);
            }
        }
        break;
    case smash::MS_TURN_RELEASE:
        for (s32 player = 0; player < localPlayers() && r.state == smash::MS_TURN_RELEASE; ++player) {
            PadState* pad = smashAppHost::playerPad(player);
            if (pad && !padHeld(*pad, kCrossButton) && player == r.turnPlayer) {
                raiseGameEvent(kEventTurnRelease, u32(player));
                inputUpdateLatch(*pad, kCrossButton);
            }
        }
        break;
    default:
        break;
    }
}

void MultiSmashGame::updateIntro(f32 before)
{
    SmashRecord& r = record();
    // True in one frame only, the one that passes 2.25 s, for example from 2.24 to 2.26, so the
    // line is spoken once. The return gives the animation and dialogue a frame to start before
    // they are checked below.
    if (before < kIntroLineSeconds && r.stateTime >= kIntroLineSeconds) {
        const s32 side = reactingSide();
        fw::GameObjectBase* actor = getSideObject(side);
        r.introActor = actor;
        if (actor) {
            speak(actor, r.character[side], "multiplayer_1");
            playObjectAnim(actor, kAnimIntroLine, false, kAnimBlend);
        }
        return;
    }
    if (r.stateTime <= kIntroLineSeconds)
        return;
    fw::GameObjectBase* actor = liveIntroActor();
    const Actor* speaker = Actor::of(actor);
    // The overview waits until the actor has finished both the animation and the speech. If the
    // actor is missing or gone, nothing holds the intro back.
    if (actor && ((speaker && speaker->isPlayingOtherAnim()) || runsPlayDialogue(actor)))
        return;
    setState(smash::MS_OVERVIEW);
}

void MultiSmashGame::updatePlay(f32 dt)
{
    SmashRecord& r = record();
    r.windAngle += dt * 0.015f;
    r.wind = computeWind(r.windAngle);
    // Clamped to exactly 0, because postGameEvent takes any value other than 0 as triple time; a
    // small negative rest would go on tripling.
    for (f32& left : r.tripleTime)
        if (left != 0.0f)
            left = std::max(left - dt, 0.0f);

    r.powerupTimer -= dt;
    if (r.powerupTimer <= 0.0f) {
        // Each side's balloon is placed at a marker from the other set, so the two arguments
        // differ on purpose in both calls.
        spawnBalloon(0, 1);
        spawnBalloon(1, 0);
        r.powerupTimer = randomRange(18.0f, 22.0f);
    }

    // The two tables mark free entries differently, by group id 0 and by a timer that has run out,
    // so each loop has its own test.
    for (smash::PendingActivation& entry : r.pendingActivations)
        if (entry.groupId != 0)
            countDownSettling(entry, entry.groupId, entry.delay, dt);
    for (smash::PinKey& entry : r.pinKeys)
        if (entry.timer > 0.0f)
            countDownSettling(entry, u32(entry.key), entry.timer, dt);

    samplePieces(dt);

    const f32 limit = f32(r.timeLimit);
    switch (r.gameType) {
    case 0:
        // Checks the state for each side, since the event raised for side 0 is handled before side
        // 1 is looked at. A side buys as soon as it has 1000 points and a destroyed target.
        for (s32 side = 0; side < smash::kSides; ++side)
            if (smash::isPlayState(r.state) && r.score[side] >= kTowerRebuildPrice &&
                hasDestroyedTarget(r.pieces[side]))
                raiseGameEvent(kEventBuyTower, u32(side));
        break;
    case 1:
        if (limit < r.stateTime) {
            // Equal scores at the end of the time do not end the round: the tie line plays once
            // and play goes on until one side leads, which ends it on the next check.
            if (r.score[0] != r.score[1]) {
                endRound(r.score[1] > r.score[0] ? 1 : 0);
            } else if (!r.tieWarned) {
                playNarration(kNarrationTie);
                r.tieWarned = true;
            }
        }
        break;
    case kGameTypeOnePlayer: {
        // Time running out or the first tower count reaching zero ends the round. Side 0 wins when
        // countStanding(1, true) is zero at that moment; if such towers still stand, side 1 wins.
        const bool timeUp = limit < r.stateTime;
        if (timeUp || GOBMultiSmash_Tower::countStanding(1, false) == 0)
            endRound(GOBMultiSmash_Tower::countStanding(1, true) > 0 ? 1 : 0);
        break;
    }
    default:
        break;
    }
    // With a limit of 180 the warning plays once stateTime passes 170. The flag keeps it to one
    // per round.
    if ((r.gameType == 1 || r.gameType == kGameTypeOnePlayer) && limit - r.stateTime < 10.0f &&
        !r.tenSecondsWarned) {
        playNarration(kNarrationTenSeconds);
        r.tenSecondsWarned = true;
    }
}

void MultiSmashGame::updateMatchOver()
{
    SmashRecord& r = record();
    const bool guardPassed = r.stateTime > kButtonGuardSeconds;
    // The state is tested again for each player: a retry or a leave event changes it at once, and
    // the second player's button must not act on the new state.
    for (s32 player = 0; player < localPlayers() && r.state == smash::MS_MATCH_OVER; ++player) {
        if (menuActionHeld(player, MENU_CHOOSE) && guardPassed) {
            if (r.gameType != kGameTypeOnePlayer) {
                raiseGameEvent(kEventLeaveMatch, u32(player));
            } else if (r.lastRoundWinner == 0) {
                leaveOnePlayerLevel();
            } else {
                // The extra time adds up: the second retry gives 15 more and the fourth 35 more,
                // 50 in all over the original limit. It stays in the record, so later tries keep
                // it.
                ++retryCount;
                if (retryCount == 2)
                    r.timeLimit += 15;
                else if (retryCount == 4)
                    r.timeLimit += 35;
                startNextRound();
            }
        } else if (retryCount >= 5 && menuActionHeld(player, MENU_BACK) && guardPassed) {
            leaveOnePlayerLevel();
        }
    }
}

void MultiSmashGame::leaveOnePlayerLevel()
{
    // The level runs on until the next one is loaded, the button perhaps still held: asked once.
    if (leavingLevel)
        return;
    leavingLevel = true;
    retryCount = 0;
    gfx::releaseAllRenderTargets();
    smashAppHost::gotoNextLevel(true);
}

// ---- launch and match flow ----

void launchMultiplayerLevel(const NetEvent_LaunchGame& event)
{
    callOptionalGlobal("gotoMenu_None", nullptr, 0);
    SmashRecord& r = smash::smashRecord();
    // Gives both ends the same starting place in the shared number table; a seed past its end
    // starts at the first number.
    r.randomIndex = event.seed;
    // Choice 0 loads multiplayer02 and choice 2 loads multiplayer01; any other value gets
    // multiplayer03.
    const char* path = r.mapChoice == 0   ? "levels/multiplayer/multiplayer02"
                       : r.mapChoice == 2 ? "levels/multiplayer/multiplayer01"
                                          : "levels/multiplayer/multiplayer03";
    // Path, version and state name must all be set before loadNextLevel, which takes no arguments
    // of its own.
    smashAppHost::setNextLevelPath(path);
    smashAppHost::setNextLevelVersion("default");
    smashAppHost::setNextStateName("game play");
    smashAppHost::loadNextLevel();
}

void MultiSmashGame::leaveMatch()
{
    // reset sets the state to MS_NONE, so a second request to leave, for instance when both
    // players press, does nothing.
    if (record().state != smash::MS_MATCH_OVER)
        return;
    smashAppHost::teardownLevel();
    reset();
    smashAppHost::setNextStateName("netmatch");
    smashAppHost::setNextLevelPath("levels/menu");
    smashAppHost::changeState("loading", 0.0f, false);
}

// Scores and piece tables are emptied before the new castles are built, so the new pieces find
// free slots from the front. Old ammo and bricks go first as well, or they would stand among the
// new ones.
void MultiSmashGame::startNextRound()
{
    SmashRecord& r = record();
    r.extraFlag = false;
    for (int side = 0; side < smash::kSides; ++side) {
        r.score[side] = 0;
        for (PieceSlot& slot : r.pieces[side])
            slot = PieceSlot{};
    }
    for (fw::GameObjectBase* object : groupMembers(GOBMultiSmash_Ammo::kGroupAmmo)) {
        GameObject* game = GameObject::of(object);
        if (game && game->asMultiAmmo())
            GameObjectManager::instance().deleteObject(object);
    }
    for (fw::GameObjectBase* object : groupMembers(GOBMultiWeapon::kGroupWeapons))
        if (GOBMultiWeapon* weapon = asWeapon(object))
            weapon->resetCharge();
    removeSideBricks(0);
    removeSideBricks(1);
    if (r.gameType != kGameTypeOnePlayer) {
        buildCastle(0, r.castleType[0]);
        buildCastle(1, r.castleType[1]);
    } else {
        // The one-player game builds one castle, side 1's, from castleType[0]; getPieceObjectName
        // reads the same entry in that game.
        buildCastle(1, r.castleType[0]);
    }
    setState(smash::MS_ROUND_INTRO);
}

// Selector 0 picks a match theme: by map in the one-player game, otherwise one of three at roughly
// equal odds. Selector 1 picks the end theme from side 0's point of view. Any other selector plays
// nothing.
void MultiSmashGame::playMusic(s32 selector)
{
    const SmashRecord& r = record();
    const char* theme = nullptr;
    if (selector == 0) {
        if (r.gameType == kGameTypeOnePlayer) {
            theme = r.mapChoice == 0 ? "castle_attack_1" : "castle_attack_2";
        } else {
            const f32 draw = randomRange(0.0f, 1.0f);
            theme = draw < 0.33f ? "castle_attack_1" : draw < 0.66f ? "castle_attack_2" : "castle_attack_3";
        }
    } else if (selector == 1) {
        theme = r.lastRoundWinner == 0 ? "mp_win" : "mp_lose";
    }
    if (!theme)
        return;
    const ScriptArgument args[1] = {scriptTextArgument(theme)};
    callOptionalGlobal("playMusicTheme", args, 1);
}

// ---- turns ----

void MultiSmashGame::endShot()
{
    SmashRecord& r = record();
    // Outside play and shot the call is ignored, so a shot that ends after the round is over does
    // not pull the match out of its end screen.
    if (r.state != smash::MS_PLAY && r.state != smash::MS_SHOT)
        return;
    // No player matches -1, so a release counts only after a new press has named the player.
    r.turnPlayer = -1;
    r.shotInFlight = false;
    setState(smash::MS_TURN_PRESS);
}

void MultiSmashGame::enterTurnRelease()
{
    setState(smash::MS_TURN_RELEASE);
}

void MultiSmashGame::swapWeapons()
{
    SmashRecord& r = record();
    r.viewsSwapped = r.viewsSwapped == 0 ? 1 : 0;
    // Swaps 0 and 1 and leaves any other index as it is, so a weapon or camera without a player
    // stays without one.
    const auto flipped = [](s32 player) { return player == 0 ? 1 : player == 1 ? 0 : player; };
    // The record's weapon pointers may be out of date, so each goes through liveWeapon first.
    // Weapons and cameras must flip together, or a player would steer one side while watching the
    // other.
    for (fw::GameObjectBase* object : r.weapons)
        if (GOBMultiWeapon* weapon = liveWeapon(object))
            weapon->playerIndex = flipped(weapon->playerIndex);
    for (s32 side = 0; side < smash::kSides; ++side)
        if (CameramanBehavior63* camera = getCameraBehavior(side))
            camera->playerIndex = flipped(camera->playerIndex);
    setState(smash::MS_PLAY);
}

// ---- the side objects ----

fw::GameObjectBase* MultiSmashGame::getSideObject(s32 side)
{
    return validSide(side) ? record().sideActor[side].target() : nullptr;
}

fw::GameObjectBase* MultiSmashGame::getCamera(s32 side)
{
    return validSide(side) ? record().cameras[side].target() : nullptr;
}

CameramanBehavior63* MultiSmashGame::getCameraBehavior(s32 side)
{
    fw::GameObjectBase* camera = getCamera(side);
    if (!camera)
        return nullptr;
    // The index itself, not the set's walk: a camera's behaviours may be walking meanwhile.
    for (const BehaviorSet::IndexEntry& entry : camera->byId)
        if (entry.id == CameramanBehavior63::kBehaviorId)
            if (auto* behavior = dynamic_cast<CameramanBehavior63*>(entry.behavior))
                return behavior;
    return nullptr;
}

void MultiSmashGame::setCameraModes(s32 mode)
{
    for (s32 side = 0; side < smash::kSides; ++side)
        if (CameramanBehavior63* camera = getCameraBehavior(side))
            camera->setMode(mode);
}

void MultiSmashGame::onTargetTowerDown(s32 side, s32 lineSelector)
{
    if (!validSide(side))
        return;
    // The side is the one that lost the tower. Its count on the screen goes down even when no
    // actor is there to react.
    MultiHud::instance().decStandingTargets(side);
    const s32 reacting = reactingSide();
    fw::GameObjectBase* actor = getSideObject(reacting);
    if (!actor)
        return;
    if (reacting == side) {
        // An actor already speaking is not interrupted, but the animation below still plays. An
        // actor of the other side only plays its own animation, without a line.
        if (!runsPlayDialogue(actor))
            speak(actor, record().character[reacting], lineSelector == 1 ? "multiplayer_4" : "multiplayer_3");
        playObjectAnim(actor, kAnimOwnTowerDown, false, kAnimBlend);
    } else {
        playObjectAnim(actor, kAnimOtherTowerDown, false, kAnimBlend);
    }
}

void MultiSmashGame::onWeaponFired(fw::GameObjectBase* weapon)
{
    const GOBMultiWeapon* fired = asWeapon(weapon);
    if (!fired || !validSide(fired->side))
        return;
    fw::GameObjectBase* actor = getSideObject(fired->side);
    if (!actor)
        return;
    // About one shot in three gets a spoken line; the animation plays every time.
    if (randomRange(0.0f, 1.0f) < 0.33f)
        speak(actor, record().character[fired->side], "multiplayer_2");
    playObjectAnim(actor, kAnimFired, false, kAnimBlend);
}

void handleWeaponEvent(const NetEvent_WeaponEvent& event)
{
    // The event may come from a peer: sides 0 and 1, a power the weapons can give.
    if (event.side > 1 || !std::isfinite(event.power) || event.power < 0.0f || event.power > 2.0f)
        return;
    const bool catapult = event.catapult != 0;
    GOBMultiWeapon* weapon = nullptr;
    for (fw::GameObjectBase* object : groupMembers(GOBMultiWeapon::kGroupWeapons)) {
        GOBMultiWeapon* candidate = asWeapon(object);
        if (candidate && candidate->side == s32(event.side) && candidate->isCatapult == catapult) {
            weapon = candidate;
            break;
        }
    }
    if (!weapon)
        return;
    // Action 0 fires with the event's power; other actions fire nothing.
    if (event.action == 0)
        weapon->launch(event.power);
    // Only side 1's weapon takes its aim from the event; side 0's aim is left as it is.
    if (event.side != 0)
        weapon->aimAt(Quat{event.aim[0], event.aim[1], event.aim[2], event.aim[3]});
    // A draw let go as the round ends still throws, but the finished round stays finished.
    SmashRecord& r = smash::smashRecord();
    if (r.gameType != kGameTypeOnePlayer && r.isPlaying()) {
        r.shotInFlight = true;
        MultiSmashGame::instance().setState(smash::MS_SHOT);
    }
}

// ---- what the castle props ask of the mode ----

namespace {

void hostRaiseGameEvent(const smashHost::GameEventArgs& args)
{
    raiseGameEvent(u32(args.code), u32(args.a), u32(args.b), u32(args.c), u32(args.d), args.vector,
                   args.rotation);
}

// Handles the event directly, so the tap set with setGameEventTap does not see weapon events;
// hostRaisePowerupEvent works the same way.
void hostRaiseWeaponEvent(bool isCatapult, s32 side, s32 action, f32 power, const Quat& rotation)
{
    NetEvent_WeaponEvent event;
    event.catapult = isCatapult ? 1 : 0;
    event.side = u32(side);
    event.action = u32(action);
    event.power = power;
    event.aim[0] = rotation.x;
    event.aim[1] = rotation.y;
    event.aim[2] = rotation.z;
    event.aim[3] = rotation.w;
    handleWeaponEvent(event);
}

void hostRaisePowerupEvent(s32 side, s32 flag, s32 kind)
{
    NetEvent_PowerupEvent event;
    event.side = u32(side);
    event.flag = u32(flag);
    event.kind = u32(kind);
    handlePowerupEvent(event);
}

void hostWeaponFired(fw::GameObjectBase* weapon)
{
    MultiSmashGame::instance().onWeaponFired(weapon);
}

bool hostSideTrailing(s32 side)
{
    return MultiSmashGame::instance().isSideTrailing(side);
}

const char* hostNarrationPath(s32 character, const char* line)
{
    return MultiSmashGame::instance().getNarrationPath(u32(character), line);
}

f32 hostCameraBlendTime(s32 side)
{
    const CameramanBehavior63* camera = MultiSmashGame::instance().getCameraBehavior(side);
    // Without a camera behaviour the caller still gets a usable time, 1.0.
    return camera ? camera->targetBlendTime : 1.0f;
}

void hostSetFollowedObject(s32 side, fw::GameObjectBase* object)
{
    if (Cameraman* cameraman = Cameraman::of(MultiSmashGame::instance().getCamera(side)))
        cameraman->setTarget(object);
}

bool hostPauseMenuShown()
{
    return PauseMenu::instance().open;
}

void hostPinKeyDisturbed(s32 key)
{
    MultiSmashGame::instance().notePinKey(key);
}

} // namespace

// Fills the table of functions through which the castle props reach the match. It has to run
// before a prop uses one of them; running it again just writes the same pointers.
void installSmashHost()
{
    smashHost::Rows& rows = smashHost::rows();
    rows.raiseGameEvent = hostRaiseGameEvent;
    rows.raiseWeaponEvent = hostRaiseWeaponEvent;
    rows.raisePowerupEvent = hostRaisePowerupEvent;
    rows.onWeaponFired = hostWeaponFired;
    rows.isSideTrailing = hostSideTrailing;
    rows.getNarrationPath = hostNarrationPath;
    rows.cameraBlendTime = hostCameraBlendTime;
    rows.setFollowedObject = hostSetFollowedObject;
    rows.pauseMenuShown = hostPauseMenuShown;
    GOBSmashable::pinKeyDisturbed = hostPinKeyDisturbed;
}
