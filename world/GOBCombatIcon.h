// The small world object that shows one status effect over or under a character in a fight
// (game-object type 16, "combat_icon"): the catch marker under an enemy, a health gauge, stun
// stars, a warning triangle, a mana or shield sign, or the sign at the hand of a character that
// prepares a special attack. Its kind (0 to 9) picks the rule by which it follows its character
// once a frame from the application's post-update; a kind outside 0 to 9 follows nothing. The
// combat code (combat/HitEffects.h showStatusIcon) decides when an icon shows and when it goes;
// once told to go it lets its effect play out and deletes itself after the delay.
#pragma once

#include "combat/HitEffects.h"
#include "combat/KnockbackMover.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObject.h"
#include "gameobject/ParameterBlock.h"
#include "scene/EffectEmitter.h"

#include <string>
#include <vector>

class ZUvoCritter;

class GOBCombatIcon final : public GameObject, public StatusIcon {
public:
    static constexpr s32 kTypeId = 16;
    static constexpr s32 kDrawGroup = 7;       // drawn by the game-play render hook
    static constexpr s32 kLateUpdateGroup = 8; // followed from the application's post-update
    static constexpr s32 kKindCount = 10;
    static constexpr f32 kFadeLength = 2.5f; // the combat code's fade before the icon goes
    static constexpr f32 kGravity = -9.8f;   // the falling catch markers (kinds 0 and 1)
    static constexpr u32 kGroundMask = 0x2010;
    static constexpr u32 kNearGroundMask = 0x10;
    static constexpr f32 kGroundReach = 4000.0f;
    static constexpr f32 kMarkerRaise = 0.25f;   // above the ground point
    static constexpr f32 kNearMarkerRaise = 0.025f;
    static constexpr f32 kLowScale = 0.2f; // the scaled marker at a height of 1 or less
    static constexpr s32 kCatchHitKind = 6;
    static constexpr s32 kFloatState = 27; // the plain marker's catch switch needs it

    // One effect the icon can show: a word that stays 0, the effect's name and the combat code's
    // value word.
    struct Entry {
        u32 word = 0;
        std::string effectName;
        u32 value = 0;
    };

    // A new icon (kind -1, no target); the record is not read.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // An icon of the kind following target, made by the factory as type 16 and in the manager's
    // care: source's entries copied when given (else none), the kind's rule, for kinds 0 to 8 the
    // mover at the target's place, for kinds 0 and 1 its fall started. Null when the factory makes
    // no icon.
    static GOBCombatIcon* spawn(fw::GameObjectBase* target, s32 kind, const GOBCombatIcon* source);
    // The object when it is an icon, else null (also for null).
    static GOBCombatIcon* of(fw::GameObjectBase* object);
    // The 'surf' resource of the name (found false and null when none is loaded).
    static const void* findTexture(const char* name, bool& found);

    GOBCombatIcon();
    ~GOBCombatIcon() override; // clears, without asking for a second delete

    const char* getTypeName() const override { return "GOBCombatIcon"; }
    void getPosition(Vec3& out) const override { out = mover.position; }
    Quat getOrientation() const override { return placement.rotation; }
    zym::Cell* getCell() const override { return placement.getCell(); }
    // Only the expiry timer: the icon clears itself once its delay has passed.
    void update(f32 dt) override;
    // The kind's follow rule; nothing without a target or for a kind outside 0 to 9.
    void lateUpdate(f32 dt) override;

    // The effect finishes, the entries go, the icon leaves group 7 (and 8) and asks the manager
    // for its deletion (nothing more when it is already marked).
    void clear();
    void expireAfter(f32 delay);
    void finishAndExpireAfter(f32 delay); // the effect first told to finish
    fw::GameObjectBase* getTarget() const { return target.target(); }

    // The combat code's face.
    s32 iconId() const override { return kind; }
    fw::GameObjectBase* iconOwner() const override { return target.target(); }
    fw::GameObjectBase* iconObject() override { return this; }
    KnockbackMover& iconMover() override { return mover; }
    void startFadeOut() override { finishAndExpireAfter(kFadeLength); }
    void addEntry(const char* effectName) override; // {0, name, 0}
    void clearEntries() override { entries.clear(); }
    // In the cell at the place with the target's rotation and the scale, then the current entry
    // played with flags; value, when not null, is the effect's parameter source (a GraphOwner,
    // such as valueSlot's).
    void place(const Vec3& position, f32 scale, zym::Cell* cell, void* value, u32 flags) override;
    void* valueSlot() override { return static_cast<GraphOwner*>(&parameters); }

    s32 kind = -1;
    u8 expiring = 0;
    f32 expireElapsed = 0.0f;
    f32 expireDelay = 0.0f;
    std::vector<Entry> entries;
    s32 currentEntry = 0;
    EffectEmitter placement;
    WeakObjectRef<fw::GameObjectBase> target;
    using FollowStep = void (GOBCombatIcon::*)();
    FollowStep followStep = nullptr; // none for a kind outside 0 to 9
    KnockbackMover mover;
    ParameterBlock parameters;
    GraphOwner* parameterSource = nullptr; // not owned; what place gave the effect

    // The rules, by kind.
    void followGroundPoint();   // 0
    void followGroundMarker();  // 1
    void followScaledMarker();  // 2
    void followHealth();        // 3
    void followNeck();          // 4, 5, 6
    void followHead();          // 7, 8
    void followAttachPoint();   // 9
    static FollowStep stepOfKind(s32 kind);

private:
    // The mover's previous place becomes its current one, the current one p; the placement node
    // follows with the identity rotation when moveNode is set.
    void moveTo(const Vec3& p, bool moveNode);
    // The ground point below the target (a hit of the ground mask within kGroundReach), raised by
    // kMarkerRaise; false without a hit.
    bool groundBelowTarget(Vec3& marker, Vec3& hit) const;
    // Kinds 0 and 1: x and y from the ground point, the height the mover's; near the player the
    // second ground ray lifts it (kind 0 always drops it there).
    bool floatingMarker(Vec3& out, bool alwaysDrop) const;
    // Entry 1 once the target is catchable and the player holds a move that catches it.
    void catchSwitch();
    void clearIcon(bool requestDelete);
};

namespace combatIcons {
// The combat code's icon maker (combatWorld::createCombatIcon): an icon of the id for the owner.
CombatIcon* createCombatIcon(fw::GameObjectBase* owner, s32 iconId);
// Hands it to combat/CombatWorld.h's hooks; the game's start-up calls it.
void install();
} // namespace combatIcons
