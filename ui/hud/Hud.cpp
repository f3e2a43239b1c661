/*
 * Keeps the state of the in-game HUD and draws it, along with the full-screen low-health and
 * hit-symbol effects. Game code posts messages, prompts, subtitles and shakes through Hud or the
 * hudHost wrappers; update then moves timers, fades and particles on, and draw turns them into
 * sprites and text placed in 0..1 screen fractions. Both ask the frame-inputs hook for the
 * player's current values. load has to come first, since it resets the state and finds the
 * textures and fonts. Several timers and alphas use exactly 0 for idle, so they start at small
 * values such as 0.001 and are clamped back to exact zero.
 */
#include "ui/hud/Hud.h"

#include "combat/IceDragonControl.h"
#include "combat/StyleMeter.h"
#include "core/Approach.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "script/LuaRef.h"
#include "script/PuzzlePickupCounter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kTwoPi = 6.28318530718f;
constexpr f32 kFourPi = 2.0f * kTwoPi;
constexpr f32 kBossMeterHoldSeconds = 0.5f; // the end of a message's fade-in
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr f32 kGold[3] = {0.9f, 0.8f, 0.5f};
const ResourceTag kTextureTag = makeResourceTag("surf");
const ResourceTag kFontTag = makeResourceTag("font");

// Indexed by the HUD texture numbers, so the order has to match them. A null entry has no fixed
// file: loadTextures clears it, and the pickup and quest icon slots are then filled with names
// built from the script tables and the level path.
const char* const kTextureNames[] = {"interface/button_square.tif",
                                     "interface/button_triangle.tif",
                                     "interface/button_x.tif",
                                     "interface/button_circle.tif",
                                     "interface/button_l.tif",
                                     "interface/button_r.tif",
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     "interface/meter_base.tif",
                                     "interface/meter_fill.tif",
                                     "interface/meter_b_base.tif",
                                     "interface/meter_b_fill.tif",
                                     "interface/meter_l.tif",
                                     "interface/meter_l+r.tif",
                                     "interface/meter_glow.tif",
                                     "interface/meter_b_glow.tif",
                                     "interface/meter_fairy_dust.tif",
                                     "interface/meter_bgdust_01.tif",
                                     "interface/meter_bgdust_02.tif",
                                     "interface/camera_icon_1x.tif",
                                     "interface/camera_icon_2x.tif",
                                     "interface/camera_icon_3x.tif",
                                     "interface/mash_burst.tif",
                                     "loc/eng/textures/quest_complete.tif",
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     "interface/icon_coin_0.tif"};
// Checks the length only; two swapped names would still compile and show the wrong picture.
static_assert(sizeof(kTextureNames) / sizeof(kTextureNames[0]) == kHudTextures);

// The position in this list is also the icon's offset from kHudPickupIconFirst, both when
// loadTextures finds the icons and when setPuzzlePickupCounter picks one. Reordering or adding
// names affects both.
const char* const kPuzzleItems[4] = {"item_coin", "item_shoe", "item_horseshoe", "item_key"};

struct ButtonToken {
    const char* token;
    int texture;
};
// Each token starts with '<' and ends with '>'. drawTextWithButtons relies on that: it cuts the
// text before a button at '<' and resumes after the '>'.
constexpr ButtonToken kButtonTokens[6] = {
    {"<SQUARE>", kHudSquare}, {"<CIRCLE>", kHudCircle}, {"<TRIANGLE>", kHudTriangle},
    {"<X>", kHudCross},       {"<L>", kHudL},           {"<R>", kHudR}};

// What drawPrompt shows for a prompt kind. Kinds 8, 9, 12 and 13 have branches of their own there
// that choose their buttons themselves, so the button column counts only for the others.
struct PromptRow {
    int button;      // -1: none
    const char* key; // null: the prompt's own text
};
// Kinds 1..13.
constexpr PromptRow kPrompts[14] = {{-1, nullptr},
                                    {kHudSquare, "dialogueLines.sec_menus.menus_23"},
                                    {kHudTriangle, "dialogueLines.sec_menus.menus_23"},
                                    {kHudSquare, "dialogueLines.sec_menus.menus_24"},
                                    {kHudSquare, "dialogueLines.sec_menus.menus_25"},
                                    {kHudSquare, "dialogueLines.sec_menus.menus_204"},
                                    {kHudSquare, "dialogueLines.sec_menus.menus_392"},
                                    {kHudSquare, nullptr},
                                    {-1, nullptr},
                                    {kHudCross, "dialogueLines.sec_menus.menus_70"},
                                    {kHudSquare, "dialogueLines.sec_menus.menus_120"},
                                    {kHudL, "dialogueLines.sec_menus.menus_121"},
                                    {kHudSquare, "dialogueLines.sec_menus.menus_204"},
                                    {kHudSquare, "dialogueLines.sec_menus.menus_205"}};

// Null until the game installs it. Callers then keep a default-constructed HudFrameInputs, so they
// test the pointer rather than the result.
hudHost::FrameInputsFn frameInputsFn = nullptr;
hudHost::ShakeFn shakeFn = nullptr;
// The ice dragon's bar: shown while a dragon is current and its battle is on.
void currentDragonMeter(hudHost::BossMeter& meter)
{
    const IceDragonControl* dragon = IceDragonControl::current;
    // Returning early leaves the meter as the caller built it, and drawMessages skips a meter
    // whose shown flag is not set.
    if (!dragon || !dragonBattleActive)
        return;
    meter.shown = true;
    meter.health = dragon->healthFraction();
    meter.maximumHealth = 1.0f;
    meter.fill = dragon->meterTextures[1];
    meter.frame = dragon->meterTextures[2];
}

// Called without a null test in drawMessages, so it must always hold a function; setBossMeter puts
// the dragon's back when given null.
hudHost::BossMeterFn bossMeterFn = currentDragonMeter;

f32 clamp01(f32 v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

bool equalsNoCase(const char* a, const char* b)
{
    // The cast to u8 matters: tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(u8(*a)) != std::tolower(u8(*b)))
            return false;
    // The loop stops at the first terminator, so the two characters are equal here only if both
    // strings ended together. "item_key" against "item_keys" compares 0 with 's' and fails.
    return *a == *b;
}

gfx::TextureRecord* findTexture(const char* name)
{
    return static_cast<gfx::TextureRecord*>(ResourceManager::find(name, kTextureTag));
}

// hx and hy are half sizes around the centre x, y: the help band at x 0.5 with hx 0.5 spans the
// whole width. A null texture is used for plain coloured bars.
void sprite(gfx::TextureRecord* texture, f32 x, f32 y, f32 hx, f32 hy, const f32 colour[4], u32 flags)
{
    const f32 size[2] = {hx, hy};
    drawSprite2D(flags, size, texture, x, y, colour);
}

// Used as a divisor when pixel widths become screen fractions, hence the minimum of 1.
f32 screenWidthPixels()
{
    return std::max(1.0f, std::trunc(gfx::getViewportRect()[2]));
}

// Wraps a phase by 2π once it reaches limit.
void advancePhase(f32& phase, f32 step, f32 limit)
{
    phase += step;
    if (phase >= limit)
        phase -= kTwoPi;
}

} // namespace

namespace hudHost {
void setFrameInputs(FrameInputsFn fn)
{
    frameInputsFn = fn;
}
void setShake(ShakeFn fn)
{
    shakeFn = fn;
}
FrameInputsFn frameInputsQuery()
{
    return frameInputsFn;
}
ShakeFn shakeQuery()
{
    return shakeFn;
}
void setBossMeter(BossMeterFn fn)
{
    // Null restores the ice dragon's bar instead of switching the boss bar off.
    bossMeterFn = fn ? fn : currentDragonMeter;
}
void showButtonPrompt(s32 kind, const char* text, bool mash, bool passThrough)
{
    Hud::instance().showButtonPrompt(kind, text, mash, passThrough);
}
bool promptActive()
{
    return Hud::instance().isPromptActive();
}
void addMessage(s32 kind, s32 index)
{
    Hud::instance().addMessage(kind, index, 0, 0, 0.0f);
}
void scheduleShake(f32 magnitude, f32 delay)
{
    Hud::instance().scheduleShake(magnitude, delay);
}
} // namespace hudHost

Hud& Hud::instance()
{
    static Hud hud;
    return hud;
}

// Puts the HUD back to its idle state for a level and finds its resources again. The frame-inputs
// hook should be installed before this, because loadTextures takes the level path from it for the
// quest icons.
bool Hud::load()
{
    for (HudMessage& m : messages)
        m = HudMessage{};
    // Far past the end of both displays (8 s for the gauge, 3 s for the coins), so neither shows
    // until something restarts its timer.
    meterTimer = coinTimer = 100000.0f;
    meterShownInt = 0;
    meterShown = 0.0f;
    mashBlink = 0.0f;
    mashBlinkRate = 1.0f;
    requestedPrompt = currentPrompt = shownPrompt = 0;
    promptFade = promptPulsePhase = 0.0f;
    promptMash = promptPassThrough = false;
    meterSpin = meterGlowPhase = meterDustPhase = 0.0f;
    shakeMagnitude = shakeDelay = 0.0f;
    promptText.clear();
    pickupType.clear();
    pickupVariable.clear();
    pickupOnChange.clear();
    pickupOnReachedTarget.clear();
    for (auto& line : subtitleLines)
        line.clear();
    helpKey.clear();
    titleKey.clear();
    locationKey.clear();
    subtitleOwner.reset();
    subtitleFade = titleTimer = 0.0f;
    cameraIconFade = 0.0f;
    // The "no icon" value. update and drawPickupCounter test for it by comparison, so real pickup
    // icon numbers have to stay below it.
    pickupIcon = kHudNoPickupIcon;
    pickupShowZero = false;
    pickupCount = pickupTarget = 0;
    pickupFade = 0.0f;
    loadTextures();
    bodyFont = static_cast<const Font*>(ResourceManager::find("interface/plain regular28", kFontTag));
    titleFont = static_cast<const Font*>(ResourceManager::find("interface/tessmoor handsc bold24", kFontTag));
    HitSymbols::instance().load();
    HealthOverlay::instance().load();
    sparkleTimer = 0.0f;
    for (HudDustParticle& p : dust)
        p = HudDustParticle{};
    active = true;
    return true;
}

// Finds just the button pictures, so that drawTextWithButtons can fetch them by itself when the
// HUD's textures are not loaded. The button numbers from kHudSquare to kHudR must be consecutive.
void Hud::loadButtonTextures()
{
    for (int i = kHudSquare; i <= kHudR; ++i)
        textures[i] = findTexture(kTextureNames[i]);
}

// Finds again the one texture in the table whose path lies under a language folder, without
// touching the others.
void Hud::loadLanguageTextures()
{
    textures[kHudQuestComplete] = findTexture(kTextureNames[kHudQuestComplete]);
}

void Hud::loadTextures()
{
    // This pass sets the null-named slots to null as well, so an icon of the previous level cannot
    // linger if the steps below find no replacement.
    for (int i = 0; i < kHudTextures; ++i)
        textures[i] = kTextureNames[i] ? findTexture(kTextureNames[i]) : nullptr;
    for (int i = 0; i < 4; ++i) {
        FixedString<64> table;
        table.format("puzzle_items.%s", kPuzzleItems[i]);
        // Copied within the same statement because the LuaRef it is read from is a temporary that
        // ends here.
        const FixedString<128> icon(LuaRef::fromGlobalPath(table.c_str()).getString("icon", ""));
        textures[kHudPickupIconFirst + i] = icon.empty() ? nullptr : findTexture(icon.c_str());
    }
    HudFrameInputs in;
    if (frameInputsFn)
        frameInputsFn(in);
    // Takes everything after the first slash: "levels/forest" gives
    // "menus/level_icons/forest/questicon_0.tif". Without a slash the quest icons stay null, and
    // addMessage then drops the quest progress notices.
    const char* slash = std::strchr(in.levelPath ? in.levelPath : "", '/');
    for (int i = 0; i < 5; ++i) {
        textures[kHudQuestIconFirst + i] = nullptr;
        if (slash) {
            FixedString<128> name;
            name.format("menus/level_icons/%s/questicon_%d.tif", slash + 1, i);
            textures[kHudQuestIconFirst + i] = findTexture(name.c_str());
        }
    }
}

// Only forgets the pointers; no resource is released here. Clearing kHudSquare also makes
// drawTextWithButtons look the buttons up again the next time it runs.
void Hud::unload()
{
    for (gfx::TextureRecord*& t : textures)
        t = nullptr;
    bodyFont = titleFont = nullptr;
    HitSymbols::instance().reset();
    HealthOverlay::instance().reset();
    active = false;
}

// Advances everything that runs on dt. The prompt's fade, the camera icon's fade and the restart
// of the gauge's timer are not here but in the draw methods.
void Hud::update(f32 dt)
{
    HudFrameInputs in;
    if (frameInputsFn)
        frameInputsFn(in);
    meterTimer += dt;
    if (promptMash) {
        // A blink cycle runs from 0 to 1 in half a second at rate 1. drawPrompt shows the mash
        // prompt below 0.7, so it is visible for about 0.35 s and gone for 0.15 s.
        mashBlink += 2.0f * dt * mashBlinkRate;
        if (mashBlink >= 1.0f)
            mashBlink = 0.0f;
    }
    // The rate lasts for one update only; whoever wants a faster blink has to set it again before
    // the next one.
    mashBlinkRate = 1.0f;
    advancePhase(promptPulsePhase, 8.0f * dt, kTwoPi);
    coinTimer += dt;
    // The coin counter slides in while its timer is under 3 s and out afterwards, at 2 units per
    // second.
    approach(coinSlide, coinTimer < 3.0f ? 1.0f : 0.0f, 2.0f * dt);
    // A count of zero is shown only on request, and then only with a target above 1, since
    // drawPickupCounter writes no numbers for a smaller one. Fading out runs at half the speed of
    // fading in.
    const bool pickupShown =
        pickupIcon < kHudNoPickupIcon && (pickupCount != 0 || (pickupShowZero && pickupTarget > 1));
    approach(pickupFade, pickupShown ? 1.0f : 0.0f, pickupShown ? dt : 0.5f * dt);
    updateMessages(dt);
    HitSymbols::instance().update(dt, in);
    HealthOverlay::instance().update(dt, in);
    updateShake(dt);
    updateGauge(dt, in);

    // A subtitle lasts as long as its owner. When the handle no longer finds the owner the text
    // fades within a quarter of a second, and the lines are cleared only once the fade has run
    // out, so that there is still text to draw while it fades.
    if (!subtitleOwner.target()) {
        subtitleFade -= 4.0f * dt;
        if (subtitleFade < 0.0f) {
            subtitleFade = 0.0f;
            for (auto& line : subtitleLines)
                line.clear();
        }
    } else {
        subtitleFade = std::min(1.0f, subtitleFade + 4.0f * dt);
    }
    // Zero means no title is up; showLevelTitle starts the timer just above it. After 4 s, when
    // the title's fade ends in drawLevelTitle, it returns to idle.
    if (titleTimer != 0.0f) {
        titleTimer += dt;
        if (titleTimer >= 4.0f)
            titleTimer = 0.0f;
    }
}

// Counts down the waiting messages, ages the visible ones and frees a slot by setting its kind to
// 0. Whether a quest-complete notice is up is settled before the loop, so the result does not
// depend on slot order.
void Hud::updateMessages(f32 dt)
{
    bool completeShowing = false;
    for (const HudMessage& m : messages)
        completeShowing = completeShowing || (m.kind == HUD_MSG_QUEST_COMPLETE && m.delay == 0.0f);
    bool progressRan = false;
    for (HudMessage& m : messages) {
        if (m.kind == 0)
            continue;
        // The delay is clamped to exactly 0, the value that marks a message as visible here and in
        // drawMessages. Ageing starts in the update after the one that reaches it.
        if (m.delay != 0.0f) {
            m.delay = std::max(0.0f, m.delay - dt);
            continue;
        }
        // One quest progress notice at a time runs at normal speed. One that overlaps a
        // quest-complete notice, or an earlier progress notice in the slots, ages ten times as
        // fast and clears the screen in about a tenth of its time.
        if (m.kind == HUD_MSG_QUEST_PRTROLLSS) {
            m.elapsed += (completeShowing || progressRan) ? 10.0f * dt : dt;
            progressRan = true;
        } else {
            m.elapsed += dt;
        }
        if (m.elapsed >= kHudMessageSeconds)
            m.kind = 0;
    }
}

// Moves the displayed dust value towards the player's and runs the spin, the glow phases and the
// dust particles. Without a player the target is 0, so the gauge empties.
void Hud::updateGauge(f32 dt, const HudFrameInputs& in)
{
    const f32 level = std::max(1.0f, in.powerLevelOneDust);
    const f32 target = in.hasPlayer ? in.dustMeter : 0.0f;
    const f32 whole = std::trunc(target);
    // The gauge spins while the power level is reached and the displayed value is at least 100.
    // When that ends, the spin is carried on to 4π, a whole number of turns, and only then set to
    // 0, so the picture comes to rest upright instead of snapping back.
    if (whole >= level && meterShown >= 100.0f) {
        advancePhase(meterSpin, 5.0f * dt, kFourPi);
    } else if (meterSpin != 0.0f) {
        meterSpin += 5.0f * dt;
        if (meterSpin >= kFourPi)
            meterSpin = 0.0f;
    }
    advancePhase(meterGlowPhase, 8.0f * dt, kFourPi);
    advancePhase(meterDustPhase, 0.4f * dt, kFourPi);

    int bursts = 0;
    // A fall is shown at once and throws off dust, one particle for each 4 points lost and at most
    // 6: a drop of 10 gives 2, a drop of 30 gives 6, one under 4 none. A rise is followed at 20
    // points per second without dust.
    if (target < meterShown) {
        bursts = std::min(6, int(std::trunc(meterShown - target) * 0.25f));
        meterShown = target;
    } else if (target > meterShown) {
        meterShown = std::min(target, meterShown + 20.0f * dt);
    }
    // Runs only while the power level is reached, and adds one sparkle each time it passes 0.15 s.
    sparkleTimer = whole < level ? 0.0f : sparkleTimer + dt;
    // An alpha of 0 marks a free slot. A live particle brightens until its life runs out, then
    // fades at 2 per second until the slot is free again.
    for (HudDustParticle& p : dust) {
        if (p.alpha == 0.0f)
            continue;
        p.x += p.vx * dt * 0.05f;
        p.y += p.vy * dt * 0.05f;
        p.life -= dt;
        if (p.life > 0.0f)
            p.alpha = std::min(1.0f, p.alpha + 4.0f * dt);
        else
            p.alpha = std::max(0.0f, p.alpha - 2.0f * dt);
    }
    if (sparkleTimer > 0.15f)
        bursts = std::min(6, bursts + 1);
    for (int b = 0; b < bursts; ++b) {
        HudDustParticle* slot = nullptr;
        // The loop has no break; the test on slot makes it keep the first free entry.
        for (HudDustParticle& p : dust)
            if (!slot && p.alpha == 0.0f)
                slot = &p;
        // With no slot free, sparkleTimer is not reset, so a sparkle that is due gets another try
        // in the next update.
        if (!slot)
            break;
        // Not zero, or the slot would still count as free: the next burst of this loop would take
        // it again and the ageing loop would skip it.
        slot->alpha = 0.001f;
        slot->life = 0.4f + 0.2f * randomFloat(1.0f);
        slot->x = 0.063f;
        slot->y = 0.11968f;
        slot->vx = 2.0f * randomFloat(1.0f) - 1.0f;
        slot->vy = 2.0f * randomFloat(1.0f) - 1.0f;
        slot->halfWidth = 0.03f + 0.01f * randomFloat(1.0f);
        slot->halfHeight = 0.0528f + 0.0176f * randomFloat(1.0f);
        slot->angle = kTwoPi * randomFloat(1.0f);
        sparkleTimer = 0.0f;
    }
}

void Hud::updateShake(f32 step)
{
    // A delay of 0 means no shake is pending, so the method can run each update at no cost.
    if (shakeDelay == 0.0f)
        return;
    shakeDelay -= step;
    if (shakeDelay <= 0.0f) {
        // Cleared, and the magnitude copied, before the hook is called, so a shake scheduled from
        // inside the hook is not wiped out afterwards. A magnitude of 2 passes 1.5, 0.006 and
        // 0.012.
        shakeDelay = 0.0f;
        const f32 m = shakeMagnitude;
        if (shakeFn)
            shakeFn(0.75f * m, 0.003f * m, 0.006f * m, 0.0f, 0.0f, 0.0f);
    }
}

void Hud::scheduleShake(f32 magnitude, f32 delay)
{
    shakeMagnitude = magnitude;
    shakeDelay = std::max(delay, 0.0001f);
    updateShake(0.0001f);
}

// Posts a timed message. A quest notice waits until those already queued have had their turn, and
// the other kinds start after the delay given.
void Hud::addMessage(s32 kind, s32 index, s32 count, s32 total, f32 delay)
{
    // The boss bar is posted in every frame it shows: one slot stands for the run. A repeat holds
    // that slot fully shown (its fade-in kept, its fade-out put off), so the bar lives 3.0 s past
    // its last post and leaves the other slots to the quest notices.
    if (kind == HUD_MSG_BOSS_METER) {
        for (HudMessage& m : messages) {
            if (m.kind == HUD_MSG_BOSS_METER) {
                m.elapsed = std::min(m.elapsed, kBossMeterHoldSeconds);
                return;
            }
        }
    }
    if (kind == HUD_MSG_QUEST_COMPLETE || kind == HUD_MSG_QUEST_PRTROLLSS) {
        // Quest index outside 0..4 has no icon: nothing to show.
        if (kind == HUD_MSG_QUEST_PRTROLLSS &&
            (index < 0 || index >= 5 || !textures[kHudQuestIconFirst + index]))
            return;
        // Adds the time each queued quest notice still needs on screen. With one notice 1.0 s into
        // its 3.5 s and another not yet started, the new one waits a further 2.5 + 3.5 = 6.0 s.
        for (const HudMessage& m : messages)
            if (m.kind == HUD_MSG_QUEST_COMPLETE || m.kind == HUD_MSG_QUEST_PRTROLLSS)
                delay += std::max(0.0f, kHudMessageSeconds - m.elapsed);
    }
    insertMessage(kind, index, count, total, delay);
}

// Takes the first free slot. When the slots are all in use the message is dropped without notice.
void Hud::insertMessage(s32 kind, s32 index, s32 count, s32 total, f32 delay)
{
    for (HudMessage& m : messages) {
        if (m.kind == 0) {
            m = HudMessage{kind, delay, 0.0f, index, count, total};
            return;
        }
    }
}

// To be called again for each frame in which the prompt should stay, since drawPrompt uses the
// request up. The blink restarts only if no mash prompt was set before, so repeated requests do
// not hold it at its first moment.
void Hud::showButtonPrompt(s32 kind, const char* text, bool mash, bool passThrough)
{
    requestedPrompt = kind;
    promptText.assign(text);
    if (!promptMash)
        mashBlink = 0.0f;
    promptMash = mash;
    promptPassThrough = passThrough;
}

bool Hud::isPromptActive() const
{
    // Looks at both values because drawPrompt moves the request into currentPrompt: between a
    // request and the draw the first is set, after the draw the second. A pass-through prompt is
    // drawn but not reported as active.
    return (requestedPrompt != 0 || currentPrompt != 0) && !promptPassThrough;
}

namespace {
// The start of the next line after a break searched at 61 down to 46; length of the line in cut.
const char* splitSubtitle(const char* text, int& cut)
{
    for (int i = 61; i >= 46; --i) {
        if (text[i] == ' ') {
            cut = i;
            return text + i + 1;
        }
    }
    cut = 46;
    return text + 46;
}

void copyLine(FixedString<63>& line, const char* text, int count)
{
    char buffer[63];
    // Leaves room for the terminator in the 63-byte buffer.
    const int n = std::min(count, 62);
    std::memcpy(buffer, text, size_t(n));
    buffer[n] = '\0';
    line.assign(buffer);
}
} // namespace

// Spreads the text over at most three lines. Under 63 characters it stays whole on the current
// line; otherwise it is split up to twice, and what remains goes to the third line. The fade is
// left alone, so a subtitle that replaces a visible one appears at the current opacity. Null text
// clears the lines.
void Hud::setSubtitle(const char* text, HandleTarget* owner)
{
    for (auto& line : subtitleLines)
        line.clear();
    const char* rest = text ? text : "";
    for (int i = 0; i < 2 && *rest; ++i) {
        if (std::strlen(rest) < 63) {
            subtitleLines[i].assign(rest);
            // Leaves nothing over for the third line, which the test after the loop would
            // otherwise fill with the same text again.
            rest = "";
            break;
        }
        int cut = 0;
        const char* next = splitSubtitle(rest, cut);
        copyLine(subtitleLines[i], rest, cut);
        rest = next;
    }
    if (*rest)
        subtitleLines[2].assign(rest);
    subtitleOwner.set(owner);
}

// Both arguments are the last part of a text key; drawLevelTitle adds the section in front and
// looks the text up as it draws. An empty one leaves its part of the title out. Calling this again
// restarts the timing.
void Hud::showLevelTitle(const char* title, const char* location)
{
    titleTimer = 0.001f;
    titleKey.assign(title);
    locationKey.assign(location);
}

// A key, not the text itself. While it is not empty, draw leaves out the gauge and drawCoins shows
// nothing; an empty key takes the help band down.
void Hud::setHelpString(const char* key)
{
    helpKey.assign(key);
}

void Hud::setPuzzlePickupCounter(bool on, bool showZero, u32 target, const char* type, const char* variable,
                                 const char* onChange, const char* onReachedTarget)
{
    // Stays at "no icon" when the counter is off or the type matches none of the four names, and
    // nothing is then drawn for it. The count restarts from zero on each call.
    pickupIcon = kHudNoPickupIcon;
    if (on && type) {
        for (int i = 0; i < 4 && pickupIcon == kHudNoPickupIcon; ++i)
            if (equalsNoCase(type, kPuzzleItems[i]))
                pickupIcon = kHudPickupIconFirst + i;
    }
    pickupCount = 0;
    pickupShowZero = showZero;
    pickupTarget = target;
    pickupType.assign(type);
    pickupVariable.assign(variable);
    pickupOnChange.assign(onChange);
    pickupOnReachedTarget.assign(onReachedTarget);
}

// Hands the settings stored by setPuzzlePickupCounter to puzzleReceiveItem, which is where the
// item is dealt with.
void Hud::receivePuzzleItem(const char* itemType)
{
    puzzleReceiveItem(itemType, pickupType.c_str(), pickupCount, pickupTarget, pickupVariable.c_str(),
                      pickupOnChange.c_str(), pickupOnReachedTarget.c_str());
}

// Submits the HUD, later calls after earlier ones. It also changes state: the prompt request is
// consumed and the prompt and camera icon fades move on, so it should run once per frame.
void Hud::draw()
{
    HudFrameInputs in;
    if (frameInputsFn)
        frameInputsFn(in);
    // Drawn first because the help text needs the result: it fades out by as much as the strongest
    // message has faded in.
    const f32 messageEnvelope = drawMessages();
    drawPrompt(in.frameTime);
    if (in.hasPlayer && helpKey.empty())
        drawGauge(in);
    // Passed on so that the coin counter can move down below the pickup icon.
    const bool pickupDrawn = drawPickupCounter();
    drawCoins(in, pickupDrawn);
    drawCameraIcon(in);
    drawSubtitles();
    drawLevelTitle();
    drawHelpText(in, messageEnvelope);
    // The style badge, while no spoken line's subtitle shows or fades.
    if (subtitleLines[0].empty() && subtitleLines[1].empty() && subtitleLines[2].empty() && subtitleFade == 0.0f)
        StyleMeter::instance().draw();
    HitSymbols::instance().draw();
    HealthOverlay::instance().draw();
    // Sends what the 2D calls above have gathered, so it has to come last.
    flush2D();
}

f32 Hud::drawMessages()
{
    f32 largest = 0.0f;
    for (const HudMessage& m : messages) {
        if (m.kind == 0 || m.delay != 0.0f)
            continue;
        // In over the first 0.5 s, full until 3.0 s, out by 3.5 s. The quest notices use this as a
        // slide: at 0 the quest-complete picture is centred at y -0.1, above the screen, and at 1
        // at 0.09.
        const f32 e = fadeEnvelope(m.elapsed, 0.0f, 0.5f, 3.0f, 3.5f);
        largest = std::max(largest, e);
        if (m.kind == HUD_MSG_QUEST_COMPLETE) {
            sprite(textures[kHudQuestComplete], 0.5f, 0.19f * e - 0.1f, 0.2f, 0.085f, kWhite, kSpriteSnap);
        } else if (m.kind == HUD_MSG_BOSS_METER) {
            hudHost::BossMeter boss;
            bossMeterFn(boss);
            if (!boss.shown)
                continue;
            // Shortens the bar from the right. The centre is 0.3 + 0.2r and the half width 0.2r,
            // so the left edge stays at 0.3: at half health the bar runs from 0.3 to 0.5 and shows
            // the left half of the texture. A maximum of 0 gives an empty bar and no division.
            const f32 r = boss.maximumHealth > 0.0f ? clamp01(boss.health / boss.maximumHealth) : 0.0f;
            const f32 size[2] = {0.2f * r, 0.045f};
            const f32 uvLow[2] = {0.0f, 0.0f};
            const f32 uvHigh[2] = {r, 1.0f};
            drawSpriteUV2D(0, uvHigh, uvLow, boss.fill, 0.3f + 0.2f * r, 0.06f, size, kWhite);
            drawSpriteUV2D(0, uvHigh, uvLow, boss.frame, 0.3f + 0.2f * r, 0.06f, size, kWhite);
        } else if (m.kind == HUD_MSG_QUEST_PRTROLLSS && m.index >= 0 && m.index < 5) {
            sprite(textures[kHudQuestIconFirst + m.index], 0.56f, 0.23f * e - 0.14f, 0.04f, 0.068f, kWhite,
                   kSpriteSnap);
            FixedString<32> text;
            text.format("%d / %d", m.count, m.total);
            const f32 colour[4] = {kGold[0], kGold[1], kGold[2], 1.0f};
            drawText2D(titleFont, text.c_str(), 0.485f, 0.23f * e - 0.125f, colour, 0.85f * widgetScaleFactor,
                       kTextRight);
        }
    }
    return largest;
}

void Hud::drawPrompt(f32 frameTime)
{
    // One request per drawn frame keeps the prompt up.
    if (requestedPrompt != 0) {
        // Remembered apart from currentPrompt so that the prompt can still be drawn while it fades
        // out after the requests have stopped. It fades in over half a second and out over a
        // quarter.
        shownPrompt = requestedPrompt;
        promptFade = std::min(1.0f, promptFade + 2.0f * frameTime);
        currentPrompt = requestedPrompt;
        requestedPrompt = 0;
    } else {
        if (promptFade != 0.0f) {
            promptFade -= 4.0f * frameTime;
            if (promptFade <= 0.0f) {
                promptFade = 0.0f;
                shownPrompt = 0;
            }
        }
        currentPrompt = 0;
    }
    // Also keeps the kind within kPrompts, which it indexes below.
    if (shownPrompt <= 0 || shownPrompt > 13 || promptFade == 0.0f)
        return;
    // At a fade of 0 the prompt sits 0.2 lower, which puts its button at 1.12, below the screen
    // edge. The button's size swings between 1.0 and 1.2 times normal.
    const f32 slide = 0.2f * (1.0f - promptFade);
    const f32 pulse = 1.0f + 0.1f * (std::sin(promptPulsePhase) + 1.0f);
    // Prompt and subtitles share the bottom of the screen, so the prompt fades out as a subtitle
    // fades in.
    const f32 k[4] = {1.0f, 1.0f, 1.0f, clamp01(1.0f - subtitleFade)};
    const f32 textScale = 0.8f * widgetScaleFactor;
    const PromptRow& row = kPrompts[shownPrompt];
    const char* text = row.key ? getTextByKey(row.key) : promptText.c_str();
    // Text only, near the left edge. Its row has button -1, so it must return before the
    // textures[row.button] lookup at the end.
    if (shownPrompt == 8) {
        drawText2D(nullptr, text, 0.005f, 0.955f + slide, k, textScale, 0);
        return;
    }
    // The one prompt with two buttons, cross and circle with a plus between them, drawn at 0.8 of
    // the usual size to make room.
    if (shownPrompt == 9) {
        const f32 hx = 0.8f * 0.035f * pulse, hy = 0.8f * 0.0595f * pulse;
        sprite(textures[kHudCross], 0.05f, 0.92f + slide, hx, hy, k, kSpriteSnap);
        drawText2D(nullptr, "+", 0.087f, 0.94f + slide, k, textScale, 0);
        sprite(textures[kHudCircle], 0.137f, 0.92f + slide, hx, hy, k, kSpriteSnap);
        drawText2D(nullptr, text, 0.174f, 0.94f + slide, k, textScale, 0);
        return;
    }
    // These kinds ignore the subtitle fade. As a mash prompt they leave the bottom corner for a
    // fixed place near the top and blink, the burst drawn before the button so that it lies
    // behind.
    if (shownPrompt == 12 || shownPrompt == 13) {
        if (!promptMash) {
            sprite(textures[kHudSquare], 0.05f, 0.92f + slide, 0.025f, 0.0333f, kWhite, kSpriteSnap);
            drawText2D(nullptr, text, 0.1f, 0.94f + slide, kWhite, textScale, 0);
        } else if (mashBlink < 0.7f) {
            sprite(textures[kHudMashBurst], 0.45f, 0.18f, 0.05f, 0.0666f, kWhite, kSpriteSnap);
            sprite(textures[kHudSquare], 0.45f, 0.18f, 0.025f, 0.0333f, kWhite, kSpriteSnap);
            drawText2D(nullptr, text, 0.52f, 0.18f, kWhite, textScale, 0);
        }
        return;
    }
    sprite(textures[row.button], 0.05f, 0.92f + slide, 0.035f * pulse, 0.0595f * pulse, k, kSpriteSnap);
    drawText2D(nullptr, text, 0.1f, 0.94f + slide, k, textScale, 0);
}

// Draws the gauge in layers: fill, drifting dust, base, glow, particles and the button label. It
// fades in when the displayed whole number changes and out again about 7 s later.
void Hud::drawGauge(const HudFrameInputs& in)
{
    const f32 level = std::max(1.0f, in.powerLevelOneDust);
    if (s32(std::trunc(meterShown)) != meterShownInt) {
        meterShownInt = s32(std::trunc(meterShown));
        // Restarts the display without a jump in opacity. Fully shown, it goes back to 1.0 and
        // holds for another 6 s; while fading out it moves to the matching point of the fade-in,
        // so 7.3 becomes 0.7; once gone it starts from 0. Below 1.0 the fade-in simply continues.
        if (meterTimer >= 1.0f)
            meterTimer = meterTimer < 7.0f ? 1.0f : meterTimer < 8.0f ? 1.0f - (meterTimer - 7.0f) : 0.0f;
    }
    const f32 e = fadeEnvelope(meterTimer, 0.0f, 1.0f, 7.0f, 8.0f);
    if (e <= 0.0f)
        return;
    constexpr f32 cx = 0.063f, cy = 0.0904f;
    const f32 size[2] = {0.065f, 0.0866f};
    // The filled share, 1 at the power level and above. level is at least 1, so the division holds
    // even when the input is 0.
    const f32 f = std::min(1.0f, meterShown / level);
    const bool lead = in.leadCharacter;
    gfx::TextureRecord* fill = textures[lead ? kHudMeterFill : kHudMeterBFill];
    gfx::TextureRecord* base = textures[lead ? kHudMeterBase : kHudMeterBBase];
    gfx::TextureRecord* glow = textures[lead ? kHudMeterGlow : kHudMeterBGlow];
    const f32 sA = std::sin(meterGlowPhase), sB = std::sin(meterDustPhase);
    const f32 shown[4] = {1.0f, 1.0f, 1.0f, e};
    const f32 clear[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const bool spinning = meterSpin != 0.0f;
    const f32 spin = -meterSpin;
    if (f == 1.0f && !spinning)
        drawSprite2D(0, size, fill, cx, cy, shown);
    else if (spinning && f > 0.0f)
        drawSpriteRotated2D(size, fill, cx, cy, spin, 0, shown);
    else if (f > 0.0f && f < 1.0f)
        drawWipe2D(f, size, cx, cy, fill, shown, clear, 0, false);

    // Two dust layers turn in opposite directions and trade brightness: with sB at 1 and e at 1
    // their alphas are 0.5 and 0.3. The small random part makes them flicker, and squaring e lets
    // them fade sooner than the gauge.
    const f32 a[2] = {e * e * clamp01(0.4f + 0.1f * sB), e * e * clamp01(0.4f - 0.1f * sB)};
    for (int i = 0; i < 2; ++i) {
        const f32 alpha = clamp01(randomRange(-0.05f, 0.05f) + a[i]);
        if (alpha > 0.0f && f != 0.0f) {
            const f32 colour[4] = {1.0f, 1.0f, 1.0f, alpha};
            const f32 angle = i == 0 ? -meterDustPhase : meterDustPhase;
            drawSpriteRotated2D(size, textures[i == 0 ? kHudBgDust2 : kHudBgDust1], cx, cy, angle, 0xc0,
                                colour);
        }
    }
    // The same wipe as the fill with the two colours exchanged, so the base takes the part the
    // fill leaves clear.
    if (f > 0.0f && f < 1.0f && !spinning)
        drawWipe2D(f, size, cx, cy, base, clear, shown, 0, false);

    const f32 glowColour[4] = {1.0f, 1.0f, 1.0f, clamp01(0.5f * e + 0.3f * sA - 0.3f)};
    if (spinning && f > 0.0f)
        drawSpriteRotated2D(size, glow, cx, cy, spin, 0, glowColour);
    else if (f >= 0.33f)
        drawWipe2D(f >= 0.66f ? 0.66f : 0.33f, size, cx, cy, glow, glowColour, clear, 0, false);

    // Dust stays almost invisible while the displayed value is 0.
    const f32 k = meterShownInt != 0 ? 0.65f : 0.05f;
    for (const HudDustParticle& p : dust) {
        if (p.life == 0.0f)
            continue;
        const f32 half[2] = {p.halfWidth, p.halfHeight};
        const f32 colour[4] = {1.0f, 1.0f, 1.0f, e * p.alpha * k};
        drawSpriteRotated2D(half, textures[kHudFairyDust], p.x, p.y, p.angle, 0x1c1, colour);
    }

    // At the power level the lead character gets the combined label and the other one the L label;
    // from a third of the way both get the L label.
    int label = -1;
    if (f32(meterShownInt) >= level)
        label = lead ? kHudMeterLR : kHudMeterL;
    else if (f >= 0.33f)
        label = kHudMeterL;
    if (label >= 0) {
        const f32 labelSize[2] = {e * size[0], e * size[1]};
        const f32 pulse[4] = {1.0f, 1.0f, 1.0f, clamp01(0.1f * sA + 0.1f)};
        drawSprite2D(0, labelSize, textures[label], cx, cy, shown);
        // A second, faint pass over the label, with an alpha between 0 and 0.2, makes it pulse.
        drawSprite2D(3, labelSize, textures[label], cx, cy, pulse);
    }
}

// Returns whether the counter was drawn, which decides how low the coin counter sits.
bool Hud::drawPickupCounter()
{
    if (pickupFade == 0.0f || pickupIcon >= kHudNoPickupIcon || pickupIcon < 0)
        return false;
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, pickupFade};
    sprite(textures[pickupIcon], 0.925f, 0.075f, 0.04f, 0.0533f, colour, kSpriteSnap);
    if (pickupTarget > 1) {
        FixedString<32> text;
        // Never shows more than the target: 7 found of 5 reads "5 / 5". A target of 0 or 1 shows
        // the icon alone.
        text.format("%u / %u", std::min(pickupCount, pickupTarget), pickupTarget);
        const f32 gold[4] = {kGold[0], kGold[1], kGold[2], pickupFade};
        drawText2D(titleFont, text.c_str(), 0.87f, 0.105f, gold, widgetScaleFactor, kTextRight | kTextShadow);
    }
    return true;
}

void Hud::drawCoins(const HudFrameInputs& in, bool pickupDrawn)
{
    if (coinSlide == 0.0f || !helpKey.empty())
        return;
    // Fully slid in, the coin icon sits at y 0.11, or at about 0.21 when the pickup counter
    // occupies the corner. At slide 0 it lies above the screen.
    const f32 m = pickupDrawn ? 1.45f : 1.0f;
    sprite(textures[kHudCoinIcon], 0.895f, m * coinSlide * 0.23f - 0.12f, 0.04f, 0.0533f, kWhite,
           kSpriteSnap);
    FixedString<64> text;
    formatThousands(text, in.coinTotal);
    const f32 gold[4] = {kGold[0], kGold[1], kGold[2], 1.0f};
    drawText2D(titleFont, text.c_str(), 0.85f, m * coinSlide * 0.23f - 0.105f, gold,
               0.85f * widgetScaleFactor, kTextRight);
}

void Hud::drawCameraIcon(const HudFrameInputs& in)
{
    // Only these exact zoom values have an icon. At any other value nothing is drawn and the fade
    // keeps its value.
    int icon = -1;
    if (in.cameraZoom == 0.5f)
        icon = kHudCamera3x;
    else if (in.cameraZoom == 0.75f)
        icon = kHudCamera2x;
    else if (in.cameraZoom == 1.0f)
        icon = kHudCamera1x;
    if (icon < 0)
        return;
    // The 1x icon shows only for the first second after a zoom change, the others for as long as
    // the zoom lasts. The fade moves by 0.05 per draw, not by time.
    const bool wanted = in.cameraZoom != 1.0f || in.zoomChangedSeconds < 1.0f;
    approach(cameraIconFade, wanted ? 1.0f : 0.0f, 0.05f);
    if (cameraIconFade == 0.0f)
        return;
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, cameraIconFade};
    sprite(textures[icon], 0.9f, 0.9f, 0.035f, 0.045f, colour, kSpriteSnap);
}

void Hud::drawSubtitles()
{
    if (subtitleFade == 0.0f)
        return;
    // Three lines start higher so that the last still fits: they sit at 0.78, 0.84 and 0.90. Two
    // sit at 0.84 and 0.90, and a single one at 0.87.
    const f32 base = subtitleLines[2].empty() ? 0.92f : 0.86f;
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, subtitleFade};
    const f32 scale = 0.75f * widgetScaleFactor;
    constexpr u32 flags = kTextCentre | kTextOutline;
    if (!subtitleLines[0].empty())
        drawText2D(bodyFont, subtitleLines[0].c_str(), 0.5f,
                   subtitleLines[1].empty() ? base - 0.05f : base - 0.08f, colour, scale, flags);
    if (!subtitleLines[1].empty())
        drawText2D(bodyFont, subtitleLines[1].c_str(), 0.5f, base - 0.02f, colour, scale, flags);
    if (!subtitleLines[2].empty())
        drawText2D(bodyFont, subtitleLines[2].c_str(), 0.5f, base + 0.04f, colour, scale, flags);
}

// The title fades in at once and is gone at 4.0 s. The location follows a second later and is gone
// by 3.7 s, so it appears and vanishes within the title's time.
void Hud::drawLevelTitle()
{
    if (titleTimer == 0.0f)
        return;
    const f32 s = widgetScaleFactor;
    constexpr u32 flags = kTextCentre | kTextShadow;
    if (!titleKey.empty()) {
        const f32 a = fadeEnvelope(titleTimer, 0.0f, 0.35f, 3.7f, 4.0f);
        FixedString<64> key;
        key.format("dialogueLines.sec_levellist.%s", titleKey.c_str());
        const std::string title = getTextByKey(key.c_str());
        const f32 colour[4] = {1.0f, 1.0f, 1.0f, a};
        // Half the text's width as a screen fraction plus a margin of 0.1. Text 400 pixels wide on
        // a 1600-pixel screen at scale 1 gives 0.125 + 0.1 = 0.225. The two thin bars above and
        // below the title use it.
        const f32 half =
            0.5f * getTextWidth2D(titleFont, title.c_str(), 1.0f) * s / screenWidthPixels() + 0.1f;
        sprite(nullptr, 0.5f, 0.33f, half, 0.002f, colour, kSpriteSnap);
        sprite(nullptr, 0.5f, 0.17f, half, 0.002f, colour, kSpriteSnap);
        drawText2D(titleFont, title.c_str(), 0.5f, 0.28f, colour, s, flags);
    }
    if (!locationKey.empty()) {
        const f32 b = fadeEnvelope(titleTimer, 1.0f, 1.35f, 3.0f, 3.7f);
        const f32 colour[4] = {1.0f, 1.0f, 1.0f, b};
        drawText2D(bodyFont, getTextByKey("dialogueLines.sec_menus.menus_311"), 0.5f, 0.82f, colour,
                   0.85f * s, flags);
        FixedString<64> key;
        key.format("dialogueLines.sec_menus.%s", locationKey.c_str());
        drawText2D(bodyFont, getTextByKey(key.c_str()), 0.5f, 0.89f, colour, s, flags);
    }
}

void Hud::drawHelpText(const HudFrameInputs& in, f32 messageEnvelope)
{
    if (helpKey.empty())
        return;
    const char* path = in.levelPath ? in.levelPath : "";
    // The last part of the path names the text section: "levels/forest/glade" reads from
    // "sec_glade". The quest icons in loadTextures use everything after the first slash instead.
    const char* slash = std::strrchr(path, '/');
    FixedString<128> key;
    key.format("dialogueLines.sec_%s.%s", slash ? slash + 1 : "", helpKey.c_str());
    const std::string text = getTextByKey(key.c_str());
    const f32 alpha = 1.0f - messageEnvelope;
    const f32 band[4] = {0.0f, 0.0f, 0.0f, 0.6f * alpha};
    sprite(nullptr, 0.5f, 0.0525f, 0.5f, 0.041f, band, 0);
    const f32 colour[4] = {1.0f, 1.0f, 0.5f, alpha};
    drawTextWithButtons(0.5f, 0.065f, text.c_str(), colour, 0.8f * widgetScaleFactor, bodyFont, kTextOutline);
}

namespace {
// The earliest token at or after text; null when none.
const char* findToken(const char* text, const ButtonToken*& which)
{
    const char* best = nullptr;
    for (const ButtonToken& t : kButtonTokens) {
        const char* at = std::strstr(text, t.token);
        if (at && (!best || at < best)) {
            best = at;
            which = &t;
        }
    }
    return best;
}
} // namespace

// Draws one line centred on x with button pictures in place of the tokens. It goes through the
// text twice: first to measure the final width, then to draw the pieces from left to right.
void Hud::drawTextWithButtons(f32 x, f32 y, const char* text, const f32 colour[4], f32 scale,
                              const Font* font, u32 flags)
{
    if (!text)
        return;
    if (!textures[kHudSquare])
        loadButtonTextures();
    const f32 u = 1.0f / screenWidthPixels();
    f32 w = getTextWidth2D(font, text, scale) * u;
    const ButtonToken* token = nullptr;
    // Takes off the width of the token's letters and adds the 0.05 its picture occupies. The
    // drawing loop advances by the same 0.05; if the two differed, the line would no longer be
    // centred.
    for (const char* at = findToken(text, token); at; at = findToken(at + std::strlen(token->token), token))
        w = w - getTextWidth2D(font, token->token, scale) * u + 0.05f;

    x -= w / 2.0f;
    const char* position = text;
    // Pictures take only the alpha of the text colour, so yellow help text does not tint them.
    const f32 iconColour[4] = {1.0f, 1.0f, 1.0f, colour[3]};
    for (;;) {
        const char* at = findToken(position, token);
        if (!at) {
            drawText2D(font, position, x, y, colour, scale, flags);
            return;
        }
        char piece[64];
        std::strncpy(piece, position, 63);
        piece[63] = '\0';
        if (char* cut = std::strchr(piece, '<'))
            *cut = '\0';
        drawText2D(font, piece, x, y, colour, scale, flags);
        const f32 after = x + getTextWidth2D(font, piece, scale) * u;
        // The picture is centred in its 0.05 cell and raised by 0.015 to line up with the letters.
        sprite(textures[token->texture], after + 0.025f, y - 0.015f, 0.028f, 0.0393f, iconColour,
               kSpriteSnap);
        x = after + 0.05f;
        const char* close = std::strchr(at, '>');
        position = close ? close + 1 : at + std::strlen(at);
    }
}

HealthOverlay& HealthOverlay::instance()
{
    static HealthOverlay overlay;
    return overlay;
}

void HealthOverlay::load()
{
    midTexture = findTexture("interface/health_screen.tif");
    lowTexture = findTexture("interface/health_screen_2.tif");
    midIntensity = lowIntensity = pulseClock = 0.0f;
    active = true;
}

// Drops the texture pointers only. The intensities keep their values until load clears them.
void HealthOverlay::reset()
{
    active = false;
    midTexture = lowTexture = nullptr;
}

// Below 20% health the low ring fades in, from 20% to under 50% the mid ring: 15 of 100 is low, 35
// is mid, 60 neither. Each takes half a second in or out, so crossing a border blends one into the
// other.
void HealthOverlay::update(f32 dt, const HudFrameInputs& in)
{
    const bool playerActive = in.hasPlayer && in.playerActive;
    // The minimum of 1 avoids a division by zero when no maximum health is set.
    const f32 h = f32(in.health) / f32(std::max(1, in.maximumHealth));
    if (h < 0.2f && playerActive) {
        // The ring is built once, as it starts to appear, from the viewport of that moment.
        // Without the dt test a stopped clock would rebuild it each frame, since the intensity
        // would stay at 0.
        if (lowIntensity == 0.0f && dt != 0.0f)
            buildRing(lowRing, 1.5f);
        lowIntensity = std::min(1.0f, lowIntensity + 2.0f * dt);
    } else {
        lowIntensity = std::max(0.0f, lowIntensity - 2.0f * dt);
    }
    if (in.hasPlayer && h >= 0.2f && h < 0.5f && playerActive) {
        if (midIntensity == 0.0f && dt != 0.0f)
            buildRing(midRing, 0.75f);
        midIntensity = std::min(1.0f, midIntensity + 2.0f * dt);
    } else {
        midIntensity = std::max(0.0f, midIntensity - 2.0f * dt);
    }
    // The pulse starts over once both rings are gone.
    pulseClock = midIntensity == 0.0f && lowIntensity == 0.0f ? 0.0f : pulseClock + dt;
}

// Fills the area between the screen's border and an inner octagon with twelve triangles. scale
// sets how far it reaches inwards: at 0.75 the side middles lie 0.15 from the edge, at 1.5 they
// lie 0.3 from it.
void HealthOverlay::buildRing(HealthRingTriangle ring[kHealthRingTriangles], f32 scale)
{
    const f32 a = 0.2f * scale, b = 0.3f * scale;
    struct P {
        f32 x, y;
    };
    // The outer corners lie slightly beyond the screen so that no gap shows at the border.
    const P o1{-0.01f, -0.01f}, o2{1.01f, -0.01f}, o3{1.01f, 1.01f}, o4{-0.01f, 1.01f};
    const P i1{b, b}, i2{0.5f, a}, i3{1 - b, b}, i4{1 - a, 0.5f}, i5{1 - b, 1 - b}, i6{0.5f, 1 - a},
        i7{b, 1 - b}, i8{a, 0.5f};
    struct V {
        P p;
        f32 u, v;
    };
    // v goes from 0 at the border to 1 at the octagon. u goes from 0 to 4 along one side and back
    // along the next, so neighbouring triangles agree at the corners they share.
    const V tris[kHealthRingTriangles][3] = {
        {{o1, 0, 0}, {i2, 2, 1}, {i1, 0, 1}}, {{o1, 0, 0}, {o2, 4, 0}, {i2, 2, 1}},
        {{i2, 2, 1}, {o2, 4, 0}, {i3, 4, 1}}, {{o2, 4, 0}, {o3, 0, 0}, {i4, 2, 1}},
        {{o2, 4, 0}, {i4, 2, 1}, {i3, 4, 1}}, {{i4, 2, 1}, {o3, 0, 0}, {i5, 0, 1}},
        {{i6, 2, 1}, {i5, 0, 1}, {o3, 0, 0}}, {{i6, 2, 1}, {o3, 0, 0}, {o4, 4, 0}},
        {{i7, 4, 1}, {i6, 2, 1}, {o4, 4, 0}}, {{o1, 0, 0}, {i1, 0, 1}, {i8, 2, 1}},
        {{o1, 0, 0}, {i8, 2, 1}, {o4, 4, 0}}, {{i8, 2, 1}, {i7, 4, 1}, {o4, 4, 0}}};
    const f32* viewport = gfx::getViewportRect();
    const f32 w = std::trunc(viewport[2]), h = std::trunc(viewport[3]);
    for (int t = 0; t < kHealthRingTriangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const V& v = tris[t][k];
            // Converts 0..1 with y downwards into pixels from the screen centre with y upwards: on
            // 1280 x 720 the point (0.5, 0.15) becomes (0, 252).
            ring[t].position[k][0] = w * v.p.x - 0.5f * w;
            ring[t].position[k][1] = h * (1.0f - v.p.y) - 0.5f * h;
            ring[t].uv[k][0] = v.u;
            ring[t].uv[k][1] = v.v;
        }
    }
}

void HealthOverlay::draw()
{
    if (midIntensity == 0.0f && lowIntensity == 0.0f)
        return;
    const f32 t = 0.85f * pulseClock;
    // Swings between 0.5 and 0.9, once in about 1.2 s. Using only the fraction of t keeps the
    // sine's argument within one turn however long the clock has run.
    const f32 pulse = 0.7f + 0.2f * std::sin(kTwoPi * (t - std::floor(t)));
    const struct {
        f32 intensity;
        gfx::TextureRecord* texture;
        const HealthRingTriangle* ring;
    } rings[2] = {{midIntensity, midTexture, midRing}, {lowIntensity, lowTexture, lowRing}};
    for (const auto& r : rings) {
        if (r.intensity == 0.0f)
            continue;
        const f32 colour[4] = {1.0f, 1.0f, 1.0f, std::min(1.0f, pulse * r.intensity)};
        PrimBatch::setRenderState(0x180, colour, r.texture, 0.0f);
        for (int i = 0; i < kHealthRingTriangles; ++i) {
            const HealthRingTriangle& tri = r.ring[i];
            PrimBatch::addTriUV2D(tri.position[0], tri.position[1], tri.position[2], tri.uv[0], tri.uv[1],
                                  tri.uv[2]);
        }
    }
    PrimBatch::flush();
}

HitSymbols& HitSymbols::instance()
{
    static HitSymbols hitSymbols;
    return hitSymbols;
}

void HitSymbols::load()
{
    texture = findTexture("interface/hit_symbol_00.tif");
    intensity = spawnTimer = 0.0f;
    for (HitSymbol& s : symbols)
        s = HitSymbol{};
    active = true;
}

void HitSymbols::reset()
{
    active = false;
    texture = nullptr;
}

// Shows the symbols while the player has a power level and is not using it. They come in within
// half a second and go over a full second, after which the slots are all cleared.
void HitSymbols::update(f32 dt, const HudFrameInputs& in)
{
    const bool wanted = in.hasPlayer && !in.powerUse && in.powerLevel >= 1;
    if (wanted) {
        intensity = std::min(1.0f, intensity + 2.0f * dt);
    } else if (intensity != 0.0f) {
        intensity -= dt;
        if (intensity <= 0.0f) {
            intensity = 0.0f;
            for (HitSymbol& s : symbols)
                s = HitSymbol{};
        }
    }
    // Runs even while nothing shows, so the first symbol need not wait once the effect starts.
    spawnTimer += dt;
    if (intensity == 0.0f)
        return;
    for (HitSymbol& s : symbols) {
        if (s.alpha == 0.0f)
            continue;
        // Same slot rule as the gauge's dust: alpha 0 is free, and a symbol fades out once its
        // life is over. The height keeps growing while it lives.
        s.life -= dt;
        s.alpha = s.life > 0.0f ? std::min(1.0f, s.alpha + 4.0f * dt) : std::max(0.0f, s.alpha - 2.0f * dt);
        s.halfHeight += 0.1f * dt;
    }
    // At most one new symbol per update, and not more often than every 0.025 s. With no free slot
    // the timer is not reset, so the next update tries again.
    if (spawnTimer <= 0.025f)
        return;
    for (int i = kHitSymbols - 1; i >= 0; --i) {
        HitSymbol& s = symbols[i];
        if (s.alpha != 0.0f)
            continue;
        spawnTimer = 0.0f;
        const f32 r = randomRange(0.0f, 1.0f);
        // r is the place along the screen's border, clockwise from the top left, and the angle
        // follows it an eighth of a turn ahead: the middle of the top side (0.125) gives a quarter
        // turn, of the right side (0.375) a half turn, of the left side (0.875) none.
        s.angle = kTwoPi * (r < 0.875f ? r + 0.125f : r - 0.875f);
        if (r < 0.25f)
            s.x = 0.07f + 0.93f * 4.0f * r, s.y = 0.07f;
        else if (r < 0.5f)
            s.x = 0.93f, s.y = 0.07f + 0.93f * 4.0f * (r - 0.25f);
        else if (r < 0.75f)
            s.x = 0.07f + 0.93f * (1.0f - 4.0f * (r - 0.5f)), s.y = 0.93f;
        else
            s.x = 0.07f, s.y = 0.07f + 0.93f * (1.0f - 4.0f * (r - 0.75f));
        // Just above 0, to mark the slot as taken.
        s.alpha = 0.001f;
        s.life = randomRange(0.4f, 0.6f);
        s.halfHeight = randomRange(0.06f, 0.1f);
        s.halfWidth = randomRange(0.12f, 0.14f);
        s.red = randomRange(0.3f, 1.0f);
        s.green = randomRange(0.3f, 1.0f);
        s.blue = randomRange(0.3f, 1.0f);
        return;
    }
}

void HitSymbols::draw()
{
    if (intensity == 0.0f)
        return;
    for (const HitSymbol& s : symbols) {
        if (s.life == 0.0f)
            continue;
        const f32 c = s.alpha * intensity;
        // The colour is multiplied by the opacity as well, so a symbol darkens as it fades.
        const f32 colour[4] = {s.red * c, s.green * c, s.blue * c, c};
        const f32 size[2] = {s.halfWidth, s.halfHeight};
        drawSpriteRotatedT2D(size, texture, s.x, s.y, s.angle, 0x141, colour);
    }
    PrimBatch::flush();
}
