// Cost of one engine-to-script call: the global looked up by name, the argument pushed, the call
// made through scriptPCall with "_TRACEBACK" as its handler and the result read and popped,
// against the floor: a bare lua_pcall of the same function, kept on the stack, with no handler.
#include "script/ScriptState.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {

const char* kScript = "function levelUpdate(dt) return dt * 2 end";

void engineCall(benchmark::State& state)
{
    createScriptState();
    lua_State* L = g_luaState;
    luaL_dostring(L, kScript);
    double sum = 0;
    for (auto _ : state) {
        lua_getfield(L, LUA_GLOBALSINDEX, "levelUpdate");
        lua_pushnumber(L, 0.5);
        if (scriptPCall(L, 1, 1) != 0)
            scriptFatalError(L, nullptr);
        sum += lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
    closeScriptState();
}

void barePcall(benchmark::State& state)
{
    createScriptState();
    lua_State* L = g_luaState;
    luaL_dostring(L, kScript);
    lua_getfield(L, LUA_GLOBALSINDEX, "levelUpdate");
    const int function = lua_gettop(L);
    double sum = 0;
    for (auto _ : state) {
        lua_pushvalue(L, function);
        lua_pushnumber(L, 0.5);
        lua_pcall(L, 1, 1, 0);
        sum += lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
    closeScriptState();
}

// Prints as usual and keeps each benchmark's time per call for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                perCall[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }

    std::map<std::string, double> perCall; // seconds
};

} // namespace

BENCHMARK(engineCall);
BENCHMARK(barePcall);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto engine = reporter.perCall.find("engineCall");
    const auto floor = reporter.perCall.find("barePcall");
    if (engine != reporter.perCall.end() && floor != reporter.perCall.end() && floor->second > 0)
        std::printf("script call by name: %7.2f ns per call, floor %6.2f ns, ratio to floor %5.2f\n",
                    engine->second * 1e9, floor->second * 1e9, engine->second / floor->second);
    benchmark::Shutdown();
    return 0;
}
