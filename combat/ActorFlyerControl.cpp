#include "combat/ActorFlyerControl.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "control/ControlFactory.h"
#include "physics/PhysicsFrame.h"

#include <algorithm>
#include <cmath>

namespace {

// A direction whose length is at most 0.1 needs no turn.
constexpr f32 kTurnThresholdSq = 0.01f;
// The share of the remaining turn covered per second and degree per second of turn rate.
constexpr f32 kTurnShare = 0.003f;

[[maybe_unused]] const fw::RTTI& registered = ActorFlyerControl::classRecord();

ZUvoCritterControl* createActorFlyerControl()
{
    return new ActorFlyerControl;
}

} // namespace

const fw::RTTI& ActorFlyerControl::classRecord()
{
    static const fw::RTTI record("Control_Actor_Flyer", "zuvo::ZUvoBipedControl");
    return record;
}

Quat ActorFlyerControl::lookAlong(const Vec3& dir)
{
    const f32 yaw = std::atan2(-dir.x, dir.y);
    const f32 length = vec3Length(dir);
    const f32 pitch = std::asin(std::clamp(dir.z / length, -1.0f, 1.0f));
    const Quat pitchTurn = {std::sin(0.5f * pitch), 0.0f, 0.0f, std::cos(0.5f * pitch)};
    const Quat yawTurn = {0.0f, 0.0f, std::sin(0.5f * yaw), std::cos(0.5f * yaw)};
    Quat q{};
    quatMultiply(q, pitchTurn, yawTurn);
    return q;
}

void ActorFlyerControl::update(f32 dt)
{
    // No time passing moves nothing: the velocity handed over below stays zero and the turn stays
    // where it is.
    const bool timePasses = std::isfinite(dt) && dt > 0.0f;
    const Quat before = character->getOrientation();
    Quat q = before;
    bool moved = false;
    Vec3 velocity{0.0f, 0.0f, 0.0f};
    if (!facingReached) {
        // No turn is kept pending: a request turns the flier in this update only.
        facingReached = true;
        if (timePasses && vec3LengthSq(moveDirection) > kTurnThresholdSq) {
            const f32 t = std::clamp(dt * turnRate * kTurnShare, 0.0f, 1.0f);
            quatSlerp(q, before, lookAlong(moveDirection), t);
        }
        moved = true;
    }
    const ZUvoSpecies& species = *character->species;
    if (speed != 0.0f) {
        if (timePasses) {
            Vec3 axis{};
            quatAxis(axis, strafing ? 0 : 1, before);
            velocity = axis * (species.runSpeed * speed);
        }
    } else if (!moved) {
        return;
    }
    // The vector is a velocity per second, handed to the frame as it is; the frame is only
    // written with finite values.
    if (PhysicsFrame* frame = character->physicsFrame) {
        if (vec3IsFinite(velocity) && quatIsFinite(q)) {
            frame->velocity = velocity;
            frame->orientation = q;
        }
    }
    if (facingReached && turnRate != species.turnSpeed)
        turnRate = species.turnSpeed;
}

void registerActorFlyerControlType()
{
    registerControlFactory("ActorFlyerControl", createActorFlyerControl);
}
