// The enemy cart (type 19, "enemy_cart"): a horse-less cart that rolls along a route of markers
// ahead of the player while he is close enough, brakes while he lags behind, hugs the ground with
// a ray, turns toward its route and spins its wheels with its speed. A peasant actor stands on it,
// throws hay bales at the player and taunts him.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Vector.h"
#include "gameobject/ComplexObject.h"
#include "world/characters/Actor.h"

#include <cstddef>

class Marker;
class MarkerGroup;

class EnemyCart : public ComplexObject {
public:
    static constexpr s32 kTypeId = 19;
    static constexpr const char* kPeasantProps = "actor_peasant";
    static constexpr const char* kBaleProps = "smash_hay_bail";
    static constexpr s32 kWheelAnim = 3;
    static constexpr s32 kThrowAnim = 16;
    static constexpr s32 kTauntAnim = 17;

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // Reads the properties, finds the route's first segment, builds the body from "modelRes" at the
    // first marker facing the second (no body without it) and spawns the peasant.
    explicit EnemyCart(const ZUvoGameObjectInit& init);
    ~EnemyCart() override; // the peasant is deleted with the cart

    // The cart an object is; null for null and every other object.
    static EnemyCart* of(fw::GameObjectBase* object);

    const char* getTypeName() const override { return "EnemyCart"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "GOBEnemyCart", child of "ComplexObject"
    void* asKind(GameObjectKind kind) override;
    // 4: the transform provider; the others as a complex object answers them.
    bool queryInterface(s32 interfaceId, void*& out) override;

    // Drive, wheels, peasant, throw start, taunt, throw release. A cart without a body stands
    // still; its throw cycle still runs from where it was placed.
    void update(f32 dt) override;

    // The cart's place and heading: its body's, or the start point and heading without one.
    void getPosition(Vec3& out) const override;
    Quat getOrientation() const override;
    Vec3 cartPosition() const;
    Quat cartRotation() const { return getOrientation(); }

    // The interface-4 answer: 0.45 of the body's height above the cart, and its rotation.
    Actor::TargetPoint transformProvider{*this};
    bool forceThrow = false;
    bool forceTaunt = false;
    f32 distAheadOfPlayer = 0.0f;
    f32 throwTimer = 0.0f; // seconds since the last throw started
    f32 throwDelay = 0.0f; // seconds until the bale leaves the hands; 0: no throw under way
    f32 maxThrowDst = 0.0f;
    f32 throwPeriod = 0.0f;
    f32 accelScaler = 0.0f;
    f32 wheelSpeed = 0.0f;
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    s32 routeIndex = 0; // the route entry the current segment starts at
    Vec3 targetPoint = {0.0f, 0.0f, 0.0f};
    Quat targetRotation = kQuatIdentity;
    WeakObjectRef<MarkerGroup> route;
    WeakObjectRef<Marker> segmentStart;
    WeakObjectRef<Marker> segmentEnd;
    Vec3 segmentDir = {0.0f, 0.0f, 0.0f};
    WeakObjectRef<fw::GameObjectBase> peasant;
    Vec3 startPoint = {0.0f, 0.0f, 0.0f}; // where a cart without a body stands

private:
    // Where to head for from the pose; moves on to the next segment when the cart is near the end
    // of this one. A route entry whose marker does not resolve stops the cart at its target.
    void target(const Vec3& position, const Quat& rotation, Vec3& point, Quat& heading);
    void drive(f32 dt);
    void spinWheels();
    void placePeasant();
    void startThrow(f32 dt);
    void taunt(f32 previousTimer);
    void releaseThrow(f32 dt);
    void peasantPose(Vec3& position, Quat& rotation) const;
};
