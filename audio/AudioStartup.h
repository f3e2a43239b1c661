// The order in which the application brings sound and music up and down: unless the command line
// holds "-nosound", the sound system, the music streams and the theme task; in every case the voice
// pool, so that every caller of the voices works unchanged when the game runs silent.
#pragma once

#include "core/Types.h"

void startSoundAndMusic(bool noSound, bool demoDataSet, s32 language);
// The voice pool is freed (every voice released first); with the streams file loaded, the music
// stops with a one-second fade and the file is released; then the sound system is released.
void stopSoundAndMusic();
