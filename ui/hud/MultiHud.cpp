/*
 * Draws the multiplayer match HUD in one of two layouts, split screen or one player, from the
 * shared smash record and the slots held here. load fetches textures and fonts and fixes the
 * layout, update ages the notices, markers, arrows and screen effects, and draw issues the 2D
 * pictures. The record carries wind, scores, rounds, time and effect strengths; update decays the
 * effects in it and the draw methods read them. In notices, markers and effects, 0 means free or
 * off. Drawing also changes state: drawTimer steps the digit flips and can start the arrow clock.
 * drawAttackArrows works in world space and is not called from draw, so it needs its own call.
 */
#include "ui/hud/MultiHud.h"

#include "core/Approach.h"
#include "core/Bounds.h"
#include "core/DebugOption.h"
#include "core/Matrix.h"
#include "core/Plane.h"
#include "core/Quat.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/String.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/GOBMultiWeapon.h"
#include "world/smash/SmashRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// Multiplies vertical extents so that equal fractions look equal on a 4:3 screen. On 640 by 480,
// 0.053 of the width and 0.053 * A of the height are both about 34 pixels.
constexpr f32 A = 4.0f / 3.0f;
constexpr f32 kHalfPi = 1.5707964f;
constexpr f32 kTwoPiBelow = 6.2831855f; // the single-precision value nearest to 2 pi
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr s32 kMenuGroup = 0;
constexpr s32 kMatchGroup = 2;
constexpr s32 kOnePlayerGameType = 2;
constexpr s32 kArrowLevelLimit = 15; // the arrows show on the first levels of the list only
const ResourceTag kTextureTag = makeResourceTag("surf");
const ResourceTag kFontTag = makeResourceTag("font");

// Textures 1..35; 29..34 live in the menu group, the rest anywhere.
const char* const kTextureNames[MultiHud::kTextures] = {
    "menus/ingame_multiplayer/wind_oldman.tif",
    "menus/ingame_multiplayer/pirate_cloak_flag.tif",
    "menus/ingame_multiplayer/oil_blotch.tif",
    "menus/ingame_multiplayer/tower_rebuild_meter.tif",
    "menus/ingame_multiplayer/tower_rebuild_fill.tif",
    "menus/ingame_multiplayer/minimap_tower.tif",
    "menus/ingame_multiplayer/minimap_tower_target.tif",
    "menus/ingame_multiplayer/minimap_wall.tif",
    "menus/ingame_multiplayer/minimap_blast_0.tif",
    "menus/ingame_multiplayer/minimap_blast_1.tif",
    "menus/ingame_multiplayer/minimap_ammo.tif",
    "menus/ingame_multiplayer/ui_round_marker_empty.tif",
    "menus/ingame_multiplayer/ui_round_marker_full.tif",
    "menus/ingame_multiplayer/ui_frame_gold.tif",
    "menus/ingame_multiplayer/tower_icon.tif",
    "menus/ingame_multiplayer/points_x3.tif",
    "menus/ingame_multiplayer/ui_portrait_brolk.tif",
    "menus/ingame_multiplayer/ui_portrait_barb.tif",
    "menus/ingame_multiplayer/ui_portrait_lirra.tif",
    "menus/ingame_multiplayer/ui_portrait_cyclops.tif",
    "menus/ingame_multiplayer/ui_portrait_gnome.tif",
    "menus/ingame_multiplayer/shot_meter.tif",
    "menus/ingame_multiplayer/shot_meter_fill.tif",
    "menus/ingame_multiplayer/timer_frame.tif",
    "menus/ingame_multiplayer/timer_digit.tif",
    "menus/ingame_multiplayer/timer_digit_01.tif",
    "menus/ingame_multiplayer/ui_frame_splitscreen_top.tif",
    "menus/ingame_multiplayer/ui_frame_splitscreen_bottom.tif",
    "interface/button_square.tif",
    "interface/button_triangle.tif",
    "interface/button_x.tif",
    "interface/button_circle.tif",
    "interface/button_l.tif",
    "interface/button_r.tif",
    "menus/ingame_multiplayer/minimap_attackarrow.tif",
};

// Takes the 1-based texture number, not the array index, so a caller looping from 0 must add 1.
bool inMenuGroup(int number)
{
    return number >= MultiHud::kSquareButtonTexture && number <= MultiHud::kRightButtonTexture;
}

// The notice texts and colours by kind (1, 2) and side (0, else 1): the one-player text, the
// split-screen text, the colour, and the half of the split screen it shows in (0 left).
struct NoticeRow {
    const char* onePlayerKey;
    const char* splitKey;
    f32 colour[3];
    int half;
};
// Indexed by [kind - 1][side]. In split screen, a notice of kind 1 for side 0 shows in the right
// half, while kind 2 for side 0 shows in the left.
const NoticeRow kNoticeRows[2][2] = {
    {{"dialogueLines.sec_menus.menus_160", "dialogueLines.sec_menus.menus_159", {1.0f, 0.5f, 0.5f}, 1},
     {"dialogueLines.sec_menus.menus_159", "dialogueLines.sec_menus.menus_159", {0.5f, 1.0f, 0.5f}, 0}},
    {{"dialogueLines.sec_menus.menus_162", "dialogueLines.sec_menus.menus_162", {1.0f, 0.8f, 0.5f}, 0},
     {"dialogueLines.sec_menus.menus_161", "dialogueLines.sec_menus.menus_162", {1.0f, 0.7f, 0.5f}, 1}},
};

// Null until the registrar below has run. The null is a constant initialiser, so it is in place
// before any constructor and cannot overwrite the registered option.
DebugOption* drawDebugStats = nullptr;
struct DebugStatsRegistrar {
    DebugStatsRegistrar() { registerDebugOption(drawDebugStats, "game/draw debug stats", 0, 0, 2); }
} debugStatsRegistrar;

// Null when the application has installed no hook for resource groups.
ResourceGroup* applicationGroup(s32 key)
{
    return multiHudHost().resourceGroup ? multiHudHost().resourceGroup(key) : nullptr;
}

void sprite(gfx::TextureRecord* texture, f32 x, f32 y, f32 hx, f32 hy, const f32 colour[4], u32 flags)
{
    const f32 size[2] = {hx, hy};
    drawSprite2D(flags, size, texture, x, y, colour);
}

void rotated(gfx::TextureRecord* texture, f32 x, f32 y, f32 hx, f32 hy, f32 angle, const f32 colour[4])
{
    const f32 size[2] = {hx, hy};
    drawSpriteRotatedT2D(size, texture, x, y, angle, 0, colour);
}

// Text scales follow the screen width as every HUD text does.
void text(const Font* font, const char* line, f32 x, f32 y, const f32 colour[4], f32 scale, u32 flags)
{
    drawText2D(font, line, x, y, colour, scale * widgetScaleFactor, flags);
}

// The texture as a bar from its lower-left corner (x, y) of full size (w, h), filled from the
// bottom edge to the fraction of its height.
void fillFromBottom(gfx::TextureRecord* texture, f32 x, f32 y, f32 w, f32 h, f32 fraction,
                    const f32 colour[4])
{
    // y grows downwards, so the bar's lower edge has the larger y and the centre lies half the
    // drawn height above it. Height and texture range shrink by the same fraction, so the picture
    // is cropped, not squashed. With h 0.2 and fraction 0.5, the half height is 0.05 and the
    // centre is y - 0.05.
    const f32 size[2] = {0.5f * w, 0.5f * h * fraction};
    const f32 uvLow[2] = {0.0f, 0.0f};
    const f32 uvHigh[2] = {1.0f, fraction};
    drawSpriteUV2D(0, uvHigh, uvLow, texture, x + 0.5f * w, y - 0.5f * h * fraction, size, colour);
}

// Null without a scene or camera stack; draw and drawAttackArrows then draw nothing.
CameraObject* currentCamera()
{
    const SceneContext* scene = sceneContext();
    return scene && scene->cameraStack ? scene->cameraStack->top() : nullptr;
}

bool validSide(s32 side)
{
    return side == 0 || side == 1;
}

// acos(c) turned to the side of s, a quarter turn on.
f32 dialAngle(f32 c, f32 s)
{
    // The clamp guards acos, which gives NaN when rounding takes c just past 1. (c, s) of (0, 1)
    // gives pi, (1, 0) gives a quarter turn, and (0, 0), a calm wind, gives 0.
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * (s > 0.0f ? 1.0f : -1.0f) + kHalfPi;
}

// Stops at exactly 0, because the drawing code compares effects with 0.0f to tell whether they are
// off.
void decay(f32& value, f32 step)
{
    if (value == 0.0f)
        return;
    value -= step;
    if (value < 0.0f)
        value = 0.0f;
}

gfx::PlaneSet& viewPlanes()
{
    return *gfx::getWorldPlanes();
}

// Copies the frame's planes into the core type that has the box test. The count is clamped to the
// capacity so the copy stays inside the destination array.
bool boxInView(const Aabb& box)
{
    const gfx::PlaneSet& frame = viewPlanes();
    PlaneSet planes{};
    planes.count = std::clamp(frame.count, 0, kPlaneSetCapacity);
    for (int i = 0; i < planes.count; ++i)
        planes.planes[i] = {{frame.planes[i][0], frame.planes[i][1], frame.planes[i][2]}, frame.planes[i][3]};
    return planes.overlapsBox(box);
}

} // namespace

// Fills a marker the caller owns; it takes a slot once passed to addMarker. Kind 2 is the one
// ageMarkers runs at 1.5 times the speed.
void initBlastMarker(MinimapMarker& marker, u32 side, const Vec3& position)
{
    marker.kind = 2;
    marker.side = side;
    marker.position = position;
    marker.size = 1.0f;
    marker.rotation = randomRange(0.0f, kTwoPiBelow);
    marker.age = 0.0f;
}

// The hooks in it may be unset, so callers test each one and fall back: null group, 60 frames per
// second, level 0.
MultiHudHost& multiHudHost()
{
    static MultiHudHost host;
    return host;
}

MultiHud& MultiHud::instance()
{
    static MultiHud hud;
    return hud;
}

// Puts the effects, digits, notices and markers back to their idle values, then finds the
// resources. standingTargets is left as it is, so its counts come from setStandingTargets and the
// two step methods.
void MultiHud::load()
{
    smash::SmashRecord& record = smash::smashRecord();
    arrowTime = 0.0f;
    record.pirateEffect = 0.0f;
    for (int i = 0; i < 2; ++i)
        record.oilEffect[i] = record.hitFlash[i] = 0.0f;
    // Starts each digit inside the flip sequence of drawTimer, so the first draws play the end of
    // a flip before a number appears.
    for (s32& d : digitState)
        d = -1;
    for (MultiHudNotice& n : notices)
        n = MultiHudNotice{};
    for (MinimapMarker& m : markers)
        m = MinimapMarker{};
    loadGroup = applicationGroup(kMatchGroup);
    // Must come before the lookup, which fills empty slots only; a pointer left from an earlier
    // load would otherwise be kept.
    for (gfx::TextureRecord*& t : textures)
        t = nullptr;
    lookUpTextures();
    retryPending = false;
    // While the match group is still loading, the second lookup waits for update; otherwise it is
    // done at once. Either way there is one second try, and a texture still missing then stays
    // null.
    if (anyTextureMissing()) {
        if (ResourceManager::isBusy(loadGroup))
            retryPending = true;
        else
            lookUpTextures();
    }
    titleFont = static_cast<Font*>(ResourceManager::find("interface/tessmoor handsc bold24", kFontTag));
    bodyFont = static_cast<Font*>(ResourceManager::find("interface/Plain Regular28", kFontTag));
    // Fixed here for the life of the load: a later change of gameType does not switch the layout
    // until load runs again.
    splitScreen = record.gameType != u32(kOnePlayerGameType);
    loaded = true;
}

// Can be called repeatedly, since slots already found are skipped. Button textures are searched in
// the menu group, the others with a null group.
void MultiHud::lookUpTextures()
{
    const ResourceGroup* menu = applicationGroup(kMenuGroup);
    for (int i = 0; i < kTextures; ++i)
        if (!textures[i])
            textures[i] = static_cast<gfx::TextureRecord*>(
                ResourceManager::find(kTextureNames[i], kTextureTag, inMenuGroup(i + 1) ? menu : nullptr));
}

bool MultiHud::anyTextureMissing() const
{
    return std::any_of(std::begin(textures), std::end(textures), [](const auto* t) { return !t; });
}

// Drops the pointers without releasing the resources. With loaded false, texture returns null for
// every number, and a pending retry is cancelled so update does not fill the slots again.
void MultiHud::unload()
{
    for (gfx::TextureRecord*& t : textures)
        t = nullptr;
    titleFont = bodyFont = nullptr;
    loadGroup = nullptr;
    retryPending = false;
    loaded = false;
}

void MultiHud::update(f32 dt)
{
    // The flag is cleared before the lookup, so this happens once per load even if textures are
    // still missing.
    if (retryPending && !ResourceManager::isBusy(loadGroup)) {
        retryPending = false;
        lookUpTextures();
    }
    ageNotices(dt);
    // 0 means the arrows are off, so the clock only runs once drawTimer has set it to a small
    // positive value, and it returns to 0 at the end.
    if (arrowTime != 0.0f) {
        arrowTime += dt;
        if (arrowTime >= kArrowSeconds)
            arrowTime = 0.0f;
    }
    decayEffects(dt);
    ageMarkers(dt);
}

void MultiHud::ageNotices(f32 dt)
{
    for (MultiHudNotice& n : notices) {
        if (n.kind == 0)
            continue;
        n.age += dt;
        if (n.age >= kNoticeSeconds)
            n.kind = 0;
    }
}

void MultiHud::ageMarkers(f32 dt)
{
    for (MinimapMarker& m : markers) {
        if (m.kind == 0)
            continue;
        // Blast markers age 1.5 times as fast, so they last two thirds of kMarkerSeconds.
        m.age += m.kind == 2 ? 1.5f * dt : dt;
        if (m.age >= kMarkerSeconds)
            m.kind = 0;
    }
}

// The rates are per second. From a strength of 1.0 the pirate effect lasts about 30 seconds, oil
// about 15, and a hit flash about two thirds of a second.
void MultiHud::decayEffects(f32 dt)
{
    smash::SmashRecord& record = smash::smashRecord();
    decay(record.pirateEffect, 0.0333f * dt);
    for (int half = 0; half < 2; ++half) {
        decay(record.oilEffect[half], 0.0666f * dt);
        decay(record.hitFlash[half], 1.5f * dt);
    }
}

// Takes the first free slot and returns false when kind is 0 or no slot is free; nothing older is
// pushed out. Lines are stacked in slot order, so a new notice that reuses an early slot appears
// above older ones.
bool MultiHud::addNotice(u32 kind, u32 side)
{
    if (kind == 0)
        return false;
    for (MultiHudNotice& n : notices) {
        if (n.kind == 0) {
            n = MultiHudNotice{kind, 0.0f, side};
            return true;
        }
    }
    return false;
}

// Copies the marker whole, age included, so a caller must set age to 0 for a full lifetime.
// Returns false for kind 0 or when the slots are full.
bool MultiHud::addMarker(const MinimapMarker& marker)
{
    if (marker.kind == 0)
        return false;
    for (MinimapMarker& m : markers) {
        if (m.kind == 0) {
            m = marker;
            return true;
        }
    }
    return false;
}

void MultiHud::incStandingTargets(s32 side)
{
    if (validSide(side))
        ++standingTargets[side];
}

// Stops at 0, so a surplus call cannot take the count below it. A side other than 0 or 1 is
// ignored.
void MultiHud::decStandingTargets(s32 side)
{
    if (validSide(side) && standingTargets[side] > 0)
        --standingTargets[side];
}

void MultiHud::setStandingTargets(u32 count)
{
    standingTargets[0] = standingTargets[1] = count;
}

// The record's character value counts on from kPortraitFirst. A bad side or a character past the
// portraits gives null.
gfx::TextureRecord* MultiHud::getPortrait(s32 side) const
{
    if (!validSide(side))
        return nullptr;
    const u32 character = smash::smashRecord().character[side];
    return character < u32(kPortraits) ? texture(kPortraitFirst + int(character)) : nullptr;
}

// Takes the 1-based number: 1 is textures[0]. Null before load, after unload, out of range, or
// when the texture was not found.
gfx::TextureRecord* MultiHud::texture(int index) const
{
    return loaded && index >= 1 && index <= kTextures ? textures[index - 1] : nullptr;
}

void MultiHud::draw()
{
    if (!currentCamera())
        return;
    if (splitScreen)
        drawSplitScreen();
    else
        drawOnePlayer();
    drawDebugFigure();
    // Comes last so that it covers the layout and the debug figure together.
    flush2D();
}

// The order of calls is back to front: oil goes below the meters and texts, and the hit flash goes
// over everything in its half.
void MultiHud::drawSplitScreen()
{
    const smash::SmashRecord& record = smash::smashRecord();
    for (int half = 0; half < 2; ++half)
        if (record.oilEffect[half] != 0.0f)
            drawOil(half, record.oilEffect[half]);
    sprite(texture(kDividerBottom), 0.5f, 0.69f, 0.053f, 0.23f, kWhite, kSpriteClamp);
    sprite(texture(kDividerTop), 0.5f, 0.36f, 0.106f, 0.206f * A, kWhite, kSpriteClamp);
    drawSideHeader(0);
    drawSideHeader(1);
    drawWindDial(true);
    drawShotMeter(0, true);
    drawShotMeter(1, true);
    drawNotices(true);
    drawTripleIndicator(0, 0.3665f, 0.102f);
    drawTripleIndicator(1, 0.86667f, 0.06f * A);
    if (record.gameType == 0) {
        drawRebuildMeter(0, 0.08f, 0.75f);
        drawRebuildMeter(1, 0.92f, 0.75f);
    } else if (record.gameType == 1) {
        // The x positions of the minutes, tens and ones, in the order drawTimer expects.
        const f32 digits[3] = {0.463f, 0.53f, 0.568f};
        drawTimer(0.518f, 0.9f - 1.02f * 0.05f * A, digits, 0.9f - 1.1f * 0.05f * A, false);
    }
    for (int half = 0; half < 2; ++half) {
        const f32 v = record.hitFlash[half];
        if (v == 0.0f)
            continue;
        // The square makes the flash drop quickly: strength 1 gives alpha 0.65, strength 0.5 about
        // 0.16. The sprite's half extents of 0.25 and 0.5 cover exactly one half of the screen.
        const f32 flash[4] = {1.0f, 0.3f, 0.3f, 0.65f * v * v};
        sprite(nullptr, half == 0 ? 0.25f : 0.75f, 0.5f, 0.25f, 0.5f, flash, kSpriteNoAlphaTest);
    }
}

// The right side repeats the left one mirrored about x 0.5, portrait picture included. Game type 0
// adds the count of standing targets and type 1 the score.
void MultiHud::drawSideHeader(int side)
{
    const smash::SmashRecord& record = smash::smashRecord();
    const bool left = side == 0;
    sprite(getPortrait(side), left ? 0.44f : 0.56f, 0.15f, 0.053f, 0.053f * A, kWhite,
           left ? 0 : kSpriteMirrorX);
    if (record.gameType == 0) {
        FixedString<16> count;
        count.format("%d", int(standingTargets[side]));
        const f32 green[4] = {0.5333f, 1.0f, 0.5333f, 1.0f};
        text(bodyFont, count.c_str(), left ? 0.45f : 0.55f, 0.125f, green, 0.975f, kTextCentre);
        sprite(texture(kTowerIcon), left ? 0.47f : 0.53f, 0.115f, 0.015f, 0.013f * A, kWhite, 0);
    }
    drawRoundMarkers(side);
    if (record.gameType == 1) {
        FixedString<64> score;
        formatThousands(score, record.score[side]);
        text(titleFont, score.c_str(), left ? 0.25f : 0.75f, 0.14f, kWhite, 1.5f, kTextCentre | kTextShadow);
    }
}

// Shows one marker for each win needed for a majority: 1 for 1 round, 2 for 3, 3 for 5. Any other
// number of rounds draws none. With 5 rounds and 2 wins, the first two are full and the third
// empty.
void MultiHud::drawRoundMarkers(int side)
{
    const smash::SmashRecord& record = smash::smashRecord();
    const f32 ax = side == 0 ? 0.422f : 0.578f, ay = 0.15f;
    // Moves the outer two of three markers towards the screen centre, so the row bends around the
    // portrait; the sign mirrors it for the other side.
    const f32 d = side == 0 ? 0.00665f : -0.00665f;
    struct Spot {
        f32 x, y;
    };
    Spot spots[3];
    int count = 0;
    if (record.rounds == 1) {
        spots[count++] = {ax, ay};
    } else if (record.rounds == 3) {
        spots[count++] = {ax, ay + 0.019f};
        spots[count++] = {ax, ay - 0.019f};
    } else if (record.rounds == 5) {
        spots[count++] = {ax + d, ay + 0.0323f};
        spots[count++] = {ax, ay};
        spots[count++] = {ax + d, ay - 0.0323f};
    }
    for (int k = 0; k < count; ++k) {
        const bool won = u32(k) < record.roundWins[side];
        sprite(texture(won ? kRoundFull : kRoundEmpty), spots[k].x, spots[k].y, 0.009f, 0.009f * A, kWhite,
               0);
    }
}

void MultiHud::drawWindDial(bool split)
{
    const smash::SmashRecord& record = smash::smashRecord();
    const Vec3& w = record.wind;
    const f32 length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    // Keeps the divisions below from dividing by zero; with no wind the direction becomes zero.
    const f32 d = std::max(length, 0.001f);
    FixedString<16> speed;
    // The figure is ten times the wind's length: 1.2 shows as 12.
    speed.format("%3.0f", double(10.0f * length));
    const f32 tint[4] = {0.9f, 0.8f, 0.6f, 1.0f};
    if (!split) {
        Vec3 r;
        const CameraObject* camera = currentCamera();
        const Quat orientation = camera ? camera->orientation() : Quat{0.0f, 0.0f, 0.0f, 1.0f};
        // The one-player dial turns with the camera, since the wind's direction goes through its
        // orientation first. The dial's centre also shifts with the direction: r of (1, 0) gives x
        // 0.17, y 0.11 and a quarter turn, (0, 1) gives x 0.14, y 0.16 and a half turn.
        quatRotateVector(r, orientation, w * (1.0f / d));
        const f32 dx = 0.17f - 0.03f * std::fabs(r.y), dy = 0.12f * A - 0.05f * std::fabs(r.x);
        rotated(texture(kWindDial), dx, dy, 0.0375f, 0.075f * A, dialAngle(r.x, r.y), kWhite);
        text(titleFont, speed.c_str(), dx + 0.0335f * r.x - 0.005f, dy + 0.058f * r.y + 0.018f, tint, 0.6f,
             kTextCentre | kTextNoSnap);
        return;
    }
    // The split-screen dial ignores the camera and uses the wind's own x and y. Wind along +x
    // gives ux -1 and a quarter turn, with the figure right of the centre. Swapped views negate
    // both the angle and the figure's horizontal offset, so the two must change together.
    const f32 ux = -w.x / d, uy = -w.y / d;
    const bool swapped = record.viewsSwapped != 0;
    const f32 angle = dialAngle(ux, uy) * (swapped ? 1.0f : -1.0f);
    const f32 k = swapped ? 1.0f : -1.0f;
    rotated(texture(kWindDial), 0.5f, 0.41f, 0.036f, 0.072f * A, angle, kWhite);
    text(titleFont, speed.c_str(), 0.5f + 0.004f + k * 0.9f * 0.0335f * ux - 0.005f,
         0.41f - 0.01f + 0.78f * 0.058f * uy + 0.018f, tint, 0.6f, kTextCentre);
}

// Searches the weapon group on each call and keeps no pointer between frames. If several weapons
// of the side are controlled, the last in the group is used.
void MultiHud::drawShotMeter(int side, bool split)
{
    const GOBMultiWeapon* weapon = nullptr;
    GameObjectManager::ObjectList group;
    GameObjectManager::instance().copyGroup(GOBMultiWeapon::kGroupWeapons, group);
    for (fw::GameObjectBase* object : group) {
        GameObject* game = GameObject::of(object);
        const GOBMultiWeapon* candidate = game ? game->asMultiWeapon() : nullptr;
        if (candidate && candidate->side == side && candidate->isControlled)
            weapon = candidate;
    }
    // A drawAmount of 2 fills the meter. Without a controlled weapon, or with an undrawn one, the
    // frame is left out too.
    const f32 f = weapon ? weapon->drawAmount * 0.5f : 0.0f;
    if (f == 0.0f)
        return;
    const f32 uvLow[2] = {0.0f, 0.0f};
    const f32 uvHigh[2] = {f, 1.0f};
    if (split) {
        const f32 fx = side == 0 ? 0.25f : 0.75f;
        sprite(texture(kShotFrame), fx, 0.85f, 0.125f, 0.035f, kWhite, 0);
        // The centre moves right by the same half width the bar gains, so the left edge stays put.
        // On side 0 with f 0.5, the half width is 0.0544 and the centre 0.1961, which leaves the
        // edge at 0.1418 as for any other f.
        const f32 size[2] = {f * 0.10875f, 0.0091f};
        drawSpriteUV2D(0, uvHigh, uvLow, texture(kShotFill), fx - 0.10875f + 0.0005f + f * 0.10875f, 0.8459f,
                       size, kWhite);
        return;
    }
    sprite(texture(kShotFrame), 0.5f, 0.95f, 0.25f, 0.035f, kWhite, 0);
    const f32 size[2] = {f * 0.2175f, 0.0091f};
    drawSpriteUV2D(0, uvHigh, uvLow, texture(kShotFill), 0.2835f + f * 0.2175f, 0.9459f, size, kWhite);
}

void MultiHud::drawNotices(bool split)
{
    int drawn[2] = {0, 0}; // per half, or all in the one-player layout
    for (const MultiHudNotice& n : notices) {
        // The table has rows for kinds 1 and 2 only. Another kind still occupies its slot until it
        // ages out, but draws nothing.
        if (n.kind != 1 && n.kind != 2)
            continue;
        const NoticeRow& row = kNoticeRows[n.kind - 1][n.side == 0 ? 0 : 1];
        // The alpha follows the notice's age, with the envelope's corners at 0, 0.5, 3.0 and 3.5
        // seconds.
        const f32 colour[4] = {row.colour[0], row.colour[1], row.colour[2],
                               fadeEnvelope(n.age, 0.0f, 0.5f, 3.0f, 3.5f)};
        if (!split) {
            text(nullptr, getTextByKey(row.onePlayerKey), 0.5f, 0.5f + 0.06f * f32(drawn[0]++), colour, 0.8f,
                 kTextCentre | kTextShadow);
            continue;
        }
        const FixedString<64> line(getTextByKey(row.splitKey));
        text(titleFont, line.c_str(), row.half == 0 ? 0.22f : 0.78f, 0.27f + 0.1f * f32(drawn[row.half]++),
             colour, 0.8f, kTextCentre | kTextShadow);
    }
}

void MultiHud::drawTripleIndicator(int side, f32 x, f32 y)
{
    // 15 counts as the full indicator: 7.5 gives a fraction of 0.5, and a larger value is held at
    // 1.
    const f32 t = smash::smashRecord().tripleTime[side];
    if (t == 0.0f)
        return;
    const f32 size[2] = {0.05f, 0.05f * A};
    const f32 rest[4] = {0.6f, 0.4f, 0.4f, 0.4f};
    const bool hands = false;
    drawWipe2D(std::clamp(t / 15.0f, 0.0f, 1.0f), size, x, y, texture(kPointsX3), kWhite, rest, kSpriteClamp,
               hands);
}

void MultiHud::drawRebuildMeter(int side, f32 mx, f32 my)
{
    sprite(texture(kRebuildFrame), mx, my, 0.02f, 0.15f, kWhite, 0);
    // A score of 1000 or more is a full meter.
    const f32 v = std::min(f32(smash::smashRecord().score[side]) / 1000.0f, 1.0f);
    if (v == 0.0f)
        return;
    const bool full = v == 1.0f;
    // The fill's height is not the plain fraction. v 0.5 gives about 0.39, just below full gives
    // about 0.74, and full jumps to 0.775 while the alpha goes from two thirds to 1, which makes
    // completion visible. The added 0.05 keeps a small score from showing an almost empty bar.
    const f32 g = std::min(0.725f * (full ? v : 0.95f * v), 1.0f) + 0.05f;
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, full ? 1.0f : 2.0f / 3.0f};
    fillFromBottom(texture(kRebuildFill), mx - 0.0184f, my + 0.147f, 0.036f, 0.297f, g, colour);
}

// Each call moves the digit flips on by one step, so it must run once per frame; a second call
// would double their speed. Outside play it returns early and the digits keep their state.
void MultiHud::drawTimer(f32 tx, f32 ty, const f32 digitX[3], f32 digitY, bool arrowTrigger)
{
    const smash::SmashRecord& record = smash::smashRecord();
    if (!record.isPlaying())
        return;
    // Cut to whole seconds and held at 0 after the limit. Negative values must not get through,
    // since -1 to -3 mark flip steps in digitState. A limit of 120 with 30.5 seconds gone gives
    // 89, so the digits are 1, 2 and 9.
    const s32 remaining = std::max(s32(std::trunc(f32(record.timeLimit) - record.stateTime)), 0);
    const s32 value[3] = {remaining / 60, remaining % 60 / 10, remaining % 10};
    // A digit shows while it or a digit before it is not 0: at 0:09 only the ones.
    const bool shown[3] = {value[0] != 0, value[0] != 0 || value[1] != 0,
                           value[0] != 0 || value[1] != 0 || value[2] != 0};
    sprite(texture(kTimerFrame), tx, ty, 0.1f, 0.05f * A, kWhite, 0);
    const f32 tall = 0.56f * 0.05f * A;
    for (int i = 0; i < 3; ++i) {
        s32& s = digitState[i];
        // A state of 0 or more is the number at rest; a different value starts -1, -2, -3 and then
        // the value current at that moment. When 5 becomes 4, the successive draws have -1, -2, -3
        // and 4. The steps count draws, not time.
        s = s == -1 ? -2 : s == -2 ? -3 : s == -3 ? value[i] : s == value[i] ? s : -1;
        // Starts the arrows when the tens digit begins to flip to an even number, such as at 1:09,
        // 0:49, 0:29 and 0:09. The digits set by load go from -1 straight to -2, so the start of a
        // match does not trigger it. The value just has to differ from 0, which means off.
        if (i == 1 && arrowTrigger && s == -1 && value[1] % 2 == 0)
            arrowTime = 0.001f;
        // The flip's pictures: the flip tile, the plain tile at a tenth of its height as if seen
        // edge on, then the flip tile upside down. The number is left out until the digit rests.
        if (s == -1)
            sprite(texture(kDigitFlip), digitX[i], digitY, 0.025f, tall, kWhite, 0);
        else if (s == -2)
            sprite(texture(kDigitTile), digitX[i], digitY, 0.025f, 0.1f * 0.05f * A, kWhite, 0);
        else if (s == -3)
            sprite(texture(kDigitFlip), digitX[i], digitY, 0.025f, tall, kWhite, kSpriteFlipY);
        else
            sprite(texture(kDigitTile), digitX[i], digitY, 0.025f, tall, kWhite, 0);
        if (s == value[i] && shown[i]) {
            FixedString<16> digit;
            digit.format("%d", int(value[i]));
            text(bodyFont, digit.c_str(), digitX[i] + 0.001f, digitY + 0.02f, kWhite, 0.75f,
                 kTextCentre | kTextShadow);
        }
    }
}

void MultiHud::drawOil(int half, f32 value)
{
    // The oil stays opaque until its strength falls below 0.05, then fades and slides down. At
    // 0.025, k is 0.5 and g 0.25, so alpha is 0.75 and the first blotch has moved 0.035. At the
    // decay rate in decayEffects this end takes about 0.75 seconds.
    const f32 k = std::min(20.0f * value, 1.0f);
    const f32 g = (1.0f - k) * (1.0f - k);
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f - g};
    constexpr f32 kTurn = 1.25664f;
    struct Blotch {
        f32 leftX, rightX, y, slide, half;
    };
    constexpr Blotch kBlotches[3] = {{0.3f, 0.7f, 0.35f, 0.14f, 0.15f},
                                     {0.175f, 0.825f, 0.45f, 0.15f, 0.2f},
                                     {0.325f, 0.675f, 0.6f, 0.16f, 0.175f}};
    for (const Blotch& b : kBlotches)
        rotated(texture(kOilBlotch), half == 0 ? b.leftX : b.rightX, b.y + b.slide * g, b.half, b.half, kTurn,
                colour);
}

void MultiHud::drawOnePlayer()
{
    const smash::SmashRecord& record = smash::smashRecord();
    drawShotMeter(0, false);
    drawNotices(false);
    // The pirate flag takes the place of the wind dial, so the player cannot read the wind while
    // the effect lasts.
    if (record.pirateEffect != 0.0f)
        sprite(texture(kPirateFlag), 0.15f, 0.119f, 0.07f, 0.06f * A, kWhite, 0);
    else
        drawWindDial(false);
    drawControlsPanel();
    drawTripleIndicator(0, 0.683f, 0.1194f);
    const f32 digits[3] = {0.789f, 0.856f, 0.896f};
    // This layout alone passes true for the arrow trigger, so the split-screen timer never starts
    // the arrows.
    drawTimer(0.844f, 0.95f - 1.02f * 0.05f * A, digits, 0.95f - 1.1f * 0.05f * A, true);
}

void MultiHud::drawControlsPanel()
{
    text(bodyFont, getTextByKey("dialogueLines.sec_menus.menus_376"), 0.86f, 0.11f, kWhite, 0.75f,
         kTextCentre | kTextShadow);
    const f32 button = 0.025f, buttonY = 0.025f * A;
    sprite(texture(kTriangleButtonTexture), 0.86f, 0.16f, button, buttonY, kWhite, kSpriteClamp);
    sprite(texture(kSquareButtonTexture), 0.81f, 0.185f, button, buttonY, kWhite, kSpriteClamp);
    sprite(texture(kCircleButtonTexture), 0.91f, 0.185f, button, buttonY, kWhite, kSpriteClamp);
    const f32 faint[4] = {1.0f, 1.0f, 1.0f, 0.7f};
    text(bodyFont, getTextByKey("dialogueLines.sec_menus.menus_377"), 0.115f, 0.82f, faint, 0.75f,
         kTextCentre | kTextShadow);
    // Places the shoulder buttons just under their caption, at 0.875.
    const f32 y = 0.82f + 0.0375f * A + 0.005f;
    sprite(texture(kLeftButtonTexture), 0.062f, y, 0.03745f, 0.04494f, faint, kSpriteClamp);
    sprite(texture(kRightButtonTexture), 0.168f, y, 0.03745f, 0.04494f, faint, kSpriteClamp);
}

void MultiHud::drawDebugFigure()
{
    if (!drawDebugStats || drawDebugStats->value == 0)
        return;
    // Without the hook the figure is a constant 60.0, not a measurement.
    const f32 fps = multiHudHost().framesPerSecond ? multiHudHost().framesPerSecond() : 60.0f;
    FixedString<16> figure;
    figure.format("%3.1f", double(fps));
    const f32 colour[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    text(nullptr, figure.c_str(), 0.99f, 0.96f, colour, 0.75f, kTextRight);
}

// Draws camera-facing quads above the standing target towers, using the clock that drawTimer
// starts and update advances. It checks the record's current gameType rather than splitScreen.
void MultiHud::drawAttackArrows()
{
    const smash::SmashRecord& record = smash::smashRecord();
    const CameraObject* camera = currentCamera();
    if (!camera || record.gameType != u32(kOnePlayerGameType) || arrowTime == 0.0f)
        return;
    // Without the hook the level counts as 0, which lets the arrows show.
    if ((multiHudHost().levelIndex ? multiHudHost().levelIndex() : 0) >= kArrowLevelLimit)
        return;
    const f32 alpha = fadeEnvelope(arrowTime, 0.0f, 0.25f, 3.75f, 4.0f);
    // The phase of a bob that repeats about every 1.18 seconds. The first 80 percent goes one way,
    // eased by the square root, and the remaining 20 percent returns. In line with bob, the
    // arrow's height offset runs from 23 to 20.5 and back.
    const f32 p = 0.85f * arrowTime - std::floor(0.85f * arrowTime);
    const f32 e = fadeEnvelope(p, 0.0f, 0.8f, 0.8f, 1.0f);
    const f32 bob = p < 0.8f ? std::sqrt(e) : e * e;

    Matrix44 identity;
    mat44Identity(identity);
    // The corners are computed in world coordinates already, so no other transform may remain set.
    gfx::setWorld(identity);
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, alpha};
    // The fade is in the state's colour, shared by all arrows of this call; the colour at the
    // vertices is constant.
    PrimBatch::setRenderState(0x1101, colour, texture(kAttackArrow), 0.0f);
    const Quat orientation = camera->orientation();
    Vec3 X, Y, Z;
    quatAxisX(X, orientation);
    quatAxisY(Y, orientation);
    quatAxisZ(Z, orientation);

    GameObjectManager::ObjectList group;
    GameObjectManager::instance().copyGroup(GOBMultiSmash_Tower::kGroupTowers, group);
    const f32 neutral[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const f32 uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (fw::GameObjectBase* object : group) {
        GameObject* game = GameObject::of(object);
        const GOBMultiSmash_Tower* tower = game ? game->asMultiTower() : nullptr;
        // A tower shows an arrow while it stands as a target.
        if (!tower || !tower->isTarget || tower->fallen)
            continue;
        Vec3 c;
        tower->getPosition(c);
        c.z += 23.0f - 2.5f * bob;
        // The quad spans the camera's X and Z axes, 3 units wide and 6 tall, so it faces the
        // camera from any angle.
        const Vec3 corners[4] = {c - 1.5f * X + 3.0f * Z, c + 1.5f * X + 3.0f * Z, c + 1.5f * X - 3.0f * Z,
                                 c - 1.5f * X - 3.0f * Z};
        // The corners are pushed 0.1 both ways along the camera's Y axis, because a flat quad
        // facing along a world axis would give a box with no thickness.
        Aabb box = kEmptyAabb;
        for (const Vec3& corner : corners) {
            aabbExtend(box, corner + 0.1f * Y);
            aabbExtend(box, corner - 0.1f * Y);
        }
        if (!boxInView(box))
            continue;
        PrimBatch::addQuadVC(&corners[0].x, uv[0], neutral, &corners[1].x, uv[1], neutral, &corners[2].x,
                             uv[2], neutral, &corners[3].x, uv[3], neutral);
    }
    // One flush after the loop draws the collected quads with the state set above.
    PrimBatch::flush();
}
