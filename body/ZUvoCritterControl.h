// The control of a character: the part that decides how the character moves. Translators, AI
// commands and scripted behaviours hand it a direction and a speed; once per frame it turns the
// character, hands its physics frame the motion and keeps the locomotion animation in step. This
// is the abstract base every control shares; it only knows its character. Main thread only.
#pragma once

#include "body/AnimChannel.h"
#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <cstddef>

class ZUvoBipedControl;
class ZUvoCritter;

namespace zym {
class Cell;
}

// What aiming asks of an object (interface 4 of a complex object): where to aim and how it faces.
class AimTarget {
public:
    virtual ~AimTarget() = default;
    // The aim point (3 floats), then the orientation quaternion (4 floats).
    virtual void getAimTransform(f32 out[7]) = 0;
};

// What a warp moves (interface 0 of a complex object).
class WarpTarget {
public:
    virtual ~WarpTarget() = default;
    virtual void warpTo(const Vec3& position, const Quat& orientation, zym::Cell* cell) = 0;
};

class ZUvoCritterControl : public AimTarget, public WarpTarget {
public:
    // Controls come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    ZUvoCritterControl() = default;
    ~ZUvoCritterControl() override = default;
    ZUvoCritterControl(const ZUvoCritterControl&) = delete;
    ZUvoCritterControl& operator=(const ZUvoCritterControl&) = delete;

    // The character's head marker and orientation.
    void getAimTransform(f32 out[7]) override;
    // Places the character's physics frame; nothing happens without one.
    void warpTo(const Vec3& position, const Quat& orientation, zym::Cell* cell) override;

    // Movement requests. The base ignores them all.
    virtual void faceOrientation(const Quat& q) { (void)q; }
    virtual void setMoveDirection(const Vec3& dir) { (void)dir; }
    virtual void setMoveDirectionXY(const Vec3& v) { (void)v; }
    virtual void faceYaw(f32 yawRadians) { (void)yawRadians; }
    virtual void moveTowardWithTurnRate(const Vec3& point, f32 turnRate)
    {
        (void)point;
        (void)turnRate;
    }
    virtual void moveToward(const Vec3& point) { (void)point; }
    virtual bool isFacingReached() const { return false; }
    virtual void setSpeedNow(f32 fraction, bool smooth)
    {
        (void)fraction;
        (void)smooth;
    }

    // Once per frame from the character's update, with the frame time in seconds.
    virtual void update(f32 dt) = 0;
    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }
    // Called once by the character after it made the control.
    virtual void attach(ZUvoCritter* critter) { character = critter; }
    virtual ZUvoBipedControl* asBipedControl() { return nullptr; }
    // Plays the idle animation unless an idle one is current.
    virtual void stop();
    // Plays the reset animation afresh unless it is current and still running.
    virtual void reset();
    virtual bool isIdleAnim(int animId) const
    {
        (void)animId;
        return false;
    }
    virtual bool isResetAnim(int animId) const
    {
        (void)animId;
        return false;
    }
    virtual int getIdleAnim() const { return 0; }
    virtual int getResetAnim() const { return 0; }

    // "ZUvoCritterControl", a root record.
    static const fw::RTTI& classRecord();

    ZUvoCritter* character = nullptr; // not owned; null until attach

protected:
    // Plays a standard animation id on channel 0 of the character; by default an id that is
    // already current there is left playing.
    void playAnim(int animId, u32 flags = PLAY_LOOP) const;
    // The id recorded as current on channel 0.
    int currentAnim() const;
};
