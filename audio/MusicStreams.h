// The music stream player: named streams of one resource file that stays open, played one after
// another without gaps. Each stream is a 'musc' record in the file's directory whose raw PCM is
// read asynchronously from the file's streamed data in chunks of at most 32 KB and copied into
// the two-second ring of the stream output ahead of the play cursor. The player notices when the
// cursor has passed a stream's end and frees it, and fades the music in and out. One static
// object, which is also a task of group 20 of the process-wide scheduler.
#pragma once

#include "audio/AudioList.h"
#include "core/Scheduler.h"
#include "core/String.h"
#include "core/Types.h"

class ResourceFile;
struct AudioBus;

// A 'musc' resource, as read; the load hook refuses a shorter one, no channels, no rate or an
// unknown format code. The sample data lie in the file's streamed data at dataOffset.
struct MusicStreamHeader {
    u16 formatCode; // 0: 8-bit PCM, 1: 16-bit PCM
    u16 channelCount;
    u32 sampleRate;    // Hz
    u32 dataSize;      // bytes
    u32 dataOffset;    // from the streamed-data base of the file
    u8 formatData[92]; // compared as a whole between streams, not interpreted
};
static_assert(sizeof(MusicStreamHeader) == 108);

// Null when the 'musc' record of dataSize bytes is sound; else what is wrong with it.
const char* checkMusicStreamHeader(const void* data, u32 dataSize);

constexpr int kMusicStreamRecords = 16;
constexpr u32 kMusicReadBufferSize = 32768;
constexpr int kMusicStreamsTaskGroup = 20;

struct MusicStreamRecord {
    bool selfLinked() const { return !link.isLinked(); }

    // In exactly one of the free list, the queue and the playing list; self-linked while it is
    // the current stream before its first write.
    AudioLink<MusicStreamRecord> link{this};
    FixedString<260> name;
    const MusicStreamHeader* header = nullptr;
    u8 done = 0; // stopped before it was ever read
    u8 stopRequested = 0;
    u8 mayStart = 0;
    s32 endPosition = 0; // ring position where its data end; -1 while data are still written
};

class MusicStreams {
public:
    MusicStreams(); // the music bus, 16 free records, a task of group 20 (not queued)
    ~MusicStreams();
    MusicStreams(const MusicStreams&) = delete;
    MusicStreams& operator=(const MusicStreams&) = delete;

    static MusicStreams& instance();
    // "demomusic.res" on the demo data set, "streams_gerspaswe.res" for German, Spanish and
    // Swedish, else "streams.res".
    static const char* streamsFileName(bool demoDataSet, s32 language);

    // Loads the streams file (kept open, waiting), makes the music group and queues the task.
    void init(const char* streamsFile);
    // Stops everything with a one-second fade and releases the file; the streams, whose records
    // lie in the file, are dropped with it.
    void shutdown();

    bool queue(const char* name);
    void stopAll(f32 fadeTime);
    void play(f32 fadeTime);
    s32 activeCount() const { return active; }
    bool isHalted() const { return halted != 0; }
    void setHalted(bool flag) { halted = flag ? 1 : 0; }
    void setTrims(f32 a, f32 b);
    void setBus(AudioBus* newBus) { bus = newBus; }
    f32 secondsQueued() const;
    void onReadDone(s32 bytesRead);
    void update();

    // The request pool: the first free record, self-linked, or null; and its way back.
    MusicStreamRecord* takeFree();
    void giveBack(MusicStreamRecord* record);

    MusicStreamRecord* currentRecord() const { return current; }
    ResourceFile* file() const { return streamsFile; }
    f32 fadeLevel() const { return level; }
    f32 fadeTarget() const { return target; }
    bool isStarted() const { return started != 0; }
    int playingCount() const { return playingList.count(); }
    int queuedCount() const { return queuedList.count(); }

private:
    void takeNext();
    void issueRead();
    void setUpRing();
    void updatePlayPosition();
    void retire();
    void commitWrite();
    void writeMusic();
    void beginFadeIn();
    void padSilence();
    void stepFade();
    void applyVolume(bool forced);
    void endFadeOut();
    void dropCurrent(bool freeRecord);
    void dropAllStreams();
    void zeroCounters();
    s32 ringMod(s32 value) const;
    bool formatMatchesRing(const MusicStreamHeader& header) const;

    class StreamTask final : public Task {
    public:
        explicit StreamTask(MusicStreams* owner);
        void run() override;

        MusicStreams* owner;
    };

    AudioBus* bus;                       // not owned
    ResourceFile* streamsFile = nullptr; // owned while loaded
    MusicStreamRecord records[kMusicStreamRecords];
    AudioList<MusicStreamRecord> freeList;
    u8 mayStart = 0;
    s32 active = 0;
    AudioList<MusicStreamRecord> queuedList;
    MusicStreamRecord* current = nullptr;
    u32 readOffset = 0;
    u32 remaining = 0;
    u8 readInFlight = 0;
    s32 buffered = 0;
    s32 consumed = 0;
    u8 started = 0;
    AudioList<MusicStreamRecord> playingList;
    s32 formatCode = 0;
    s32 channelCount = 0;
    s32 sampleRate = 0;
    u8 formatData[92] = {};
    u8 formatMatches = 0;
    u8 writePending = 0;
    u8 stopAfterWrite = 0;
    s32 lastWritten = 0;
    s32 ringLength = 0;
    s32 previousPlay = 0;
    s32 playPosition = 0;
    s32 writePosition = 0;
    s32 silenceEnd = 0;
    f32 startFadeTime = 0.0f;
    f32 level = 0.0f;
    f32 target = 0.0f;
    f32 fadeTime = 0.0f;
    u64 fadeClock;
    u8 halted = 0;
    f32 trimA = 0.0f;
    f32 trimB = 0.0f;
    f32 lastA = 0.0f;
    f32 lastB = 0.0f;
    StreamTask task;
};
