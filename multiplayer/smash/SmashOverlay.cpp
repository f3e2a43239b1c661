// The castle-smash mode's full-screen captions over the split screen: the title card of the
// one-player game, the round announcement, the countdown, the round's winner, the end-of-match
// scrolls and the turn prompts. Drawn from the record's current values every frame; it changes
// nothing. Texts come from the language tables and are formatted with formatDataText, so a table
// text that asks for other arguments than it is given prints them as plain text.
#include "multiplayer/smash/MultiSmashGame.h"

#include "core/Approach.h"
#include "core/DataFormat.h"
#include "input/PadState.h"
#include "render/Draw2D.h"
#include "render/text/UIUnits.h"
#include "ui/hud/MultiHud.h"

#include <algorithm>
#include <cmath>

namespace {

// A size of 0.03 across takes 0.03 * A = 0.04 down to look square on a 4:3 screen. The scrolls
// multiply both sides by it, which only enlarges them and keeps their two-to-one shape.
constexpr f32 A = 4.0f / 3.0f;
constexpr int kCaptionCapacity = 32; // 31 characters kept
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr f32 kPromptColour[4] = {0.7f, 0.6f, 0.4f, 1.0f};
constexpr f32 kBannerColour[4] = {0.4f, 0.8f, 0.5f, 1.0f};
constexpr const char* kPromptKey = "dialogueLines.sec_menus.menus_297";
// Compared with the record's gameType, the same field the round set-up tests against
// kGameTypeOnePlayer, so the two constants must agree.
constexpr u32 kOnePlayer = 2;

// The HUD's picture of a pad button; null for a button it has none of.
gfx::TextureRecord* buttonPicture(s32 button)
{
    struct Row {
        s32 button;
        int texture;
    };
    constexpr Row kRows[] = {{PAD_SQUARE, MultiHud::kSquareButtonTexture},
                             {PAD_TRIANGLE, MultiHud::kTriangleButtonTexture},
                             {PAD_X, MultiHud::kCrossButtonTexture},
                             {PAD_CIRCLE, MultiHud::kCircleButtonTexture},
                             {PAD_TRIGGER_LEFT1, MultiHud::kLeftButtonTexture},
                             {PAD_TRIGGER_RIGHT1, MultiHud::kRightButtonTexture}};
    for (const Row& row : kRows)
        if (row.button == button)
            return MultiHud::instance().texture(row.texture);
    return nullptr;
}

// Callers pass a plain scale; widgetScaleFactor is applied here, once, so a caller must not
// multiply it in as well.
void caption(const char* text, f32 x, f32 y, const f32 colour[4], f32 scale, u32 flags)
{
    drawText2D(MultiHud::instance().titleFont, text, x, y, colour, scale * widgetScaleFactor, flags);
}

// The same caption over each half of the screen.
void captionTwice(const char* text, f32 y, const f32 colour[4], f32 scale, f32 leftX = 0.25f,
                  f32 rightX = 0.75f)
{
    caption(text, leftX, y, colour, scale, kTextCentre | kTextShadow);
    caption(text, rightX, y, colour, scale, kTextCentre | kTextShadow);
}

void picture(gfx::TextureRecord* texture, f32 x, f32 y, f32 hx, f32 hy, u32 flags)
{
    const f32 size[2] = {hx, hy};
    drawSprite2D(flags, size, texture, x, y, kWhite);
}

// Each state that uses this calls it before its captions and pictures, so that the darkening lies
// under them. The sprite has no texture, just black at 0.4 alpha.
void dimPanel()
{
    const f32 size[2] = {0.5f, 0.5f};
    const f32 dim[4] = {0.0f, 0.0f, 0.0f, 0.4f};
    drawSprite2D(0, size, nullptr, 0.5f, 0.5f, dim);
}

// The cross button and its text; the text in the prompt style.
void prompt(f32 iconX, f32 iconY, f32 hx, f32 hy, f32 textX, f32 textY, const char* key = kPromptKey)
{
    picture(MultiHud::instance().texture(MultiHud::kCrossButtonTexture), iconX, iconY, hx, hy, 0);
    caption(getTextByKey(key), textX, textY, kPromptColour, 0.8f, kTextShadow);
}

// Holds the characters by value so a formatted text can be returned without allocation. Callers
// pass the .text of a temporary, which lives until the end of that statement; a pointer to it must
// not be kept longer.
struct Caption {
    char text[kCaptionCapacity];
};

Caption formatted(const char* format, const FormatArg* args, int count)
{
    Caption c;
    formatDataText(c.text, kCaptionCapacity, format, args, count);
    return c;
}

Caption withNumber(const char* key, s64 value)
{
    const FormatArg arg = FormatArg::number(value);
    return formatted(getTextByKey(key), &arg, 1);
}

// Takes the format itself where withNumber takes a key, because the turn prompt passes a literal
// and not a table text.
Caption withText(const char* format, const char* value)
{
    const FormatArg arg = FormatArg::text(value);
    return formatted(format, &arg, 1);
}

// t is the progress through the state, held to at most 1 by the callers; a and b are the inner
// break points between the fixed ends 0 and 1.
f32 fade(f32 t, f32 a, f32 b)
{
    return fadeEnvelope(t, 0.0f, a, b, 1.0f);
}

const char* nameOf(const smash::SmashRecord& record, int side)
{
    return getCharacterDisplayName(record.character[side]);
}

void drawOverview(const smash::SmashRecord& record)
{
    if (record.gameType != kOnePlayer)
        return;
    // Progress is complete at a stateTime of 4, so the break points 0.03 and 0.95 fall at 0.12 and
    // 3.8.
    const f32 t = std::min(record.stateTime * 0.25f, 1.0f);
    const f32 colour[4] = {0.9f, 0.8f, 0.5f, fade(t, 0.03f, 0.95f)};
    caption(getTextByKey("dialogueLines.sec_menus.menus_290"), 0.5f, 0.45f, colour, 1.25f,
            kTextCentre | kTextShadow);
}

void drawRoundIntro(const smash::SmashRecord& record)
{
    // A match of a single round has no round number or standing to announce.
    if (record.rounds <= 1)
        return;
    const f32 t = std::min(record.stateTime * 0.04f, 1.0f);
    const f32 alpha = fade(t, 0.03f, 0.95f);
    const f32 yellow[4] = {0.9f, 0.9f, 0.5f, alpha};
    // Rounds already won by either side plus the one about to start: wins of 1 and 1 give round 3,
    // and the zeroed counts left by setupRound give round 1. The counts are widened before the
    // addition.
    const s64 round = s64(record.roundWins[0]) + s64(record.roundWins[1]) + 1;
    captionTwice(withNumber("dialogueLines.sec_menus.menus_291", round).text, 0.34f, yellow, 0.8f, 0.27f,
                 0.73f);
    captionTwice(withNumber("dialogueLines.sec_menus.menus_292", record.rounds).text, 0.4f, yellow, 0.6f,
                 0.27f, 0.73f);
    const f32 green[4] = {0.5f, 0.9f, 0.5f, alpha};
    const f32 red[4] = {0.9f, 0.5f, 0.5f, alpha};
    for (int side = 0; side < 2; ++side) {
        // The order must follow the format below: the name for %s, then the wins for %d.
        const FormatArg args[2] = {FormatArg::text(nameOf(record, side)),
                                   FormatArg::number(record.roundWins[side])};
        caption(formatted("%s: %d", args, 2).text, side == 0 ? 0.27f : 0.73f, 0.57f, side == 0 ? green : red,
                side == 0 ? 1.0f : 0.9f, kTextCentre | kTextShadow);
    }
}

void drawCountdown(const smash::SmashRecord& record)
{
    const f32 t = std::min(record.stateTime * 0.33333334f, 1.0f);
    const f32 alpha = fade(t, 0.02f, 0.98f);
    // Progress runs over 3 units of stateTime: 0.5 gives trunc(3.5) = 3, 1.5 gives 2 and 2.5 gives
    // 1. From 3 on, the clamped t keeps the number at 1.
    const s32 n = std::max(s32(std::trunc((1.0f - t) * 3.0f + 1.0f)), 0);
    const FormatArg arg = FormatArg::number(n);
    const Caption count = formatted("%d", &arg, 1);
    const char* get = getTextByKey("dialogueLines.sec_menus.menus_293");
    const f32 title[4] = {0.3f, 1.0f, 0.3f, alpha};
    const f32 number[4] = {0.7f, 1.0f, 0.7f, alpha};
    if (record.gameType == kOnePlayer) {
        caption(get, 0.5f, 0.34f, title, 0.85f, kTextCentre | kTextShadow);
        caption(count.text, 0.5f, 0.5f, number, 1.5f, kTextCentre | kTextShadow);
        return;
    }
    captionTwice(get, 0.34f, title, 0.85f, 0.27f, 0.73f);
    captionTwice(count.text, 0.5f, number, 1.5f, 0.27f, 0.73f);
}

void drawRoundOver(const smash::SmashRecord& record)
{
    dimPanel();
    // Any value other than 0 counts as side 1, which keeps the index into the two characters in
    // range.
    const int winner = record.lastRoundWinner == 0 ? 0 : 1;
    captionTwice(withText(getTextByKey("dialogueLines.sec_menus.menus_294"), nameOf(record, winner)).text,
                 0.36f, kBannerColour, 0.9f);
    prompt(0.37f, 0.64f, 0.035f, 0.0595f, 0.42f, 0.71f);
}

void drawMatchOver(const smash::SmashRecord& record)
{
    dimPanel();
    // The record keeps the scrolls as untyped pointers; findScrolls looks them up as "surf"
    // resources during setupRound, hence the casts.
    auto* victory = static_cast<gfx::TextureRecord*>(record.victoryScroll);
    auto* defeat = static_cast<gfx::TextureRecord*>(record.defeatScroll);
    const bool sideZeroWon = record.lastRoundWinner == 0;
    if (record.gameType != kOnePlayer) {
        // Both scrolls share one size, chosen by side 0's result: about 0.133 by 0.067 when it
        // won, 0.187 by 0.093 when it lost. The pictures then trade halves so that the victory
        // scroll is over the winner's.
        const f32 hx = sideZeroWon ? 0.1f * A : 0.14f * A, hy = sideZeroWon ? 0.05f * A : 0.07f * A;
        picture(sideZeroWon ? victory : defeat, 0.25f, 0.45f, hx, hy, kSpriteClamp);
        picture(sideZeroWon ? defeat : victory, 0.75f, 0.45f, hx, hy, kSpriteClamp);
        prompt(0.6f, 0.9f, 0.03f, 0.03f * A, 0.65f, 0.915f);
        return;
    }
    // In the one-player game side 0 is the player, the only side given weapons and an actor, so
    // its result alone picks the scroll and the prompt text.
    picture(sideZeroWon ? victory : defeat, 0.5f, 0.45f, 0.14f * A, 0.07f * A, kSpriteClamp);
    prompt(0.37f, 0.64f, 0.03f, 0.03f * A, 0.42f, 0.66f,
           sideZeroWon ? kPromptKey : "dialogueLines.sec_menus.menus_298");
    // After a loss the cross button carries menus_298, so the text a winner sees beside it appears
    // here next to the leave button instead, from a retryCount of 5 upwards.
    if (!sideZeroWon && MultiSmashGame::retryCount >= 5) {
        // The picture is the button the mode's update reads for leaving.
        picture(buttonPicture(kLeaveButton), 0.35f, 0.75f, 0.035f, 0.035f * A, 0);
        caption(getTextByKey(kPromptKey), 0.4f, 0.77f, kPromptColour, 0.8f, kTextShadow);
    }
}

void drawTurnPress(const smash::SmashRecord& record)
{
    dimPanel();
    // With viewsSwapped at 0, as setupRound leaves it, the prompt names side 1; any other value
    // names side 0.
    const int side = record.viewsSwapped == 0 ? 1 : 0;
    captionTwice(withText("%s's Turn", nameOf(record, side)).text, 0.36f, kBannerColour, 0.9f);
    prompt(0.37f, 0.64f, 0.035f, 0.0595f, 0.42f, 0.71f);
}

void drawTurnRelease()
{
    dimPanel();
    captionTwice("Ready....GO!", 0.36f, kBannerColour, 0.9f);
}

} // namespace

void MultiSmashGame::drawOverlay()
{
    const smash::SmashRecord& r = record();
    if (!r.active)
        return;
    switch (r.state) {
    case smash::MS_OVERVIEW:
        drawOverview(r);
        break;
    case smash::MS_ROUND_INTRO:
        drawRoundIntro(r);
        break;
    case smash::MS_COUNTDOWN:
        drawCountdown(r);
        break;
    case smash::MS_ROUND_OVER:
        drawRoundOver(r);
        break;
    case smash::MS_MATCH_OVER:
        drawMatchOver(r);
        break;
    case smash::MS_TURN_PRESS:
        drawTurnPress(r);
        break;
    case smash::MS_TURN_RELEASE:
        drawTurnRelease();
        break;
    // States without a caption leave here, before the flush, since nothing was drawn. A new state
    // with a caption needs its own case ending in break so that it reaches flush2D.
    default:
        return;
    }
    flush2D();
}
