// Sound sets: ambient and triggered effects built by level designers. A SoundSet plays on one bus
// and owns alternative SoundScripts; each trigger picks one script (the first, weighted random, or
// weighted random avoiding the last) and plays its entries one after another: a definition with
// a start delay, volume and pitch with random variation, an envelope, 2D pan or 3D distances, and
// flags that make an entry loop or answer a stop request. SoundChannels owns fixed pools of 128
// sets, scripts and entries; a freed set gives its scripts and entries back to their pools. Each
// playing set is a task of group 9 of the process-wide scheduler, before the voice update.
#pragma once

#include "audio/AudioList.h"
#include "core/Matrix.h"
#include "core/Scheduler.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <memory>
#include <vector>

class LuaRef;
class SoundChannels;
class SoundSet;
class SoundVoice;
struct SoundDefinition;

constexpr int kSoundSetPoolSize = 128;

// Anything whose world matrix places sounds: its translation is the position.
class SoundPositionSource {
public:
    virtual void getWorldMatrix(Matrix44& out) const = 0;

protected:
    ~SoundPositionSource() = default;
};

// Told when a set starts or stops having a playing script.
class SoundSetOwner {
public:
    virtual void onActiveChanged(SoundSet& set) = 0;

protected:
    ~SoundSetOwner() = default;
};

// Selection modes of a set.
enum SoundSetSelection : s32 {
    SELECT_IN_TURN = 0,
    SELECT_RANDOM = 1,
    SELECT_RANDOM_NOT_LAST = 2,
};

struct SoundScriptEntry {
    // Starts the entry's voice on the child bus (0..5; another index plays on the effects bus);
    // false without a definition or a voice.
    bool start(int busIndex, f32 volumeOffset, const Vec3& position);

    // Changes that reach the entry's playing voice at once.
    void setVolume(f32 decibels); // the voice's volume moves by the difference
    void setPitchOffset(f32 octaves);
    void setPan(f32 value);
    void setMinDistance(f32 value);
    void setMaxDistance(f32 value);
    void setFadeInTime(f32 seconds);
    void setFadeOutTime(f32 seconds);
    void setEnvelope(f32 attack, f32 second, f32 third, f32 release);
    SoundVoice* playingVoice() const; // the voice while it plays, else null

    void reset(); // the values of a fresh entry: all zero, 3D

    AudioLink<SoundScriptEntry> link{this}; // in the manager's used list or the pool's free list
    f32 pitchRoll = 0.0f;                   // octaves drawn at the last start
    u8 enabled = 0;
    f32 startTime = 0.0f; // seconds from the entry's start until its voice plays
    f32 volume = 0.0f;    // dB
    f32 volumeShift = 0.0f;
    f32 envelope[4] = {}; // attack, second, third, release; handed to the voice unchanged
    u8 stopTrigger = 0;
    u8 looped = 0;
    f32 pitchOffset = 0.0f; // octaves
    f32 pitchShift = 0.0f;
    u8 is3D = 1;
    f32 minDistance = 0.0f;
    f32 maxDistance = 0.0f;
    f32 fadeInTime = 0.0f;
    f32 fadeOutTime = 0.0f;
    f32 pan = 0.0f;
    const SoundDefinition* definition = nullptr; // null when its 'wave' was not found
    SoundVoice* voice = nullptr;                 // the voice playing the entry
};

class SoundScript {
public:
    // While the script plays, its current voice gets the current entry's volume + v; v is stored.
    void setVolume(f32 v);
    // Starts the first enabled entry from the current index (skipping disabled ones); false when
    // none is left or it has no definition.
    bool playEntry(SoundSet& set);
    SoundScriptEntry* currentEntryRecord() const;
    void reset();

    AudioLink<SoundScript> link{this};    // in the manager's used list or the pool's free list
    AudioLink<SoundScript> setLink{this}; // in its set's available or playing list
    f32 probability = 1.0f;
    u8 playing = 0;
    s32 currentEntry = -1;
    f32 volumeOffset = 0.0f; // dB
    std::vector<SoundScriptEntry*> entries;
    // Where its 3D entries sound when it has a place of its own (an "auScript" node); null: the
    // set's source. Not owned.
    const SoundPositionSource* positionSource = nullptr;
    SoundSet* set = nullptr; // not owned
};

class SoundSet final : public Task {
public:
    SoundSet();

    void run() override;
    void cancel() override {}

    // To the manager's playing list and one more pending play; the task is queued.
    void play();
    void requestPlay();
    // While active: a stop is requested and the task queued.
    void requestStop();
    // Every playing script stopped, then the set back to the idle list.
    void stop();
    void stopAllScripts();
    // Adds p minus the old probability to the total, then stores p.
    void setScriptProbability(SoundScript* script, f32 p);
    SoundScript* chooseScript();
    void startPendingScripts();
    // The world translation of the script's position source, else of the set's, else the origin.
    Vec3 positionFor(const SoundScript* script) const;
    void reset();

    AudioLink<SoundSet> link{this}; // free, idle or playing list of the manager
    const SoundPositionSource* positionSource = nullptr;
    s32 selectionMode = SELECT_IN_TURN;
    s32 priority = 0;
    s32 maxSoundsPerChannel = 0;
    s32 channel = 0; // child bus index
    u8 looping = 0;
    f32 totalProbability = 0.0f;
    f32 usedProbability = 0.0f;
    SoundScript* currentScript = nullptr;
    AudioList<SoundScript> availableScripts;
    AudioList<SoundScript> playingScripts;
    u8 active = 0;
    u8 stopRequested = 0;
    s32 pendingPlays = 0;
    SoundSetOwner* ownerNode = nullptr;
    SoundChannels* manager = nullptr;
};

class SoundChannels {
public:
    // The sets' tasks go on this scheduler.
    explicit SoundChannels(Scheduler* scheduler);
    ~SoundChannels();
    SoundChannels(const SoundChannels&) = delete;
    SoundChannels& operator=(const SoundChannels&) = delete;

    // Made on first use, on the process-wide scheduler.
    static SoundChannels& instance();

    SoundSet* allocateSet(); // an idle set; null when all 128 are in use
    // Stops the set and returns it, with its scripts and their entries, to the pools.
    void freeSet(SoundSet* set);
    SoundScript* allocateScript(SoundSet* set); // null when the pool is empty
    SoundScriptEntry* allocateEntry(SoundScript* script);
    void readSetFromTable(const LuaRef& table, SoundSet* set);

    int freeSets() const { return freeSetList.count(); }
    int freeScripts() const { return freeScriptList.count(); }
    int freeEntries() const { return freeEntryList.count(); }

    AudioList<SoundSet> playingSets;
    AudioList<SoundSet> idleSets;

private:
    void freeScript(SoundScript* script);

    Scheduler* scheduler; // not owned
    // The lists come before the pools, so that records unlink from living heads when the pools go.
    AudioList<SoundScriptEntry> freeEntryList;
    AudioList<SoundScriptEntry> usedEntries;
    AudioList<SoundScript> freeScriptList;
    AudioList<SoundScript> usedScripts;
    AudioList<SoundSet> freeSetList;
    std::unique_ptr<SoundScriptEntry[]> entryPool;
    std::unique_ptr<SoundScript[]> scriptPool;
    std::unique_ptr<SoundSet[]> setPool;
};
