// One frame of the light pickups in flight over a floor, as the game updates them: twenty coins and
// twenty-four fairy-dust motes, each one's object update and its behaviour's step (the mover's ray
// along its travel, its placement, the mote's hover checks), with the player far away. The floor
// is the same rays issued straight to the physics layer: each through the layer's broad phase with
// a collector that tests every rigid body it is told of, keeping the closest hit.
#include "bench/ClosestBody.h"
#include "bench/FighterWorld.h"
#include "bench/RatioSummary.h"
#include "bench/TimeReporter.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "control/ControlFactory.h"
#include "core/GameSchedulers.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "platform/physics/World.h"
#include "script/ScriptState.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "world/pickups/FairyDust.h"
#include "world/pickups/GOBPickupCoin.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <vector>

namespace {

constexpr int kCoins = kLiveCoinCapacity;
constexpr int kMotes = kLiveMoteCapacity;
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kHeight = 2.0f; // well clear of the floor: no ray hits it
const Vec3 kVelocity = {0.0f, 3.0f, 0.0f};

// The player's kind: a fighter whose pouch collects dust, standing far from the pickups.
constexpr const char* kTables = R"(
    cNewSpecies({ name = 'walker', controlType = 'CombatControl', baseCollisionRadius = 0.5 })
    combat_data_stuff = { base_hp = 100 }
    characterdata_list = { walker = { name = 'walker', hp = 120, alignment = 0 } }
    troll_power_levels = { { count = 100 } }
)";

struct Ray {
    Vec3 from, to;
};

struct Flight {
    Flight() : level(PhysicsLevel::floorDesc()) {}

    PhysicsLevel level; // the world, made current, with a floor whose top is at height 0
    Scheduler clock;
    std::vector<GOBPickup*> pickups; // the manager's
    std::vector<Vec3> starts;
    std::vector<Ray> rays; // every pickup's travel ray of one frame
};
Flight* flight = nullptr;

// Every pickup back at its start with its speed and its behaviour at its start: the frame that
// follows is its first flight frame again.
void restart(Flight& f)
{
    for (size_t i = 0; i < f.pickups.size(); ++i) {
        GOBPickup& pickup = *f.pickups[i];
        KnockbackMover& mover = pickup.mover;
        mover.position = mover.previousPosition = f.starts[i];
        mover.velocity = kVelocity;
        mover.acceleration = {0.0f, 0.0f, 0.0f};
        if (auto* coin = static_cast<CoinPickupBehavior*>(pickup.firstById(GOBPickupCoin::kBehaviorCollect)))
            coin->delay = CoinPickupBehavior::kStartDelay;
        if (auto* dust = static_cast<FairyDustBehavior*>(pickup.firstById(OBJFairyDust::kBehaviorDust))) {
            dust->sinceStart = 0.0f;
            dust->phase = 0;
        }
    }
}

void frame(Flight& f)
{
    GameObjectManager::instance().updateAll(kStep);
    f.clock.run(f.clock.currentTick + 1, kStep);
}

bool buildFlight()
{
    flight = new Flight;
    flight->level.tick();
    flight->clock.secondsPerTick = kStep;
    flight->clock.tickRate = 1.0f / kStep;
    gameScheduler = &flight->clock;
    createScriptState();
    registerSpeciesCommand(g_luaState);
    registerCombatControlType();
    ZUvoCritter::setControlMaker(createControl);
    if (luaL_dostring(g_luaState, kTables) != 0) {
        std::fprintf(stderr, "pickup flight bench: %s\n", lua_tostring(g_luaState, -1));
        return false;
    }
    resetCombatGlobals();
    loadCombatData();
    GameObjectFactory::registerType(Combat::kTypeId, Combat::create);
    Combat* player = Combat::setupCharacter("walker", {0.0f, -28.0f, 1.0f}, kQuatIdentity, nullptr, nullptr);
    if (!player)
        return false;
    Combat::becomePlayer(player, 0, false);
    // The player stands still: its own update is not the pickups' cost.
    GameObjectManager::instance().setSuspended(player->gameObject(), true);
    GameObjectFactory::registerType(GOBPickupCoin::kTypeId, GOBPickupCoin::create);
    GameObjectFactory::registerType(OBJFairyDust::kTypeId, OBJFairyDust::create);
    for (int i = 0; i < kCoins + kMotes; ++i) {
        const Vec3 at = {f32(i % 11 - 5) * 2.0f, f32(i / 11 - 2) * 2.0f, kHeight};
        GOBPickup* made = i < kCoins ? static_cast<GOBPickup*>(spawnPickupObject(at, nullptr, 3, nullptr,
                                                                                 kVelocity, kQuatIdentity))
                                     : FairyDust::spawn(at, kQuatIdentity, nullptr, kMotePlain, 1.0f);
        if (!made) {
            std::fprintf(stderr, "pickup flight bench: a pickup was not made\n");
            return false;
        }
        flight->pickups.push_back(made);
        flight->starts.push_back(at);
        const Vec3 next = at + kVelocity * kStep;
        flight->rays.push_back({at, next + vec3Normalized(kVelocity) * made->mover.radius});
    }
    restart(*flight);
    frame(*flight);
    for (const GOBPickup* pickup : flight->pickups) {
        const OBJFairyDust* mote = const_cast<GOBPickup*>(pickup)->asFairyDust();
        if (pickup->pendingDelete || pickup->mover.wallContact || (mote && mote->expiring) ||
            pickup->mover.position.y <= pickup->mover.previousPosition.y - 1.0f) {
            std::fprintf(stderr, "pickup flight bench: a pickup did not fly\n");
            return false;
        }
    }
    return true;
}

void flyEveryPickup(benchmark::State& state)
{
    for (auto _ : state) {
        restart(*flight);
        frame(*flight);
        benchmark::DoNotOptimize(flight->pickups.front()->mover.position);
    }
}

void layerRaysFloor(benchmark::State& state)
{
    const phys::World& world = *flight->level.world->kitWorld();
    for (auto _ : state) {
        int hits = 0;
        for (const Ray& ray : flight->rays) {
            ClosestBody collector(ray.from, ray.to);
            world.castRayBroadPhase({ray.from.x, ray.from.y, ray.from.z}, {ray.to.x, ray.to.y, ray.to.z},
                                    collector);
            hits += collector.output.rootCollidable != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
}

} // namespace

BENCHMARK(flyEveryPickup);
BENCHMARK(layerRaysFloor);

int main(int argc, char** argv)
{
    if (!buildFlight()) {
        std::fprintf(stderr, "pickup flight bench: the flight could not be set up\n");
        return 1;
    }
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double frameTime = reporter.secondsPerIteration("flyEveryPickup");
    const double floor = reporter.secondsPerIteration("layerRaysFloor");
    if (frameTime > 0 && floor > 0) {
        std::printf(
            "Pickup flight, %d coins and %d motes: %.2f us a frame, floor %.2f us, ratio to floor %.2f\n",
            kCoins, kMotes, frameTime * 1e6, floor * 1e6, frameTime / floor);
        reportRatio("One frame of twenty coins and twenty-four motes in flight against the same rays",
                    frameTime / floor, 2.0);
    }
    GameObjectManager::instance().destroyAll();
    combatGlobals().player.reset();
    benchfighter::releaseFighterWorld(nullptr);
    gameScheduler = nullptr;
    delete flight;
    return 0;
}
