/*
 * Lets the physics contact listener start and control pool voices through its own voice interface.
 * A start call turns the opaque sound pointer into a definition, asks the pool for a voice and
 * returns the view kept for it, through which the listener then drives the voice. Views are never
 * erased from their map and hold a reference, so a pool voice must outlive the use of its view.
 */
#include "audio/PhysicsSoundVoices.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"

#include <map>

namespace {

class VoiceView final : public ContactSoundVoice {
public:
    explicit VoiceView(SoundVoice& voice) : voice(voice) {}

    bool isPlaying() const override { return voice.isPlaying(); }
    bool isPositional() const override { return voice.is3D(); }
    void setPosition(const Vec3& position) override { voice.setPosition(position); }
    // The delay is handed to play(), so this call starts the voice; it does not just store a
    // value.
    void setStartDelay(f32 seconds) override { voice.play(seconds); }
    void returnToPoolWhenDone() override { voice.release(); }
    void setVolume(f32 decibels) override { voice.setVolume(decibels); }
    void setPitch(f32 octaves) override { voice.setPitch(octaves); }
    void setMinDistance(f32 metres) override { voice.setMinDistance(metres); }
    void setMaxDistance(f32 metres) override { voice.setMaxDistance(metres); }
    void stopAndRelease() override
    {
        voice.stop();
        voice.release();
    }

private:
    SoundVoice& voice;
};

// One view per pool voice; node-based, so a view keeps its address while others are added.
std::map<SoundVoice*, VoiceView>& views()
{
    static std::map<SoundVoice*, VoiceView> map;
    return map;
}

} // namespace

PhysicsSoundVoices& PhysicsSoundVoices::instance()
{
    static PhysicsSoundVoices voices;
    return voices;
}

const void* PhysicsSoundVoices::findSound(const char* name)
{
    return name ? ResourceManager::find(name, kSoundDefinitionTag) : nullptr;
}

ContactSoundVoice* PhysicsSoundVoices::wrap(SoundVoice* voice)
{
    if (!voice)
        return nullptr;
    // try_emplace builds a view only when this voice has none yet, so the same voice yields the
    // same pointer.
    return &views().try_emplace(voice, *voice).first->second;
}

ContactSoundVoice* PhysicsSoundVoices::start(const void* sound, u32 flags)
{
    return wrap(SoundVoices::start(nullptr, soundDefinition(sound), flags));
}

ContactSoundVoice* PhysicsSoundVoices::startAt(u32 flags, const void* sound, const Vec3& position, f32 delay)
{
    return wrap(SoundVoices::startAt(nullptr, soundDefinition(sound), flags, position, delay));
}

void installPhysicsSoundVoices()
{
    PhysicsContactListener::setVoices(&PhysicsSoundVoices::instance());
}

void removePhysicsSoundVoices()
{
    PhysicsContactListener::setVoices(nullptr);
}
