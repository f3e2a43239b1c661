// Animation channels: each body instance plays clips on three channels of four blend entries, so
// a new clip fades in while older ones fade out. An entry binds its clip's tracks to the body's
// bones, markers and values once, when the clip starts.
#pragma once

#include "core/Types.h"

#include <vector>

class BodyInstance;
struct Animation;

constexpr int kAnimChannels = 3;
constexpr int kChannelEntries = 4;
constexpr f32 kDefaultFadeTime = 0.25f;

// Play flags given to BodyInstance::playAnim and state bits of an entry; 0 is a free slot. Other
// bits are stored unchanged and reported back.
enum PlayFlags : u32 {
    PLAY_IMMEDIATE = 0x1,
    PLAY_LOOP = 0x2,
    PLAY_RESTART = 0x4,
    PLAY_LAYER = 0x8,
    ENTRY_ENDED = 0x10,
    PLAY_DONE_TIME = 0x20,
    ENTRY_DONE_PASSED = 0x40,
    PLAY_FROM_START = 0x80,
    PLAY_KEEP_PHASE = 0x100,
    ENTRY_ACTIVE = 0x1000,
    ENTRY_FADING_IN = 0x2000,
    ENTRY_FADING_OUT = 0x4000,
};

// A clip's track bound to a body target, with the track's key cache.
struct TrackBinding {
    u16 index; // kUnboundTrack: the body has no such target
    u16 keyCache;
};
constexpr u16 kUnboundTrack = 0xFFFF;

struct BlendEntry {
    const Animation* clip = nullptr; // null: never held one, or stopped
    u32 flags = 0;
    u32 lastTick = 0;
    f32 time = 0.0f;
    f32 overshoot = 0.0f;
    f32 weight = 0.0f;
    f32 targetWeight = 0.0f;
    f32 speed = 0.0f;
    f32 doneTime = 0.0f;
    std::vector<TrackBinding> boneBindings;   // one per bone track
    std::vector<TrackBinding> markerBindings; // one per marker track
    std::vector<TrackBinding> valueBindings;  // one per value track, index 0

    void bindTracks(const BodyInstance& instance);
    // Brings the entry up to the instance scheduler's current tick.
    void advance(BodyInstance& instance, int channel);
    // Empties the bindings and gives back their memory.
    void releaseBindings()
    {
        boneBindings = {};
        markerBindings = {};
        valueBindings = {};
    }
};

struct AnimChannel {
    BlendEntry entries[kChannelEntries];
    const u8* boneMask = nullptr; // a byte per bone, 0: not sampled here; null: all; not owned
};
