/*
 * Flies coins, pays them to the player and limits their number. The factory builds a coin from the
 * spawn record, which gives its place and cell, and spawnPickupObject then adds velocity, gravity
 * and value. CoinPickupBehavior moves it and tests for the player; on contact it pays the purse,
 * marks the coin dying and finishes itself, and the coin's own update deletes it once removeDelay
 * has run out. Live coins are also listed oldest first, so that a new one can push out the oldest.
 */
#include "world/pickups/GOBPickupCoin.h"

#include "combat/Combat.h"
#include "combat/CombatHost.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <algorithm>

namespace {

constexpr const char* kCoinEffect = "fx/fx_pickup_coin";
constexpr f32 kCoinGravity = -9.8f;
constexpr u32 kCoinMotion = KM_COLLIDE | KM_BOUNCE; // integrate, sweep, bounce

// Never destroyed: the manager may destroy the last coins after the program's statics are gone.
std::vector<GOBPickupCoin*>& liveCoinList()
{
    static auto* coins = new std::vector<GOBPickupCoin*>;
    return *coins;
}

void removeLiveCoin(GOBPickupCoin* coin)
{
    std::vector<GOBPickupCoin*>& coins = liveCoinList();
    coins.erase(std::remove(coins.begin(), coins.end(), coin), coins.end());
}

} // namespace

fw::GameObjectBase* GOBPickupCoin::create(const fw::GameObjectInitData* record)
{
    return record ? new GOBPickupCoin(*record) : nullptr;
}

GOBPickupCoin::GOBPickupCoin(const fw::GameObjectInitData& record)
{
    mover.position = record.position;
    mover.orientation = record.orientation;
    cell = record.cell;
    mover.bounceFactor = kBounceFactor;
    mover.radius = kRadius;
    mover.start(nullptr, kCoinMotion);
    effect.place(record.position, record.orientation, 1.0f, pickupCellId(cell));
    effect.play(kCoinEffect, 0, &effectParams);
    effectParams.setParam(0, 0.0f);

    std::vector<GOBPickupCoin*>& coins = liveCoinList();
    // New coins are appended, so the front is the oldest. At capacity it leaves the list before
    // the new coin enters, which keeps the size within kLiveCoinCapacity. Its destructor calls
    // removeLiveCoin as well, which then finds nothing to erase.
    if (s32(coins.size()) >= kLiveCoinCapacity) {
        GOBPickupCoin* oldest = coins.front();
        coins.erase(coins.begin());
        GameObjectManager::instance().deleteObject(oldest);
    }
    coins.push_back(this);
}

GOBPickupCoin::~GOBPickupCoin()
{
    effect.stop();
    removeLiveCoin(this);
}

const std::vector<GOBPickupCoin*>& GOBPickupCoin::liveCoins()
{
    return liveCoinList();
}

void GOBPickupCoin::update(f32 dt)
{
    GameObject::update(dt);
    if (!dying || pendingDelete)
        return;
    removeDelay -= dt;
    if (removeDelay <= 0.0f)
        GameObjectManager::instance().deleteObject(this);
}

bool GOBPickupCoin::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    if (command.id != kBehaviorCollect)
        return GameObject::createBehavior(command, behavior);
    behavior = new CoinPickupBehavior(command, *this);
    return true;
}

CoinPickupBehavior::CoinPickupBehavior(BehaviorCommand& command, GOBPickupCoin& coin) : BehaviorBase(command)
{
    owner.set(&coin);
}

void CoinPickupBehavior::update(f32 dt)
{
    GOBPickupCoin* coin = owner.target();
    if (!coin)
        return;
    if (delay > 0.0f)
        delay -= dt;
    // The player is looked for only once the coin can be taken.
    if (Combat* player = delay <= 0.0f ? Combat::findPlayerCombat() : nullptr) {
        Vec3 at;
        player->getPosition(at);
        // The test comes before this update's move, so it uses the position the last update left.
        // Finishing the behaviour on contact means the value is paid once and the coin stops
        // moving.
        if (vec3LengthSq(at - coin->mover.position) < kReachSquared) {
            combatHost::addToPurse(coin->value);
            coin->effect.requestUnload();
            coin->dying = 1;
            coin->removeDelay = GOBPickupCoin::kRemoveDelay;
            finish();
            return;
        }
    }
    f32 step = dt;
    coin->mover.update(step);
    coin->effect.setTransform(coin->mover.position, coin->mover.orientation, 1.0f);
}

GOBPickupCoin* spawnPickupObject(const Vec3& position, zym::Cell* cell, u32 value, const char* effectName,
                                 const Vec3& velocity, const Quat& orientation)
{
    fw::GameObjectInitData record;
    ObjectSpawnParams::init(record, "coin");
    record.typeId = GOBPickupCoin::kTypeId;
    record.position = position;
    record.orientation = orientation;
    record.cell = cell;
    BehaviorCommand command(GOBPickupCoin::kBehaviorCollect, nullptr, 1);
    fw::GameObjectBase* made =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), &command);
    GOBPickup* pickup = GOBPickup::of(made);
    GOBPickupCoin* coin = pickup ? pickup->asCoin() : nullptr;
    if (!coin)
        return nullptr;
    // The constructor takes place, orientation and cell from the record but no motion or value, so
    // these are filled in once the coin exists.
    coin->mover.velocity = velocity;
    coin->mover.acceleration = {0.0f, 0.0f, kCoinGravity};
    coin->value = value;
    // The constructor has already started the default coin effect on this emitter; a null name
    // leaves that one playing.
    if (effectName)
        coin->effect.play(effectName, 0, &coin->effectParams);
    coin->effectParams.setParam(0, 0.0f);
    return coin;
}
