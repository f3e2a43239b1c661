// The story HUD: one static record the game-play state loads, updates and draws over play, without
// widgets. It draws the fairy-dust gauge, the coin and puzzle-pickup counters, the camera-zoom icon,
// and the notifications: queued messages, button prompts renewed every frame, subtitles, the level
// title, a help line whose button tokens become icons, and the style meter's badge while no subtitle
// shows. Positions are screen fractions (x from the left, y from the top), sprites centred and sized
// by half extents.
#pragma once

#include "core/IntrusiveList.h"
#include "core/String.h"
#include "core/Types.h"
#include "gameobject/GameObjectBase.h"

namespace gfx {
struct TextureRecord;
}
struct Font;

// Message kinds; 0 is a free slot.
constexpr s32 HUD_MSG_QUEST_COMPLETE = 1;
constexpr s32 HUD_MSG_BOSS_METER = 2;
constexpr s32 HUD_MSG_QUEST_PRTROLLSS = 3;

constexpr int kHudMessageSlots = 5;
constexpr f32 kHudMessageSeconds = 3.5f;
constexpr int kHudTextures = 32;
constexpr int kHudDustParticles = 6;
constexpr s32 kHudNoPickupIcon = 33;
// Texture table indices.
constexpr int kHudSquare = 0, kHudTriangle = 1, kHudCross = 2, kHudCircle = 3, kHudL = 4, kHudR = 5;
constexpr int kHudPickupIconFirst = 6;
constexpr int kHudMeterBase = 10, kHudMeterFill = 11, kHudMeterBBase = 12, kHudMeterBFill = 13;
constexpr int kHudMeterL = 14, kHudMeterLR = 15, kHudMeterGlow = 16, kHudMeterBGlow = 17;
constexpr int kHudFairyDust = 18, kHudBgDust1 = 19, kHudBgDust2 = 20;
constexpr int kHudCamera1x = 21, kHudCamera2x = 22, kHudCamera3x = 23;
constexpr int kHudMashBurst = 24, kHudQuestComplete = 25, kHudQuestIconFirst = 26, kHudCoinIcon = 31;

struct HudMessage {
    s32 kind = 0;
    f32 delay = 0.0f;   // seconds before it starts
    f32 elapsed = 0.0f; // seconds shown
    s32 index = 0;      // quest icon 0..4
    s32 count = 0;
    s32 total = 0;
};

struct HudDustParticle {
    f32 alpha = 0.0f; // 0: free slot
    f32 life = 0.0f;  // seconds left
    f32 x = 0.0f, y = 0.0f;
    f32 vx = 0.0f, vy = 0.0f;
    f32 halfWidth = 0.0f, halfHeight = 0.0f;
    f32 angle = 0.0f;
};

// What the HUD reads of the rest of the game each frame, filled by the hook the application
// installs (hudHost::setFrameInputs); without one there is no player, no coins and zoom 1.0.
struct HudFrameInputs {
    bool hasPlayer = false;
    f32 dustMeter = 0.0f;               // the player's fairy dust
    bool leadCharacter = true;          // the lead characters use the first gauge art set
    f32 powerLevelOneDust = 1.0f;       // the dust of power level 1 (at least 1)
    u32 coinTotal = 0;                  // the saved coin total
    f32 cameraZoom = 1.0f;              // 1.0, 0.75 or 0.5
    f32 zoomChangedSeconds = 100000.0f; // since the zoom last changed
    const char* levelPath = "";         // the current level path, e.g. "levels/sample"
    f32 frameTime = 0.0f;               // the application's frame time (seconds)
    s32 health = 0;                     // the player's current and maximum health
    s32 maximumHealth = 0;
    s32 powerLevel = 0; // the player's power level and power-use flag
    bool powerUse = false;
    bool playerActive = false; // the application's player-active flag, or the player has its control
};
namespace hudHost {
using FrameInputsFn = void (*)(HudFrameInputs& inputs);
void setFrameInputs(FrameInputsFn fn);
FrameInputsFn frameInputsQuery();
// The camera shake's start (the six values of the application's shake); nothing unset.
using ShakeFn = void (*)(f32 strength, f32 a, f32 b, f32 c, f32 d, f32 e);
void setShake(ShakeFn fn);
ShakeFn shakeQuery();
// The boss bar: exists and switched on, health, maximum health, fill and frame textures.
struct BossMeter {
    bool shown = false;
    f32 health = 0.0f;
    f32 maximumHealth = 0.0f;
    gfx::TextureRecord* fill = nullptr;
    gfx::TextureRecord* frame = nullptr;
};
using BossMeterFn = void (*)(BossMeter& meter);
// Null: the current ice dragon's bar (IceDragonControl::current while dragonBattleActive).
void setBossMeter(BossMeterFn fn);
// The one HUD's prompt, for the hook rows of the world objects and the combat translator.
void showButtonPrompt(s32 kind, const char* text, bool mash, bool passThrough);
bool promptActive();
// A notification of that kind and index with the other values 0 and no delay (the boss's kind 2).
void addMessage(s32 kind, s32 index);
// The camera shake the player's troll power starts after its delay (Hud::scheduleShake).
void scheduleShake(f32 magnitude, f32 delay);
} // namespace hudHost

// The screen-edge vignette that pulses while the player's health is low: two rings of 12 triangles,
// in pixels from the screen centre with y up.
struct HealthRingTriangle {
    f32 position[3][2];
    f32 uv[3][2];
};
constexpr int kHealthRingTriangles = 12;

struct HealthOverlay {
    static HealthOverlay& instance();
    void load();
    void reset(); // inactive, no textures
    void update(f32 dt, const HudFrameInputs& in);
    void draw();
    // The ring for the current screen size; scale widens its inner edge.
    static void buildRing(HealthRingTriangle ring[kHealthRingTriangles], f32 scale);

    bool active = false;
    gfx::TextureRecord* midTexture = nullptr; // "interface/health_screen.tif"
    gfx::TextureRecord* lowTexture = nullptr; // "interface/health_screen_2.tif"
    f32 midIntensity = 0.0f;
    f32 lowIntensity = 0.0f;
    f32 pulseClock = 0.0f;
    HealthRingTriangle midRing[kHealthRingTriangles] = {};
    HealthRingTriangle lowRing[kHealthRingTriangles] = {};
};

// Coloured symbols racing along the screen border while the player holds a power level.
struct HitSymbol {
    f32 alpha = 0.0f; // 0: free
    f32 life = 0.0f;
    f32 x = 0.0f, y = 0.0f;
    f32 halfWidth = 0.0f, halfHeight = 0.0f;
    f32 angle = 0.0f;
    f32 red = 0.0f, green = 0.0f, blue = 0.0f;
};
constexpr int kHitSymbols = 32;

struct HitSymbols {
    static HitSymbols& instance();
    void load();
    void reset(); // inactive, no texture
    void update(f32 dt, const HudFrameInputs& in);
    void draw();

    bool active = false;
    gfx::TextureRecord* texture = nullptr; // "interface/hit_symbol_00.tif"
    f32 intensity = 0.0f;
    f32 spawnTimer = 0.0f;
    HitSymbol symbols[kHitSymbols];
};

struct Hud {
    static Hud& instance();

    bool load();
    void unload();
    void update(f32 dt);
    void draw();

    // Kinds 1 and 3 queue behind the shown ones; kind 3 needs quest icon index (0..4) loaded. A
    // kind 2 while one is kept renews that one instead of taking a slot.
    void addMessage(s32 kind, s32 index, s32 count, s32 total, f32 delay);
    void insertMessage(s32 kind, s32 index, s32 count, s32 total, f32 delay);
    // Null text is the empty text; the prompt stays only while it is asked for every frame.
    void showButtonPrompt(s32 kind, const char* text, bool mash, bool passThrough);
    bool isPromptActive() const;
    // The owner is what speaks the line (a behaviour or an object): the subtitle fades out once it
    // is gone.
    void setSubtitle(const char* text, HandleTarget* owner);
    void showLevelTitle(const char* title, const char* location);
    void setHelpString(const char* key);
    void setPuzzlePickupCounter(bool on, bool showZero, u32 target, const char* type, const char* variable,
                                const char* onChange, const char* onReachedTarget);
    // A puzzle item taken: one of the counter's type (case aside) advances it, sets the level
    // variable and starts the counter's scripts (puzzleReceiveItem).
    void receivePuzzleItem(const char* itemType);
    void scheduleShake(f32 magnitude, f32 delay);
    void updateShake(f32 step);
    // Text with "<SQUARE>", "<CIRCLE>", "<TRIANGLE>", "<X>", "<L>" and "<R>" drawn as button icons,
    // the whole line centred on x.
    void drawTextWithButtons(f32 x, f32 y, const char* text, const f32 colour[4], f32 scale, const Font* font,
                             u32 flags);

    // Loads the six button textures (the loading screen draws help text without a loaded HUD).
    void loadButtonTextures();
    // Finds the localised quest-complete banner again (a language switch).
    void loadLanguageTextures();

private:
    void loadTextures();
    void updateMessages(f32 dt);
    void updateGauge(f32 dt, const HudFrameInputs& in);
    f32 drawMessages();
    void drawPrompt(f32 frameTime);
    void drawGauge(const HudFrameInputs& in);
    bool drawPickupCounter();
    void drawCoins(const HudFrameInputs& in, bool pickupDrawn);
    void drawCameraIcon(const HudFrameInputs& in);
    void drawSubtitles();
    void drawLevelTitle();
    void drawHelpText(const HudFrameInputs& in, f32 messageEnvelope);

public:
    bool active = false;
    bool promptMash = false;
    bool promptPassThrough = false;
    gfx::TextureRecord* textures[kHudTextures] = {};
    const Font* bodyFont = nullptr;  // "interface/plain regular28"
    const Font* titleFont = nullptr; // "interface/tessmoor handsc bold24"
    f32 cameraIconFade = 0.0f;
    f32 coinTimer = 0.0f; // seconds since the saved coin total changed; others set 0 on a change
    f32 coinSlide = 0.0f;
    s32 meterShownInt = 0;
    f32 meterShown = 0.0f;
    f32 meterTimer = 0.0f; // seconds since the gauge was poked; others set 1.0
    f32 meterSpin = 0.0f;
    f32 meterGlowPhase = 0.0f;
    f32 meterDustPhase = 0.0f;
    f32 sparkleTimer = 0.0f;
    HudDustParticle dust[kHudDustParticles];
    f32 mashBlink = 0.0f;
    f32 mashBlinkRate = 1.0f; // reset by every update; a caller may raise it for one frame

    s32 requestedPrompt = 0;
    s32 currentPrompt = 0;
    f32 promptFade = 0.0f;
    s32 shownPrompt = 0;
    f32 promptPulsePhase = 0.0f;
    FixedString<64> promptText;
    s32 pickupIcon = kHudNoPickupIcon;
    bool pickupShowZero = false;
    u32 pickupCount = 0;
    u32 pickupTarget = 0;
    f32 pickupFade = 0.0f;
    FixedString<48> pickupType, pickupVariable, pickupOnChange, pickupOnReachedTarget;
    f32 shakeMagnitude = 0.0f;
    f32 shakeDelay = 0.0f;
    FixedString<63> subtitleLines[3];
    f32 subtitleFade = 0.0f;
    WeakObjectRef<HandleTarget> subtitleOwner;
    FixedString<24> helpKey;
    f32 titleTimer = 0.0f;
    FixedString<16> titleKey, locationKey;
    HudMessage messages[kHudMessageSlots];
};
