// The ice dragon, the boss of one level: a two-legged control that runs the dragon's own fight and
// is its own combat target. Its state machine faces the player in neutral, waits for a cool-down
// and takes the next attack from a small plan (breath, swipe, roar, bite, pound, spit); a "hit"
// state answers the player's blows and, when the battle advances, ends in a wing blast that pushes
// every fighter away. The battle runs through four stages as its health falls, publishes two level
// variables and starts three level scripts. At most one dragon lives at a time: the last one made
// is IceDragonControl::current, and everything outside reaches the dragon through it.
#pragma once

#include "combat/AttackerObject.h"
#include "combat/CombatTarget.h"
#include "control/ZUvoBipedControl.h"
#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"

#include <deque>

struct CharacterData;
struct CombatAttackData;
struct CombatHitList;
struct MarkerState;
namespace gfx {
struct TextureRecord;
}

class IceDragonControl : public ZUvoBipedControl, public CombatTarget {
public:
    // State ids.
    static constexpr s32 kStateNeutral = 1;
    static constexpr s32 kStateHit = 3;
    static constexpr s32 kStateBreath = 6;
    static constexpr s32 kStateSwipe = 7;
    static constexpr s32 kStateWingBlast = 8;
    static constexpr s32 kStateRoar = 9;
    static constexpr s32 kStateBite = 10;
    static constexpr s32 kStatePound = 11;
    static constexpr s32 kStateSpit = 12;
    static constexpr s32 kStateLookAround = 14;
    static constexpr s32 kFirstAttackState = kStateBreath;
    static constexpr s32 kLastAttackState = kStateSpit;
    // The attack states that keep a hit flag: breath to bite.
    static constexpr s32 kFirstHitFlagState = kStateBreath;
    static constexpr s32 kLastHitFlagState = kStateBite;
    static constexpr s32 kMaxPlayerDefeats = 4;
    static constexpr s32 kCollisionPartCount = 10;
    static constexpr s32 kCollisionPartProperty = 10; // physics property: the part's index

    // The collision parts' names, in index order.
    static const char* const kCollisionPartNames[kCollisionPartCount];

    // The control factory's maker for "IceDragonControl".
    static ZUvoCritterControl* create();

    IceDragonControl();
    ~IceDragonControl() override;

    // ---- the control ----
    void update(f32 dt) override;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    // The character's attach; the combat target's own attach is CombatTarget::attach.
    void attach(ZUvoCritter* critter) override;
    bool isIdleAnim(int animId) const override { return animId == getIdleAnim(); }
    bool isResetAnim(int animId) const override
    {
        (void)animId;
        return false;
    }
    int getIdleAnim() const override { return 18; } // "bp_idle"
    int getResetAnim() const override { return 0; }
    int getWalkAnim() const override { return 2; } // "walk"
    int getRunAnim() const override { return 3; }  // "run"
    int getBackwardAnim() const override { return 0; }
    int getAltWalkAnim() const override { return 2; }
    int getStrafePositiveAnim() const override { return 0; }
    int getStrafeNegativeAnim() const override { return 0; }

    // "Control_IceDragon" under "zuvo::ZUvoBipedControl".
    static const fw::RTTI& classRecord();

    // ---- the combat target (every answer is the current dragon's; false without one) ----
    bool isTargetable() override;
    bool isCatchable() override { return false; }
    bool belongsTo(fw::GameObjectBase* object) override;
    bool isHeldBy(fw::GameObjectBase* object) override;
    bool isBossPart() override;
    bool onHit(HitRecord* record) override; // the head hit; answers false
    void onHitApplied(HitRecord* record) override;
    bool tryBlock(HitRecord* record) override;
    void onDeath(HitRecord* record) override;
    bool interceptHit(HitRecord* record) override;
    void* getHook() override { return nullptr; }
    bool isDead() override;

    // ---- the state machine ----
    // Always true. An attack state left sets the cool-down; an attack state entered starts a new
    // swing serial; neutral with a planned attack goes straight into it.
    bool setState(const s32* newState, const bool* runEnter);
    bool setState(s32 newState, bool runEnter);
    s32 chooseNextAttack();
    s32 refillAttackPlan();
    void queueAttack(const s32* attackState); // ids outside 6..12 are ignored
    s32 popAttack();                          // 0 when the plan is empty
    // 0 without a player or owner; 1 inside nearRadius, 2 inside midRadius, else 3.
    s32 distanceBand(fw::GameObjectBase* player) const;
    f32 animSpeedScale() const;
    f32 attackDamageScale() const;
    void trackAttackPoint();
    void findAttackMarker();
    void setOwner(fw::GameObjectBase* owner);
    fw::GameObjectBase* ownerObject() const { return ownerLink.target(); }
    static bool isAttackState(s32 id) { return id >= kFirstAttackState && id <= kLastAttackState; }
    // The hit flag of an attack state, which a fighter's shot that lands while the dragon is in
    // that state sets to 1; null for the states without one.
    s32* hitFlagFor(s32 attackState);

    // ---- battle progress and the script interface ----
    static void activate(IceDragonControl* dragon);
    void hitReaction();
    s32 computePhase() const;
    f32 healthFraction() const;
    void roar(const bool* fallingIcicles);
    void lookSee();
    void turnToPoint(const Vec3& point);
    void kill(); // health 0, then the hit reaction

    // ---- the attacks: enter actions and per-frame steps ----
    void startBreath();
    void startSwipe();
    void startWingBlast();
    void startBite();
    void startPound();
    void startSpit();
    void stepBreath(f32 dt);
    void stepSwipe(f32 dt);
    void stepWingBlast(f32 dt);
    void stepRoar(f32 dt);
    void stepBite(f32 dt);
    void stepPound(f32 dt);
    void stepSpit(f32 dt);
    void playAttackAnim(s32 anim, bool loop, f32 speed, f32 blend, bool keepSpeed);
    void meleeHitTest(const CombatAttackData* entry);
    void hitTakenEffects(CombatTarget* victim, const Vec3& position);
    void blockEffects(CombatTarget* victim, const Quat& orientation);
    void wingBlastBegin();
    void wingBlastEnd();
    void wingBlastPush();
    // The player's locomotion factor during the current dragon's wing blast; 1 otherwise.
    static f32 wingBlastSpeedScale(ZUvoCritter* character);

    // ---- the launch records of the dragon's projectiles ----
    ProjectileLaunch makeFallingIceLaunch() const;
    static ProjectileLaunch makeHeadShotLaunch(const IceDragonControl& dragon);
    static ProjectileLaunch makeBreathLaunch(const IceDragonControl& dragon);

    // ---- the process's dragon ----
    // The one made last; cleared by its own destructor only. It hides the combat target's record
    // of the last hit, which this class reaches as CombatTarget::current.
    static IceDragonControl* current;

    // ---- fields ----
    s32 state = kStateNeutral;
    WeakObjectRef<fw::GameObjectBase> ownerLink;
    const CharacterData* characterData = nullptr; // "icedragon"; set at activation
    const CombatAttackData* attackData = nullptr; // the current attack's entry
    f32 health = 0.0f;
    u32 attackSerial = 0;
    s32 advanceCount = 0;
    s32 phase = 0;
    bool countDefeatPending = true;
    Vec3 attackPoint = {0.0f, 0.0f, 0.0f};
    Vec3 previousAttackPoint = {0.0f, 0.0f, 0.0f};
    MarkerState* attackMarker = nullptr; // "m_attack" of the dragon's body
    bool hitWindowOpen = false;
    std::deque<s32> attackPlan;
    f32 nearRadius = 4.05f;
    f32 midRadius = 5.5f;
    s32 battleProgress = 0; // the battle stage, 0..3
    s32 headHits = 0;
    f32 attackCooldown = 0.0f;
    f32 icicleTimer = 0.0f;
    f32 hitInvulnerableTime = 0.0f;
    f32 breathShotTimer = 0.0f;
    f32 savedMaxSlope = 0.0f;
    bool partsTagged = false;
    Vec3 wingBlastFacingScales = {0.0f, 0.0f, 0.0f};
    Vec3 wingBlastBackScales = {0.0f, 0.0f, 0.0f};
    Vec3 wingBlastCharacterForces = {0.0f, 0.0f, 0.0f};
    WeakObjectRef<fw::GameObjectBase> breathEffect; // the breath's effect (it lives 1 s); each breath lets go of it
    bool battleStarted = false;
    bool iciclesOff = false;
    bool wingBlastAfterHit = false;
    s32 attackStage = 0; // 0 not done, 1 done (or blowing), 2 ended
    gfx::TextureRecord* meterTextures[3] = {nullptr, nullptr, nullptr}; // empty, fill, frame
    bool scriptLinesPlayed[3] = {false, false, false};
    // Breath, swipe, wing blast, roar, bite: 1 once a fighter's shot landed in that state.
    s32 attackHitFlags[kLastHitFlagState - kFirstHitFlagState + 1] = {};
    CombatHitList* hitList = nullptr; // owned

    // ---- control helpers ----
    using Action = void (IceDragonControl::*)();
    using StepAction = void (IceDragonControl::*)(f32 dt);
    // The enter action setState runs for a state entered with the enter flag; null for none.
    static Action enterActionOf(s32 state);
    // The per-frame step of an attack state; null for every other state.
    static StepAction attackStepOf(s32 state);
    // The row of the difficulty tables: the player's defeats, 0..4.
    static s32 difficultyIndex();
    // The state step of the update: pause, invulnerability, the attack point, the dispatch.
    void stepState(f32 dt);
    void stepNeutral(f32 dt);
    // The update's turn toward moveDirection and the motion handed to the physics frame.
    void turnAndMove(f32 dt);
    // The enter action of "roar": a roar with falling icicles.
    void roarWithIcicles();
    // Plays a standard animation on channel 0 with a blend time and sets the channel's speed.
    void playOwnerAnim(s32 anim, bool loop, f32 blend, f32 channelSpeed);
    // What one head hit takes from the health.
    f32 headHitDamage(const HitRecord& hit) const;
    // Runs the level script of the index (0 "pvk_icecave_20", 1 "_21", 2 "_22") once per activation.
    void runLevelScriptOnce(s32 index);

    // ---- attack helpers ----
    // The world place of a marker of the body's first skinned instance; the body's own place
    // without the marker.
    static void markerPlacement(const ZUvoCritter& body, const char* name, Vec3& position, Quat& orientation);
    // The orientation turned 20 degrees down about its own X axis, as the breath and the head shot
    // leave their markers; unchanged for a degenerate axis.
    static Quat tiltedDown(const Quat& q);
};

// The battle is running: gates the dragon's update and the HUD's meter. Every new dragon clears it.
extern bool dragonBattleActive;

// The hit callback of the dragon's shots: the shot's attack, scaled by the dragon's damage factor.
bool projectileHitDragonScaled(fw::GameObjectBase* projectile, CombatTarget* target);

// Enters the "IceDragonControl" type in the control factory; the game's start-up calls it.
void registerIceDragonControlType();
