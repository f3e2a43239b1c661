// Laying out a 2,000-character text block with its widget cache on, so that a layout after the
// first reuses every line widget: the tokenizer walks the text, each line's text widget takes its
// style and text, and the block stacks the lines. The floor is the least any word wrap must do:
// measuring the same words with the font alone and fitting them greedily into lines of the same
// width.
#include "render/Frame.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "tools/resbuild/FontWriter.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/ZUvoTextBlock.h"

#include "TimeReporter.h"
#include "bench/PlacedFont.h"
#include "bench/RatioSummary.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTextLength = 2000;
constexpr f32 kLineWidth = 0.5f; // half the screen: about 30 characters a line

// Glyphs of several widths.
resbuild::FontDescription benchFontDescription()
{
    resbuild::FontDescription description;
    description.lineHeight = 12;
    description.ascent = 9;
    description.descent = 3;
    description.lineSpacingMetric = 10;
    description.lineGap = 2;
    for (u16 code = 32; code < 127; ++code)
        description.glyphs.push_back({code, 1, -1, 4, 6, s16(8 + code % 5), 0, 0});
    return description;
}

// Words of three to nine letters, the same every run.
std::string sampleText()
{
    std::string text;
    u32 seed = 12345u;
    while (int(text.size()) < kTextLength) {
        seed = seed * 1103515245u + 12345u;
        const int letters = 3 + int((seed >> 16) % 7);
        for (int i = 0; i < letters; ++i)
            text += char('a' + (seed >> (i + 3)) % 26);
        text += ' ';
    }
    text.resize(kTextLength);
    return text;
}

void setScreen()
{
    const f32 viewport[4] = {0.0f, 0.0f, 640.0f, 480.0f};
    gfx::setViewportRect(viewport);
    computeUIUnits(640.0f, 480.0f);
}

void cachedTextBlock(benchmark::State& state)
{
    setScreen();
    PlacedFont placed(benchFontDescription());
    Font::setDefault(placed.font());
    const std::string text = sampleText();
    UIManager manager;
    CompositeWidget* parent = new CompositeWidget(&manager);
    const Vec2 parentSize = {1.0f, 1.0f};
    parent->setSize(&parentSize);
    ZUvoTextBlock* block = new ZUvoTextBlock(&manager);
    block->setCacheWidgets(true);
    parent->addChild(block);
    const Vec2 wrap = {kLineWidth, 1.0f};
    block->setSize(&wrap);
    block->setText(text.c_str()); // the first layout fills the cache
    const int lines = block->childCount();
    for (auto _ : state) {
        // The stacking sets the block to its widest line; the wrap width is given again each time.
        block->setSize(&wrap);
        block->setText(text.c_str());
        benchmark::DoNotOptimize(block->children.data());
    }
    state.counters["lines"] = lines;
    destroyWidget(parent);
    Font::setDefault(nullptr);
}

void fontAlone(benchmark::State& state)
{
    setScreen();
    PlacedFont placed(benchFontDescription());
    const Font* font = placed.font();
    const std::string text = sampleText();
    // The line width in font pixels, as the block sees kLineWidth on this screen.
    const f32 room = kLineWidth * 640.0f / widgetScaleFactor;
    const f32 space = Font::getTextWidth(" ", font);
    int lines = 0;
    for (auto _ : state) {
        lines = 1;
        f32 used = 0.0f;
        for (const char* p = text.c_str(); *p;) {
            const char* end = std::strchr(p, ' ');
            const int count = end ? int(end - p) : int(std::strlen(p));
            const f32 word = Font::getTextWidthN(p, count, font);
            if (used > 0.0f && used + word > room) {
                ++lines;
                used = 0.0f;
            }
            used += word + space;
            p += end ? count + 1 : count;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}

} // namespace

BENCHMARK(cachedTextBlock);
BENCHMARK(fontAlone);

int main(int argc, char** argv)
{
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double block = reporter.secondsPerIteration("cachedTextBlock");
    const double floor = reporter.secondsPerIteration("fontAlone");
    if (block > 0 && floor > 0) {
        std::printf("text block of %d characters, cached: %8.2f us per layout, floor %7.2f us, ratio to "
                    "floor %5.2f\n",
                    kTextLength, block * 1e6, floor * 1e6, block / floor);
        reportRatio("text block layout with its widget cache", block / floor, 10.0);
    }
    return 0;
}
