// The coin pattern (type 39, "pickup_coin_pattern"): designers place one object and choose a shape
// ("pattern": a small ring by default, "circle_large", "arrow", "line" or "arc"; "length" coins
// for a line or an arch, "dinarCenter" for a dinar in its middle), and the pattern lays out walk-in
// coins (trigger pickups, type 9) of that shape around itself when it is created. Every coin is
// defined by the pattern's own node, so the name the coin hands to its scripts is that node's. The
// pattern deletes the coins still present when it goes; otherwise it is inert.
#pragma once

#include "gameobject/GameObject.h"

class GOBPickupCoinPattern : public GameObject {
public:
    static constexpr s32 kTypeId = 39;
    static constexpr s32 kCoinTypeId = 9;
    static constexpr int kMaxCoins = 9;

    // Null record: none.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // Lays out the coins. Without a defining node, or with a negative "length", none are made.
    explicit GOBPickupCoinPattern(const fw::GameObjectInitData& record);
    ~GOBPickupCoinPattern() override; // the coins still present queued for deletion

    const char* getTypeName() const override { return "GOBPickupCoinPattern"; }

    WeakObjectRef<fw::GameObjectBase> patternCoins[kMaxCoins]; // creation order; empty when gone

private:
    void layOut(const fw::GameObjectInitData& record);
};
