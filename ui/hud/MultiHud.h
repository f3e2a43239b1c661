// The split-screen HUD of the castle-smash mode: both sides' headers with portraits, scores,
// round markers and clocks, the wind gauge, the power-up effects, notices, blast markers and the
// attack arrows. One record for the run; the game-play state loads it on match levels, updates
// and draws it each frame. It reads the mode's record (smash::smashRecord) and the castle props;
// the mode's events write a few of its fields (standing targets, notices, markers).
//
// The decaying effect values (the hit flashes, the oil blotches and the pirate flag) live in the
// mode's record, not here: the castle props below this layer set them, and update decays them.
// Positions are screen fractions (x from the left, y from the top), sprites centred and sized by
// half extents; A = 4/3 is the layout's aspect factor for vertical sizes.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

namespace gfx {
struct TextureRecord;
}
struct Font;
class ResourceGroup;

// One blast marker: kind 0 free, 1 shown only in the view of `side`, 2 in every other view.
// Nothing draws them (the layouts have no minimap); the HUD keeps and ages them.
struct MinimapMarker {
    u32 kind = 0;
    u32 side = 0;
    f32 age = 0.0f; // seconds; a kind-2 marker ages 1.5 times as fast, the slot frees at 1.25
    Vec3 position{};
    f32 size = 0.0f;
    f32 rotation = 0.0f; // radians
};

// Fills a kind-2 marker for a shot's first contact at `position`; draws one random value.
void initBlastMarker(MinimapMarker& marker, u32 side, const Vec3& position);

// A notice slot: kind 0 free, 1 a target down, 2 a tower rebuilt.
struct MultiHudNotice {
    u32 kind = 0;
    f32 age = 0.0f; // seconds
    u32 side = 0;
};

// What the HUD asks of the application above it, filled by the game's start-up. Unset rows answer
// "none": every resource group, 60 frames a second, level index 0.
struct MultiHudHost {
    ResourceGroup* (*resourceGroup)(s32 key) = nullptr; // the application's numbered groups
    f32 (*framesPerSecond)() = nullptr;
    s32 (*levelIndex)() = nullptr; // the current level's place in the level list
};
MultiHudHost& multiHudHost();

struct MultiHud {
    static constexpr int kNotices = 5;
    static constexpr int kMarkers = 8;
    static constexpr int kTextures = 35;
    // Texture numbers (1..35, the order of the table in MultiHud.cpp).
    static constexpr int kWindDial = 1, kPirateFlag = 2, kOilBlotch = 3, kRebuildFrame = 4, kRebuildFill = 5;
    static constexpr int kRoundEmpty = 12, kRoundFull = 13, kTowerIcon = 15, kPointsX3 = 16;
    static constexpr int kPortraitFirst = 17, kPortraits = 5;
    static constexpr int kShotFrame = 22, kShotFill = 23, kTimerFrame = 24, kDigitTile = 25, kDigitFlip = 26;
    static constexpr int kDividerTop = 27, kDividerBottom = 28;
    static constexpr int kSquareButtonTexture = 29, kTriangleButtonTexture = 30, kCrossButtonTexture = 31;
    static constexpr int kCircleButtonTexture = 32, kLeftButtonTexture = 33, kRightButtonTexture = 34;
    static constexpr int kAttackArrow = 35;
    static constexpr f32 kNoticeSeconds = 3.5f;
    static constexpr f32 kArrowSeconds = 4.0f;
    static constexpr f32 kMarkerSeconds = 1.25f;

    static MultiHud& instance();

    // Looks the art up; a texture missing while its group still loads is looked up once more by
    // the first update after the group has finished (the loads run on this thread, so waiting
    // here would never end).
    void load();
    void unload();
    void update(f32 dt);
    void draw();
    void drawAttackArrows();
    // False when all notice slots are in use (the notice is dropped) or for kind 0.
    bool addNotice(u32 kind, u32 side);
    // Takes the first free marker slot; false when all are in use.
    bool addMarker(const MinimapMarker& marker);
    // Sides other than 0 and 1 change nothing; the count does not go below 0.
    void incStandingTargets(s32 side);
    void decStandingTargets(s32 side);
    void setStandingTargets(u32 count);
    // The portrait of the side's character; null for a character outside 0..4 or a bad side.
    gfx::TextureRecord* getPortrait(s32 side) const;
    gfx::TextureRecord* texture(int index) const; // null outside the table or when not loaded

private:
    void lookUpTextures();
    bool anyTextureMissing() const;
    void ageNotices(f32 dt);
    void ageMarkers(f32 dt);
    void decayEffects(f32 dt);
    void drawSplitScreen();
    void drawOnePlayer();
    void drawSideHeader(int side);
    void drawRoundMarkers(int side);
    void drawWindDial(bool split);
    void drawShotMeter(int side, bool split);
    void drawNotices(bool split);
    void drawTripleIndicator(int side, f32 x, f32 y);
    void drawRebuildMeter(int side, f32 x, f32 y);
    void drawTimer(f32 tx, f32 ty, const f32 digitX[3], f32 digitY, bool arrowTrigger);
    void drawOil(int half, f32 value);
    void drawControlsPanel();
    void drawDebugFigure();

public:
    bool loaded = false;
    bool splitScreen = true;
    gfx::TextureRecord* textures[kTextures] = {};
    Font* titleFont = nullptr; // "interface/tessmoor handsc bold24"
    Font* bodyFont = nullptr;  // "interface/Plain Regular28"
    f32 arrowTime = 0.0f;      // seconds the attack arrows have shown; 0 off
    u32 standingTargets[2] = {0, 0};
    MultiHudNotice notices[kNotices]{};
    s32 digitState[3] = {-1, -1, -1}; // minutes, tens, ones: -1, -2, -3 flipping, else the value shown
    MinimapMarker markers[kMarkers]{};
    // The group load waits on for its second look, and whether that look is still owed.
    ResourceGroup* loadGroup = nullptr; // not owned
    bool retryPending = false;
};
