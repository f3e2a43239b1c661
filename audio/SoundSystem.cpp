/*
 * Opens the sound output and keeps it running from a scheduler task that requeues itself every
 * tick. Each tick the instances push their values first, then the output system is updated. The
 * same task object observes resource releases and stops instances that play from the data
 * concerned. The output pointer, the task and the listener are shared file state, set up by init
 * and cleared by shutdown; without an output most calls do nothing.
 */
#include "audio/SoundSystem.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundInstance.h"
#include "audio/StreamingLowLevel.h"
#include "core/Log.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "core/Scheduler.h"
#include "core/StepClock.h"
#include "platform/os/Os.h"

bool defaultListenerEnabled = true;

namespace {

constexpr f32 kDopplerScale = 1.0f;
constexpr f32 kDistanceFactor = 100.0f; // world units per metre
constexpr f32 kRolloffScale = 1.0f;

// The task of group 18 and the release observer of the sound instances, in one object.
class SoundSystemTask final : public Task, public ReleaseObserver {
public:
    SoundSystemTask() : Task(Scheduler::instance(), kSoundSystemTaskGroup) {}

    void run() override
    {
        SoundSystem::update();
        scheduleAt(scheduler->currentTick + 1);
    }
    // Stops the matching instances but leaves them with their voices. The answer turns true once
    // an update has seen them end.
    bool mayFinishRelease(ReleaseHandle& handle) override
    {
        return SoundInstance::stopInstancesIn(handle, false);
    }
    void onReleased(ReleaseHandle& handle) override { SoundInstance::stopInstancesIn(handle, true); }
};

struct Listener {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat orientation = kQuatIdentity;
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    bool changed = false;
};

sound::System* outputSystem = nullptr;
SoundSystemTask* systemTask = nullptr;
Listener listener;
bool deviceKindChosen = false;
sound::DeviceKind deviceKind = sound::DEVICE_DEFAULT;
// The output could not be opened: the run goes on without sound and does not ask the system again
// until a shutdown.
bool outputUnavailable = false;

// An explicit choice wins over the headless default. Only init asks, so a choice made later waits
// for the next time the output is opened.
sound::DeviceKind chosenDeviceKind()
{
    if (deviceKindChosen)
        return deviceKind;
    return os::headless() ? sound::DEVICE_LOOPBACK_TIMED : sound::DEVICE_DEFAULT;
}

// Sample data that reaches outside its resource would be read by every play of the sound.
CheckedResourceLoadHook soundDefinitionLoadHook(kSoundDefinitionTag, "sound definition",
                                                checkSoundDefinition);

} // namespace

// A failed create leaves the way open for another try, while a failed device open blocks further
// tries until shutdown.
void SoundSystem::init()
{
    if (outputSystem || outputUnavailable)
        return;
    sound::System* created = nullptr;
    if (sound::System::create(&created) != sound::RESULT_OK)
        return;
    // The timed device renders the step clock's time: a headless run's mix follows its fixed steps.
    sound::setTimedMixClock(stepClockSeconds);
    if (created->init(kSoundSystemChannels, sound::INIT_3D_RIGHTHANDED, chosenDeviceKind()) !=
        sound::RESULT_OK) {
        created->release();
        outputUnavailable = true;
        logPrintf("sound: no sound device could be opened; the game runs without sound\n");
        return;
    }
    created->set3DSettings(kDopplerScale, kDistanceFactor, kRolloffScale);
    // Published only after setup has succeeded, so system() answers null until the output can be
    // used.
    outputSystem = created;
    systemTask = new SoundSystemTask;
    addGlobalReleaseObserver(systemTask);
    systemTask->scheduleNow();
}

void SoundSystem::shutdown()
{
    outputUnavailable = false;
    if (!outputSystem)
        return;
    // The task goes first so that no tick or release callback meets a half-closed system.
    // Instances then give up their channels and sounds while the output system that made them
    // still exists.
    delete systemTask; // leaves the scheduler and the observer list
    systemTask = nullptr;
    SoundInstance::resetPool();
    streaming_lowlevel::forgetSystem();
    outputSystem->release();
    outputSystem = nullptr;
    listener = Listener{};
}

sound::System* SoundSystem::system()
{
    return outputSystem;
}

void SoundSystem::setDeviceKind(sound::DeviceKind kind)
{
    deviceKind = kind;
    deviceKindChosen = true;
}

sound::Result SoundSystem::renderSamples(f32* out, int frames)
{
    return outputSystem ? outputSystem->renderSamples(out, frames) : sound::RESULT_NOT_INITIALISED;
}

// Without an output the call is dropped and the stored listener keeps its values. Forward is the
// orientation's Y axis and up its Z axis, so the identity looks along +Y. The velocity is only
// stored for listenerVelocity; the output gets null for it.
void SoundSystem::setListener(const Vec3& position, const Quat& orientation, const Vec3& velocity)
{
    if (!outputSystem)
        return;
    listener.position = position;
    listener.orientation = orientation;
    listener.velocity = velocity;
    listener.changed = true;
    Vec3 forward, up;
    quatAxisY(forward, orientation);
    quatAxisZ(up, orientation);
    const sound::Vector p{position.x, position.y, position.z};
    const sound::Vector f{forward.x, forward.y, forward.z};
    const sound::Vector u{up.x, up.y, up.z};
    outputSystem->set3DListenerAttributes(0, &p, nullptr, &f, &u);
}

const Vec3* SoundSystem::listenerPosition()
{
    return &listener.position;
}

const Quat* SoundSystem::listenerOrientation()
{
    return &listener.orientation;
}

const Vec3* SoundSystem::listenerVelocity()
{
    return &listener.velocity;
}

bool SoundSystem::listenerChanged()
{
    return listener.changed;
}

void SoundSystem::update()
{
    SoundInstance::updateAll();
    // The flag is cleared after the instances' update, so a listener change stays visible from
    // setListener until that point.
    listener.changed = false;
    if (outputSystem)
        outputSystem->update();
}
