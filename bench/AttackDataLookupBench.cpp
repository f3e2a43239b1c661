// Finding attack data as a fight does: per hit the attacker's key, the attack name and texture
// group are composed into the table's key, looked up, and for a costume character that has no
// record of its own composed again with the linked base character and looked up once more. The
// floor is the same records found under the same keys, already composed, in a plain hash map: no
// composition, no fallback. A lookup that built its key on the heap or walked the table would be
// several times the floor; composing into one reused buffer keeps it under twice.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "script/ScriptState.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kCharacters = 4;
constexpr int kAttacksEach = 40;
constexpr int kLookups = 4096;

struct Lookup {
    std::string character;
    std::string name;
    s32 texgroup;
    std::string composed; // the key the record is stored under
};

std::vector<Lookup> fight;

// Four fighters of forty attacks each, the first in two texture groups; two costume characters
// borrow the first two fighters' records.
std::string fightScript()
{
    std::string text = "combat_linked_chars = { { base = \"fighter0\", list = { \"fighter0_gold\" } },"
                       " { base = \"fighter1\", list = { \"fighter1_rags\" } } }\ncombatattackdata_list = {\n";
    char line[160];
    for (int c = 0; c < kCharacters; ++c)
        for (int a = 0; a < kAttacksEach; ++a) {
            std::snprintf(line, sizeof line,
                          "{ char = \"fighter%d\", name = \"attack_%02d\", damage = %d, right_arm = true },\n", c,
                          a, a);
            text += line;
            if (c == 0) {
                std::snprintf(line, sizeof line, "{ char = \"fighter0\", name = \"attack_%02d\", texgroup = \"2\" },\n", a);
                text += line;
            }
        }
    return text + "}\n";
}

void makeFight()
{
    const char* const attackers[] = {"fighter0", "fighter1", "fighter2", "fighter3", "fighter0_gold", "fighter1_rags"};
    const char* const bases[] = {"fighter0", "fighter1", "fighter2", "fighter3", "fighter0", "fighter1"};
    u32 seed = 12345;
    for (int i = 0; i < kLookups; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int who = int((seed >> 8) % 6);
        const int attack = int((seed >> 16) % kAttacksEach);
        const s32 group = who == 0 && (seed & 1) ? 2 : 0;
        char name[16];
        std::snprintf(name, sizeof name, "attack_%02d", attack);
        std::string composed = std::string(bases[who]) + name;
        if (group)
            composed += std::to_string(group);
        fight.push_back({attackers[who], name, group, composed});
    }
}

void countLookups(benchmark::State& state)
{
    state.counters["per_lookup"] = secondsPer(double(state.iterations()) * kLookups);
}

void findThroughTheTable(benchmark::State& state)
{
    for (auto _ : state) {
        for (const Lookup& l : fight) {
            const CombatAttackData* found = findAttackData(l.character.c_str(), l.name.c_str(), nullptr, l.texgroup);
            benchmark::DoNotOptimize(found);
        }
    }
    countLookups(state);
}

void precomposedKeysFloor(benchmark::State& state)
{
    std::unordered_map<std::string, const CombatAttackData*> plain;
    for (const Lookup& l : fight)
        plain.emplace(l.composed, findAttackDataByKey(l.composed.c_str()));
    for (auto _ : state) {
        for (const Lookup& l : fight) {
            const auto found = plain.find(l.composed);
            benchmark::DoNotOptimize(found);
        }
    }
    countLookups(state);
}

} // namespace

BENCHMARK(findThroughTheTable);
BENCHMARK(precomposedKeysFloor);

int main(int argc, char** argv)
{
    createScriptState();
    const std::string script = fightScript();
    if (luaL_dostring(g_luaState, script.c_str()) != 0)
        return 1;
    loadCombatData();
    for (int c = 0; c < kCharacters; ++c) {
        const std::string name = "fighter" + std::to_string(c);
        CombatAttackData::loadList(name.c_str(), 0);
    }
    CombatAttackData::loadList("fighter0", 2);
    makeFight();
    for (const Lookup& l : fight)
        if (findAttackData(l.character.c_str(), l.name.c_str(), nullptr, l.texgroup) !=
                findAttackDataByKey(l.composed.c_str()) ||
            !findAttackDataByKey(l.composed.c_str())) {
            std::fprintf(stderr, "attack data bench: %s %s not found\n", l.character.c_str(), l.name.c_str());
            return 1;
        }
    CounterReporter reporter("per_lookup");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double table = reporter.value("findThroughTheTable");
    const double floor = reporter.value("precomposedKeysFloor");
    if (table > 0 && floor > 0) {
        std::printf("Attack data lookup, %d keys of a fight: %.1f ns per lookup, floor %.1f ns, ratio to floor %.2f\n",
                    kLookups, table * 1e9, floor * 1e9, table / floor);
        reportRatio("Attack data lookup with key composition and linked fallback", table / floor, 2.0);
    }
    freeAttackData();
    resetCombatGlobals();
    closeScriptState();
    return 0;
}
