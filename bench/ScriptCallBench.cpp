// Cost of one engine-to-script call: the global looked up by name, the argument pushed, the call
// made through scriptPCall with "_TRACEBACK" as its handler and the result read and popped,
// against the floor: a bare lua_pcall of the same function, looked up by the same name (a call by
// name cannot skip that lookup), with no handler.
#include "script/ScriptState.h"

#include "TimeReporter.h"
#include "bench/RatioSummary.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>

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
    double sum = 0;
    for (auto _ : state) {
        lua_getfield(L, LUA_GLOBALSINDEX, "levelUpdate");
        lua_pushnumber(L, 0.5);
        lua_pcall(L, 1, 1, 0);
        sum += lua_tonumber(L, -1);
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(sum);
    closeScriptState();
}

} // namespace

BENCHMARK(engineCall);
BENCHMARK(barePcall);

int main(int argc, char** argv)
{
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double engine = reporter.secondsPerIteration("engineCall");
    const double floor = reporter.secondsPerIteration("barePcall");
    if (engine > 0 && floor > 0)
        std::printf("script call by name: %7.2f ns per call, floor %6.2f ns, ratio to floor %5.2f\n",
                    engine * 1e9, floor * 1e9, engine / floor);
    if (engine > 0 && floor > 0)
        reportRatio("script call by global name", engine / floor, 1.5);
    return 0;
}
