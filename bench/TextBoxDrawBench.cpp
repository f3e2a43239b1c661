// Cost of one frame of 20 text boxes of six typed lines each through the text-box manager (the
// page walk, tags, word elements and their glyph quads), against the floor: the same lines through
// the 2D text path, one glyph run per line. No device: a flush only counts the vertices, so both
// figures are the text work alone.
#include "bench/CounterReporter.h"
#include "bench/PlacedFont.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "core/Scheduler.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "script/ScriptState.h"
#include "tools/resbuild/FontWriter.h"
#include "ui/text/TextBoxManager.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBoxes = 20;
constexpr int kLines = 6;
const char* const kLine = "the keeper of the yard waits by the gate";

// A font of the lower-case letters and the space.
resbuild::FontDescription benchFontDescription()
{
    resbuild::FontDescription description;
    description.lineHeight = 20;
    description.ascent = 16;
    description.descent = 4;
    description.glyphs.push_back({u16(' '), 1, -1, 4, 20, 8, 0, 0});
    for (u16 code = 'a'; code <= 'z'; ++code)
        description.glyphs.push_back({code, 1, -1, 8, 14, 10, 0, 0});
    return description;
}

const PlacedFont& benchFont()
{
    static const PlacedFont font(benchFontDescription());
    return font;
}

char g_keys[kBoxes][16];

void managerFrame(benchmark::State& state)
{
    createScriptState();
    Font::setDefault(benchFont().font());
    std::string text = "<c=ff0000ff>the</c>";
    for (int line = 0; line < kLines; ++line)
        text += std::string(line ? "<b>" : " ") + (line ? kLine : kLine + 4);
    Scheduler scheduler;
    {
        TextBoxManager boxes(&scheduler, nullptr);
        for (int i = 0; i < kBoxes; ++i) {
            std::snprintf(g_keys[i], sizeof g_keys[i], "box%d", i);
            lua_pushstring(g_luaState, text.c_str());
            lua_setglobal(g_luaState, "text");
            const std::string table = std::string(g_keys[i]) +
                                      " = {text = text, linewidth = 600, origin = {-300, " +
                                      std::to_string(200 - i * 20) + "}}";
            luaL_dostring(g_luaState, table.c_str());
            boxes.show(g_keys[i]);
        }
        scheduler.secondsPerTick = 1.0f / 60.0f;
        scheduler.run(scheduler.currentTick + 1, 1.0f); // typed out at once
        for (auto _ : state) {
            boxes.drawAll();
            benchmark::ClobberMemory();
        }
    }
    state.counters["per_frame"] = perIteration(state);
    Font::setDefault(nullptr);
    closeScriptState();
}

void floorFrame(benchmark::State& state)
{
    const Font* font = benchFont().font();
    const f32 white[4] = {1, 1, 1, 1};
    for (auto _ : state) {
        Font::begin2D();
        Font::setTextTransform({1.0f, 1.0f});
        for (int i = 0; i < kBoxes; ++i) {
            PrimBatch::setRenderState(0, white, Font::getTexture(font), 0.0f);
            for (int line = 0; line < kLines; ++line)
                Font::drawText(kLine, {-300.0f, f32(180 - i * 20 - line * 20)}, font, 1.0f);
        }
        PrimBatch::flush();
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = perIteration(state);
}

} // namespace

BENCHMARK(managerFrame);
BENCHMARK(floorFrame);

int main(int argc, char** argv)
{
    CounterReporter reporter("per_frame");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double boxes = reporter.value("managerFrame");
    const double floor = reporter.value("floorFrame");
    if (boxes > 0 && floor > 0) {
        std::printf(
            "text boxes, %d boxes of %d lines: %8.2f us per frame, floor %8.2f us, ratio to floor %5.2f\n",
            kBoxes, kLines, boxes * 1e6, floor * 1e6, boxes / floor);
        reportRatio("text boxes, 20 boxes of six lines", boxes / floor, 1.3);
    }
    return 0;
}
