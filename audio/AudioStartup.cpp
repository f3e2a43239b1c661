/*
 * Runs the audio start steps in order and the stop steps in exact reverse.
 */
#include "audio/AudioStartup.h"

#include "audio/MusicStreams.h"
#include "audio/MusicThemeManager.h"
#include "audio/PhysicsSoundVoices.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"

void startSoundAndMusic(bool noSound, bool demoDataSet, s32 language)
{
    if (!noSound) {
        SoundSystem::init();
        MusicStreams::instance().init(MusicStreams::streamsFileName(demoDataSet, language));
        MusicThemeManager::instance().start();
    }
    SoundVoices::createPool();
    installPhysicsSoundVoices();
}

// Runs every step after a silent start too; MusicStreams::shutdown, for one, returns early when
// there is no streams file.
void stopSoundAndMusic()
{
    removePhysicsSoundVoices();
    SoundVoices::destroyAll(); // the pool goes with the sound it was made with
    MusicThemeManager::instance().shutdown();
    MusicStreams::instance().shutdown();
    SoundSystem::shutdown();
}
