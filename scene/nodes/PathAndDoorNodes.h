// The "aiPath" node, a named path of points that scripted walkers follow, published in the AI path
// registry while the node lives; and the "door" node, a timed open/close state machine that other
// nodes drive through its switches and read through its progress and state outputs, with up to
// four positional sounds on its transitions.
#pragma once

#include "render/AIPath.h"
#include "scene/Node.h"

class SoundVoice;
struct SoundDefinition;

// The definition records. The resource check refuses a path name or point list outside the graph,
// and a door sound whose name or embedded data (header and samples) is not inside it. A path of
// fewer than two points is empty.
struct AiPathDefinition {
    LocatorDefinition locator;
    RelPtr<const char> pathName;
    u32 pointCount;
    RelPtr<const f32> points; // pointCount x (x, y, z), in the parent's frame
};
static_assert(sizeof(AiPathDefinition) == 0x34);

constexpr int kDoorSounds = 4;
constexpr u16 kDoorSoundByName = 0x1;
constexpr u16 kDoorSound3D = 0x2;
constexpr u16 kDoorSoundLooping = 0x4;

struct DoorDefinition {
    LocatorDefinition locator;
    RelPtr<const u8> sounds[kDoorSounds]; // by name: a 'wave' name; else the sound data; none: empty
    u16 soundFlags[kDoorSounds];
    u32 playArguments[kDoorSounds]; // the bits of the start delay in seconds
    f32 volumeRanges[kDoorSounds];  // decibels
    f32 envelopes[kDoorSounds][4];  // attack, decay, sustain, release
    f32 pitchRanges[kDoorSounds];   // semitones
    f32 fadeTimes[kDoorSounds][2];  // 3D voices: fade-in, fade-out
    f32 distances[kDoorSounds][2];  // 3D voices: minimum, maximum
    f32 pans[kDoorSounds];          // other voices
};
static_assert(sizeof(DoorDefinition) == 0x100);

// The record checks of the resource check: null when the record is sound.
const char* checkAiPathDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);
const char* checkDoorDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

class AiPathNode final : public Locator, public AIPath {
public:
    // Hangs the node under its parent, enters the path under its name and works out the side axis.
    bool init(NodeBuildContext& context) override;
    void evaluate(u32) override {}

    // The record's points after the first, in world space through the parent's frame.
    s32 pointCount() const override;
    Vec3& controlPoint(s32 i, Vec3& out) const override;
    // side axis x direction
    Vec3 sideVector(const Vec3& direction) const;

    const AiPathDefinition& pathDefinition() const
    {
        return *reinterpret_cast<const AiPathDefinition*>(definition);
    }

    u32 recordPointCount = 0;
    Vec3 sideAxis = {0.0f, 0.0f, 0.0f}; // zero when the path has no direction at its start
};

// One of the door's sounds. Slots 0 to 3 play as the door ends opening, starts opening, ends
// closing and starts closing.
struct DoorSound {
    const SoundDefinition* sound = nullptr; // null: the slot is empty
    f32 volume = 0.0f;                      // decibels, from the attribute
    f32 volumeRange = 0.0f;
    f32 volumeOffset = 0.0f;
    f32 pitch = 0.0f; // octaves
    f32 pitchRange = 0.0f;
    f32 pitchOffset = 0.0f;
    u32 playArgument = 0;
    SoundVoice* voice = nullptr; // null without a sound or when no voice started
    // The voice's hand-out: a voice the pool took back (stopAll, the pool's end) is let go.
    void* voiceHandle = nullptr;
};

class DoorNode final : public Locator {
public:
    // Attribute indices.
    static constexpr u32 kSetOpen = 4;
    static constexpr u32 kStop = 5;
    static constexpr u32 kLocked = 6;
    static constexpr u32 kOpenTime = 7; // ticks of 1/60 s, like the close and auto-close times
    static constexpr u32 kCloseTime = 8;
    static constexpr u32 kAutoClose = 9;
    static constexpr u32 kAutoCloseTime = 10;
    static constexpr u32 kTimeOut = 11;
    static constexpr u32 kTimeIn = 12;
    static constexpr u32 kIsOpen = 13;
    static constexpr u32 kIsOpening = 14;
    static constexpr u32 kIsClosing = 15;
    static constexpr u32 kIsClosed = 16;
    static constexpr u32 kFirstSoundSetting = 17; // volume and pitch pairs
    static constexpr f32 kSecondsPerTick = 1.0f / 60.0f;

    // Auto-close modes.
    static constexpr s32 kHoldOpen = 1;
    static constexpr s32 kCloseAfterDelay = 2;

    ~DoorNode() override; // stops and releases the voices

    // Hangs the node under its parent and starts a voice for each sound it finds.
    bool init(NodeBuildContext& context) override;
    // Takes the changed settings, moves the door one step, writes its outputs, plays the sound of a
    // transition and asks to run again on the next pass.
    void evaluate(u32 dirtyMask) override;

    const DoorDefinition& doorDefinition() const
    {
        return *reinterpret_cast<const DoorDefinition*>(definition);
    }

    DoorSound sounds[kDoorSounds];
    f32 openDuration = 0.0f; // seconds
    f32 closeDuration = 0.0f;
    f32 autoCloseDelay = 0.0f;
    f32 autoCloseTimer = 0.0f;
    // 0 closed; 0 .. openDuration opening (time spent); -closeDuration .. 0 closing (minus the time
    // still to go)
    f32 position = 0.0f;
    bool openRequest = false;
    bool stopRequest = false;
    bool locked = false;
    bool isOpen = false;
    bool isOpening = false;
    bool isClosing = false;
    bool isClosed = true;
    s32 autoCloseMode = 0;

private:
    void forgetReclaimedVoices();
    void playSound(int slot);
    void stopSound(int slot);
};
