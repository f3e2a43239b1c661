// The split-screen HUD of the castle-smash mode: both sides' headers with portraits, scores,
// round markers and clocks, the wind gauge, the power-up effects, notices, blast markers and the
// attack arrows. One record for the run; the game-play state loads it on match levels, updates
// and draws it each frame. It reads the mode's record (smash::smashRecord) and the castle props;
// the mode's events write a few of its fields (standing targets, notices, markers).
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

namespace gfx {
struct TextureRecord;
}
struct Font;

// One blast marker: kind 0 free, 1 shown only in the view of `side`, 2 in every other view.
struct MinimapMarker {
    u32 kind = 0;
    u32 side = 0;
    f32 age = 0.0f;
    Vec3 position{};
    f32 size = 0.0f;
    f32 rotation = 0.0f;
};

// Fills a kind-2 marker for a shot's first contact at `position`.
void initBlastMarker(MinimapMarker& marker, u32 side, const Vec3& position);

struct MultiHud {
    static constexpr int kNotices = 5;
    static constexpr int kMarkers = 8;
    static constexpr int kCrossButtonTexture = 31;

    static MultiHud& instance();

    void load();
    void unload();
    void update(f32 dt);
    void draw();
    void drawAttackArrows();
    // False when all notice slots are in use (the notice is dropped).
    bool addNotice(u32 kind, u32 side);
    // Takes the first free marker slot; false when all are in use.
    bool addMarker(const MinimapMarker& marker);
    void incStandingTargets(s32 side);
    void decStandingTargets(s32 side);
    void setStandingTargets(u32 count);
    gfx::TextureRecord* getPortrait(s32 side) const;
    gfx::TextureRecord* texture(int index) const; // null outside the table or when not loaded

    bool loaded = false;
    Font* titleFont = nullptr;
    Font* bodyFont = nullptr;
    u32 standingTargets[2] = {0, 0};
    MinimapMarker markers[kMarkers]{};
};
