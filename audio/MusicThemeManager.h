// Music themes: levels and menus play themes, small graphs of segments, each segment one stream
// of the streams file. When the music is about to run out (less than 0.75 s queued) the manager
// queues one of the segments the current one may lead to, at random, so the music continues
// without a gap; a segment may be followed by a silent pause, lead back to the previous theme or
// stop the music. A change of theme can fade the old one out and the new one in and start the new
// theme at a segment chosen for that change. A stack of recently requested themes lets scripts go
// back. Themes come from script tables. One static object, a task of group 5 of the process-wide
// scheduler, driving the music stream player.
#pragma once

#include "core/Scheduler.h"
#include "core/String.h"
#include "core/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MusicStreams;

using MusicName = FixedString<260>;
// Key (a theme id) -> a segment to start that theme with; several per key allowed.
using MusicChangeMap = std::multimap<std::string, std::string>;

struct MusicSegment {
    MusicName id;
    MusicName resource;                  // the stream played for it
    std::vector<MusicName> transitionTo; // next segments, "previousMusic" or "stopMusic"; empty: last
    MusicChangeMap onChangeThemes;
    f32 pause = 0.0f; // seconds of silence before the next segment; never negative
};

struct MusicTheme {
    MusicSegment* findSegment(const char* name) const;

    MusicName id;
    MusicName startSegment;
    MusicName endSegment;
    std::map<std::string, std::unique_ptr<MusicSegment>> segments; // by name
    MusicChangeMap onChangeThemes;
    bool fadeTransition = false;
    f32 fadeOut = 0.0f;
    f32 fadeIn = 0.0f;
    bool randomStart = false;
    MusicSegment* currentSegment = nullptr; // queued last; null when none or after the last
};

// States of the request machine.
enum MusicThemeState : s32 {
    THEME_STOPPED = 0,
    THEME_START_REQUESTED = 1,
    THEME_FADE_OUT_REQUESTED = 2,
    THEME_FADING_OUT = 3,
    THEME_PLAYING = 4,
    THEME_END_REQUESTED = 5,
    THEME_ENDING = 6,
    THEME_SEGMENT_PAUSE = 7,
};

constexpr f32 kMusicRunningOut = 0.75f;  // seconds queued below which the next segment is due
constexpr f32 kSegmentPauseFade = 0.25f; // seconds
constexpr int kMusicThemeTaskGroup = SCHED_BEFORE_CRITTER;
extern const char* const kPreviousMusic; // "previousMusic"
extern const char* const kStopMusic;     // "stopMusic"

// Called with each segment the next-segment step queues; null by default.
using MusicSegmentHook = void (*)(const MusicSegment& segment);
extern MusicSegmentHook musicSegmentHook;

struct MusicFader {
    f32 level = 1.0f;
    f32 end = 0.0f;
    f32 delta = 0.0f;
    f32 elapsed = 0.0f;
    f32 duration = 0.0f;
};

class MusicThemeManager {
public:
    explicit MusicThemeManager(MusicStreams* streams); // not owned
    ~MusicThemeManager();
    MusicThemeManager(const MusicThemeManager&) = delete;
    MusicThemeManager& operator=(const MusicThemeManager&) = delete;

    static MusicThemeManager& instance(); // over MusicStreams::instance()

    // Attaches the task to the process-wide scheduler for the next tick.
    void start();
    // Reads the array of theme tables at the dotted global path; false only when the path does
    // not name a table.
    bool load(const char* path);
    void play(const char* name);
    void playPrevious();
    void endTheme();
    void stop(f32 fadeTime);
    void pause(f32 fadeTime);
    void resume(f32 fadeTime);
    void setVolume(f32 decibels, f32 fadeTime);
    void unloadTheme(const char* name); // the record stays valid until unloadAll
    // Destroys every theme; the current and previous themes are dropped and the state is 0.
    void unloadAll();
    // The music's end: every theme and request goes, the fader and volume are as at start and
    // the task leaves its scheduler; start() attaches it again.
    void shutdown();
    // Ticks the process-wide scheduler while streams are active and the fade runs.
    void waitForFade();
    void update();

    MusicTheme* findTheme(const char* name) const;
    s32 state = THEME_STOPPED;
    s32 savedState = THEME_STOPPED;
    MusicTheme* currentTheme = nullptr;
    MusicTheme* previousTheme = nullptr;
    std::vector<MusicName> stack; // most recent last
    f32 volume = 1.0f;            // linear gain
    MusicFader fader;
    u8 fading = 0;
    u64 pauseClock = 0;
    f32 pauseLength = 0.0f;
    u8 haltAtEnd = 0;
    u8 resuming = 0;

private:
    enum Resolution { RESOLVED_THEME, RESOLVED_SPECIAL, RESOLVED_NOTHING };

    class ThemeTask final : public Task {
    public:
        explicit ThemeTask(MusicThemeManager* owner);
        void run() override;

        MusicThemeManager* owner;
    };

    void fadeTo(f32 level, f32 time);
    bool aboutToRunOut() const;
    bool streamsActive() const;
    Resolution resolveTop();
    void startTheme(MusicTheme& theme);
    void changeTheme(MusicTheme* from, MusicTheme& to);
    void nextSegment(MusicTheme& theme);
    void endSegment(MusicTheme& theme);
    bool queueSegment(MusicTheme& theme, MusicSegment& segment);
    void pickRandomStart(MusicTheme& theme);
    void loadChangeList(const std::string& path, MusicChangeMap& into);
    void loadSegments(const std::string& themePath, MusicTheme& theme);
    void removeFromStack(const char* name);

    MusicStreams* streams; // not owned
    std::map<std::string, std::unique_ptr<MusicTheme>> themes;
    std::vector<std::unique_ptr<MusicTheme>> unloaded; // out of the table, maybe still current
    ThemeTask task;
};
