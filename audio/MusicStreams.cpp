/*
 * Plays queued music through one ring buffer, filled from a resource file block by block. A record
 * moves from freeList to queuedList, is current while its data is read and written, joins
 * playingList when it gets its place in the ring, and returns to freeList once its end has been
 * played. The task calls update each tick to advance all this; queue, play and stopAll only leave
 * records and marks for it to act on. Positions are byte offsets modulo ringLength, and a
 * ringLength of 0 means there is no ring.
 */
#include "audio/MusicStreams.h"

#include "audio/AudioBus.h"
#include "audio/AudioClock.h"
#include "audio/StreamingLowLevel.h"
#include "core/Disk.h"
#include "core/Language.h"
#include "core/NameTable.h"
#include "core/ResourceFile.h"
#include "core/ResourceImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr ResourceTag kMusicStreamTag = makeResourceTag("musc");
constexpr s32 kWriteGap = 4095;   // bytes kept free before the play cursor
constexpr s32 kLargeWrite = 8192; // smaller writes wait while this much is ahead
constexpr f32 kSilentDecibels = -100.0f;
constexpr f32 kShutdownFade = 1.0f;

// One buffer serves all streams, so a new read waits until every byte of the last one has been
// written to the ring.
u8 readBuffer[kMusicReadBufferSize];

CheckedResourceLoadHook musicStreamLoadHook(kMusicStreamTag, "music stream", checkMusicStreamHeader);

// Whether a cursor that moved from a to b passed p: p in the circular interval (a, b].
bool passed(s32 p, s32 a, s32 b)
{
    // In a ring of 100, moving from 90 to 10 passes 95 and 5 but not 50; moving from 10 to 20
    // passes 20 but not 10. With a equal to b nothing is passed.
    return ((a < p) ^ (b < p) ^ (b < a)) != 0;
}

f32 framesToSeconds(s64 frames, s32 rate)
{
    return rate > 0 ? f32(f64(frames) / f64(rate)) : 0.0f;
}

} // namespace

const char* checkMusicStreamHeader(const void* data, u32 dataSize)
{
    if (dataSize < sizeof(MusicStreamHeader))
        return "shorter than its record";
    MusicStreamHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.formatCode != kMusicFormatPcm8 && header.formatCode != kMusicFormatPcm16)
        return "unknown format code";
    if (header.channelCount == 0)
        return "no channels";
    // The player casts the rate to s32, so larger values are refused.
    if (header.sampleRate == 0 || header.sampleRate > 0x7FFFFFFF)
        return "sample rate out of range";
    return nullptr;
}

MusicStreams::StreamTask::StreamTask(MusicStreams* player)
    : Task(Scheduler::instance(), kMusicStreamsTaskGroup), owner(player)
{}

void MusicStreams::StreamTask::run()
{
    owner->update();
    // Keeps the task going tick after tick until shutdown unlinks it.
    scheduleAt(scheduler->currentTick + 1);
}

MusicStreams::MusicStreams() : bus(AudioBus::get(BUS_MUSIC)), fadeClock(audioClockNow()), task(this)
{
    for (MusicStreamRecord& record : records)
        freeList.append(record.link);
}

MusicStreams::~MusicStreams()
{
    task.unlink();
    queuedList.clear();
    playingList.clear();
    freeList.clear();
}

MusicStreams& MusicStreams::instance()
{
    static MusicStreams player;
    return player;
}

const char* MusicStreams::streamsFileName(bool demoDataSet, s32 language)
{
    if (demoDataSet)
        return "demomusic.res";
    if (language == kLanguageGerman || language == kLanguageSpanish || language == kLanguageSwedish)
        return "streams_gerspaswe.res";
    return "streams.res";
}

void MusicStreams::init(const char* fileName)
{
    // A second call while a file is held changes nothing. The file is kept open because issueRead
    // reads it piece by piece.
    if (streamsFile)
        return;
    streamsFile = loadResourceFile(fileName, kLoadKeepOpen, true, nullptr);
    streaming_lowlevel::createMusicGroup();
    task.scheduleNow();
}

void MusicStreams::shutdown()
{
    task.unlink(); // init schedules it again
    if (!streamsFile || streamsFile->state() != RESOURCE_FILE_LOADED) {
        if (streamsFile)
            streamsFile->release();
        streamsFile = nullptr;
        return;
    }
    stopAll(kShutdownFade);
    streamsFile->release();
    streamsFile = nullptr;
    // The records point into the file's data, which has just gone: no stream may be looked at
    // again, so every one is given back and the ring let go.
    dropAllStreams();
}

void MusicStreams::dropAllStreams()
{
    // A current record that is already in playingList is given back by the loop below; one in no
    // list has to be returned here.
    if (current && current->selfLinked())
        giveBack(current);
    current = nullptr;
    while (MusicStreamRecord* r = queuedList.first())
        giveBack(r);
    while (MusicStreamRecord* r = playingList.first())
        giveBack(r);
    active = 0;
    zeroCounters();
    readInFlight = 0; // the file's close cancelled it
    writePending = 0;
    stopAfterWrite = 0;
    started = 0;
    level = 0.0f;
    streaming_lowlevel::stopChannel();
    streaming_lowlevel::releaseStream();
    ringLength = 0;
}

MusicStreamRecord* MusicStreams::takeFree()
{
    MusicStreamRecord* record = freeList.first();
    if (record)
        record->link.unlink();
    return record;
}

void MusicStreams::giveBack(MusicStreamRecord* record)
{
    // Appending moves the record out of the list it was in, which lets the loops in dropAllStreams
    // end.
    freeList.append(record->link);
}

bool MusicStreams::queue(const char* name)
{
    const NameTable* directory = streamsFile ? streamsFile->directory() : nullptr;
    if (!directory || !name)
        return false;
    const ResourceDirectoryEntry* entry = ResourceDirectory::find(directory, name);
    if (!entry || entry->tag != kMusicStreamTag || entry->data.isNone())
        return false;
    // Taken after the other checks, so a refused name costs no record.
    MusicStreamRecord* record = takeFree();
    if (!record)
        return false;
    record->name.assign(name);
    record->done = 0;
    record->stopRequested = 0;
    record->mayStart = mayStart;
    record->endPosition = 0;
    record->header = reinterpret_cast<const MusicStreamHeader*>(entry->data.get());
    queuedList.append(record->link);
    active += 1;
    return true;
}

void MusicStreams::stopAll(f32 newFadeTime)
{
    fadeTime = newFadeTime;
    // A repeated stop leaves the running fade's clock alone and changes only its length.
    if (target != 0.0f) {
        fadeClock = audioClockNow();
        target = 0.0f;
    }
    // Streams queued from now on wait for the next play.
    mayStart = 0;
    for (MusicStreamRecord* r = queuedList.first(); r; r = queuedList.after(r->link))
        r->stopRequested = 1;
    if (current)
        current->stopRequested = 1;
    for (MusicStreamRecord* r = playingList.first(); r; r = playingList.after(r->link))
        r->stopRequested = 1;
}

void MusicStreams::play(f32 newFadeTime)
{
    // Gives permission only; beginFadeIn starts the music in an update once the first stream is in
    // playingList.
    startFadeTime = newFadeTime;
    mayStart = 1;
    for (MusicStreamRecord* r = queuedList.first(); r; r = queuedList.after(r->link))
        r->mayStart = 1;
    if (current && !current->stopRequested)
        current->mayStart = 1;
    for (MusicStreamRecord* r = playingList.first(); r; r = playingList.after(r->link))
        r->mayStart = 1;
}

void MusicStreams::setTrims(f32 a, f32 b)
{
    trimA = a;
    trimB = b;
}

f32 MusicStreams::secondsQueued() const
{
    f32 seconds = 0.0f;
    if (ringLength > 0)
        seconds += framesToSeconds(streaming_lowlevel::bytesToFrames(ringMod(writePosition - playPosition),
                                                                     formatCode, channelCount),
                                   sampleRate);
    if (current) {
        const MusicStreamHeader& h = *current->header;
        // A pending write is counted here until commitWrite raises consumed and writePosition
        // together, which moves it to the ring's share, so no byte counts twice.
        const s64 left = s64(remaining) + buffered - consumed;
        const s32 bytes = s32(std::min<s64>(left, 0x7FFFFFFF));
        seconds += framesToSeconds(streaming_lowlevel::bytesToFrames(bytes, h.formatCode, h.channelCount),
                                   s32(h.sampleRate));
    }
    for (MusicStreamRecord* r = queuedList.first(); r; r = queuedList.after(r->link)) {
        const MusicStreamHeader& h = *r->header;
        const s32 bytes = s32(std::min<u32>(h.dataSize, 0x7FFFFFFF));
        seconds += framesToSeconds(streaming_lowlevel::bytesToFrames(bytes, h.formatCode, h.channelCount),
                                   s32(h.sampleRate));
    }
    return seconds;
}

void MusicStreams::onReadDone(s32 bytesRead)
{
    // No data ends the stream: with all three counters at 0, writeMusic lets it go.
    if (bytesRead <= 0) {
        remaining = 0;
        buffered = 0;
        consumed = 0;
    } else {
        // Reads are rounded up to 32 bytes, so the last may bring more than the stream holds: with
        // 100 left and 128 read, n is 100.
        const u32 n = std::min(remaining, u32(bytesRead));
        remaining -= n;
        readOffset += n;
        buffered = s32(n);
        consumed = 0;
    }
    readInFlight = 0;
}

s32 MusicStreams::ringMod(s32 value) const
{
    if (ringLength <= 0)
        return 0;
    // The remainder takes the sign of value: in a ring of 1000, -1 gives -1 and then 999.
    const s32 m = value % ringLength;
    return m < 0 ? m + ringLength : m;
}

bool MusicStreams::formatMatchesRing(const MusicStreamHeader& h) const
{
    return h.formatCode == formatCode && h.channelCount == channelCount && s32(h.sampleRate) == sampleRate &&
           std::memcmp(h.formatData, formatData, sizeof formatData) == 0;
}

void MusicStreams::zeroCounters()
{
    readOffset = 0;
    remaining = 0;
    buffered = 0;
    consumed = 0;
}

// The current stream leaves the player; freeRecord also returns its record.
void MusicStreams::dropCurrent(bool freeRecord)
{
    // Without freeRecord the record stays in playingList, and retire returns it later.
    if (freeRecord && current) {
        giveBack(current);
        active -= 1;
    }
    current = nullptr;
    zeroCounters();
}

void MusicStreams::takeNext()
{
    if (current)
        return;
    // Before the music starts, stopped streams are discarded; while it sounds, fade-out included,
    // they are still fed to the ring.
    if (!started) {
        while (MusicStreamRecord* head = queuedList.first()) {
            if (!head->stopRequested)
                break;
            if (playingList.empty()) {
                giveBack(head);
                active -= 1;
            } else {
                // Goes behind the playing records, so that retire frees it in its turn.
                head->done = 1;
                playingList.append(head->link);
            }
        }
    }
    MusicStreamRecord* next = queuedList.first();
    if (!next)
        return;
    next->link.unlink();
    current = next;
    readOffset = next->header->dataOffset;
    remaining = next->header->dataSize;
    buffered = 0;
    consumed = 0;
    // A mismatch holds writeMusic back until the ring has run empty and is released; setUpRing
    // then makes one in the new format.
    if (ringLength > 0)
        formatMatches = formatMatchesRing(*next->header) ? 1 : 0;
}

void MusicStreams::issueRead()
{
    if (!current || readInFlight || consumed < buffered || remaining == 0 || !streamsFile)
        return;
    // Rounded in 64 bits, since adding 31 near the u32 limit would wrap; 100 becomes 128.
    const u64 rounded = (u64(remaining) + 31) & ~u64(31);
    const s32 size = s32(std::min<u64>(rounded, kMusicReadBufferSize));
    readInFlight = 1; // before the read: its completion may come inside the call
    streamsFile->read(readOffset, readBuffer, size, bindCallback(this, &MusicStreams::onReadDone));
}

void MusicStreams::setUpRing()
{
    if (ringLength > 0 || !current)
        return;
    const MusicStreamHeader& h = *current->header;
    if (!streaming_lowlevel::setupStream(h.formatCode, h.channelCount, s32(h.sampleRate))) {
        // A stream whose format cannot be set up is given up, and takeNext moves on in the next
        // update.
        dropCurrent(true);
        return;
    }
    ringLength = streaming_lowlevel::getBufferSize();
    previousPlay = playPosition = writePosition = silenceEnd = 0;
    formatCode = h.formatCode;
    channelCount = h.channelCount;
    sampleRate = s32(h.sampleRate);
    std::memcpy(formatData, h.formatData, sizeof formatData);
    formatMatches = 1;
    // -1 marks an end not yet known, which keeps retire from comparing it with the play cursor.
    current->endPosition = -1;
    playingList.append(current->link);
}

void MusicStreams::updatePlayPosition()
{
    s32 safe = 0, position = 0;
    if (!streaming_lowlevel::getPlayPosition(&safe, &position))
        return;
    previousPlay = playPosition;
    playPosition = position;
    // When playback has overtaken the written data, writing resumes at safe and not behind the
    // cursor. The end of the silence follows the same rule.
    if (passed(writePosition, previousPlay, safe))
        writePosition = safe;
    if (passed(silenceEnd, previousPlay, safe))
        silenceEnd = safe;
}

void MusicStreams::retire()
{
    if (!started && current && current->stopRequested) {
        // The completion sets the shared counters, which would by then belong to the next stream.
        if (readInFlight)
            return;
        if (current->selfLinked())
            playingList.append(current->link);
        if (writePending) {
            // commitWrite books the write later in this update and the next update drops the
            // stream; until then the flag keeps writeMusic from adding more.
            stopAfterWrite = 1;
        } else {
            dropCurrent(false);
            stopAfterWrite = 0;
        }
    }
    // Records end in list order, so the first one still sounding ends the walk.
    for (MusicStreamRecord* r = playingList.first(); r && r != current;) {
        // Fetched first, because giveBack relinks r.
        MusicStreamRecord* next = playingList.after(r->link);
        bool free = false;
        if (r->done)
            free = true;
        else if (r->stopRequested && !started)
            free = true;
        else if (r->endPosition == -1)
            break;
        else if (passed(r->endPosition, previousPlay, playPosition))
            free = true;
        else
            break;
        if (free) {
            giveBack(r);
            active -= 1;
        }
        r = next;
    }
}

void MusicStreams::commitWrite()
{
    if (!writePending)
        return;
    writePending = 0;
    // 0 stands for silence from padSilence, which has already moved silenceEnd and adds no music.
    if (lastWritten == 0)
        return;
    consumed += lastWritten;
    const s32 newWrite = ringMod(writePosition + lastWritten);
    // When music overwrites the end of the silence, that end moves along. In a ring of 1000, 300
    // bytes written at 900 lead to 200: a silenceEnd of 950 or 100 becomes 200, while one of 500
    // stays.
    const bool inside = writePosition <= newWrite ? silenceEnd >= writePosition && silenceEnd <= newWrite
                                                  : silenceEnd >= writePosition || silenceEnd <= newWrite;
    if (inside)
        silenceEnd = newWrite;
    writePosition = newWrite;
}

void MusicStreams::writeMusic()
{
    if (readInFlight || writePending || stopAfterWrite)
        return;
    if (consumed >= buffered) {
        if (current && remaining == 0) {
            // No data is left, so the end is now known, and retire can free the record when the
            // play cursor passes it.
            current->endPosition = writePosition;
            // A stream that never reached the ring (no data, or its first read failed) still has
            // to be retired, or its record would be lost to the pool.
            if (current->selfLinked())
                playingList.append(current->link);
            dropCurrent(false);
        }
        return;
    }
    if (!formatMatches || ringLength <= 0)
        return;
    // Equal cursors mean an empty ring, so a write has to stop short of the play cursor. In a ring
    // of 65536 with both at 0, space is 65535 - 4095 = 61440.
    const s32 space = ringMod(playPosition - writePosition - 1) - kWriteGap;
    if (space <= 0)
        return;
    const s32 left = buffered - consumed;
    const s32 n = std::min(left, space);
    // A small write is put off while enough is ahead, unless it empties the buffer.
    if (left > space && ringMod(writePosition - playPosition) >= kLargeWrite && n < kLargeWrite)
        return;
    if (current && current->selfLinked()) {
        current->endPosition = -1;
        playingList.append(current->link);
    }
    const s32 written = streaming_lowlevel::write(writePosition, readBuffer + consumed, n);
    if (written <= 0) {
        // With the counters at 0, the next writeMusic ends the stream.
        remaining = 0;
        buffered = 0;
        consumed = 0;
        return;
    }
    writePending = 1;
    lastWritten = written;
}

void MusicStreams::beginFadeIn()
{
    if (started || playingList.empty())
        return;
    MusicStreamRecord* head = playingList.first();
    if (head->stopRequested || !head->mayStart)
        return;
    fadeTime = startFadeTime;
    fadeClock = audioClockNow();
    started = 1;
    target = 1.0f;
}

void MusicStreams::padSilence()
{
    // Keeps at least kLargeWrite bytes ahead of the cursor filled, so that running out of music
    // gives silence and not old ring data.
    if (writePending || ringMod(silenceEnd - playPosition) >= kLargeWrite)
        return;
    const s32 length = ringMod(playPosition - silenceEnd - 1) - kWriteGap;
    const s32 written = streaming_lowlevel::writeSilence(silenceEnd, length);
    if (written > 0) {
        writePending = 1;
        lastWritten = 0;
        silenceEnd = ringMod(silenceEnd + written);
    }
}

void MusicStreams::stepFade()
{
    if (level == target)
        return;
    // The share of the full range for the elapsed time: 0.1 s of a 2 s fade moves 0.05. A fade
    // time of 0 jumps at once.
    const f32 t = fadeTime == 0.0f ? 1.0f : f32(audioSecondsSince(&fadeClock)) / fadeTime;
    fadeClock = audioClockNow();
    // The clamp makes level reach 0 or 1 exactly, which the equality tests here and in endFadeOut
    // need.
    level = std::clamp(level + (target > level ? t : -t), 0.0f, 1.0f);
}

void MusicStreams::applyVolume(bool forced)
{
    // A level of 0.5 is about -6 dB; 0 has no logarithm and takes the floor.
    const f32 levelDb = level == 0.0f ? kSilentDecibels : 20.0f * std::log10(level);
    const f32 t = levelDb + AudioBus::effectiveVolume(bus);
    const f32 a = std::clamp(t + trimA, kSilentDecibels, 0.0f);
    const f32 b = std::clamp(t + trimB, kSilentDecibels, 0.0f);
    if (forced || a != lastA || b != lastB) {
        streaming_lowlevel::setVolumeDb(a, b);
        lastA = a;
        lastB = b;
    }
}

void MusicStreams::endFadeOut()
{
    if (target != 0.0f)
        return;
    if (level == 0.0f) {
        // From here on takeNext and retire may discard the stopped streams.
        started = 0;
        return;
    }
    // The record next to be heard decides: playing ones come first, then the current one, then the
    // queue.
    MusicStreamRecord* first = !playingList.empty() ? playingList.first()
                               : current            ? current
                                                    : queuedList.first();
    if (!first || !first->stopRequested) {
        level = 0.0f; // new music arrived during the fade-out
        started = 0;
    }
}

// The order matters: the play cursor is refreshed before retire compares ends with it, and
// commitWrite books the last write before writeMusic may make another. The channel state is read
// once, so a channel stopped here has its ring released in a later update.
void MusicStreams::update()
{
    takeNext();
    issueRead();
    setUpRing();
    const bool channelPlays = streaming_lowlevel::getState() == 2;
    if (channelPlays)
        updatePlayPosition();
    retire();
    commitWrite();
    writeMusic();
    beginFadeIn();
    if (channelPlays) {
        padSilence();
        stepFade();
        applyVolume(false);
        if (playingList.empty() || halted)
            streaming_lowlevel::stopChannel();
    } else {
        // Starts only when committed music lies in the ring, with silence behind it and the volume
        // already set.
        if (started && ringLength > 0 && writePosition != playPosition && !playingList.empty() && !halted) {
            padSilence();
            applyVolume(true);
            streaming_lowlevel::play();
        }
        // Letting the ring go allows setUpRing to choose another format.
        if (ringLength > 0 && playingList.empty()) {
            streaming_lowlevel::releaseStream();
            ringLength = 0;
        }
    }
    endFadeOut();
}
