// One frame of a crowded fight: fifty attackers in their active window, each sweeping its attack
// marker's path among fifty targets standing in a physics world, as the attacker objects do it
// every frame (the overlap query, the fighters it finds, the repeat-hit guard). The floor is the
// brute-force test of the same frame: the distance of every attacker's marker to every target.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "body/AnimTrack.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "combat/CombatTarget.h"
#include "control/ControlFactory.h"
#include "core/Scheduler.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "physics/OverlapVolume.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tools/resbuild/BodyWriter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kFighters = 50;
constexpr f32 kStep = 1.0f / 60.0f;
// Wider than any reach here, so each attacker's marker touches its own target and no neighbour's.
constexpr f32 kSpacing = 3.0f;
constexpr f32 kReach = 0.4f;
constexpr s32 kFighterGroup = 9;

// The names "tester" and "swing" must match those given to attacker.init() and startAttack(), or
// the attack record is not found.
constexpr const char* kTables = R"(
    fighter = { name = "fighter", controlType = "DummyControl", baseCollisionRadius = 0.5,
                physics = { mass = 80 } }
    combat_data_stuff = { base_hp = 100 }
    combatattackdata_list = { { char = "tester", name = "swing", atklvl = 1, damage = 1.0 } }
)";

// Counts the blows that land, which lets buildFight() prove that the sweep really hits before
// anything is timed.
class Target final : public CombatTarget {
public:
    bool isTargetable() override { return true; }
    bool isCatchable() override { return false; }
    bool onHit(HitRecord*) override
    {
        ++hits;
        return true;
    }
    int hits = 0;
};

// A fighter of the game's own base class around a critter with the attack marker.
class Fighter final : public GameObject {
public:
    // The critter is completed first because the attacker object is given a pointer to it.
    // Attackers and targets are built alike, each with both combat parts, and differ only in place
    // and team.
    Fighter(const ZUvoSpecies& species, const BodyResource* body, Scheduler& clock, const Vec3& at, u32 team)
    {
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = at;
        critter = std::make_unique<Critter>(init);
        critter->setup(init);
        critter->create(0, body, -1, nullptr);
        target.attach(this, "fighter", team);
        attacker.init(this, critter.get(), "tester", team, 0);
        GameObjectManager::instance().addToGroup(kFighterGroup, this);
    }
    // Leaves the group before the members are destroyed, so the manager does not keep a pointer to
    // a dead fighter.
    ~Fighter() override { GameObjectManager::instance().removeFromGroup(kFighterGroup, this); }
    const char* getTypeName() const override { return "Fighter"; }
    ZUvoCritter* getCritter() const override { return critter.get(); }
    void getPosition(Vec3& out) const override { out = critter->getPosition(); }
    Quat getOrientation() const override { return critter->getOrientation(); }
    zym::Cell* getCell() const override { return nullptr; }
    CombatTarget* getCombatTarget() override { return &target; }
    AttackerObject* getAttackerObject() override { return &attacker; }

    std::unique_ptr<Critter> critter;
    AttackerObject attacker;
    Target target;
};

// Members are destroyed in reverse order, so the fighters go before the body words, species, clock
// and world they were built on.
struct Fight {
    Fight() : level(PhysicsLevel::floorDesc()) {}

    PhysicsLevel level; // the world, made current, with a floor
    Scheduler clock;
    std::unique_ptr<Species> species;
    std::vector<u32> bodyWords;
    std::vector<std::unique_ptr<Fighter>> attackers;
    std::vector<std::unique_ptr<Fighter>> targets;
    std::vector<Vec3> markers; // each attacker's marker this frame
};
Fight* fight = nullptr;

// Builds a body of one bone and one marker in memory. The result points into words, which must
// therefore outlive the fighters and not be resized while they use it.
const BodyResource* fighterBody(std::vector<u32>& words)
{
    resbuild::BodyDescription body;
    resbuild::BodyBoneDesc hips;
    hips.name = "hips";
    hips.position = {0, 0, 0.5f};
    body.bones = {hips};
    resbuild::BodyMarkerDesc marker;
    marker.name = "m_attack";
    body.markers = {marker};
    const resbuild::ResourceData data = resbuild::writeBody(body);
    // Rounds up to whole words, the rest zero: 10 bytes would take (10 + 3) / 4 = 3 words. Storage
    // in u32 also gives the resource 4-byte alignment.
    words.assign((data.size() + 3) / 4, 0);
    std::memcpy(words.data(), data.bytes().data(), data.size());
    return reinterpret_cast<const BodyResource*>(words.data());
}

// Writes the marker's current pose by hand, so no animation has to play. The marker is used
// without a null test, so the body must carry "m_attack".
void driveMarker(Fighter& f)
{
    PoseSample& m = f.critter->BodyInstanceList::findMarker("m_attack")->current;
    m[POSE_WEIGHT] = 1.0f;
    // Targets stand 1.0 further along y than their attackers, so a marker at 0.6 lies 0.4 short of
    // the target's centre line, within its 0.5 collision radius.
    m[POSE_TRANSLATION + 1] = 0.6f;
    m[POSE_SCALE] = m[POSE_SCALE + 1] = m[POSE_SCALE + 2] = kReach;
}

// Sets up the script tables, the world and the fighters, then lands every first blow. It returns
// false as soon as a step fails, so the benchmarks run only on a fight known to work.
bool buildFight()
{
    createScriptState();
    registerSpeciesCommand(g_luaState);
    if (luaL_dostring(g_luaState, kTables) != 0)
        return false;
    loadCombatData();
    fight = new Fight;
    // Reads the global "fighter" table, so the script above must have run by now.
    fight->species = std::make_unique<Species>(LuaRef::fromGlobalPath("fighter"));
    ZUvoCritter::setControlMaker(createControl);
    fight->clock.secondsPerTick = kStep;
    fight->clock.tickRate = 1.0f / kStep;
    const BodyResource* body = fighterBody(fight->bodyWords);
    for (int i = 0; i < kFighters; ++i) {
        // Ten to a row, five rows: fighter 23 gets x = 9 and y = 6, with its target at y = 7.
        const f32 x = f32(i % 10) * kSpacing, y = f32(i / 10) * kSpacing;
        fight->attackers.push_back(
            std::make_unique<Fighter>(*fight->species, body, fight->clock, Vec3{x, y, 0.5f}, 0));
        fight->targets.push_back(
            std::make_unique<Fighter>(*fight->species, body, fight->clock, Vec3{x, y + 1.0f, 0.5f}, 1));
    }
    // One whole frame passes before any swing: the sync step, one clock tick, then the simulation
    // step.
    fight->level.world->runSyncStep(kStep);
    fight->clock.run(fight->clock.currentTick + 1, 1.0f);
    fight->level.world->runSimulationStep(kStep);
    // Every attacker swings and lands its blow: from then on each frame is a frame of the window.
    for (auto& a : fight->attackers) {
        driveMarker(*a);
        if (!a->attacker.startAttack("swing", nullptr, -1, 0, a->critter.get())) {
            std::fprintf(stderr, "attack sweep bench: the swing did not start\n");
            return false;
        }
        // Two updates over the same target must still count as one hit. The check below fails on
        // 0, when the sweep missed, and on 2, when the repeat-hit guard let a second blow through.
        a->attacker.update(kStep);
        a->attacker.update(kStep);
    }
    for (auto& t : fight->targets)
        if (t->target.hits != 1) {
            std::fprintf(stderr, "attack sweep bench: a target was struck %d times\n", t->target.hits);
            return false;
        }
    return true;
}

// Each iteration updates all fifty attackers once, so the counter is the time of a frame and not
// of one sweep. The swings started in buildFight() are carried on; nothing here restarts them.
void sweepEveryAttacker(benchmark::State& state)
{
    for (auto _ : state)
        for (auto& a : fight->attackers)
            a->attacker.update(kStep);
    state.counters["per_frame"] = perIteration(state);
}

// Every attacker's marker against every target: a distance test of each pair.
void distanceOfEveryPairFloor(benchmark::State& state)
{
    // Positions are copied out before the timed loop, so that only the arithmetic of 50 x 50 =
    // 2500 distance tests is measured.
    std::vector<Vec3> markers;
    std::vector<Vec3> places;
    for (auto& a : fight->attackers)
        markers.push_back(a->attacker.track.markerPos);
    for (auto& t : fight->targets)
        places.push_back(t->critter->getPosition());
    // The marker's reach plus the fighters' collision radius from kTables: 0.4 + 0.5 = 0.9.
    // Squares are compared, which saves a root for each pair.
    const f32 reach = kReach + 0.5f;
    for (auto _ : state) {
        int touching = 0;
        for (const Vec3& m : markers)
            for (const Vec3& p : places)
                touching += vec3LengthSq(p - m) <= reach * reach ? 1 : 0;
        // Keeps the compiler from dropping the loop, whose result is otherwise unused.
        benchmark::DoNotOptimize(touching);
    }
    state.counters["per_frame"] = perIteration(state);
}

} // namespace

BENCHMARK(sweepEveryAttacker);
BENCHMARK(distanceOfEveryPairFloor);

int main(int argc, char** argv)
{
    if (!buildFight()) {
        std::fprintf(stderr, "attack sweep bench: the fight could not be set up\n");
        return 1;
    }
    CounterReporter reporter("per_frame");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double sweep = reporter.value("sweepEveryAttacker");
    const double floor = reporter.value("distanceOfEveryPairFloor");
    // Both figures must be above zero, as the ratio divides by the floor; otherwise nothing is
    // reported.
    if (sweep > 0 && floor > 0) {
        std::printf(
            "Attack sweep, %d attackers among %d targets: %.2f us a frame, floor %.2f us, ratio to floor "
            "%.2f\n",
            kFighters, kFighters, sweep * 1e6, floor * 1e6, sweep / floor);
        reportRatio("Attack sweeps of fifty attackers among fifty targets", sweep / floor, 2.0);
    }
    // The fighters go first, while the object manager's group, the combat tables and the world are
    // still there. The fight itself, with its species, is deleted before the script state closes.
    fight->attackers.clear();
    fight->targets.clear();
    combatGlobals().resetForLevel();
    freeLevelCombatTables();
    delete fight;
    closeScriptState();
    return 0;
}
