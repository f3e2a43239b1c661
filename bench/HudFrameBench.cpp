// Cost of the story HUD's frame with every element up: the half-full gauge with its six sparks,
// the coin, puzzle and camera counters, a quest banner, the boss bar, a quest's progress, a
// button prompt, three subtitle lines, the level title and location, the border symbols and the
// low-health ring. A help line hides the gauge and the coins, so one iteration is two frames: the
// play frame, then the same frame with the help line and its button icon. Each frame is the HUD's
// update (with time standing still, so that the frame stays the same) and its draw.
//
// The floor is the same sprites, wipes, turned sprites and texts through the 2D batcher helpers,
// with everything the HUD works out (texts looked up and formatted, fades, positions, widths)
// taken from a recording of its frames: what is left is the drawing itself. The two must draw the
// same list, which the program checks before it times them. No device: a flush only counts the
// vertices, so both figures are the CPU work of the frame.
#include "bench/CounterReporter.h"
#include "bench/PlacedFont.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "script/ScriptState.h"
#include "tools/resbuild/FontWriter.h"
#include "ui/hud/Hud.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kGoal = 1.5f; // the HUD's frame at most half as dear again as its drawing alone

const char* const kTexts = R"(dialogueLines = {
    sec_menus = { menus_24 = { text = "Open the chest" }, menus_311 = { text = "Now entering" },
                  loc_yard = { text = "The Old Yard" } },
    sec_levellist = { title_yard = { text = "The Keeper of the Yard" } },
    sec_sample = { help_jump = { text = "Press <X> to jump over the gate" } } })";
const char* const kSubtitle =
    "the keeper of the yard waits by the gate where the lanterns burn low, and he will not let "
    "anyone through until the bell has rung three times";

// Every printable character.
resbuild::FontDescription benchFontDescription()
{
    resbuild::FontDescription description;
    description.lineHeight = 28;
    description.ascent = 22;
    description.descent = 6;
    for (u16 code = 32; code < 127; ++code)
        description.glyphs.push_back({code, 1, -1, 12, 18, s16(10 + code % 5), 0, 0});
    return description;
}

HudFrameInputs g_inputs;
void answerInputs(HudFrameInputs& in)
{
    in = g_inputs;
}
void answerBoss(hudHost::BossMeter& meter)
{
    meter.shown = true;
    meter.health = 60.0f;
    meter.maximumHealth = 100.0f;
}

// The HUD brought into its busiest state, and its two frames recorded as drawn.
struct BusyHud {
    BusyHud()
    {
        const f32 viewport[4] = {0.0f, 0.0f, 640.0f, 480.0f};
        gfx::setViewportRect(viewport);
        computeUIUnits(640.0f, 480.0f);
        createScriptState();
        luaL_dostring(g_luaState, kTexts);
        Font::setDefault(font.font());
        hudHost::setFrameInputs(answerInputs);
        hudHost::setBossMeter(answerBoss);

        g_inputs = HudFrameInputs{};
        g_inputs.hasPlayer = true;
        g_inputs.dustMeter = 50.0f;
        g_inputs.powerLevelOneDust = 100.0f;
        g_inputs.coinTotal = 1234;
        g_inputs.cameraZoom = 0.5f;
        g_inputs.levelPath = "levels/sample";
        g_inputs.frameTime = kStep;
        g_inputs.health = 1;
        g_inputs.maximumHealth = 10;
        g_inputs.powerLevel = 1;
        g_inputs.playerActive = true;

        hud.load();
        hud.bodyFont = hud.titleFont = font.font();
        hud.coinTimer = 0.0f;
        hud.setPuzzlePickupCounter(true, true, 3, "item_key", "", "", "");
        hud.pickupCount = 2;
        // A second of play: counters, prompt, symbols and the health ring come fully in.
        for (int i = 0; i < 60; ++i)
            frame(kStep);
        // Thirty dust spent: six sparks.
        hud.meterShown = 80.0f;
        frame(kStep);
        hud.meterTimer = 2.0f;
        hud.insertMessage(HUD_MSG_QUEST_COMPLETE, 0, 0, 0, 0.0f);
        hud.insertMessage(HUD_MSG_BOSS_METER, 0, 0, 0, 0.0f);
        hud.insertMessage(HUD_MSG_QUEST_PRTROLLSS, 0, 1, 3, 0.0f);
        for (HudMessage& m : hud.messages)
            m.elapsed = 1.0f;
        hud.setSubtitle(kSubtitle, nullptr);
        hud.subtitleFade = 1.0f;
        hud.showLevelTitle("title_yard", "loc_yard");
        hud.titleTimer = 1.5f;
        frame(0.0f); // a symbol due is spawned now, and none after

        play = recorded(false);
        help = recorded(true);
    }
    ~BusyHud()
    {
        hud.unload();
        hudHost::setFrameInputs(nullptr);
        hudHost::setBossMeter(nullptr);
        Font::setDefault(nullptr);
        closeScriptState();
    }

    // One HUD frame: a prompt asked for, the update, the draw.
    void frame(f32 dt)
    {
        hud.showButtonPrompt(3, nullptr, false, false);
        hud.update(dt);
        hud.draw();
    }
    void standingFrame(bool withHelp)
    {
        hud.setHelpString(withHelp ? "help_jump" : "");
        frame(0.0f);
    }
    std::vector<Drawn2D> recorded(bool withHelp)
    {
        drawn2D().clear();
        setDrawn2DRecording(true);
        standingFrame(withHelp);
        setDrawn2DRecording(false);
        std::vector<Drawn2D> out = drawn2D();
        drawn2D().clear();
        return out;
    }

    PlacedFont font{benchFontDescription()};
    Hud hud;
    std::vector<Drawn2D> play, help;
};

BusyHud* g_busy = nullptr; // made by main, before the runs

BusyHud& busyHud()
{
    return *g_busy;
}

// Draws a recorded frame again, entry by entry in the HUD's order: the caller names each call and
// gives what the record does not keep (a wipe's fraction and other colour, a turn's angle, a
// texture rectangle).
class Replay {
public:
    explicit Replay(const std::vector<Drawn2D>& frame) : frame(frame) {}

    void plain()
    {
        const Drawn2D& d = next();
        const f32 size[2] = {d.halfX, d.halfY};
        drawSprite2D(d.flags, size, texture(d), d.x, d.y, d.colour);
    }
    void rectangle(f32 u)
    {
        const Drawn2D& d = next();
        const f32 size[2] = {d.halfX, d.halfY};
        const f32 upperRight[2] = {u, 1.0f}, lowerLeft[2] = {0.0f, 0.0f};
        drawSpriteUV2D(d.flags, upperRight, lowerLeft, texture(d), d.x, d.y, size, d.colour);
    }
    void wipe(f32 fraction, const f32 rest[4])
    {
        const Drawn2D& d = next();
        const f32 size[2] = {d.halfX, d.halfY};
        const bool hands = false;
        drawWipe2D(fraction, size, d.x, d.y, texture(d), d.colour, rest, d.flags, hands);
    }
    void turned(f32 angle)
    {
        const Drawn2D& d = next();
        const f32 size[2] = {d.halfX, d.halfY};
        drawSpriteRotated2D(size, texture(d), d.x, d.y, angle, d.flags, d.colour);
    }
    void turnedT(f32 angle)
    {
        const Drawn2D& d = next();
        const f32 size[2] = {d.halfX, d.halfY};
        drawSpriteRotatedT2D(size, texture(d), d.x, d.y, angle, d.flags, d.colour);
    }
    void text()
    {
        const Drawn2D& d = next();
        drawText2D(d.font, d.text.c_str(), d.x, d.y, d.colour, d.size, d.flags);
    }
    void flush() { flush2D(); }

private:
    // Past the end: an empty sprite, which the check of the floor then finds.
    const Drawn2D& next()
    {
        static const Drawn2D none{};
        return at < frame.size() ? frame[at++] : none;
    }
    static gfx::TextureRecord* texture(const Drawn2D& d)
    {
        return const_cast<gfx::TextureRecord*>(d.texture);
    }

    const std::vector<Drawn2D>& frame;
    size_t at = 0;
};

// The low-health ring as its draw leaves it: one render state, twelve triangles, a flush.
void drawRing(const HealthOverlay& overlay, const f32 colour[4])
{
    PrimBatch::setRenderState(0x180, colour, overlay.lowTexture, 0.0f);
    for (const HealthRingTriangle& t : overlay.lowRing)
        PrimBatch::addTriUV2D(t.position[0], t.position[1], t.position[2], t.uv[0], t.uv[1], t.uv[2]);
    PrimBatch::flush();
}

// One recorded frame drawn again in the HUD's order; withHelp: the help frame.
void floorFrame(const std::vector<Drawn2D>& recorded, bool withHelp, const f32 ringColour[4])
{
    const BusyHud& busy = busyHud();
    const Hud& hud = busy.hud;
    const f32 clear[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const f32 shown[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const f32 fill = 0.5f; // 50 of 100
    Replay r(recorded);
    r.plain();         // quest complete
    r.rectangle(0.6f); // the boss bar's fill
    r.rectangle(0.6f); // and frame
    r.plain();         // the quest's icon
    r.text();          // and progress
    r.plain();         // the prompt's button
    r.text();          // and text
    if (!withHelp) {
        r.wipe(fill, clear);           // the gauge's fill
        r.turned(-hud.meterDustPhase); // its two dust layers
        r.turned(hud.meterDustPhase);
        r.wipe(fill, shown);  // its base
        r.wipe(0.33f, clear); // its glow
        for (const HudDustParticle& p : hud.dust)
            if (p.life != 0.0f)
                r.turned(p.angle);
        r.plain(); // its button label
        r.plain();
    }
    r.plain(); // the puzzle counter's icon
    r.text();  // and count
    if (!withHelp) {
        r.plain(); // the coin icon
        r.text();  // and total
    }
    r.plain(); // the camera icon
    for (const auto& line : hud.subtitleLines)
        if (!line.empty())
            r.text();
    r.plain(); // the title's two bars
    r.plain();
    r.text(); // the title
    r.text(); // the location's heading
    r.text(); // and name
    if (withHelp) {
        r.plain(); // the band
        r.text();  // "Press "
        r.plain(); // the cross
        r.text();  // " to jump over the gate"
    }
    for (const HitSymbol& s : HitSymbols::instance().symbols)
        if (s.life != 0.0f)
            r.turnedT(s.angle);
    PrimBatch::flush();
    drawRing(HealthOverlay::instance(), ringColour);
    r.flush();
}

f32 g_ringColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void floorFrames()
{
    const BusyHud& busy = busyHud();
    floorFrame(busy.play, false, g_ringColour);
    floorFrame(busy.help, true, g_ringColour);
}

bool sameEntry(const Drawn2D& a, const Drawn2D& b)
{
    auto near = [](f32 x, f32 y) { return std::fabs(x - y) <= 1e-6f; };
    return a.kind == b.kind && a.texture == b.texture && near(a.x, b.x) && near(a.y, b.y) &&
           near(a.halfX, b.halfX) && near(a.halfY, b.halfY) && a.flags == b.flags && near(a.size, b.size) &&
           a.text == b.text && a.font == b.font;
}

// The floor's recording against the HUD's, entry by entry; false with the first difference printed.
bool floorDrawsTheHudFrames()
{
    const BusyHud& busy = busyHud();
    const HealthOverlay& overlay = HealthOverlay::instance();
    const f32 t = 0.85f * overlay.pulseClock;
    g_ringColour[3] = std::fmin(1.0f, (0.7f + 0.2f * std::sin(6.28318530718f * (t - std::floor(t)))) *
                                          overlay.lowIntensity);
    drawn2D().clear();
    setDrawn2DRecording(true);
    floorFrames();
    setDrawn2DRecording(false);
    std::vector<Drawn2D> expected = busy.play;
    expected.insert(expected.end(), busy.help.begin(), busy.help.end());
    const std::vector<Drawn2D> drawn = drawn2D();
    drawn2D().clear();
    for (size_t i = 0; i < expected.size() || i < drawn.size(); ++i) {
        if (i >= expected.size() || i >= drawn.size() || !sameEntry(expected[i], drawn[i])) {
            std::fprintf(stderr,
                         "hud frame: the floor's entry %zu differs from the HUD's (%zu against %zu)\n", i,
                         drawn.size(), expected.size());
            return false;
        }
    }
    return overlay.lowIntensity > 0.0f && !busy.play.empty();
}

void hudFrames(benchmark::State& state)
{
    BusyHud& busy = busyHud();
    for (auto _ : state) {
        busy.standingFrame(false);
        busy.standingFrame(true);
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = secondsPer(2.0 * double(state.iterations()));
}

void floorOfHudFrames(benchmark::State& state)
{
    for (auto _ : state) {
        floorFrames();
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = secondsPer(2.0 * double(state.iterations()));
}

} // namespace

BENCHMARK(hudFrames);
BENCHMARK(floorOfHudFrames);

int main(int argc, char** argv)
{
    BusyHud busy;
    g_busy = &busy;
    if (!floorDrawsTheHudFrames())
        return 1;
    CounterReporter reporter("per_frame");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double hud = reporter.value("hudFrames");
    const double floor = reporter.value("floorOfHudFrames");
    if (hud > 0 && floor > 0) {
        std::printf(
            "HUD frame, every element shown: %8.2f us per frame, floor %8.2f us, ratio to floor %5.2f\n",
            hud * 1e6, floor * 1e6, hud / floor);
        reportRatio("HUD frame with every element shown, against its drawing alone", hud / floor, kGoal);
    }
    return 0;
}
