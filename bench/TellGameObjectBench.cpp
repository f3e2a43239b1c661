// Cost of one tellGameObject call from a script with three parameters (a number, a text and a
// table of three numbers), against the floor: the same behaviour command built and started from
// C++. The difference is the script call itself, the conversion of the arguments, the completion
// watcher and the task handle. Both loops end the behaviour, update the object and tick the
// scheduler once per call, so that behaviours, watchers and handles do not pile up.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"
#include "script/commands/GameObjectScriptApi.h"
#include "tests/support/GameObjects.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <string>

namespace {

constexpr s32 kStartAI = 8;
constexpr f32 kFrame = 1.0f / 30.0f;

class Idle final : public BehaviorBase {
public:
    explicit Idle(BehaviorCommand& command) : BehaviorBase(command) {}
};

// An object whose behaviours do nothing; it counts the ones it made.
class Listener final : public objecttest::PlainObject {
public:
    const char* getTypeName() const override { return "Listener"; }
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        behavior = new Idle(command);
        ++made;
        return true;
    }
    u64 made = 0;
};

Scheduler* benchScheduler = nullptr;

struct Setting {
    Setting()
    {
        registerBehaviorNames();
        scheduler.secondsPerTick = kFrame;
        scheduler.tickRate = 30.0f;
        scheduler.scaledTickRate = 30.0f;
        benchScheduler = &scheduler;
        scriptHost().gameScheduler = [] { return benchScheduler; };
        scriptStateRegistrars().gameObjectInterface = registerGameObjectScriptApi;
        createScriptState();
        object = new Listener;
        GameObjectManager::instance().adopt(object);
        const std::string code = "local id = " + std::to_string(object->objectId) +
                                 " function tell() tellGameObject(id, 'StartAI', 1.5, 'fast', {1, 2, 3}) end";
        luaL_dostring(g_luaState, code.c_str());
    }
    ~Setting()
    {
        scheduler.clear();
        closeScriptState();
        GameObjectManager::instance().destroyAll();
        scriptStateRegistrars() = ScriptStateRegistrars{};
        scriptHost() = ScriptHost{};
    }
    // The behaviour ends, its stack deletes it, and the scheduler runs the watchers.
    void settle()
    {
        object->killById(kStartAI);
        object->updateFrame(kFrame);
        scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    Scheduler scheduler;
    Listener* object = nullptr;
};

void fromScript(benchmark::State& state)
{
    Setting setting;
    lua_State* L = g_luaState;
    for (auto _ : state) {
        lua_getfield(L, LUA_GLOBALSINDEX, "tell");
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        setting.settle();
    }
    if (setting.object->made != u64(state.iterations()))
        state.SkipWithError("a call started no behaviour");
    state.counters["per_call"] = perIteration(state);
}

void floorFromCpp(benchmark::State& state)
{
    Setting setting;
    const f32 direction[3] = {1.0f, 2.0f, 3.0f};
    for (auto _ : state) {
        BehaviorCommand command(BehaviorNames::idFromName("StartAI"), nullptr, 1);
        command.addFloat(1.5f);
        command.addString("fast");
        command.addVector(direction);
        benchmark::DoNotOptimize(setting.object->startBehavior(command).target());
        setting.settle();
    }
    state.counters["per_call"] = perIteration(state);
}

} // namespace

BENCHMARK(fromScript);
BENCHMARK(floorFromCpp);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_call");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double script = reporter.value("fromScript");
    const double floor = reporter.value("floorFromCpp");
    if (script > 0 && floor > 0) {
        std::printf("tellGameObject with three parameters: %6.2f us per call, floor %6.2f us, ratio to floor "
                    "%5.2f\n",
                    script * 1e6, floor * 1e6, script / floor);
        reportRatio("tellGameObject from a script, three parameters", script / floor, 5.0);
    }
    return 0;
}
