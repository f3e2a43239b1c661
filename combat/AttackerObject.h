// The attacker object performs the attacks of one fighting character or armed prop. The fighting
// control starts a move with startAttack; from then on the attacker follows the attack marker
// "m_attack" of the character's body, opens and closes the active window as the marker's value
// crosses 0.5, sweeps the marker's path every frame while the window is open, and turns each newly
// struck combat target into a hit record that goes through applyAttack and deliverHit. It also
// keeps the attack chain and level, spawns the shots and waves of ranged moves and holds the
// attack wedge: the sector in front of the character that aims knockback and finds targets.
//
// The marker's data, as the body's marker state holds it: its value (0..1) is the weight
// component, its offset the translation, its rotation the rotation and its three extents the
// scale components; a body marker carries no separate uniform scale, so the marker scale is 1.
#pragma once

#include "combat/CharacterComboSet.h"
#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class AttackerObject;
struct BodyList;
class CombatIcon;
class CombatTarget;
class Critter;
struct CombatAttackData;
struct MarkerState;
struct HitRecord;

using ObjectRef = WeakObjectRef<fw::GameObjectBase>;
// Weak references stay where they are made: a deque grows without moving them.
using ObjectRefList = std::deque<ObjectRef>;

// The horizontal sector in front of an attacking character that its attacks reach, bounded by two
// side planes. Offsets and normals are world-space, from the character's position.
struct AttackWedge {
    f32 halfWidth = 0.0f;    // at the character: its body radius
    f32 farHalfWidth = 0.0f; // at the far end
    f32 depth = 0.0f;        // reach along the forward axis
    Vec3 leftOffset = {0.0f, 0.0f, 0.0f};
    Vec3 rightOffset = {0.0f, 0.0f, 0.0f};
    Vec3 leftNormal = {0.0f, 0.0f, 0.0f}; // outward, not normalised
    Vec3 rightNormal = {0.0f, 0.0f, 0.0f};
};

// Where the swing is: the marker's positions this frame and the last, and those of the striking
// joint that the attack follows.
struct AttackTrack {
    Vec3 markerPos = {0.0f, 0.0f, 0.0f};
    Vec3 prevMarkerPos = {0.0f, 0.0f, 0.0f};
    Vec3 jointPos = {0.0f, 0.0f, 0.0f};
    Vec3 prevJointPos = {0.0f, 0.0f, 0.0f};
    Quat jointRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    s32 jointIndex = 0;
    s32 jointCount = 0;
    std::vector<const char*> joints; // bone names of the striking regions' end bones

    void reset();
};

// Bits of ProjectileLaunch::flags, the shot spawner's own.
constexpr u32 kLaunchFollowGround = 0x1;
constexpr u32 kLaunchNoCollision = 0x4; // plain flight: no wall, ground or bounce steps
constexpr u32 kLaunchUseVelocity = 0x8; // start with ProjectileLaunch::direction as the velocity

// The indices of ProjectileLaunch::values.
constexpr int kLaunchValueRadius = 0;     // the touch radius
constexpr int kLaunchValueFlightTime = 1; // seconds the launch solver takes to the aim point; 0: no solve
constexpr int kLaunchValueLifetime = 2;   // seconds

// The launch description a launcher fills and the shot spawner takes.
struct ProjectileLaunch {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 direction = {0.0f, 0.0f, 0.0f}; // the start velocity, used with kLaunchUseVelocity
    Quat orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 gravity = {0.0f, 0.0f, 0.0f};
    Vec3 aimPoint = {0.0f, 0.0f, 0.0f};
    f32 values[3] = {0.0f, 0.0f, 0.0f}; // by the kLaunchValue indices
    bool (*onHit)(fw::GameObjectBase* projectile, CombatTarget* target) = nullptr;
    f32 scale = 0.0f;
    u32 flags = 0;
    // The hit id of every hit the shot delivers (several shots of one swing share it, so a target
    // takes one of them); 0: the spawner draws a new one.
    u32 hitSerial = 0;
};
using ProjectileLauncher = void (*)(ProjectileLaunch& launch, fw::GameObjectBase* owner);

// The default launcher: from the owner forward and up at 45 degrees, aimed 5 ahead.
void defaultLauncher(ProjectileLaunch& launch, fw::GameObjectBase* owner);

// What a flying shot reads of itself when it strikes: its place, speed, attack and firer.
struct ProjectileView {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    const CombatAttackData* attack = nullptr;
    fw::GameObjectBase* firer = nullptr;
    u32 hitId = 0; // the shot's hit id
};

// The hit of a flying shot: true with no target or when delivered; false for a target not
// targetable or a shot without attack data.
bool projectileHit(fw::GameObjectBase* projectile, CombatTarget* target);

// How a shot's hit is made: whose attacker part strikes (by the firing object), whether the
// attack is applied to the record before it is delivered, the share of the shot's velocity that
// becomes the knockback, and for shots of their own kind a further test of the target (false:
// nothing is delivered) and the last word on the record.
struct ProjectileHitRule {
    AttackerObject* (*attackerOf)(fw::GameObjectBase* firer) = nullptr;
    bool applyAttack = false;
    f32 knockbackScale = 1.0f;
    bool (*admits)(const ProjectileView& shot, CombatTarget& target) = nullptr;
    void (*complete)(HitRecord& record, const ProjectileView& shot) = nullptr;
};
// The one body of every shot's hit callback: true with no target or when delivered; false for a
// target not targetable, one the rule turns away, or a shot without attack data.
bool deliverProjectileHit(fw::GameObjectBase* projectile, CombatTarget* target,
                          const ProjectileHitRule& rule);

// The expiry test of the status-attack icon (9).
bool attackStatusOver(CombatIcon* icon);

class AttackerObject {
public:
    AttackerObject();
    virtual ~AttackerObject();
    AttackerObject(const AttackerObject&) = delete;
    AttackerObject& operator=(const AttackerObject&) = delete;

    virtual void update(f32 dt);
    virtual void reset();

    // Owner, character, its combat data (unless the owner is a prop) and move set, then the team.
    void init(fw::GameObjectBase* ownerObject, Critter* body, const char* key, u32 side, s32 textureGroup,
              bool isProp = false);
    // With a character: its move set rebuilt for the name and texture group, animations bound.
    void reloadMoves(const char* characterName, s32 textureGroup);
    // False without a name or a character, without attack data, or for a carry attack whose body
    // lacks "m_carry".
    bool startAttack(const char* name, const CombatAttackData* attackData, s32 animIndex, u32 animFlags,
                     Critter* body);
    void endAttack();
    void clearAttack();
    void registerStruck(fw::GameObjectBase* object);
    // Whether the swing with that hit id has struck the object: its entries of struck since the
    // swing began. Another attacker's hit replaces the target's last hit id, so that id alone
    // cannot keep a swing from landing twice.
    bool struckInSwing(u32 swingId, const fw::GameObjectBase* object) const;
    void setAttackLevel(u32 level);
    void refreshChain();
    void tickChain(f32 dt);
    CombatTarget* getLastStruckTarget() const;
    fw::GameObjectBase* getCarried() const { return carried.target(); }
    CharacterComboSet& getMoveSet() { return moveSet; }
    fw::GameObjectBase* getOwner() const { return owner.target(); }
    Vec3 getMarkerPosition(const char* name) const;
    // While "1combat/frustrum data" is on: the character's position and axes (x red, y green, z
    // blue) and a white line down to the ground under it, queued for the combat debug display.
    void debugDraw() const;
    // Under the same option, the outline of a wedge around the character and the objects it lists.
    void drawWedge(const AttackWedge& shape, const ObjectRefList* listed) const;

    // The wedge and the target finders.
    void setCharacter(Critter* body);
    void setAttackFrustrum(AttackWedge& out, const ObjectRefList* previous) const;
    void makeDefaultWedge(AttackWedge& out) const;
    bool isInAttackWedge(const AttackWedge* shape, const Vec3& point) const;
    CombatTarget* findNearestTarget(f32 radius, bool useWedge) const;
    void collectTargets(f32 radius, bool useWedge, std::vector<CombatTarget*>& out) const;
    CombatTarget* findTargetAbove(f32 radius) const;
    void addRegionJoint(AttackTrack& into, u32 regionMask);
    // World position (and orientation) of a bone of the character's primary body.
    bool getJointTransform(const char* bone, Vec3& position, Quat* orientation) const;

    // Side effects of the attack.
    void chooseLauncher();
    void startPropertyEffects(const CombatAttackData& started);
    void endPropertyEffects();
    bool spendMoveCost();
    void holdAtCarryMarker(CombatTarget* target);

    s32 phase = 0; // 0 idle, 1 wind-up, 2 active window, 3 between windows, 4 waiting for the marker to fall
    MarkerState* attackMarker = nullptr;
    MarkerState* carryMarker = nullptr;
    ObjectRef carried;
    u32 hitId = 0;
    u32 team = 0;
    s32 hitFrames = 0;
    s32 chainHits = 0;
    u32 chainSpare = 0;
    f32 chainTime = 0.0f;
    u32 attackLevel = 0;
    f32 time = 0.0f;
    s32 frames = 0;
    const CombatAttackData* attack = nullptr;
    CharacterComboSet moveSet;
    Critter* character = nullptr; // not owned
    ObjectRef owner;
    ObjectRef lastStruck;
    ObjectRef exclusiveTarget;
    ObjectRef projectile;
    ObjectRef wand; // the wand the character holds, fired by its wand attacks (hit type 22)
    std::string characterKey;
    u8 markerPrimed = 0;
    u8 effectsSpawned = 0;
    u8 activated = 0;
    u8 startInActive = 0;
    u8 levelDisabled = 0;
    u8 costPaid = 0;
    u8 projectileSpawned = 0;
    ProjectileLauncher launcher = defaultLauncher;
    AttackTrack track;
    ObjectRefList struck;
    AttackWedge wedge;
    ObjectRefList previousStruck;
    BodyList* shapeQuery = nullptr; // owned
    // Where the current swing's entries of struck begin, and that swing's hit id: a new hit id
    // starts a new swing, wherever it was drawn.
    std::size_t swingFirstStruck = 0;
    u32 swingHitId = 0;

private:
    void advancePhase();
    void sampleTrack();
    bool spawnRangedAttack();
    void strikeExclusiveTarget();
    void resolveHits(f32 radius);
    // Starts a new swing's share of struck when hitId has changed since the last strike.
    void followSwing();
    // The candidate may take this swing's hit: targetable, not of the attacker's team, and not
    // yet struck by the swing.
    bool mayStrike(CombatTarget& t) const;
    // The record of one hit of the swing on t, completed and delivered; t's owner joins struck.
    void strike(CombatTarget& t, HitRecord& record);
    const CombatAttackData* hitAttack() const;
};

namespace combat {
// The object's world position; the origin for null and for objects without a placement.
Vec3 positionOf(fw::GameObjectBase* object);
// 0 while the level is disabled, else the attacker's attack level.
u32 getAttackLevel(const AttackerObject* attacker);
// The attacker object of a game object (GameObject::getAttackerObject), or null.
AttackerObject* attackerOf(fw::GameObjectBase* object);
// The fighter's meter that mana moves pay from (GameObject::getMeter); null for none.
f32* meterOf(fw::GameObjectBase* object);
} // namespace combat
