// The sliding block (type 46, "block_sliding"): a heavy puzzle object a suitable hit sets sliding
// along a marker route, node by node, tilting to each segment's slope; it stops at the route's
// end until the next accepted hit sends it along the next route, and runs "scriptOnDone" when no
// route is left. Hits may be limited to an attack kind and to the direction the block goes.
#pragma once

#include "combat/CombatTarget.h"
#include "gameobject/GameObjTempl.h"
#include "world/GOBEffect.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class GOBBlockSliding : public GOBEffect {
public:
    static constexpr s32 kTypeId = 46;
    static constexpr s32 kTargetGroup = 10; // the object manager's group of struck non-characters
    static constexpr u32 kTargetTeam = 2;
    static constexpr s32 kMaxPathName = 127;
    static constexpr f32 kNodeReachedSquared = 0.15f; // horizontal, X and Y only
    static constexpr f32 kMaxHitAngle = 45.0f;        // degrees, for "hitDir" "directional"
    // Attack flags the hit filters test.
    static constexpr int kStrongFlag = 11;
    static constexpr int kManaFlag = 36;
    static constexpr int kOtherNonNormalFlag = 10;

    enum HitParam : u32 { kHitAll = 0, kHitNormal = 1, kHitStrong = 2, kHitMana = 3 };
    enum HitDir : u32 { kDirAny = 0, kDirDirectional = 1 };

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The properties, the routes, the placement at the record's transform and cell, the effect
    // "effectName" and the combat target; in group 10 unless already queued for deletion.
    explicit GOBBlockSliding(const ZUvoGameObjectInit& init);
    // Out of the manager's groups; the target, then the effect object go.
    ~GOBBlockSliding() override;

    // The block when the object is one, else null.
    static GOBBlockSliding* of(fw::GameObjectBase* object);

    const char* getTypeName() const override { return "GOBBlockSliding"; }
    // While moving: one step, and at a route's end the next route is prepared. The effect
    // object's own update does not run.
    void update(f32 dt) override;
    CombatTarget* getCombatTarget() override { return &target; }
    void* asKind(GameObjectKind kind) override; // Pushable: the block

    // A "path" value as names: one name as it stands without a separator, else the pieces
    // between ";" and "," without spaces and tabs, empty ones skipped; each at most 127 chars.
    static std::vector<std::string> splitPathNames(const char* value);
    // The unit vector toward targetNode, else toward previousNode; zero without either (or on
    // the node itself).
    Vec3 travelDirection() const;
    // One step of dt: speed, position, tilt and rotation, then the node check.
    void step(f32 dt, Vec3& newPosition, Quat& newRotation);
    // A route to slide along and not moving: the effect's bodies keyframed, moving set.
    void start();
    // Whether a hit passes the attack and direction filters.
    bool accepts(const HitRecord& record) const;

    // The embedded combat target: never takes a hit as damage, but an accepted one starts the
    // block.
    class Target final : public CombatTarget {
    public:
        explicit Target(GOBBlockSliding& owner) : block(owner) {}
        bool isTargetable() override { return true; }
        bool isCatchable() override { return false; }
        bool isCharacter() override { return false; }
        // The effect-ownership test as this interface asks it, of an object: with no effect
        // running only the null object passes; an object is never the block's effect.
        bool isHeldBy(fw::GameObjectBase* object) override;
        bool onHit(HitRecord* record) override; // always false

    private:
        GOBBlockSliding& block;
    };

    // The block's own running effect is that instance; while none runs, only null is.
    bool ownsEffectInstance(const NodeGraphInstance* instance) const { return holdsEffectInstance(instance); }

    Target target{*this};
    bool moving = false;
    f32 speedEnd = 1.0f;
    f32 speed = 1.0f;
    f32 rateExp = 0.05f; // the share of the gap to speedEnd left after one second; at least 0
    f32 turnTimer = 0.0f;
    f32 turnTime = 0.5f;
    u32 hitParam = kHitAll;
    u32 hitDir = kDirAny;
    Quat placementRotation = kQuatIdentity;
    Quat tilt = kQuatIdentity;
    u32 pathIndex = 0;
    u32 nodeIndex = 0;
    std::deque<WeakObjectRef<MarkerGroup>> paths; // the routes found, in "path" order
    WeakObjectRef<Marker> previousNode;
    WeakObjectRef<Marker> targetNode;

private:
    // nodeIndex 0, no previous node, the first node as the target; past the last route
    // "scriptOnDone" runs.
    void preparePath();
    // Node index of the current route; null past either end or for an id no marker has.
    Marker* nodeOf(u32 index) const;
    MarkerGroup* currentPath() const;
};
