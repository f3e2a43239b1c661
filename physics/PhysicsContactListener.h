// Material sounds: rigid bodies sound when they meet. The one contact listener hears the contacts
// of every body handed to it and picks sounds from the script table "materialSounds" by the two
// bodies' sound materials (materialSounds[m1][m2]): a one-shot impact when a body hits hard enough,
// and while a body rolls or slides along another a looping roll or drag sound, at most two per
// body, faded in over 0.25 s and out over 0.5 s. Pitch follows the relative speed, volume the
// partner's mass.
#pragma once

#include "core/Vector.h"
#include "platform/physics/RigidBody.h"

#include <map>

// The voice operations the material sounds use, as the sound voices answer them. The audio code
// implements these two classes (audio/PhysicsSoundVoices) and installs its voices with
// PhysicsContactListener::setVoices; tests install voices of their own.
class ContactSoundVoice {
public:
    virtual ~ContactSoundVoice() = default;
    virtual bool isPlaying() const = 0;
    virtual bool isPositional() const = 0;
    virtual void setPosition(const Vec3& position) = 0;
    virtual void setStartDelay(f32 seconds) = 0;
    virtual void returnToPoolWhenDone() = 0;
    virtual void setVolume(f32 decibels) = 0;
    virtual void setPitch(f32 octaves) = 0;
    virtual void setMinDistance(f32 metres) = 0;
    virtual void setMaxDistance(f32 metres) = 0;
    virtual void stopAndRelease() = 0; // stops at once; the voice is gone afterwards
};

// The sound voices and the 'wave' lookup: start answers null when no voice starts.
class ContactSoundVoices {
public:
    virtual ~ContactSoundVoices() = default;
    virtual const void* findSound(const char* name) = 0; // the 'wave' resource of that name, or null
    virtual ContactSoundVoice* start(const void* sound, u32 flags) = 0;
    virtual ContactSoundVoice* startAt(u32 flags, const void* sound, const Vec3& position, f32 delay) = 0;
};

struct SoundSlot {
    ContactSoundVoice* voice = nullptr;
    const phys::RigidBody* partner = nullptr; // what the sound is about
    f32 velocityMin = 0, velocityMax = 0, pitchMin = 0, pitchMax = 0;
    f32 volume = 0;  // the target, dB
    f32 fadeIn = 0;  // seconds of fade-in elapsed
    f32 fadeOut = 0; // seconds of fade-out elapsed
    s32 kind = 0;    // 0 roll, 1 drag
};

struct BodySoundState {
    SoundSlot slots[2];
};

// One entry of "materialSounds", as read with its defaults.
struct MaterialSound {
    f32 velocityMin = 0, velocityMax = 0;
    f32 pitchMin = 0, pitchMax = 0;   // semitones
    f32 volumeMin = 0, volumeMax = 0; // dB
    f32 massMin = 0, massMax = 0;
    f32 minDistance = 5.0f, maxDistance = 5.0f;
};

class PhysicsContactListener : public phys::CollisionListener, public phys::EntityListener {
public:
    static PhysicsContactListener& instance(); // made on first use, destroyed at exit

    PhysicsContactListener() = default;
    ~PhysicsContactListener() override;

    // The voices the sounds play on; null (the start) plays nothing. Not owned.
    static void setVoices(ContactSoundVoices* voices);

    virtual void attach(phys::RigidBody& body);
    virtual void update(f32 dt);
    virtual void clear();
    virtual void debugDraw();
    virtual bool isRollingOrSliding(const phys::RigidBody& body, const phys::RigidBody& partner) const;
    virtual void updateRollDrag(const phys::RigidBody& body, const phys::RigidBody& partner);
    virtual bool shouldPlayImpact(const phys::RigidBody& body, const phys::RigidBody& partner,
                                  const Vec3& normal) const;
    virtual void playImpact(const phys::RigidBody& body, const phys::RigidBody& partner);

    // The layer's callbacks.
    void contactPointConfirmed(const phys::ContactPointEvent& event) override;
    void contactPointRemoved(phys::RigidBody& a, phys::RigidBody& b) override;
    void contactProcess(phys::RigidBody& a, phys::RigidBody& b) override;
    void entityRemoved(phys::RigidBody& body) override;

    // Walked in the bodies' serial order: the voices start, move and stop the same on every run.
    std::map<const phys::RigidBody*, BodySoundState, phys::BySerial> states;
    f32 impactCooldown = 0.0f; // no impact starts while above 0

private:
    void startLoop(BodySoundState& state, const phys::RigidBody& body, const phys::RigidBody& partner);
    static void stopSlot(SoundSlot& slot);
    static bool hasVoice(const BodySoundState& state);
    void removeState(const phys::RigidBody& body);
};
