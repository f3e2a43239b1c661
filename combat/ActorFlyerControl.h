// The control of characters that fly. It is a two-legged control whose update turns the character
// smoothly in three dimensions toward the requested direction, pitch included, instead of the
// biped's yaw-only turn at a fixed angular rate, and which hands the physics frame a velocity per
// second and an orientation directly. It always plays the standard idle, walk and run animations.
#pragma once

#include "control/ZUvoBipedControl.h"

class ActorFlyerControl : public ZUvoBipedControl {
public:
    // Turns (a request only turns the flier in the update that follows it) and flies. A zero,
    // negative or non-finite frame time neither turns nor moves the flier.
    void update(f32 dt) override;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    bool isIdleAnim(int animId) const override { return animId == getIdleAnim(); }
    int getIdleAnim() const override { return 1; }     // "idle"
    int getWalkAnim() const override { return 2; }     // "walk"
    int getRunAnim() const override { return 3; }      // "run"
    int getBackwardAnim() const override { return 3; } // "run"
    int getAltWalkAnim() const override { return 2; }
    int getStrafePositiveAnim() const override { return 2; }
    int getStrafeNegativeAnim() const override { return 2; }

    virtual ActorFlyerControl* asFlyerControl() { return this; }
    virtual int getTakeOffAnim() const { return 4; } // "jump"
    virtual int getLandAnim() const { return 5; }    // "jump_land"
    virtual int getDropAnim() const { return 6; }    // "drop"

    // The orientation whose forward axis looks along dir (not zero): yaw atan2(-x, y) about Z after
    // pitch asin(z / |dir|) about X, no roll.
    static Quat lookAlong(const Vec3& dir);

    // "Control_Actor_Flyer" under "ZUvoBipedControl".
    static const fw::RTTI& classRecord();
};

// Enters the "ActorFlyerControl" type in the control factory; the game's start-up calls it.
void registerActorFlyerControlType();
