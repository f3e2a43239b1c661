// The game-play state ("game play"): the state in which a level is played. While it is the top
// state it runs the in-game HUD (the story HUD, or the castle-smash HUD in castle-smash levels),
// steers the camera zoom (three levels on the zoom button and automatic close-ups during certain
// moves; the platformer camera's framing in its tuning record follows the zoom), advances the contact sounds
// and the style meter, and draws the HUD, the level flow's fade overlay, the castle-smash screens and the
// pause menu over the 3D view. Game objects, physics and scripts run from the application's frame hooks, not
// from here.
#pragma once

#include "app/ZUvoGameState.h"
#include "core/Types.h"

// The zoom levels of the zoom button and the close-ups.
constexpr f32 kZoomNormal = 1.0f;
constexpr f32 kZoomNear = 0.75f;
constexpr f32 kZoomNearest = 0.5f;
constexpr f32 kZoomHeldCloseUp = -0.05f;
constexpr f32 kZoomMoveCloseUp = -0.5f;
constexpr f32 kZoomRate = 1.25f;        // zoom units per second at speed factor 1
constexpr f32 kMoveCloseUpTime = 1.15f; // what the combat control sets closeUpTimer to
constexpr int kZoomButtonSlot = 11;

// Shared with the HUD (zoom indicator) and the combat control (move close-ups).
extern f32 g_zoomTarget;    // 1.0, 0.75 or 0.5
extern f32 g_zoomTargetAge; // seconds since g_zoomTarget last changed
extern f32 g_closeUpTimer;  // seconds left of a move close-up

class State_GamePlay final : public zuvo::ZUvoGameState {
public:
    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    void renderPass1(bool covered) override; // per view: the objects' in-view draws
    void renderPass3(bool covered) override; // HUD, fade overlay, castle-smash screen, pause menu
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    void updateZoom(f32 dt);

    bool closeUpActive = false; // a close-up runs or the zoom still returns from one
    f32 zoom = kZoomNormal;     // 1 normal, smaller nearer, negative the close-ups
};
