// The music stream output: one ring of two seconds of PCM, a looping ring sound of the output
// layer that a channel of the "music" group plays round and round while the stream player writes
// new data ahead of the play cursor and silence behind the last valid data. The 1/32 of the ring
// after the cursor (the safe position) is never written. There is one ring at a time, kept in
// file-level state. Positions and lengths are bytes of the ring.
#pragma once

#include "core/Types.h"

// Format codes of music streams.
constexpr s32 kMusicFormatPcm8 = 0;
constexpr s32 kMusicFormatPcm16 = 1;

namespace streaming_lowlevel {

// Starts the sound system when it does not exist yet, then makes the "music" channel group.
void createMusicGroup();
// A ring for the format: format code 0 (8-bit) or 1 (16-bit), else fatal. False when the sound
// cannot be made (no system, an unplayable channel count or rate, or a ring that would not fit
// 31 bits).
bool setupStream(s32 formatCode, s32 channels, s32 sampleRate);
void releaseStream();
// Starts the ring from its beginning on a channel of the music group at the set volume.
void play();
void stopChannel();
// 0 no ring (or the channel cannot be asked), 1 a ring but no playing channel, 2 playing.
int getState();
// The play cursor and the first byte that may still be written; false (and the fallbacks ring /
// 32 and 0) when the cursor cannot be asked.
bool getPlayPosition(s32* safePosition, s32* playPosition);
// Writes length bytes at the offset, wrapping past the end; the bytes written, or -1.
s32 write(s32 offset, const void* data, s32 length);
s32 writeSilence(s32 offset, s32 length); // 0 for a length of 0 or less
// The mean of the two linear gains of the decibel figures.
void setVolumeDb(f32 a, f32 b);
// Bytes to frames of the format; another format code is fatal.
s32 bytesToFrames(s32 bytes, s32 formatCode, s32 channels);
s32 getBufferSize();
s32 writePosition();
f32 volume();
// The sound system is about to be released: the ring and the group go with it.
void forgetSystem();

} // namespace streaming_lowlevel
