// The sound system: the game's one mixer system of the output layer (65 channels: 64 for the
// sound instances and one for the streamed music; right-handed; 100 world units per metre), the
// sound-system task that drives the instances each tick (group 18 of the process-wide scheduler,
// after the voice update in group 17) and stops sounds whose resource data is being released,
// and the 3D listener. Without a system (the "-nosound" switch, or no device that opens) every
// sound quietly does nothing.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "platform/sound/SoundOutput.h"

constexpr int kSoundSystemChannels = 65;
constexpr int kSoundSystemTaskGroup = 18;

class SoundSystem {
public:
    // Creates, initialises and configures the system and queues its task; a second call does
    // nothing. Any failure leaves sound disabled, silently.
    static void init();
    // Stops the task, returns every instance and releases the system.
    static void shutdown();
    static sound::System* system(); // null while sound is disabled
    static bool created() { return system() != nullptr; }

    // Which output init opens: by default the system's device, or the timed loopback device when
    // the program runs headless. Tests pick the loopback device that only they render.
    static void setDeviceKind(sound::DeviceKind kind);
    // Loopback output only: mixes frames of interleaved stereo floats at 48 kHz.
    static sound::Result renderSamples(f32* out, int frames);

    // Without a system nothing happens. Otherwise stores the three values, marks the listener
    // changed and places output listener 0: position, forward = the orientation's Y axis, up =
    // its Z axis, no velocity.
    static void setListener(const Vec3& position, const Quat& orientation, const Vec3& velocity);
    static const Vec3* listenerPosition();
    static const Quat* listenerOrientation();
    static const Vec3* listenerVelocity();
    static bool listenerChanged();

    // The task's work without the re-queue: every instance, the changed flag, the output.
    static void update();
};

// Whether the application's frame places the sound listener itself (true at program start). A
// camera that places the listener at its own pose (the castle-smash camera) clears it while it
// lives and sets it again when it goes.
extern bool defaultListenerEnabled;
