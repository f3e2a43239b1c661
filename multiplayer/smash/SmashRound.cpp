// The castle-smash round set-up and the castle builder. A castle is a short list of piece kinds
// placed from the side's two anchor markers; each kind lays bricks in a fixed pattern or places
// further pieces. Every registered piece takes a group id and gets its slot in the side's piece
// table (game event 0) before its bricks exist; all its bricks are pinned under that id.
#include "multiplayer/smash/SmashRound.h"

#include "body/AnimatedThing.h"
#include "camera/CameraCommon.h"
#include "combat/CombatHost.h"
#include "core/ResourceManager.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "multiplayer/CameramanBehavior63.h"
#include "multiplayer/smash/MultiSmashGame.h"
#include "render/Frame.h"
#include "ui/hud/MultiHud.h"
#include "world/characters/Actor.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/GOBMultiWeapon.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace smashRound {

AppRows& appRows()
{
    static AppRows rows;
    return rows;
}

u32 nextGroupId()
{
    static u32 counter = 0;
    if (++counter == 0)
        ++counter;
    return counter;
}

std::vector<u32> pickTargetTowers(u32 towerCount, u32 wanted)
{
    constexpr u32 kFruitlessPicks = 32; // one turn of the shared table
    const u32 count = std::min(towerCount, wanted);
    std::vector<bool> chosen(towerCount, false);
    std::vector<u32> order;
    u32 fruitless = 0;
    while (order.size() < count && fruitless < kFruitlessPicks) {
        const f32 u = MultiSmashGame::instance().nextSharedRandom();
        const u32 skip = std::min(static_cast<u32>(std::max(u * static_cast<f32>(towerCount), 0.0f)),
                                  std::max(towerCount, 1u) - 1);
        u32 seen = 0;
        bool made = false;
        for (u32 place = 0; place < towerCount && !made; ++place) {
            if (chosen[place])
                continue;
            if (seen++ < skip)
                continue;
            chosen[place] = true;
            order.push_back(place);
            made = true;
        }
        fruitless = made ? 0 : fruitless + 1;
    }
    return order;
}

} // namespace smashRound

namespace {

using cameraCommon::forwardOf; // an orientation's Y axis
using cameraCommon::rightOf;   // its X axis
using cameraCommon::upOf;      // its Z axis

constexpr f32 kPi = 3.14159265f;
constexpr f32 kHalfPi = 0.5f * kPi;
constexpr Vec3 kUp = {0.0f, 0.0f, 1.0f};
constexpr Vec3 kUnitScale = {1.0f, 1.0f, 1.0f};

// The standard brick: 3.346 long, 1.376 deep, 1.6466 high; its half extents go on every wall
// brick for the tower rebuild's site clearing.
constexpr f32 kBrickLength = 3.346f;
constexpr f32 kHalfBrick = 1.673f;
constexpr f32 kRowHeight = 1.6466f;
constexpr f32 kHalfRow = 0.823f;
constexpr Vec3 kBrickHalfExtents = {kHalfBrick, 0.688f, kHalfRow};

// The brick indices of getPieceObjectName.
constexpr u32 kStandardBrick = 0;
constexpr u32 kFootingBrick = 1;
constexpr u32 kPillarBrick = 2;
constexpr u32 kLintelBrick = 3;

enum PieceKind : u32 {
    PIECE_FOOTED_WALL = 0,
    PIECE_WIDE_WALL = 1,
    PIECE_NARROW_WALL = 2,
    PIECE_BUTTRESS = 3,
    PIECE_TOWER = smash::kPieceTower,
    PIECE_GATEHOUSE = 5,
    PIECE_CORNER = 6,
    PIECE_RUN = 7,
    PIECE_WIDE_SECTION = 8,
    PIECE_NARROW_SECTION = 9,
    PIECE_BUTTRESSED_RUN = 10,
};

constexpr const char* kDoorsName = "multi_smash_doors";
constexpr const char* kCatapultName = "multi_weapon_catapult";
constexpr const char* kCrossbowName = "multi_weapon_crossbow";
constexpr const char* kVictoryScrollName = "loc/eng/multiplayer03/victory_scroll.tif";
constexpr const char* kDefeatScrollName = "loc/eng/multiplayer03/defeat_scroll.tif";
constexpr s32 kScrollResourceGroup = 2;
constexpr s32 kStandardCameraBehavior = 5;

// The orientation turned by the angle about the world's vertical through its own position.
Quat turned(const Quat& orientation, f32 angle)
{
    const Quat turn = {0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle)};
    Quat out;
    quatMultiply(out, orientation, turn);
    return out;
}

// The orientation turned a quarter turn about its own Z axis.
Quat quarterTurnAboutOwnZ(const Quat& orientation)
{
    const Quat turn = {0.0f, 0.0f, std::sin(0.5f * kHalfPi), std::cos(0.5f * kHalfPi)};
    Quat out;
    quatMultiply(out, turn, orientation);
    return out;
}

// Pinned under the piece's group id, which stays on the prop (pinKey) even when it has no bodies
// to pin, and marked as a castle piece.
void markCastlePiece(GOBSmashable& prop, u32 groupId)
{
    prop.castleFlags |= GOBSmashable::kCastleStopFollow;
    prop.setBodyActive(true, static_cast<s32>(groupId));
    prop.pinKey = static_cast<s32>(groupId);
}

// What one piece's bricks share.
struct PieceSite {
    u32 castleType;
    s32 side;
    u32 groupId;
};

void placeBrick(const PieceSite& site, const char* name, const Vec3& position, const Quat& orientation,
                bool recordExtents)
{
    GOBMultiSmash_Brick* brick =
        GOBMultiSmash_Brick::spawn(name, position, orientation, kUnitScale, site.side);
    if (!brick)
        return;
    markCastlePiece(*brick, site.groupId);
    if (recordExtents)
        brick->extraExtents = kBrickHalfExtents;
}

void placeStandardBrick(const PieceSite& site, const Vec3& position, const Quat& orientation)
{
    placeBrick(site, getPieceObjectName(site.castleType, kStandardBrick), position, orientation, true);
}

// A wall in rows from its base point: odd rows start half a brick further along, leave out their
// last column and are closed at both ends by bricks turned across the wall.
struct WallShape {
    f32 baseAlong; // the base point from the piece's place, along the wall
    f32 baseRise;  // and up
    int rows;
    int columns;
    f32 closerLow; // the turned bricks of odd rows, from the row start along the wall
    f32 closerHigh;
};

constexpr WallShape kFootedWall = {-5.019f, kRowHeight + kHalfRow, 3, 4, -2.456f, 9.148f};
constexpr WallShape kWideWall = {-6.692f, kHalfRow, 4, 5, -2.456f, 12.494f};
constexpr WallShape kNarrowWall = {-1.673f, kHalfRow, 4, 2, -2.456f, 2.456f};

// along and rise are unit directions; closer the orientation of the turned bricks.
void layWall(const PieceSite& site, const WallShape& shape, const Vec3& base, const Vec3& along,
             const Vec3& rise, const Quat& orientation, const Quat& closer)
{
    for (int row = 0; row < shape.rows; ++row) {
        const bool odd = (row & 1) != 0;
        const Vec3 start =
            base + (static_cast<f32>(row) * kRowHeight) * rise + (odd ? kHalfBrick : 0.0f) * along;
        const int columns = odd ? shape.columns - 1 : shape.columns;
        for (int column = 0; column < columns; ++column)
            placeStandardBrick(site, start + (static_cast<f32>(column) * kBrickLength) * along, orientation);
        if (odd) {
            placeStandardBrick(site, start + shape.closerLow * along, closer);
            placeStandardBrick(site, start + shape.closerHigh * along, closer);
        }
    }
}

// Kinds 0 to 2: upright walls centred on the piece's place.
void layUprightWall(const PieceSite& site, const WallShape& shape, const Vec3& position,
                    const Quat& orientation)
{
    const Vec3 along = rightOf(orientation);
    const Vec3 base = position + shape.baseAlong * along + shape.baseRise * kUp;
    layWall(site, shape, base, along, kUp, orientation, turned(orientation, kHalfPi));
}

// Kind 3: three rows of bricks turned across, stepping back, then two bricks along the wall.
void layButtress(const PieceSite& site, const Vec3& position, const Quat& orientation)
{
    const Vec3 along = rightOf(orientation);
    const Vec3 forward = forwardOf(orientation);
    const Quat across = turned(orientation, kHalfPi);
    const Vec3 start = position + kHalfRow * forward;
    for (int row = 0; row < 3; ++row) {
        const Vec3 rowStart =
            start + (static_cast<f32>(row) * kRowHeight) * kUp + (row == 1 ? 0.0f : kHalfBrick) * forward;
        const int bricks = static_cast<int>(2.0f - 0.5f * static_cast<f32>(row));
        for (int column = 0; column < bricks; ++column)
            placeStandardBrick(site, rowStart + (static_cast<f32>(column) * kBrickLength) * along, across);
    }
    placeStandardBrick(site, position, orientation);
    placeStandardBrick(site, position + 2.0f * kRowHeight * kUp, orientation);
}

void placeTower(const PieceSite& site, const Vec3& position, const Quat& pieceOrientation)
{
    GOBMultiSmash_Tower* tower =
        GOBMultiSmash_Tower::spawn(getPieceObjectName(site.castleType, smash::kPieceTower), position,
                                   turned(pieceOrientation, -kHalfPi), kUnitScale, site.side);
    if (tower)
        markCastlePiece(*tower, site.groupId);
}

// Kind 5: doors, two pillars and a lintel, a short wall on either side (its rows rise along the
// piece's own Z), then a tower on either end.
void layGatehouse(MultiSmashGame& game, const PieceSite& site, const Vec3& position, const Quat& orientation,
                  const Quat& pieceOrientation, f32 spacing)
{
    const Vec3 along = rightOf(orientation);
    const Vec3 up = upOf(orientation);
    placeBrick(site, kDoorsName, position + 2.6f * up, orientation, false);
    const char* pillar = getPieceObjectName(site.castleType, kPillarBrick);
    placeBrick(site, pillar, position + 4.2f * along + 3.1f * up, orientation, false);
    placeBrick(site, pillar, position - 4.2f * along + 3.1f * up, orientation, false);
    placeBrick(site, getPieceObjectName(site.castleType, kLintelBrick), position + 7.1f * up, orientation,
               false);
    const Quat closer = quarterTurnAboutOwnZ(orientation);
    for (const f32 middle : {-8.5f, 8.5f}) {
        const Vec3 base = position + middle * along + kNarrowWall.baseAlong * along + kHalfRow * up;
        layWall(site, kNarrowWall, base, along, up, orientation, closer);
    }
    const f32 reach = 11.9f + spacing;
    game.buildPiece(site.castleType, PIECE_TOWER, position - reach * along, orientation, site.side,
                    pieceOrientation);
    game.buildPiece(site.castleType, PIECE_TOWER, position + reach * along, orientation, site.side,
                    pieceOrientation);
}

// One piece of a castle: its kind, the anchor it stands on (A or B) and its place from there.
struct CastlePiece {
    u32 kind;
    bool onSecondAnchor;
    f32 along;       // along the anchor's X
    f32 forward;     // along the anchor's Y
    bool turnedBack; // base orientation turned a quarter turn clockwise (the mirrored corner)
};

constexpr CastlePiece kPlainCastle[] = {
    {PIECE_CORNER, false, -35.0f, 3.0f, false},
    {PIECE_CORNER, false, 35.0f, 3.0f, true},
    {PIECE_RUN, false, 0.0f, -15.0f, false},
    {PIECE_BUTTRESSED_RUN, true, 0.0f, 0.0f, false},
};
constexpr CastlePiece kPrisonCastle[] = {
    {PIECE_WIDE_SECTION, false, -25.0f, -12.0f, false}, {PIECE_WIDE_SECTION, false, 25.0f, -12.0f, false},
    {PIECE_GATEHOUSE, false, 0.0f, 2.0f, false},        {PIECE_WIDE_SECTION, true, -17.0f, 0.0f, false},
    {PIECE_WIDE_SECTION, true, 17.0f, 0.0f, false},
};
constexpr CastlePiece kFireCastle[] = {
    {PIECE_NARROW_SECTION, false, -25.0f, -12.0f, false},
    {PIECE_NARROW_SECTION, false, 25.0f, -12.0f, false},
    {PIECE_GATEHOUSE, false, 0.0f, 2.0f, false},
    {PIECE_GATEHOUSE, true, 0.0f, 0.0f, false},
    {PIECE_TOWER, true, 0.0f, -6.0f, false},
};

struct CastlePlan {
    const CastlePiece* pieces;
    int count;
};

constexpr CastlePlan kCastlePlans[] = {
    {kPlainCastle, static_cast<int>(std::size(kPlainCastle))},
    {kPrisonCastle, static_cast<int>(std::size(kPrisonCastle))},
    {kFireCastle, static_cast<int>(std::size(kFireCastle))},
};

// The side's towers in the object manager's order, without those already queued for deletion
// (the old castle's, when the castles are built again in the same frame).
std::vector<GOBMultiSmash_Tower*> sideTowers(s32 side)
{
    std::vector<GOBMultiSmash_Tower*> towers;
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(GOBMultiSmash_Tower::kGroupTowers, members);
    for (fw::GameObjectBase* member : members) {
        GameObject* object = GameObject::of(member);
        GOBMultiSmash_Tower* tower = object ? object->asMultiTower() : nullptr;
        if (tower && tower->side == side && !tower->pendingDelete)
            towers.push_back(tower);
    }
    return towers;
}

void chooseTargetTowers(MultiSmashGame& game, s32 side)
{
    const std::vector<GOBMultiSmash_Tower*> towers = sideTowers(side);
    const u32 count = static_cast<u32>(towers.size());
    MultiHud::instance().setStandingTargets(std::min(count, game.record().targetTowers));
    for (const u32 place : smashRound::pickTargetTowers(count, game.record().targetTowers)) {
        GOBMultiSmash_Tower* tower = towers[place];
        tower->makeTarget();
        game.raisePieceTarget(side, static_cast<u32>(tower->pinKey), true);
    }
}

// Stops the camera-man's standard camera, starts the castle-smash camera on it for the side and
// points it at the side's catapult.
void startSideCamera(MultiSmashGame& game, fw::GameObjectBase* cameraObject, s32 side,
                     fw::GameObjectBase* catapult)
{
    Cameraman* cameraman = Cameraman::of(cameraObject);
    if (!cameraman)
        return;
    cameraman->killById(kStandardCameraBehavior);
    BehaviorCommand command(CameramanBehavior63::kBehaviorId, nullptr, 1);
    cameraman->startBehavior(command);
    game.record().cameras[side].set(cameraman);
    cameraman->setTarget(catapult);
    if (CameramanBehavior63* camera = game.getCameraBehavior(side))
        camera->setSide(side);
}

void setUpCameras(MultiSmashGame& game)
{
    const smash::SmashRecord& record = game.record();
    fw::GameObjectBase* catapults[smash::kSides] = {record.weapons[0], record.weapons[2]};
    if (record.gameType == kGameTypeOnePlayer) {
        startSideCamera(game, combatHost::cameraman(), 0, catapults[0]);
        return;
    }
    const smashRound::AppRows& app = smashRound::appRows();
    if (!app.setViewportCamera)
        return;
    const f32* screen = gfx::getScreenSize();
    const f32 half = 0.5f * screen[0];
    for (s32 side = 0; side < smash::kSides; ++side) {
        const f32 rectangle[4] = {static_cast<f32>(side) * half, 0.0f, half, screen[1]};
        startSideCamera(game, app.setViewportCamera(side, rectangle), side, catapults[side]);
    }
}

// The side's catapult (selected) and crossbow beside its base point, into its two weapon slots.
void placeWeapons(smash::SmashRecord& record, s32 side, const Vec3& base, const Quat& facing)
{
    const Vec3 along = rightOf(facing);
    GOBMultiWeapon* catapult =
        GOBMultiWeapon::spawnMultiWeapon(kCatapultName, base + 2.0f * along, facing, side);
    GOBMultiWeapon* crossbow =
        GOBMultiWeapon::spawnMultiWeapon(kCrossbowName, base - 2.0f * along, facing, side);
    if (catapult)
        catapult->isControlled = true;
    record.weapons[2 * side] = catapult;
    record.weapons[2 * side + 1] = crossbow;
}

void placeActor(smash::SmashRecord& record, s32 side, const Vec3& base, const Quat& facing)
{
    const u32 character = record.character[side];
    const Vec3 at = base + getActorHeightOffset(character) * kUp;
    record.sideActor[side].set(Actor::spawnAt(at, facing, getActorObjectName(character)));
}

void findScrolls(smash::SmashRecord& record)
{
    // The application's group 2, shared with the HUD's art; without the row every group is searched.
    const MultiHudHost& host = multiHudHost();
    const ResourceGroup* group = host.resourceGroup ? host.resourceGroup(kScrollResourceGroup) : nullptr;
    const ResourceTag surface = makeResourceTag("surf");
    record.victoryScroll = ResourceManager::find(kVictoryScrollName, surface, group);
    record.defeatScroll = ResourceManager::find(kDefeatScrollName, surface, group);
}

} // namespace

void MultiSmashGame::setupRound()
{
    smash::SmashRecord& state = record();
    state.extraFlag = false;
    state.roundWins[0] = state.roundWins[1] = 0;
    if (state.gameType != kGameTypeOnePlayer)
        g_recordViewDistance = 0;

    Vec3 bases[smash::kSides] = {};
    Quat facings[smash::kSides] = {kQuatIdentity, kQuatIdentity};
    if (!smash::findPlayerByIndex(0, 0, bases[0], &facings[0]) ||
        !smash::findPlayerByIndex(1, 0, bases[1], &facings[1]))
        return;

    state.viewsSwapped = 0;
    state.shotInFlight = true;
    state.unusedWord = -1;

    const s32 sides = state.gameType == kGameTypeOnePlayer ? 1 : smash::kSides;
    for (fw::GameObjectBase*& weapon : state.weapons)
        weapon = nullptr;
    for (s32 side = 0; side < sides; ++side)
        placeWeapons(state, side, bases[side], facings[side]);
    for (s32 side = 0; side < sides; ++side)
        placeActor(state, side, bases[side], facings[side]);

    if (state.gameType == kGameTypeOnePlayer) {
        buildCastle(1, state.castleType[0]);
    } else {
        buildCastle(0, state.castleType[0]);
        buildCastle(1, state.castleType[1]);
    }

    setUpCameras(*this);
    findScrolls(state);
    playMusic(0);
}

void MultiSmashGame::buildCastle(s32 side, u32 castleType)
{
    if (castleType >= std::size(kCastlePlans))
        return;
    const CastlePlan& plan = kCastlePlans[castleType];
    // A missing anchor leaves the place and orientation as they were: A's pieces then stand at
    // the origin, B's where A's do.
    Vec3 anchor = {0.0f, 0.0f, 0.0f};
    Quat facing = kQuatIdentity;
    smash::findPlayerByIndex(side, 1, anchor, &facing);
    bool onSecond = false;
    for (int i = 0; i < plan.count; ++i) {
        const CastlePiece& piece = plan.pieces[i];
        if (piece.onSecondAnchor && !onSecond) {
            smash::findPlayerByIndex(side, 2, anchor, &facing);
            onSecond = true;
        }
        const Vec3 at = anchor + piece.along * rightOf(facing) + piece.forward * forwardOf(facing);
        const Quat base = piece.turnedBack ? turned(facing, -kHalfPi) : facing;
        buildPiece(castleType, piece.kind, at, base, side, facing);
    }
    // The timed points game has no targets: every tower earns damage points.
    if (record().gameType == 0 || record().gameType == kGameTypeOnePlayer)
        chooseTargetTowers(*this, side);
}

void MultiSmashGame::buildPiece(u32 castleType, u32 pieceKind, const Vec3& position,
                                const Quat& baseOrientation, s32 side, const Quat& pieceOrientation)
{
    const f32 spacing = castleType == 1 ? 3.2f : 1.5f;
    const Vec3 along = rightOf(baseOrientation);
    PieceSite site = {castleType, side, 0};
    if (pieceKind <= PIECE_GATEHOUSE) {
        site.groupId = smashRound::nextGroupId();
        const Quat& registered = pieceKind == PIECE_TOWER ? pieceOrientation : baseOrientation;
        raisePieceAdded(side, pieceKind, site.groupId, position, registered);
    }
    switch (pieceKind) {
    case PIECE_FOOTED_WALL:
        placeBrick(site, getPieceObjectName(castleType, kFootingBrick), position + kHalfRow * kUp,
                   baseOrientation, true);
        layUprightWall(site, kFootedWall, position, baseOrientation);
        break;
    case PIECE_WIDE_WALL:
        layUprightWall(site, kWideWall, position, baseOrientation);
        break;
    case PIECE_NARROW_WALL:
        layUprightWall(site, kNarrowWall, position, baseOrientation);
        break;
    case PIECE_BUTTRESS:
        layButtress(site, position, baseOrientation);
        break;
    case PIECE_TOWER:
        placeTower(site, position, pieceOrientation);
        break;
    case PIECE_GATEHOUSE:
        layGatehouse(*this, site, position, baseOrientation, pieceOrientation, spacing);
        break;
    case PIECE_CORNER:
    case PIECE_RUN: {
        // The second wall runs a quarter turn clockwise (corner) or back the other way (run).
        const Quat other = turned(baseOrientation, pieceKind == PIECE_CORNER ? -kHalfPi : kPi);
        const Vec3 otherAlong = rightOf(other);
        const f32 wallReach = spacing + 6.692f;
        const f32 towerReach = 2.0f * spacing + 13.384f;
        buildPiece(castleType, PIECE_FOOTED_WALL, position + wallReach * along, baseOrientation, side,
                   pieceOrientation);
        buildPiece(castleType, PIECE_FOOTED_WALL, position + wallReach * otherAlong, other, side,
                   pieceOrientation);
        for (const Vec3& at : {position, position + towerReach * along, position + towerReach * otherAlong})
            buildPiece(castleType, PIECE_TOWER, at, baseOrientation, side, pieceOrientation);
        break;
    }
    case PIECE_WIDE_SECTION: {
        const f32 towerReach = spacing + 8.365f;
        buildPiece(castleType, PIECE_WIDE_WALL, position, baseOrientation, side, pieceOrientation);
        for (const Vec3& at : {position + towerReach * along, position - towerReach * along})
            buildPiece(castleType, PIECE_TOWER, at, baseOrientation, side, pieceOrientation);
        break;
    }
    case PIECE_NARROW_SECTION:
        for (const Vec3& at : {position - 4.9f * along, position + 4.9f * along})
            buildPiece(castleType, PIECE_NARROW_WALL, at, baseOrientation, side, pieceOrientation);
        for (const Vec3& at : {position, position + 9.9f * along, position - 9.9f * along})
            buildPiece(castleType, PIECE_TOWER, at, baseOrientation, side, pieceOrientation);
        break;
    case PIECE_BUTTRESSED_RUN: {
        // Both buttresses stand at the same place: the run's piece count includes the two.
        const Vec3 buttress = position + (2.0f * spacing + 16.730f) * along;
        buildPiece(castleType, PIECE_RUN, position, baseOrientation, side, pieceOrientation);
        buildPiece(castleType, PIECE_BUTTRESS, buttress, baseOrientation, side, pieceOrientation);
        buildPiece(castleType, PIECE_BUTTRESS, buttress, baseOrientation, side, pieceOrientation);
        break;
    }
    default:
        break;
    }
}

void MultiSmashGame::removeSideBricks(s32 side)
{
    GameObjectManager& manager = GameObjectManager::instance();
    GameObjectManager::ObjectList members;
    manager.copyGroup(GOBSmashable::kGroupSmashables, members);
    for (fw::GameObjectBase* member : members) {
        GameObject* object = GameObject::of(member);
        GOBMultiSmash_Brick* brick = object ? object->asMultiBrick() : nullptr;
        if (brick && brick->side == side && !brick->pendingDelete)
            manager.deleteObject(brick);
    }
}
