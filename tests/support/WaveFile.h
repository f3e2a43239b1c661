// The bytes of a PCM ".wav" file, for tests of the sound writers and of manifests that name one.
#pragma once

#include "core/Types.h"

#include <string>

// A RIFF WAVE file of one "fmt " chunk (PCM) and one "data" chunk holding data as it stands.
std::string waveFile(u16 channels, u32 rate, u16 bits, const std::string& data);
