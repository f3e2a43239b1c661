// The volume buses: a fixed tree of one master bus and six child buses (effects, dialog, music,
// background, special effects, interface). A bus's volume (dB) and pitch (octaves) are the sums of
// the contributions its clients attach to it, so clients never overwrite each other; a sounding
// channel adds the offsets of its bus and all its ancestors each frame. A bus also counts the
// channels sounding through it or below it, which the ducking task watches on the dialog bus.
#pragma once

#include "core/Types.h"

enum AudioBusIndex : int {
    BUS_EFFECTS = 0,
    BUS_DIALOG = 1,
    BUS_MUSIC = 2,
    BUS_BACKGROUND = 3,
    BUS_SPECIAL_EFFECTS = 4,
    BUS_INTERFACE = 5,
};

constexpr int kAudioChildBuses = 6;
constexpr f32 kContributionVolumeLimit = 1000.0f; // dB either way

struct AudioBus {
    AudioBus* parent; // null for the master bus
    f32 volume;       // dB: the sum of the attached contributions' volumes
    f32 pitch;        // octaves: the same for pitch
    s32 playingCount; // channels sounding through this bus or any bus below it
    u8 paused;
    u8 reverbEnabled;

    // A bus under parent (the master bus when null): offsets 0, count 0, not paused, reverb on.
    void init(AudioBus* parent);
    // Adds delta to the playing count of this bus and of every ancestor.
    void addPlaying(s32 delta);

    // The tree is made on first use and lives in static storage, so contributions destroyed at
    // process exit can still detach from it.
    static void createTree();
    // Forgets the tree (tests): the next use makes a fresh one.
    static void destroyTree();
    static AudioBus* root();
    // Child bus 0..5. Another index names the effects bus: indices come from the low four bits
    // of voice flags and from data, and must not reach past the tree.
    static AudioBus* get(int index);

    static f32 effectiveVolume(const AudioBus* bus); // the bus and its ancestors; 0 for null
    static f32 effectivePitch(const AudioBus* bus);
    // Moves the playing count from the old ancestors to the new ones.
    static void setParent(AudioBus* bus, AudioBus* parent);
    // Sets or clears the paused flag and pauses or resumes the voices of exactly this bus.
    static void pause(AudioBus* bus);
    static void resume(AudioBus* bus);
    // Stores the flag and marks the reverb state changed.
    static void setReverbEnabled(AudioBus* bus, bool enabled);
};

// One client's offsets on one bus. Destroying it withdraws them.
class AudioBusContribution {
public:
    AudioBusContribution() = default;
    ~AudioBusContribution() { detach(); }
    AudioBusContribution(const AudioBusContribution&) = delete;
    AudioBusContribution& operator=(const AudioBusContribution&) = delete;

    void setVolume(f32 decibels); // clamped to -1000..1000; the bus gets the difference
    void setPitch(f32 octaves);
    // Moves the stored offsets from the old bus (if any) to this one.
    void attach(AudioBus* newBus);
    void detach(); // withdraws the offsets; the bus pointer is cleared

    AudioBus* bus = nullptr; // not owned
    f32 volume = 0.0f;
    f32 pitch = 0.0f;
};

// The attributes of the audio-bus node type that set a link's contributions: the master bus, then
// child buses 0..4 in index order (the interface bus has none).
struct AudioBusNodeAttribute {
    const char* volume;
    const char* pitch;
};
extern const AudioBusNodeAttribute kAudioBusNodeAttributes[1 + BUS_SPECIAL_EFFECTS + 1];

// Seven contributions: the master bus, then child buses 0..5.
class AudioBusLink {
public:
    AudioBusLink(); // creates the tree when needed
    ~AudioBusLink();
    AudioBusLink(const AudioBusLink&) = delete;
    AudioBusLink& operator=(const AudioBusLink&) = delete;

    AudioBusContribution& master() { return contributions[0]; }
    AudioBusContribution& child(int index); // 0..5; another index: the effects bus's

    AudioBusContribution contributions[1 + kAudioChildBuses];
};
