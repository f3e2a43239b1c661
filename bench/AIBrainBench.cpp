// One frame of fifty enemies' brains: fifty computer-driven fighting characters made as a level
// makes them, each with a seek-and-destroy command for seeing the player, round one player
// character on a floor, some within striking reach of him and some further off. A frame is each
// brain's update: noticing the player, choosing the slot, the command's update with its mover's
// goal and the steps towards the player or the strikes, and the fighting control's step that ends
// it. The floor is what any frame of theirs must do anyway: each enemy's distance test to the
// player and its fighting control's step.
#include "ai/AIBrain.h"
#include "ai/AICommand.h"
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
#include "core/Scheduler.h"
#include "core/Vector.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "physics/PhysicsWorld.h"
#include "script/ScriptState.h"
#include "tests/physics/PhysicsTestSupport.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEnemies = 50;
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kStanding = 0.5f;
constexpr int kSettleFrames = 60; // the spawn fade-ins end and everyone stands before timing

// The enemies hear the player from anywhere in the crowd; they strike from 1.5 at most every
// second and a half.
constexpr const char* kTables = R"(
    cNewSpecies({ name = "bench_hero", resourceName = "bench_fighter", controlType = "CombatControl",
                  isPlayerCharType = true, boundRadius = 1, baseCollisionRadius = 0.5, turnSpeed = 720,
                  walkSpeed = 2, runSpeed = 6,
                  physics = { mass = 80, groundProbeLength = 0.1, gravityCoefficient = 1 } })
    cNewSpecies({ name = "bench_fighter", resourceName = "bench_fighter", controlType = "CombatControl",
                  boundRadius = 1, baseCollisionRadius = 0.5, turnSpeed = 720, walkSpeed = 2, runSpeed = 6,
                  aiStats = { hearingRadius = 100, speedScale = 1, attackRadius = 1.5,
                              timeBetweenNavigations = 1, doNotGoFurtherThan = 40 },
                  physics = { mass = 80, groundProbeLength = 0.1, gravityCoefficient = 1 } })
    Game_CmdDefs = { AICommand_Seek_And_Destroy = { attackInterval = 1.5 } }
    combat_data_stuff = { base_hp = 100, anim_basespeed = 1, base_dizzy_time = 4, combo_maxtime = 0.6 }
    pushback_strength_table = { lvl1 = 2, lvl2 = 4, lvl3 = 7, lvl4 = 10, lvl5 = 14 }
    characterdata_list = {
        bench_hero = { name = "bench_hero", hp = 100000, basedmg = 0, alignment = 1 },
        bench_fighter = { name = "bench_fighter", hp = 100, basedmg = 0, alignment = 3 },
    }
    combatattackdata_list = { { char = "bench_fighter", name = "attack_1", atklvl = 1, damage = 0 } }
)";

// The enemies stand on five rings round the player, ten to a ring: the nearest within striking
// reach, the others from 3 to 12 away.
Vec3 place(int i)
{
    constexpr f32 kRings[] = {1.4f, 3.0f, 5.5f, 8.5f, 12.0f};
    const f32 radius = kRings[i / 10];
    const f32 angle = f32(i % 10) * 0.6283185f + f32(i / 10) * 0.3f;
    return {radius * std::cos(angle), radius * std::sin(angle), kStanding};
}

struct Crowd {
    Crowd() : level(PhysicsLevel::floorDesc()) {}

    PhysicsLevel level; // the world, made current, with a floor
    Scheduler clock;
    ResourceGroup* group = nullptr;
    Combat* player = nullptr;     // the object manager's
    std::vector<Combat*> enemies; // the object manager's
    std::vector<AIBrain*> brains; // the enemies'
    std::vector<CombatControl*> controls;
};
Crowd* crowd = nullptr;

bool fail(const char* what)
{
    std::fprintf(stderr, "AI brain bench: %s\n", what);
    return false;
}

bool buildCrowd()
{
    char folder[] = "/tmp/brolkhaven-ai-brain-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return fail("no working folder");
    if (!benchfighter::writeBody("bench_fighter.res", true, "AI brain bench"))
        return false;
    createScriptState();
    registerSpeciesCommand(g_luaState);
    if (luaL_dostring(g_luaState, kTables) != 0)
        return fail(lua_tostring(g_luaState, -1));
    loadCombatData();
    registerCombatControlType();
    ZUvoCritter::setControlMaker(createControl);
    GameObjectFactory::registerType(Combat::kTypeId, Combat::create);
    aiBrain::install();
    crowd = new Crowd;
    crowd->clock.secondsPerTick = kStep;
    crowd->clock.tickRate = 1.0f / kStep;
    gameScheduler = &crowd->clock;
    crowd->group = createResourceGroup(1 << 20, 64);
    setPermanentGroup(crowd->group);
    crowd->group->load("bench_fighter.res", false, true);

    crowd->player = Combat::setupCharacter("bench_hero", {0, 0, kStanding}, kQuatIdentity, nullptr, nullptr);
    if (!crowd->player)
        return fail("the player was not made");
    crowd->player->setControlMode(kControlModePlayer, false);
    for (int i = 0; i < kEnemies; ++i) {
        Combat* enemy = Combat::setupCharacter("bench_fighter", place(i), kQuatIdentity, nullptr, nullptr);
        if (!enemy || !enemy->control())
            return fail("an enemy was not made with a fighting control");
        enemy->setControlMode(kControlModeAI, false);
        auto* brain = dynamic_cast<AIBrain*>(enemy->brain.get());
        if (!brain)
            return fail("an enemy has no brain");
        brain->setCommandFromDefs(AICOMMAND_SEEK_AND_DESTROY);
        crowd->enemies.push_back(enemy);
        crowd->brains.push_back(brain);
        crowd->controls.push_back(enemy->control());
    }
    // The spawn fade-ins end; the player's own control is stepped by the game's frame.
    for (int frame = 0; frame < kSettleFrames; ++frame) {
        GameObjectManager::instance().updateAll(kStep);
        crowd->level.world->runSyncStep(kStep);
        crowd->clock.run(crowd->clock.currentTick + 1, 1.0f);
        crowd->level.world->runSimulationStep(kStep);
    }
    if (Combat::findPlayerCombat() != crowd->player)
        return fail("the player is not the player character");
    for (AIBrain* brain : crowd->brains) {
        brain->update(kStep);
        if (brain->activeSlot != AIBrain::SLOT_SEE_PLAYER || !brain->activeCommand())
            return fail("an enemy does not notice the player with its seek-and-destroy command");
    }
    return true;
}

void fiftyBrainsOneFrame(benchmark::State& state)
{
    for (auto _ : state)
        for (AIBrain* brain : crowd->brains)
            brain->update(kStep);
    state.counters["per_frame"] = perIteration(state);
}

// Each enemy's distance test to the player and its control's step, nothing else.
void theirDistanceTestsAndControlStepsFloor(benchmark::State& state)
{
    const f32 hearing = 100.0f;
    for (auto _ : state) {
        const Vec3 player = crowd->player->position();
        int heard = 0;
        for (int i = 0; i < kEnemies; ++i) {
            heard += vec3LengthSq(player - crowd->enemies[size_t(i)]->position()) < hearing * hearing;
            const f32 dt = kStep;
            crowd->controls[size_t(i)]->tick(&dt);
        }
        benchmark::DoNotOptimize(heard);
    }
    state.counters["per_frame"] = perIteration(state);
}

void tearDown()
{
    if (crowd) {
        GameObjectManager::instance().destroyAll();
        crowd->enemies.clear();
        crowd->brains.clear();
        crowd->controls.clear();
        combatGlobals().resetForLevel();
    }
    benchfighter::releaseFighterWorld(crowd ? crowd->group : nullptr);
    delete crowd;
    crowd = nullptr;
    closeScriptState();
}

} // namespace

BENCHMARK(fiftyBrainsOneFrame);
BENCHMARK(theirDistanceTestsAndControlStepsFloor);

int main(int argc, char** argv)
{
    if (!buildCrowd()) {
        std::fprintf(stderr, "AI brain bench: the crowd could not be set up\n");
        tearDown();
        return 1;
    }
    CounterReporter reporter("per_frame");
    if (!runBenchmarks(argc, argv, reporter)) {
        tearDown();
        return 1;
    }
    const double brains = reporter.value("fiftyBrainsOneFrame");
    const double floor = reporter.value("theirDistanceTestsAndControlStepsFloor");
    if (brains > 0 && floor > 0) {
        std::printf("AI brains, %d enemies round the player: %.2f us a frame, their distance tests and "
                    "control steps %.2f us, ratio to floor %.1f\n",
                    kEnemies, brains * 1e6, floor * 1e6, brains / floor);
        reportRatio("AI brains' frame of fifty enemies", brains / floor, 2.0);
    }
    tearDown();
    return 0;
}
