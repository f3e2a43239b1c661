// The coin pickup (type ids 48 "coin" and 49 "gob_coin"): thrown into the level by the script
// commands, the chests and the combat code through spawnPickupObject, it bounces under its mover
// while its collection behaviour (behaviour 67, "coin") runs, and pays its value into the
// profile's purse when the player comes within one unit of it after its first two seconds. A
// collected coin finishes its effect and is deleted three seconds later. At most kLiveCoinCapacity
// coins live at once: a new one past it deletes the oldest.
#pragma once

#include "gameobject/ParameterBlock.h"
#include "gameobject/behavior/Behavior.h"
#include "scene/EffectEmitter.h"
#include "world/pickups/GOBPickup.h"

constexpr s32 kLiveCoinCapacity = 20;
constexpr u32 kDefaultCoinValue = 3;

class GOBPickupCoin : public GOBPickup {
public:
    static constexpr s32 kTypeId = 48;
    static constexpr s32 kSecondTypeId = 49;
    static constexpr s32 kBehaviorCollect = 67;
    static constexpr f32 kRemoveDelay = 3.0f; // seconds a collected coin stays
    static constexpr f32 kBounceFactor = 0.7f;
    static constexpr f32 kRadius = 0.2f;

    // Both type ids make this class from the record (null record: none).
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // At the record's position and rotation in its cell, "fx/fx_pickup_coin" playing, value 3,
    // registered as the newest live coin (the oldest deleted past the capacity).
    explicit GOBPickupCoin(const fw::GameObjectInitData& record);
    ~GOBPickupCoin() override; // effect released, out of the live-coin list

    // The collected coin counts down and deletes itself.
    void update(f32 dt) override;
    // 67: the collection behaviour; the rest as a game object makes them.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;
    GOBPickupCoin* asCoin() override { return this; }

    // The live coins, oldest first.
    static const std::vector<GOBPickupCoin*>& liveCoins();

    ParameterBlock effectParams;
    EffectEmitter effect;
    u32 value = kDefaultCoinValue; // paid into the purse on collection
    f32 removeDelay = 0.0f;        // seconds left once collected
    u8 dying = 0;                  // collected
};

// The coin's collection behaviour ("TemplatePickupBehavior"): moves the coin and collects it.
class CoinPickupBehavior : public BehaviorBase {
public:
    static constexpr f32 kStartDelay = 2.0f;   // seconds before the coin can be taken
    static constexpr f32 kReachSquared = 1.0f; // the player within one unit (strictly) takes it

    CoinPickupBehavior(BehaviorCommand& command, GOBPickupCoin& coin);
    const char* getCategory() const override { return "TemplatePickupBehavior"; }
    void update(f32 dt) override;
    bool isTargetGone() const override { return owner.isTargetGone(); }

    WeakObjectRef<GOBPickupCoin> owner;
    f32 delay = kStartDelay;
};

// One coin of that value thrown from position along velocity under a gravity of 9.8, playing
// effectName (null keeps "fx/fx_pickup_coin"), its collection behaviour running from the start.
// Null when the factory makes no coin.
GOBPickupCoin* spawnPickupObject(const Vec3& position, zym::Cell* cell, u32 value, const char* effectName,
                                 const Vec3& velocity, const Quat& orientation);
