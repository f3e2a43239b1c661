// Moves one thing along a simple ballistic path while the game steers it by hand rather than
// through the character physics: a knocked-back, launched, juggled or dashing character, or a
// small world object (pickups, coins, floating icons, simple projectiles). It integrates its
// position, velocity and acceleration once a frame, then runs the collision steps its user chose
// at start: a sweep along the path, a ground test, a bounce and a vertical snap that catches a
// thing that tunnelled through a floor or ceiling. The mover never moves anything itself: users
// copy its position to their object and read its status. Z is up; every probe is a world-geometry
// ray (filter 0x2010) of the current physics world.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <vector>

class ZUvoCritter;

// Step selection given to start.
constexpr u32 KM_COLLIDE = 0x01; // a sweep along the path
constexpr u32 KM_GROUND = 0x02;  // with KM_COLLIDE: a ground step
constexpr u32 KM_BOUNCE = 0x04;  // with KM_COLLIDE: the bounce step
constexpr u32 KM_WIDE = 0x08;    // the collide and ground steps probe five ways
constexpr u32 KM_SNAP = 0x10;    // the vertical snap step

// What happened this frame (cleared by every update).
constexpr u32 KMS_CONTACT = 0x01;
constexpr u32 KMS_GROUND = 0x02;
constexpr u32 KMS_BOUNCED = 0x04;
constexpr u32 KMS_SNAPPED = 0x10; // no further step ran this frame

// The ray filter of world-geometry probes.
constexpr u32 kWorldProbeFilter = 0x2010;

class KnockbackMover {
public:
    using Step = void (KnockbackMover::*)(f32 dt);

    // Every field at its starting value; the step list emptied, its storage kept. Also used on a
    // live mover to reset it before a new motion.
    KnockbackMover();
    void reset();

    // owner may be null. Appends the steps of flags to the list: stop or reset before starting
    // again. With an owner its physics frame is suspended (gravity 0, velocity 0) until stop.
    void start(ZUvoCritter* owner, u32 flags);
    // dt in seconds; called once a frame while the motion lasts.
    void update(f32& dt);
    // Ends the motion; the owner's frame is restored only when character is that owner.
    void stop(ZUvoCritter* character);

    void stepSnapVertical(f32 dt);
    void stepCollide(f32 dt);
    void stepCollideWide(f32 dt);
    void stepGround(f32 dt);
    void stepGroundWide(f32 dt);
    void stepBounce(f32 dt);

    // A world-geometry ray from..to: on a hit contactPoint and contactNormal take it and the
    // answer is true; a miss leaves both alone.
    bool castProbe(const Vec3& from, const Vec3& to);
    // Also the answer of a probe, for the steps that keep more than one.
    bool castProbe(const Vec3& from, const Vec3& to, Vec3& point, Vec3& normal);

    ZUvoCritter* owner = nullptr; // not owned
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 velocity = {0.0f, 0.0f, 0.0f};     // units per second
    Vec3 acceleration = {0.0f, 0.0f, 0.0f}; // units per second squared
    Vec3 previousPosition = {0.0f, 0.0f, 0.0f};
    Vec3 surfacePoint = {0.0f, 0.0f, 0.0f};
    Quat orientation = {0.0f, 0.0f, 0.0f, 1.0f}; // for users; no step reads it
    bool onGround = false;
    bool holdPosition = false; // the integration is skipped; the steps still run
    f32 savedGravity = 0.0f;
    f32 bounceFactor = 0.0f;
    f32 radius = 0.025f;
    Vec3 contactPoint = {0.0f, 0.0f, 0.0f};
    Vec3 contactNormal = {0.0f, 0.0f, 0.0f};
    bool wallContact = false;
    s32 verticalSide = 0; // +1 a ceiling above, -1 ground below, 0 none
    Vec3 verticalSurfacePoint = {0.0f, 0.0f, 0.0f};
    bool active = false;
    bool enabled = true; // false: update does nothing at all
    u32 flags = 0;
    u32 status = 0;
    std::vector<Step> steps;
    // Set after start: above 0, the motion stops by itself once it has run that long (seconds).
    f32 timeLimit = 0.0f;
    f32 runTime = 0.0f; // seconds since start
};

// The mirror image of v in the plane through the origin with normal n; -v for a normal too short
// to turn about.
Vec3 reflectInPlane(const Vec3& v, const Vec3& n);
