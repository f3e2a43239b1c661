// One frame of a crowd of fighters: a hundred fighting controls in a mix of states (standing,
// walking, jumping, falling, guarding, recoiling, knocked down, dizzy, attacking), each given its
// state machine's step and its movement step, as the drivers and the bodies do every frame. The
// floor is the least a state machine can do per fighter: one stored handler called through a
// member-function pointer.
#include "bench/BenchFighter.h"
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "body/AnimNameTable.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterData.h"
#include "combat/CombatControl.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "control/ControlFactory.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Scheduler.h"
#include "gameobject/GameObject.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tools/resbuild/BodyWriter.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFighters = 100;
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kSpacing = 3.0f;
constexpr int kFramesPerMix = 30; // the mix of states is set again this often

// The name bench_fighter ties the parts together: buildCrowd looks the species up under this
// global, and Fighter passes the same name to its attacker and character data. The attack's name
// is also one of the clips that benchfighter::writeBody writes.
constexpr const char* kTables = R"(
    bench_fighter = { name = "bench_fighter", resourceName = "bench_fighter", controlType = "CombatControl",
                      baseCollisionRadius = 0.5, turnSpeed = 720, runSpeed = 6,
                      physics = { mass = 80, groundProbeLength = 0.1, gravityCoefficient = 1 } }
    combat_data_stuff = { base_hp = 100, anim_basespeed = 1, base_dizzy_time = 4, combo_maxtime = 0.6 }
    combatattackdata_list = { { char = "bench_fighter", name = "attack_1", atklvl = 1, damage = 1.0 } }
)";

// The states the crowd is spread over, in turn.
constexpr s32 kMix[] = {CS_GROUND, CS_GROUND, CS_JUMP,  CS_AIR,     CS_GUARD,
                        CS_HIT,    CS_DOWN,   CS_DIZZY, CS_LANDING, CS_ATTACK};

// Hands the control the parts of its fighter. The pointers are borrowed and stay null until
// Fighter's constructor fills them in.
class Owner final : public CombatOwner {
public:
    fw::GameObjectBase* gameObject() override { return object; }
    AttackerObject* attacker() override { return attackerPart; }
    CombatTarget* combatTarget() override { return target; }
    const CharacterData* characterData() const override { return data; }

    fw::GameObjectBase* object = nullptr;
    AttackerObject* attackerPart = nullptr;
    CombatTarget* target = nullptr;
    const CharacterData* data = nullptr;
};

class Target final : public CombatTarget {
public:
    bool isTargetable() override { return !isDead(); }
    bool isCatchable() override { return false; }
    // Accepts the hit without reading the record, so this override itself changes nothing on the
    // fighter.
    bool onHit(HitRecord*) override { return true; }
};

// A game object that bundles a body with the attacker, target and data its fighting control asks
// for through Owner. It is built by value around its own members and hands out their addresses, so
// it has to stay where it was made; the crowd therefore keeps fighters behind unique_ptr.
class Fighter final : public GameObject {
public:
    Fighter(const ZUvoSpecies& species, Scheduler& clock, const Vec3& at)
    {
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = at;
        // The body comes first because the attacker and the control are both tied to it below.
        body = std::make_unique<Critter>(init);
        body->setup(init);
        target.attach(this, "fighter", 0);
        attacker.init(this, body.get(), "bench_fighter", 0, 0);
        data.name = "bench_fighter";
        data.jumpcount = 2;
        data.jumpimpulse = 1.0f;
        owner.object = this;
        owner.attackerPart = &attacker;
        owner.target = &target;
        owner.data = &data;
        // Without a fighting control the fighter is still built, only unwired, and buildCrowd then
        // stops with an error. The owner is set before attach, so it is already in place during
        // that call.
        if (CombatControl* c = control()) {
            c->owner = &owner;
            c->attach(body.get());
        }
    }
    ~Fighter() override
    {
        attacker.reset();
        attacker.character = nullptr;
        // Members are destroyed in reverse order, so owner goes before body. Clearing the pointer
        // here keeps the control from holding a dead owner while the body is torn down.
        if (CombatControl* c = control())
            c->owner = nullptr;
    }
    const char* getTypeName() const override { return "Fighter"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    void getPosition(Vec3& out) const override { out = body->getPosition(); }
    Quat getOrientation() const override { return body->getOrientation(); }
    zym::Cell* getCell() const override { return nullptr; }
    CombatTarget* getCombatTarget() override { return &target; }
    AttackerObject* getAttackerObject() override { return &attacker; }

    CombatControl* control() const
    {
        ZUvoCritterControl* c = body->control;
        // The cast is allowed only when the class record is the very same object as
        // CombatControl's. A missing control, or one with another record, gives nullptr.
        return c && &c->getClassRecord() == &CombatControl::classRecord() ? static_cast<CombatControl*>(c)
                                                                          : nullptr;
    }

    std::unique_ptr<Critter> body;
    AttackerObject attacker;
    Target target;
    CharacterData data;
    Owner owner;
};

struct Crowd {
    Crowd() : level(PhysicsLevel::floorDesc()) {}

    PhysicsLevel level; // the world, made current, with a floor
    Scheduler clock;
    ResourceGroup* group = nullptr;
    std::unique_ptr<Species> species;
    std::vector<std::unique_ptr<Fighter>> fighters;
    // Borrowed from the fighters' bodies, in the same order as fighters, so that the timed loop
    // reaches each control without a lookup. They dangle as soon as the fighters are destroyed.
    std::vector<CombatControl*> controls;
    // Keeps counting when the benchmark function is called again, so the mix carries on from where
    // the last call left it.
    int frame = 0;
};
Crowd* crowd = nullptr;

bool writeClips(const std::string& path)
{
    return benchfighter::writeBody(path, false, "combat control bench");
}

void setMix()
{
    for (std::size_t i = 0; i < crowd->controls.size(); ++i) {
        CombatControl& control = *crowd->controls[i];
        // The ten entries repeat over the crowd, giving ten fighters to each. CS_GROUND is listed
        // twice and so gets twenty.
        const s32 state = kMix[i % (sizeof kMix / sizeof kMix[0])];
        control.setState(state, true, 0);
        // Picks slots 1 and 6 of every ten, which are CS_GROUND and CS_DOWN: twenty fighters in
        // all.
        if (i % 5 == 1)
            control.setMoveSpeed(0.6f, false); // some walk or run where their state lets them
    }
}

bool buildCrowd()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal. Moving into the folder lets the resource file be written and loaded by
    // its bare name.
    char folder[] = "/tmp/brolkhaven-combat-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return false;
    if (!writeClips("bench_fighter.res"))
        return false;
    createScriptState();
    registerSpeciesCommand(g_luaState);
    if (luaL_dostring(g_luaState, kTables) != 0)
        return false;
    loadCombatData();
    registerCombatControlType();
    // The maker has to be set before the first Fighter is built, because the constructor already
    // looks for the control on its new body.
    ZUvoCritter::setControlMaker(createControl);
    crowd = new Crowd;
    crowd->group = createResourceGroup(1 << 20, 64);
    setPermanentGroup(crowd->group);
    crowd->group->load("bench_fighter.res", false, true);
    crowd->species = std::make_unique<Species>(LuaRef::fromGlobalPath("bench_fighter"));
    crowd->species->load();
    crowd->clock.secondsPerTick = kStep;
    crowd->clock.tickRate = 1.0f / kStep;
    for (int i = 0; i < kFighters; ++i) {
        // Rows of ten, 3 units apart: fighter 37 stands at x = 21, y = 9.
        const f32 x = f32(i % 10) * kSpacing, y = f32(i / 10) * kSpacing;
        crowd->fighters.push_back(std::make_unique<Fighter>(*crowd->species, crowd->clock, Vec3{x, y, 0.5f}));
        CombatControl* control = crowd->fighters.back()->control();
        if (!control) {
            std::fprintf(stderr, "combat control bench: the species made no fighting control\n");
            return false;
        }
        crowd->controls.push_back(control);
    }
    // One whole frame runs before the states are set: the sync step, one clock tick, then the
    // simulation step. The timed loop does not step the world or this clock again.
    crowd->level.world->runSyncStep(kStep);
    crowd->clock.run(crowd->clock.currentTick + 1, 1.0f);
    crowd->level.world->runSimulationStep(kStep);
    setMix();
    return true;
}

// The drivers' tick and the bodies' update of every fighter for one frame.
void tickAndUpdateEveryFighter(benchmark::State& state)
{
    const f32 dt = kStep;
    for (auto _ : state) {
        // The count rises before the test, so the first reset comes on frame 30. setMix runs
        // inside the timed loop, and its cost is spread over the frames between resets.
        if (++crowd->frame % kFramesPerMix == 0)
            setMix();
        for (CombatControl* control : crowd->controls) {
            // The state machine's step comes before the movement step, so update works with the
            // state that tick has just left.
            control->tick(&dt);
            control->update(dt);
        }
    }
    state.counters["per_frame"] = perIteration(state);
}

// The floor: a record per fighter whose one stored handler adds the frame time.
struct FloorMachine {
    void handle(const f32* frameTime) { stateTime += *frameTime; }
    // Calling through a pointer stored in each record makes the floor pay for a load and an
    // indirect call per fighter.
    void (FloorMachine::*handler)(const f32*) = &FloorMachine::handle;
    f32 stateTime = 0.0f;
};

void oneStoredHandlerPerFighterFloor(benchmark::State& state)
{
    std::vector<FloorMachine> machines(kFighters);
    const f32 dt = kStep;
    for (auto _ : state) {
        for (FloorMachine& machine : machines)
            (machine.*machine.handler)(&dt);
        // Exposes the records on each pass, so the compiler cannot drop the sums as unused.
        benchmark::DoNotOptimize(machines.data());
    }
    state.counters["per_frame"] = perIteration(state);
}

} // namespace

BENCHMARK(tickAndUpdateEveryFighter);
BENCHMARK(oneStoredHandlerPerFighterFloor);

int main(int argc, char** argv)
{
    if (!buildCrowd()) {
        std::fprintf(stderr, "combat control bench: the crowd could not be set up\n");
        return 1;
    }
    CounterReporter reporter("per_frame");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double crowdFrame = reporter.value("tickAndUpdateEveryFighter");
    const double floor = reporter.value("oneStoredHandlerPerFighterFloor");
    if (crowdFrame > 0 && floor > 0) {
        std::printf("Fighting controls, %d fighters in mixed states: %.2f us a frame, floor %.2f us, "
                    "ratio to floor %.1f\n",
                    kFighters, crowdFrame * 1e6, floor * 1e6, crowdFrame / floor);
        reportRatio("Fighting controls' tick and update of a hundred fighters", crowdFrame / floor, 40.0);
    }
    // The fighters go first, while the species, clock and physics world they were built on still
    // exist. The control pointers are stale from here on and are cleared next.
    crowd->fighters.clear();
    crowd->controls.clear();
    combatGlobals().resetForLevel();
    freeLevelCombatTables();
    // The species was made from a LuaRef, so it is released before closeScriptState ends the Lua
    // state.
    crowd->species.reset();
    // The group is unset as the permanent one before it is destroyed, so that no pointer to a dead
    // group stays registered.
    setPermanentGroup(nullptr);
    crowd->group->unloadAll();
    destroyResourceGroup(crowd->group);
    delete crowd;
    closeScriptState();
    return 0;
}
