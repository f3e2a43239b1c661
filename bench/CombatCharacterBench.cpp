// One frame of a crowd of fighting characters: fifty `Combat` objects made as a level makes them
// (`Combat::setupCharacter` from a declared species and its character data), computer-driven,
// standing on a floor. A frame is what the game's frame does for them: every object's update (its
// behaviours and the character's own step, whose AI brain ticks the fighting control), the physics
// step (the world runs each body, and with it the control's update and its physics frame), then
// each character's movement step. The floor is the physics step of the same fifty proxies alone:
// plain physics frames of the same size at the same places, on the same floor, with nothing else
// to run.
#include "ai/AIBrain.h"
#include "bench/BenchFighter.h"
#include "bench/CounterReporter.h"
#include "bench/FighterWorld.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "combat/CombatBrainFace.h"
#include "combat/CombatControl.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "combat/CombatState.h"
#include "control/ControlFactory.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "script/ScriptState.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tools/resbuild/BodyWriter.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFighters = 50;
constexpr int kRowLength = 10;
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kSpacing = 3.0f;
constexpr f32 kStanding = 0.5f;
constexpr int kSettleFrames = 60; // the spawn fade-ins end and everyone stands before timing

constexpr const char* kTables = R"(
    cNewSpecies({ name = "bench_fighter", resourceName = "bench_fighter", controlType = "CombatControl",
                  boundRadius = 1, baseCollisionRadius = 0.5, turnSpeed = 720, walkSpeed = 2, runSpeed = 6,
                  physics = { mass = 80, groundProbeLength = 0.1, gravityCoefficient = 1 } })
    combat_data_stuff = { base_hp = 100, anim_basespeed = 1, base_dizzy_time = 4, combo_maxtime = 0.6 }
    pushback_strength_table = { lvl1 = 2, lvl2 = 4, lvl3 = 7, lvl4 = 10, lvl5 = 14 }
    characterdata_list = { bench_fighter = { name = "bench_fighter", hp = 100, basedmg = 2, alignment = 3 } }
    combatattackdata_list = { { char = "bench_fighter", name = "attack_1", atklvl = 1, damage = 1.0 } }
)";

Vec3 place(int i)
{
    return {f32(i % kRowLength) * kSpacing, f32(i / kRowLength) * kSpacing, kStanding};
}

struct Crowd {
    Crowd() : level(PhysicsLevel::floorDesc()) {}

    PhysicsLevel level; // the world, made current, with a floor
    Scheduler clock;
    ResourceGroup* group = nullptr;
    std::vector<Combat*> fighters; // the object manager's
};
Crowd* crowd = nullptr;

bool writeClips(const std::string& path)
{
    return benchfighter::writeBody(path, true, "combat character bench");
}

// The game's frame for the crowd: the objects' update, the physics step, the movement steps.
void runFrame()
{
    const f32 dt = kStep;
    GameObjectManager::instance().updateAll(dt);
    crowd->level.world->runSyncStep(dt);
    crowd->clock.run(crowd->clock.currentTick + 1, 1.0f);
    crowd->level.world->runSimulationStep(dt);
    for (Combat* fighter : crowd->fighters)
        fighter->lateUpdate(dt);
}

bool buildCrowd()
{
    char folder[] = "/tmp/brolkhaven-character-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return false;
    if (!writeClips("bench_fighter.res"))
        return false;
    createScriptState();
    registerSpeciesCommand(g_luaState);
    if (luaL_dostring(g_luaState, kTables) != 0) {
        std::fprintf(stderr, "combat character bench: %s\n", lua_tostring(g_luaState, -1));
        return false;
    }
    loadCombatData();
    registerCombatControlType();
    ZUvoCritter::setControlMaker(createControl);
    GameObjectFactory::registerType(Combat::kTypeId, Combat::create);
    aiBrain::install(); // the brains that drive the computer's fighters
    crowd = new Crowd;
    crowd->clock.secondsPerTick = kStep;
    crowd->clock.tickRate = 1.0f / kStep;
    gameScheduler = &crowd->clock;
    crowd->group = createResourceGroup(1 << 20, 64);
    setPermanentGroup(crowd->group);
    crowd->group->load("bench_fighter.res", false, true);
    for (int i = 0; i < kFighters; ++i) {
        Combat* fighter = Combat::setupCharacter("bench_fighter", place(i), kQuatIdentity, nullptr, nullptr);
        if (!fighter || !fighter->control()) {
            std::fprintf(stderr, "combat character bench: fighter %d was not made with a fighting control\n",
                         i);
            return false;
        }
        if (fighter->controlMode() == kControlModeNone) {
            const s32 mode = kControlModeAI;
            const bool keepCamera = false;
            fighter->setControlMode(mode, keepCamera);
        }
        crowd->fighters.push_back(fighter);
    }
    for (int i = 0; i < kSettleFrames; ++i)
        runFrame();
    // Every fighter stands in the world with a proxy of its own, or the frame measures nothing.
    for (Combat* fighter : crowd->fighters) {
        const PhysicsFrame* frame = fighter->body() ? fighter->body()->getPhysicsFrame() : nullptr;
        if (!frame || !frame->proxy || !frame->settings.owner) {
            std::fprintf(stderr, "combat character bench: a fighter has no physics proxy\n");
            return false;
        }
        // Its control runs: the spawn's fade-in is over.
        if (fighter->control()->state == CS_SPAWN) {
            std::fprintf(stderr, "combat character bench: a fighter's control is not stepped\n");
            return false;
        }
    }
    return true;
}

void fiftyFightersOneFrame(benchmark::State& state)
{
    for (auto _ : state)
        runFrame();
    state.counters["per_frame"] = perIteration(state);
}

// A fighter's proxy alone: a plain character of the fighter's size at its place, whose physics
// frame has the fighter's frame's settings.
struct Proxy {
    explicit Proxy(const PhysicsFrame& fighterFrame)
    {
        const PhysicsCharacter& fighter = *fighterFrame.settings.owner;
        character.position = fighter.getPosition();
        character.orientation = fighter.getOrientation();
        character.radius = fighter.getRadius();
        character.aspect = fighter.getCollisionAspectRatio();
        character.anchorZ = fighter.getAnchorZ();
        character.player = false;
        character.frame = &frame;
        PhysicsFrameSettings settings = fighterFrame.settings;
        settings.owner = &character;
        frame.initFromSettings(settings);
    }
    TestCharacter character;
    PhysicsFrame frame;
};

// The floor: the fighters' proxies on the same floor, stepped by a world of their own.
void theirFiftyProxiesPhysicsStepFloor(benchmark::State& state)
{
    PhysicsWorld* crowdWorld = currentPhysicsWorld();
    {
        PhysicsLevel level(PhysicsLevel::floorDesc());
        std::vector<std::unique_ptr<Proxy>> proxies;
        for (Combat* fighter : crowd->fighters)
            proxies.push_back(std::make_unique<Proxy>(*fighter->body()->getPhysicsFrame()));
        level.tick(kSettleFrames);
        for (auto _ : state)
            level.tick();
        state.counters["per_frame"] = perIteration(state);
    }
    setCurrentPhysicsWorld(crowdWorld);
}

void tearDown()
{
    if (crowd) {
        GameObjectManager::instance().destroyAll();
        crowd->fighters.clear();
        combatGlobals().resetForLevel();
    }
    benchfighter::releaseFighterWorld(crowd ? crowd->group : nullptr);
    delete crowd;
    crowd = nullptr;
    closeScriptState();
}

} // namespace

BENCHMARK(fiftyFightersOneFrame);
BENCHMARK(theirFiftyProxiesPhysicsStepFloor);

int main(int argc, char** argv)
{
    if (!buildCrowd()) {
        std::fprintf(stderr, "combat character bench: the crowd could not be set up\n");
        tearDown();
        return 1;
    }
    CounterReporter reporter("per_frame");
    if (!runBenchmarks(argc, argv, reporter)) {
        tearDown();
        return 1;
    }
    const double crowdFrame = reporter.value("fiftyFightersOneFrame");
    const double floor = reporter.value("theirFiftyProxiesPhysicsStepFloor");
    if (crowdFrame > 0 && floor > 0) {
        std::printf("Fighting characters, %d standing on a floor: %.2f us a frame, their proxies' physics "
                    "step %.2f us, ratio to floor %.1f\n",
                    kFighters, crowdFrame * 1e6, floor * 1e6, crowdFrame / floor);
        reportRatio("Fighting characters' frame of fifty fighters", crowdFrame / floor, 3.0);
    }
    tearDown();
    return 0;
}
