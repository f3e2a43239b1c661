// The sound voices as the physics material sounds see them: the contact listener plays its impact,
// roll and drag sounds through this adapter, which the sound start-up installs and the shutdown
// removes. Each voice handed out is wrapped by one adapter object per pool voice, reused when the
// pool hands the voice out again (the listener has let it go by then).
#pragma once

#include "physics/PhysicsContactListener.h"

class SoundVoice;

class PhysicsSoundVoices final : public ContactSoundVoices {
public:
    static PhysicsSoundVoices& instance();

    const void* findSound(const char* name) override; // the 'wave' resource, or null
    ContactSoundVoice* start(const void* sound, u32 flags) override;
    ContactSoundVoice* startAt(u32 flags, const void* sound, const Vec3& position, f32 delay) override;

    // The listener's view of a pool voice; null for null.
    ContactSoundVoice* wrap(SoundVoice* voice);
};

// Installs the adapter with the contact listener, or removes it.
void installPhysicsSoundVoices();
void removePhysicsSoundVoices();
