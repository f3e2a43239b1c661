/*
 * Plays sets of sounds described by script tables. A set holds scripts, a script holds entries
 * that sound one after another, and an entry starts one pool voice. A play or stop request is only
 * noted and the set's task scheduled; run() then chooses scripts, follows their voices tick by
 * tick and moves on to the next entry or script. Sets, scripts and entries come from fixed pools
 * and travel between linked lists, where appending to one list takes the object out of the list it
 * was in.
 */
#include "audio/SoundChannels.h"

#include "audio/AudioBus.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVoices.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "script/LuaRef.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr f32 kSilentDecibels = -100.0f;

// The voice takes its envelope as 32-bit words holding the float's bits. A plain cast would
// convert the value instead, turning 0.5 into 0.
u32 envelopeWord(f32 value)
{
    u32 word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

struct ChannelName {
    const char* name;
    s32 bus;
};

// Names of the "channel" field of a set's table; anything else is the effects bus.
const ChannelName kChannelNames[] = {
    {"background", BUS_BACKGROUND},
    {"music", BUS_MUSIC},
    {"dialog", BUS_DIALOG},
    {"special fx", BUS_SPECIAL_EFFECTS},
};

// The match is exact and case-sensitive; null and unknown names, including the "fx" default used
// by readSetFromTable(), end up on the effects bus.
s32 channelFromName(const char* name)
{
    for (const ChannelName& entry : kChannelNames)
        if (name && std::strcmp(name, entry.name) == 0)
            return entry.bus;
    return BUS_EFFECTS;
}

// The cast cuts off the fraction, so 2.9 in the table becomes 2.
s32 tableInteger(const LuaRef& table, const char* key, f32 fallback)
{
    return s32(table.getFloat(key, fallback));
}

} // namespace

// SoundScriptEntry

void SoundScriptEntry::reset()
{
    pitchRoll = 0.0f;
    enabled = 0;
    startTime = volume = volumeShift = 0.0f;
    std::fill(envelope, envelope + 4, 0.0f);
    stopTrigger = looped = 0;
    pitchOffset = pitchShift = 0.0f;
    is3D = 1;
    minDistance = maxDistance = fadeInTime = fadeOutTime = pan = 0.0f;
    definition = nullptr;
    // The pointer is dropped without stopping or releasing the voice, so a caller must do both
    // first, as freeScript() does.
    voice = nullptr;
}

bool SoundScriptEntry::start(int busIndex, f32 volumeOffset, const Vec3& position)
{
    if (!definition)
        return false;
    // A bus index from data must not reach into the flag bits.
    const u32 bus = busIndex >= 0 && busIndex < kAudioChildBuses ? u32(busIndex) : u32(BUS_EFFECTS);
    const u32 flags = bus | (looped ? kVoiceFlagLooping : 0u) | (is3D ? kVoiceFlag3D : 0u);
    voice = SoundVoices::start(nullptr, definition, flags);
    if (!voice)
        return false;
    if (voice->is3D())
        voice->setPosition(position);
    voice->play(startTime);
    voice->setEnvelope(envelopeWord(envelope[0]), envelopeWord(envelope[1]), envelopeWord(envelope[2]),
                       envelopeWord(envelope[3]));
    // Sums the entry's volume, a random shift and the script's offset. With volume -6, volumeShift
    // 2 and offset -3 the result lies between -11 and -7 dB; a sum above 0 is cut to 0.
    voice->setVolume(
        std::clamp(volume + randomRange(-volumeShift, volumeShift) + volumeOffset, kSilentDecibels, 0.0f));
    // The roll is remembered so that setPitchOffset() can move the pitch without rolling again:
    // with a roll of 0.1, changing the offset from 0.5 to 0.2 takes the pitch from 0.6 to 0.3.
    pitchRoll = randomRange(-pitchShift, pitchShift);
    voice->setPitch(pitchRoll + pitchOffset);
    if (is3D) {
        voice->setMinDistance(minDistance);
        voice->setMaxDistance(maxDistance);
        voice->setFadeInTime(fadeInTime);
        voice->setFadeOutTime(fadeOutTime);
    } else {
        voice->setPan(pan);
    }
    return true;
}

// The setters below go through this, so a finished voice is left alone and the stored value takes
// effect at the next start.
SoundVoice* SoundScriptEntry::playingVoice() const
{
    return voice && voice->isPlaying() ? voice : nullptr;
}

void SoundScriptEntry::setVolume(f32 decibels)
{
    // Applies the difference to the voice's present volume, which keeps the random shift and
    // script offset in it: a voice at -10 whose entry goes from -6 to -4 ends at -8. This must
    // come before volume is overwritten.
    if (SoundVoice* v = playingVoice())
        v->setVolume(v->getVolume() + decibels - volume);
    volume = decibels;
}

void SoundScriptEntry::setPitchOffset(f32 octaves)
{
    pitchOffset = octaves;
    if (SoundVoice* v = playingVoice())
        v->setPitch(pitchRoll + pitchOffset);
}

void SoundScriptEntry::setPan(f32 value)
{
    pan = value;
    if (SoundVoice* v = playingVoice())
        v->setPan(value);
}

void SoundScriptEntry::setMinDistance(f32 value)
{
    minDistance = value;
    if (SoundVoice* v = playingVoice())
        v->setMinDistance(value);
}

void SoundScriptEntry::setMaxDistance(f32 value)
{
    maxDistance = value;
    if (SoundVoice* v = playingVoice())
        v->setMaxDistance(value);
}

void SoundScriptEntry::setFadeInTime(f32 seconds)
{
    fadeInTime = seconds;
    if (SoundVoice* v = playingVoice())
        v->setFadeInTime(seconds);
}

void SoundScriptEntry::setFadeOutTime(f32 seconds)
{
    fadeOutTime = seconds;
    if (SoundVoice* v = playingVoice())
        v->setFadeOutTime(seconds);
}

void SoundScriptEntry::setEnvelope(f32 attack, f32 second, f32 third, f32 releaseValue)
{
    envelope[0] = attack;
    envelope[1] = second;
    envelope[2] = third;
    envelope[3] = releaseValue;
    if (SoundVoice* v = playingVoice())
        v->setEnvelope(envelopeWord(attack), envelopeWord(second), envelopeWord(third),
                       envelopeWord(releaseValue));
}

// SoundScript

void SoundScript::reset()
{
    probability = 1.0f;
    playing = 0;
    currentEntry = -1;
    volumeOffset = 0.0f;
    // Clears the pointers only; the entries belong to the manager's pool, and freeScript() hands
    // them back before calling this.
    entries.clear();
    positionSource = nullptr;
    set = nullptr;
}

SoundScriptEntry* SoundScript::currentEntryRecord() const
{
    // Null both for -1, the value after reset, and for an index past the last entry.
    return currentEntry >= 0 && currentEntry < s32(entries.size()) ? entries[size_t(currentEntry)] : nullptr;
}

void SoundScript::setVolume(f32 v)
{
    if (playing) {
        SoundScriptEntry* entry = currentEntryRecord();
        if (SoundVoice* voice = entry ? entry->playingVoice() : nullptr)
            voice->setVolume(entry->volume + v);
    }
    // Kept for entries started later, as playEntry() passes it to start().
    volumeOffset = v;
}

// Starts the first enabled entry at or after currentEntry, which must not be negative here. With
// entries 0 and 1 disabled and currentEntry 0, entry 2 is played. Returns false when no enabled
// entry is left, when that entry has no sound, or when no voice could be started; it does not try
// later entries.
bool SoundScript::playEntry(SoundSet& owner)
{
    while (currentEntry < s32(entries.size()) && !entries[size_t(currentEntry)]->enabled)
        currentEntry += 1;
    SoundScriptEntry* entry = currentEntryRecord();
    if (!entry || !entry->definition)
        return false;
    playing = 1;
    const Vec3 position = entry->is3D ? owner.positionFor(this) : Vec3{0.0f, 0.0f, 0.0f};
    return entry->start(owner.channel, volumeOffset, position);
}

// SoundSet

SoundSet::SoundSet() : Task(nullptr, SCHED_FX) {}

void SoundSet::reset()
{
    positionSource = nullptr;
    selectionMode = SELECT_IN_TURN;
    priority = maxSoundsPerChannel = channel = 0;
    looping = 0;
    totalProbability = usedProbability = 0.0f;
    currentScript = nullptr;
    availableScripts.clear();
    playingScripts.clear();
    active = stopRequested = 0;
    pendingPlays = 0;
    ownerNode = nullptr;
}

// A script's own source takes precedence over the set's; without either the position is the
// origin. Row 3 of the world matrix holds the translation.
Vec3 SoundSet::positionFor(const SoundScript* script) const
{
    const SoundPositionSource* source =
        script && script->positionSource ? script->positionSource : positionSource;
    if (!source)
        return Vec3{0.0f, 0.0f, 0.0f};
    Matrix44 world;
    source->getWorldMatrix(world);
    return world.row(3);
}

void SoundSet::play()
{
    if (manager)
        manager->playingSets.append(link);
    requestPlay();
}

// Requests are counted, so two calls before the task runs ask for two scripts. active is set here
// already, as otherwise a requestStop() before the next run would be ignored.
void SoundSet::requestPlay()
{
    pendingPlays += 1;
    active = 1;
    if (!isQueued() && scheduler)
        scheduleNow();
}

// Lets run() do the stopping: it cuts entries that are looped or marked stopTrigger, and others
// sound to their end. stop() silences the set at once.
void SoundSet::requestStop()
{
    if (!active)
        return;
    stopRequested = 1;
    if (!isQueued() && scheduler)
        scheduleNow();
}

void SoundSet::stop()
{
    stopAllScripts();
    if (manager)
        manager->idleSets.append(link);
}

void SoundSet::stopAllScripts()
{
    unlink();
    // Ends because appending to availableScripts removes the script from playingScripts.
    while (SoundScript* script = playingScripts.first()) {
        if (SoundScriptEntry* entry = script->currentEntryRecord()) {
            if (entry->voice) {
                entry->voice->stop();
                entry->voice->release();
            }
            entry->voice = nullptr;
        }
        script->playing = 0;
        availableScripts.append(script->setLink);
        usedProbability -= script->probability;
    }
    active = 0;
}

void SoundSet::setScriptProbability(SoundScript* script, f32 p)
{
    // Keeps totalProbability equal to the sum over the set's scripts by adding the difference: a
    // script going from 1 to 0.25 lowers the total by 0.75.
    totalProbability += p - script->probability;
    script->probability = p;
}

SoundScript* SoundSet::chooseScript()
{
    // Walks the available scripts, using up r by their weights. With weights 1, 1 and 2 and r =
    // 2.5, r falls to 1.5, then 0.5, and the third script is taken because 2 > 0.5. A negative r
    // takes the first script.
    auto walk = [this](f32 r, SoundScript** lastWalked) -> SoundScript* {
        for (SoundScript* script = availableScripts.first(); script;
             script = availableScripts.after(script->setLink)) {
            *lastWalked = script;
            if (script->probability > r)
                return script;
            r -= script->probability;
        }
        return nullptr;
    };
    // Finished scripts are appended at the tail, so taking the head plays them in turn.
    if (selectionMode != SELECT_RANDOM && selectionMode != SELECT_RANDOM_NOT_LAST)
        return availableScripts.first();
    if (availableScripts.empty())
        return nullptr;
    f32 r = randomRange(0.0f, totalProbability);
    SoundScript* lastWalked = nullptr;
    if (selectionMode == SELECT_RANDOM || !playingScripts.empty()) {
        // Playing scripts are absent from the list, so their weight is taken off r to keep it
        // within what the walk can use up.
        SoundScript* chosen = walk(r - usedProbability, &lastWalked);
        return chosen ? chosen : availableScripts.first();
    }
    // Avoids repeating the last script. If it was also the last to finish it sits at the tail, so
    // lowering r by its weight ends the walk before it: with weights 1, 1 and a tail of 2, r runs
    // from -2 to 2 and reaches the tail only at exactly 2.
    if (currentScript)
        r -= currentScript->probability;
    SoundScript* chosen = walk(r, &lastWalked);
    return chosen ? chosen : lastWalked;
}

void SoundSet::startPendingScripts()
{
    // A looping set that has fallen silent asks for a play by itself.
    if (pendingPlays == 0 && looping && playingScripts.empty())
        pendingPlays = 1;
    while (pendingPlays > 0) {
        pendingPlays -= 1;
        SoundScript* script = chooseScript();
        if (!script) {
            // No script is available, so the remaining requests are dropped and not saved for
            // later.
            pendingPlays = 0;
            break;
        }
        script->currentEntry = 0;
        if (script->playEntry(*this)) {
            usedProbability += script->probability;
            playingScripts.append(script->setLink);
            currentScript = script;
        }
    }
}

void SoundSet::run()
{
    if (manager && SoundSystem::system()) {
        startPendingScripts();
        for (SoundScript* script = playingScripts.first(); script;) {
            // Taken before the body runs, because the script may move to another list below.
            SoundScript* next = playingScripts.after(script->setLink);
            SoundScriptEntry* entry = script->currentEntryRecord();
            SoundVoice* voice = entry ? entry->voice : nullptr;
            if (voice) {
                if (entry->is3D)
                    voice->setPosition(positionFor(script));
                // A stop request ends just this entry, and the following entry still starts. With
                // an intro, a looped middle and a tail, a request during the middle therefore
                // leads into the tail.
                const bool stopNow = stopRequested && (entry->stopTrigger || entry->looped);
                if (voice->isPlaying() && !stopNow) {
                    script = next;
                    continue;
                }
                if (stopRequested)
                    voice->stop();
                voice->release();
                entry->voice = nullptr;
                if (script->currentEntry + 1 < s32(script->entries.size())) {
                    script->currentEntry += 1;
                    if (script->playEntry(*this)) {
                        script = next;
                        continue;
                    }
                }
            }
            // Reached when the script has no voice, no further entry, or a next entry that failed
            // to start.
            script->playing = 0;
            availableScripts.append(script->setLink);
            usedProbability -= script->probability;
            // Starts a waiting or looping script in this same tick instead of one tick later.
            startPendingScripts();
            script = next;
        }
        // Cleared after the walk so that the scripts visited in this tick see the same request.
        stopRequested = 0;
        const u8 nowActive = playingScripts.empty() ? 0 : 1;
        // requestPlay() has already set active, so an ordinary start is not reported to the owner,
        // whereas falling silent is.
        const bool changed = nowActive != active;
        active = nowActive;
        if (changed && ownerNode)
            ownerNode->onActiveChanged(*this);
    }
    // The task goes on each tick even when nothing plays. It needs a scheduler, which
    // requestPlay() and requestStop() check before scheduling it.
    scheduleAt(scheduler->currentTick + 1);
}

// SoundChannels

SoundChannels::SoundChannels(Scheduler* taskScheduler)
    : scheduler(taskScheduler), entryPool(new SoundScriptEntry[kSoundSetPoolSize]),
      scriptPool(new SoundScript[kSoundSetPoolSize]), setPool(new SoundSet[kSoundSetPoolSize])
{
    for (int i = 0; i < kSoundSetPoolSize; ++i) {
        freeEntryList.append(entryPool[i].link);
        freeScriptList.append(scriptPool[i].link);
        // The array is built with the default constructor, which passes a null scheduler; without
        // this call a request would never be scheduled.
        setPool[i].setScheduler(scheduler);
        freeSetList.append(setPool[i].link);
    }
}

SoundChannels::~SoundChannels()
{
    // freeSet() moves the set on to the free list, which is what ends this loop.
    while (SoundSet* set = playingSets.first())
        freeSet(set);
}

SoundChannels& SoundChannels::instance()
{
    static SoundChannels channels(Scheduler::instance());
    return channels;
}

SoundSet* SoundChannels::allocateSet()
{
    SoundSet* set = freeSetList.first();
    if (!set)
        return nullptr;
    set->reset();
    set->manager = this;
    idleSets.append(set->link);
    return set;
}

void SoundChannels::freeScript(SoundScript* script)
{
    for (SoundScriptEntry* entry : script->entries) {
        if (entry->voice) {
            entry->voice->stop();
            entry->voice->release();
        }
        entry->reset();
        freeEntryList.append(entry->link);
    }
    // A script has two links: link for the manager's lists and setLink for its set's lists.
    // Appending link below moves it from used to free, but setLink joins no new list and has to be
    // taken out explicitly.
    script->setLink.unlink();
    script->reset();
    freeScriptList.append(script->link);
}

void SoundChannels::freeSet(SoundSet* set)
{
    // Must come first: it stops the voices and returns playing scripts to availableScripts, where
    // the loop below finds them.
    set->stop();
    while (SoundScript* script = set->availableScripts.first())
        freeScript(script);
    set->reset();
    set->manager = nullptr;
    freeSetList.append(set->link);
}

SoundScript* SoundChannels::allocateScript(SoundSet* set)
{
    SoundScript* script = freeScriptList.first();
    if (!script)
        return nullptr;
    script->reset();
    script->set = set;
    usedScripts.append(script->link);
    set->availableScripts.append(script->setLink);
    // reset() has given the script probability 1, which must be in the total before
    // setScriptProbability() applies a difference.
    set->totalProbability += script->probability;
    return script;
}

SoundScriptEntry* SoundChannels::allocateEntry(SoundScript* script)
{
    SoundScriptEntry* entry = freeEntryList.first();
    if (!entry)
        return nullptr;
    entry->reset();
    usedEntries.append(entry->link);
    // The order of allocation is the order of playing.
    script->entries.push_back(entry);
    return entry;
}

void SoundChannels::readSetFromTable(const LuaRef& table, SoundSet* set)
{
    set->selectionMode = tableInteger(table, "alterationFlags", 0.0f);
    set->priority = tableInteger(table, "priority", 0.0f);
    set->channel = channelFromName(table.getString("channel", "fx"));
    set->maxSoundsPerChannel = tableInteger(table, "maxSoundsPerChannel", 1.0f);
    LuaRef scripts(table);
    if (!scripts.descend("scripts"))
        return;
    for (int n = 0;; ++n) {
        LuaRef scriptTable;
        if (scripts.getChildTable(n, scriptTable) != n || scriptTable.empty())
            break; // past the last table (the count of tables seen may equal n)
        SoundScript* script = allocateScript(set);
        // With the pool used up the rest of the table is skipped, and the scripts read so far stay
        // in the set.
        if (!script)
            break;
        set->setScriptProbability(script, scriptTable.getFloat("probability", 1.0f));
        script->volumeOffset = scriptTable.getFloat("masterVolume", 0.0f);
        for (int m = 0;; ++m) {
            LuaRef entryTable;
            if (scriptTable.getChildTable(m, entryTable) != m || entryTable.empty())
                break;
            SoundScriptEntry* entry = allocateEntry(script);
            if (!entry)
                break;
            entry->enabled = 1; // a fresh entry is disabled, and a disabled entry never plays
            entry->startTime = entryTable.getFloat("startTime", 0.0f);
            entry->envelope[0] = entryTable.getFloat("attack", 0.0f);
            entry->envelope[1] = entryTable.getFloat("decay", 0.0f);
            entry->envelope[2] = entryTable.getFloat("sustain", 0.0f);
            entry->envelope[3] = entryTable.getFloat("release", 0.0f);
            entry->volume = entryTable.getFloat("volume", 0.0f);
            entry->volumeShift = entryTable.getFloat("volumeShift", 0.0f);
            entry->stopTrigger = entryTable.getBool("stopTrigger", false) ? 1 : 0;
            entry->looped = entryTable.getBool("looped", false) ? 1 : 0;
            entry->pitchShift = entryTable.getFloat("pitchShift", 0.0f);
            entry->pitchOffset = entryTable.getFloat("pitchOffset", 0.0f);
            entry->is3D = entryTable.getBool("is3d", false) ? 1 : 0;
            // Reads just the fields for the chosen kind; start() likewise applies either the
            // distances and fades or the pan.
            if (entry->is3D) {
                entry->minDistance = entryTable.getFloat("distanceMin", 0.0f);
                entry->maxDistance = entryTable.getFloat("distanceMax", 10000.0f);
                entry->fadeInTime = entryTable.getFloat("fadeInTime", 1.0f);
                entry->fadeOutTime = entryTable.getFloat("fadeOutTime", 1.0f);
            } else {
                entry->pan = entryTable.getFloat("pan", 0.0f);
            }
            const char* name = entryTable.getString("sound", "");
            // Without a sound name the definition stays null, and playEntry() returns false on
            // reaching this entry.
            entry->definition =
                name && name[0] ? soundDefinition(ResourceManager::find(name, kSoundDefinitionTag)) : nullptr;
        }
    }
}
