// The complete two-legged locomotion control: it turns the character toward the requested
// direction at a limited rate, moves it along its forward (or, strafing, its right) axis at a
// fraction of the species' run speed, and keeps idle, walk, run, backward and strafe animations in
// step with that speed. The fighting, boss and flying controls derive from it; derived controls
// answer the animation ids, which are all 0 (none) here. World Z-up; yaw 0 faces +Y.
#pragma once

#include "body/ZUvoCritterControl.h"

class ZUvoBipedControl : public ZUvoCritterControl {
public:
    // Requests holding an infinite or NaN direction, speed or rate are ignored, whoever makes
    // them (a pad, a recording, a script), so that the character's frame never moves by one.

    // Each of these does nothing while the direction is locked.
    void faceOrientation(const Quat& q) override;
    void setMoveDirection(const Vec3& dir) override;
    // The height is the character's bounds centre (0 without a character).
    void setMoveDirectionXY(const Vec3& v) override;
    void faceYaw(f32 yawRadians) override;
    // The turn rate holds, clamped to [0, species turnSpeed], until the facing is reached; it is
    // set even while the direction is locked (a NaN rate leaves it as it was).
    void moveTowardWithTurnRate(const Vec3& point, f32 turnRate) override;
    void moveToward(const Vec3& point) override;
    bool isFacingReached() const override { return facingReached; }
    void setSpeedNow(f32 fraction, bool smooth) override; // smooth is ignored

    void update(f32 dt) override;
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    void attach(ZUvoCritter* critter) override;
    ZUvoBipedControl* asBipedControl() override { return this; }
    void stop() override;
    void reset() override;

    // fraction: of the species' run speed; > 0 forward, < 0 backward, 0 standing. Smooth steps
    // approach it by at most 0.15 up or 0.2 down per call.
    virtual void setMoveSpeed(f32 fraction, bool smooth);
    // Sideways at rate (a fraction of the run speed) along the right axis; 0 stops.
    virtual void strafe(f32 rate);
    // Drops the pending turn and the speed, then plays getFidgetAnim afresh.
    virtual void startFidget();
    // Whether the id is one of the control's fidgets: none is, in every control.
    virtual bool isFidgetAnimation(int animId) const
    {
        (void)animId;
        return false;
    }
    // The speed fraction at which walking becomes running.
    virtual f32 getWalkFraction() const;
    virtual void markFacingReached() { facingReached = true; }
    virtual void halt() { setMoveSpeed(0.0f, false); }
    virtual int getWalkAnim() const { return 0; }
    virtual int getRunAnim() const { return 0; }
    virtual int getBackwardAnim() const { return 0; }
    virtual int getAltWalkAnim() const { return 0; }
    virtual int getStrafePositiveAnim() const { return 0; }
    virtual int getStrafeNegativeAnim() const { return 0; }
    virtual int getFidgetAnim() const { return 0; }
    // Zeroes the speed and locks direction and speed; requests made meanwhile are lost.
    virtual bool disable();
    virtual void enable();

    void moveAwayFrom(const Vec3& point);

    // The orientation after turning q toward dir by at most turnRateDegrees x dt, the short way
    // round, as a rotation about Z (pitch and roll dropped). facingReached says whether the target
    // yaw was reached.
    Quat turnToward(const Quat& q, const Vec3& dir, f32 turnRateDegrees, f32 dt);

    // "ZUvoBipedControl" under "ZUvoCritterControl".
    static const fw::RTTI& classRecord();

    f32 speed = 0.0f;                        // fraction of the run speed; the strafe rate while strafing
    f32 turnRate = 0.0f;                     // degrees per second; the species' from attach on
    Vec3 moveDirection = {0.0f, 1.0f, 0.0f}; // world direction to face; x and y used
    bool facingReached = true;               // no turn pending
    bool directionLocked = false;
    bool speedLocked = false;
    bool strafing = false;

private:
    // Unless the direction is locked: the new direction, with a turn pending.
    void requestDirection(const Vec3& dir);
    // Plays a gait on channel 0 at a playback speed, keeping the phase when coming from other.
    void playGait(int gait, int other, f32 playbackSpeed);
};
