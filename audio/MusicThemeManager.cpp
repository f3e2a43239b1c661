/*
 * Plays scripted music themes: theme tables are read from Lua, requested names are kept on a
 * stack, and segments are handed to the stream player shortly before the queued music runs out.
 * Requests mostly just change the stack, the fader and the state; the switch itself happens in
 * update, which the task runs on every tick once start has queued it. There the fader moves first,
 * then a running pause, resume or stop fade holds everything else back, and only then does the
 * state machine step. The current and previous theme and each theme's current segment are plain
 * pointers into objects owned by the theme maps, so unloading has to respect them.
 */
#include "audio/MusicThemeManager.h"

#include "audio/AudioClock.h"
#include "audio/MusicStreams.h"
#include "core/Random.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// These two names are accepted in place of a theme name on the stack and in place of a segment
// name in a segment's transitionTo list.
const char* const kPreviousMusic = "previousMusic";
const char* const kStopMusic = "stopMusic";
// Called by nextSegment just before the chosen segment is queued; theme starts, theme changes and
// end segments do not pass through it.
MusicSegmentHook musicSegmentHook = nullptr;

namespace {

// Floor for the fader level before the logarithm: 20 * log10(0.0001) is -80 dB, whereas a level of
// zero would give minus infinity.
constexpr f32 kQuietestTrim = 0.0001f;

// A dotted path or key built from a format: the paths are as long as the scripts make them.
std::string formatted(const char* format, const std::string& path, int i = 0)
{
    // The first pass only measures. A format without a %d simply ignores the extra argument, and a
    // negative length, which reports an error, becomes an empty text.
    const int length = std::snprintf(nullptr, 0, format, path.c_str(), i);
    std::string text(size_t(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, path.c_str(), i);
    return text;
}

// List entries are read by their number written as text, counting from "1" as Lua does.
std::string keyOf(int i)
{
    char key[16];
    std::snprintf(key, sizeof key, "%d", i);
    return key;
}

// The table at the dotted global path, or false.
bool tableAt(const std::string& path, LuaRef& out)
{
    out.setGlobals();
    return out.descend(path.c_str());
}

// Keys are cut the same way when stored and when looked up, so an overlong name still finds its
// entry; two names that agree in their first 259 characters count as the same.
std::string limited(const char* text)
{
    return MusicName(text).c_str(); // names keep at most 259 characters
}

// A random value of the key's entries, uniform; null when the key has none.
const std::string* randomEntry(const MusicChangeMap& map, const char* key)
{
    // The result points into the map and holds only while that entry stays there.
    const auto range = map.equal_range(limited(key));
    const u32 count = u32(std::distance(range.first, range.second));
    if (count == 0)
        return nullptr;
    auto it = range.first;
    std::advance(it, randomInt(count));
    return &it->second;
}

} // namespace

MusicSegment* MusicTheme::findSegment(const char* name) const
{
    auto found = segments.find(limited(name));
    return found == segments.end() ? nullptr : found->second.get();
}

MusicThemeManager::ThemeTask::ThemeTask(MusicThemeManager* manager)
    : Task(Scheduler::instance(), kMusicThemeTaskGroup), owner(manager)
{}

// Puts itself back for the next tick after each update, so a single scheduleAt in start keeps it
// going until the task is unlinked.
void MusicThemeManager::ThemeTask::run()
{
    owner->update();
    scheduleAt(scheduler->currentTick + 1);
}

MusicThemeManager::MusicThemeManager(MusicStreams* player) : streams(player), task(this) {}

MusicThemeManager::~MusicThemeManager()
{
    task.unlink();
}

MusicThemeManager& MusicThemeManager::instance()
{
    static MusicThemeManager manager(&MusicStreams::instance());
    return manager;
}

void MusicThemeManager::start()
{
    // The task was bound to the scheduler that existed when the manager was constructed; it is
    // bound again here before that scheduler's tick is read.
    task.setScheduler(Scheduler::instance());
    task.scheduleAt(task.scheduler->currentTick + 1);
}

MusicTheme* MusicThemeManager::findTheme(const char* name) const
{
    auto found = themes.find(limited(name));
    return found == themes.end() ? nullptr : found->second.get();
}

bool MusicThemeManager::streamsActive() const
{
    return streams->activeCount() > 0;
}

bool MusicThemeManager::aboutToRunOut() const
{
    return streams->secondsQueued() < kMusicRunningOut;
}

// Starts from the present level, so a fade that replaces another goes on without a jump. A time of
// zero sets the level at once, and update then takes its finished branch and never divides by the
// zero duration.
void MusicThemeManager::fadeTo(f32 to, f32 time)
{
    fader.end = to;
    fader.delta = to - fader.level;
    fader.elapsed = 0.0f;
    fader.duration = time;
    if (time == 0.0f)
        fader.level = to;
}

// Loading

void MusicThemeManager::loadChangeList(const std::string& path, MusicChangeMap& into)
{
    // Collects, for each target theme, the segments of that theme which may follow. An entry with
    // toTheme "B" and transitionTo {"x", "y"} adds B to x and B to y. An entry without
    // transitionTo is passed over, but one without toTheme ends the list.
    const std::string listPath = formatted("%s.onChangeThemes", path);
    for (int k = 1;; ++k) {
        LuaRef entry;
        const std::string entryPath = formatted("%s[%d]", listPath, k);
        if (!tableAt(entryPath, entry))
            return;
        const char* toTheme = entry.getString("toTheme", nullptr);
        if (!toTheme) {
            scriptWarning("%s does not have a \"toTheme\"!", entryPath.c_str());
            return;
        }
        const std::string key = limited(toTheme);
        LuaRef segments;
        if (!tableAt(formatted("%s.transitionTo", entryPath), segments))
            continue;
        for (int m = 1;; ++m) {
            const char* name = segments.getString(keyOf(m).c_str(), nullptr);
            if (!name)
                break;
            into.emplace(key, limited(name));
        }
    }
}

// Reads entries 1, 2, 3 and so on up to the first gap. A missing id, a missing resource or a
// duplicate id also ends the reading, and the segments loaded before it stay in the theme.
void MusicThemeManager::loadSegments(const std::string& themePath, MusicTheme& theme)
{
    const std::string listPath = formatted("%s.segments", themePath);
    for (int j = 1;; ++j) {
        LuaRef table;
        const std::string path = formatted("%s[%d]", listPath, j);
        if (!tableAt(path, table))
            return;
        const char* id = table.getString("id", nullptr);
        if (!id) {
            scriptWarning("%s does not have an ID!", path.c_str());
            return;
        }
        const std::string segmentId = limited(id);
        const char* resource = table.getString("resource", nullptr);
        if (!resource) {
            scriptWarning("%s does not have a resource!", path.c_str());
            return;
        }
        if (theme.findSegment(segmentId.c_str())) {
            scriptWarning("Duplicate segment found: %s", segmentId.c_str());
            return;
        }
        auto segment = std::make_unique<MusicSegment>();
        segment->id.assign(segmentId.c_str());
        segment->resource.assign(resource);
        segment->pause = std::max(0.0f, table.getFloat("pause", 0.0f));
        LuaRef transitions;
        if (tableAt(formatted("%s.transitionTo", path), transitions)) {
            // Names are stored unchecked, since they may be one of the special names or a segment
            // further down the list; nextSegment resolves them. A name listed twice is drawn twice
            // as often.
            for (int m = 1;; ++m) {
                const char* name = transitions.getString(keyOf(m).c_str(), nullptr);
                if (!name)
                    break;
                segment->transitionTo.emplace_back(name);
            }
        }
        // The first segment loaded is the default start, so this test has to come before the
        // segment is added below.
        if (theme.segments.empty())
            theme.startSegment.assign(segmentId.c_str());
        loadChangeList(path, segment->onChangeThemes);
        theme.segments.emplace(segmentId, std::move(segment));
    }
}

// False only when the path is null or leads to no table; a theme without an id ends the loading
// but still returns true. A theme whose id is already known is skipped and the loaded one kept.
bool MusicThemeManager::load(const char* path)
{
    LuaRef root;
    if (!path || !tableAt(path, root))
        return false;
    for (int i = 1;; ++i) {
        LuaRef table;
        const std::string themePath = formatted("%s[%d]", path, i);
        if (!tableAt(themePath, table))
            return true;
        const char* id = table.getString("id", nullptr);
        if (!id) {
            scriptWarning("Theme %d does not have an ID!", i);
            return true;
        }
        const std::string themeId = limited(id);
        if (findTheme(themeId.c_str())) {
            scriptWarning("Duplicate music theme: %s", themeId.c_str());
            continue;
        }
        auto theme = std::make_unique<MusicTheme>();
        theme->id.assign(themeId.c_str());
        theme->randomStart = table.getBool("randomStart", false);
        if (table.getBool("fadeTransition", false)) {
            theme->fadeTransition = true;
            theme->fadeOut = table.getFloat("fadeOut", 0.0f);
            theme->fadeIn = table.getFloat("fadeIn", 0.0f);
        }
        loadChangeList(themePath, theme->onChangeThemes);
        // Must come before themeStart and themeEnd are read, as these count only when they name a
        // loaded segment. An unknown themeStart leaves the first segment as the start.
        loadSegments(themePath, *theme);
        const char* start = table.getString("themeStart", nullptr);
        if (start && theme->findSegment(start))
            theme->startSegment.assign(start);
        const char* end = table.getString("themeEnd", nullptr);
        if (end && theme->findSegment(end))
            theme->endSegment.assign(end);
        themes.emplace(themeId, std::move(theme));
    }
}

// Requests

void MusicThemeManager::removeFromStack(const char* name)
{
    // Entries are shifted while erasing, so the name must not point into the stack itself; play
    // passes its own copy.
    stack.erase(
        std::remove_if(stack.begin(), stack.end(),
                       [name](const MusicName& entry) { return std::strcmp(entry.c_str(), name) == 0; }),
        stack.end());
}

// Puts the name on top of the stack and leaves it to update to resolve it. An older entry of the
// same name is removed first: with A, B on the stack, playing A gives B, A.
void MusicThemeManager::play(const char* name)
{
    if (!name || !name[0])
        return;
    // Done before the test for the current theme, so asking again for a paused theme still sets it
    // going.
    if (streams->isHalted() || fading)
        resume(0.0f);
    if (state == THEME_STOPPED)
        streams->stopAll(0.0f);
    const MusicName requested(name);
    const bool onTop = stack.empty() || std::strcmp(stack.back().c_str(), requested.c_str()) == 0;
    if (onTop && currentTheme && std::strcmp(currentTheme->id.c_str(), requested.c_str()) == 0)
        return;
    // The fade belongs to the theme being left, so its fadeTransition decides, and only while
    // something is sounding.
    state = currentTheme && currentTheme->fadeTransition && streamsActive() ? THEME_FADE_OUT_REQUESTED
                                                                            : THEME_START_REQUESTED;
    removeFromStack(requested.c_str());
    stack.push_back(requested);
}

// Drops the current theme and all above it, leaving the one below on top. With A, B,
// "previousMusic" on the stack and B current, the search finds B at index 1 and shrinks the stack
// to A. Index 0 is not searched; the test for a lone current theme covers it and stops the music.
void MusicThemeManager::playPrevious()
{
    if (currentTheme) {
        for (size_t i = stack.size(); i-- > 1;) {
            if (std::strcmp(stack[i].c_str(), currentTheme->id.c_str()) == 0) {
                stack.resize(i);
                break;
            }
        }
    }
    const bool onlyCurrent =
        stack.size() == 1 && currentTheme && std::strcmp(stack[0].c_str(), currentTheme->id.c_str()) == 0;
    if (stack.empty() || onlyCurrent) {
        scriptWarning("There is no previous theme, so stopping the music.");
        streams->stopAll(0.0f);
        state = THEME_STOPPED;
        stack.clear();
        return;
    }
    if (streams->isHalted() || fading)
        resume(0.0f);
    // When a segment's pause has just ended, update has set savedState to THEME_SEGMENT_PAUSE
    // before coming here through nextSegment, and the old theme is then left without a fade-out.
    state =
        currentTheme && currentTheme->fadeTransition && streamsActive() && savedState != THEME_SEGMENT_PAUSE
            ? THEME_FADE_OUT_REQUESTED
            : THEME_START_REQUESTED;
}

// Lets the music finish by way of the theme's end segment instead of cutting it off; without
// active streams nothing changes.
void MusicThemeManager::endTheme()
{
    if (!streamsActive())
        return;
    state = THEME_END_REQUESTED;
    stack.clear();
}

void MusicThemeManager::stop(f32 fadeTime)
{
    // Has to come before the fade is set: resume aims the fader back at the volume, and it clears
    // haltAtEnd and resuming, which would make update end this fade as a pause or a resume.
    if (streams->isHalted() || fading)
        resume(0.0f);
    fadeTo(0.0f, fadeTime);
    stack.clear();
    state = THEME_STOPPED;
    if (fadeTime == 0.0f)
        streams->stopAll(0.0f);
    else
        fading = 1;
}

// Leaves the state and the stack alone, so resume carries on where the music was. With a fade, the
// halt itself is left to update, which haltAtEnd tells to do it when the fade is over.
void MusicThemeManager::pause(f32 fadeTime)
{
    fadeTo(0.0f, fadeTime);
    if (fadeTime == 0.0f) {
        streams->setHalted(true);
        return;
    }
    fading = 1;
    haltAtEnd = 1;
}

void MusicThemeManager::resume(f32 fadeTime)
{
    fadeTo(volume, fadeTime);
    streams->setHalted(false);
    haltAtEnd = 0;
    // The resuming flag makes update end this fade without dropping the current theme, as it does
    // after a stop.
    fading = resuming = fadeTime > 0.0f ? 1 : 0;
}

void MusicThemeManager::setVolume(f32 decibels, f32 fadeTime)
{
    // Decibels to a linear factor: 0 dB gives 1.0, -20 dB gives 0.1. The factor is kept as the
    // level that later resumes and fade-ins aim for.
    volume = std::pow(10.0f, decibels / 20.0f);
    fadeTo(volume, fadeTime);
}

void MusicThemeManager::unloadTheme(const char* name)
{
    auto found = themes.find(limited(name ? name : ""));
    if (found == themes.end())
        return;
    // Moved rather than destroyed, because currentTheme, previousTheme or a playing segment may
    // still point into it. It can no longer be found by name, and is freed by unloadAll.
    unloaded.push_back(std::move(found->second));
    themes.erase(found);
}

void MusicThemeManager::unloadAll()
{
    // Cleared before the maps, since both point at themes that are destroyed below.
    currentTheme = nullptr;
    previousTheme = nullptr;
    state = THEME_STOPPED;
    savedState = THEME_STOPPED;
    themes.clear();
    unloaded.clear();
}

void MusicThemeManager::shutdown()
{
    unloadAll();
    stack.clear();
    volume = 1.0f;
    fader = MusicFader{};
    fading = 0;
    pauseClock = 0;
    pauseLength = 0.0f;
    haltAtEnd = 0;
    resuming = 0;
    task.unlink();
}

// Blocks the caller and runs the scheduler one tick at a time, which in turn runs update and moves
// the fader. If the task is not queued, elapsed stands still and the loop ends after one pass.
void MusicThemeManager::waitForFade()
{
    Scheduler* frame = Scheduler::instance();
    while (streamsActive() && fader.elapsed < fader.duration) {
        const f32 before = fader.elapsed;
        frame->run(frame->currentTick + 1, 1.0f);
        if (fader.elapsed == before)
            break; // no time passes: the fade would never end
    }
}

// Playing

bool MusicThemeManager::queueSegment(MusicTheme& theme, MusicSegment& segment)
{
    theme.currentSegment = &segment;
    return streams->queue(segment.resource.c_str());
}

// Overwrites startSegment with a new draw on each start, so a random theme does not keep its
// themeStart.
void MusicThemeManager::pickRandomStart(MusicTheme& theme)
{
    if (!theme.randomStart || theme.segments.empty())
        return;
    auto it = theme.segments.begin();
    std::advance(it, randomInt(u32(theme.segments.size())));
    theme.startSegment.assign(it->first.c_str());
}

void MusicThemeManager::startTheme(MusicTheme& theme)
{
    pickRandomStart(theme);
    MusicSegment* segment = theme.findSegment(theme.startSegment.c_str());
    if (!segment)
        return;
    queueSegment(theme, *segment);
    // Needed here because nothing is sounding; changeTheme only queues, as the player is still
    // running then.
    streams->play(0.0f);
}

// Chooses the segment of the new theme from the most specific list to the least: the old segment's
// onChangeThemes, then the old theme's, then the new theme's start segment.
void MusicThemeManager::changeTheme(MusicTheme* from, MusicTheme& to)
{
    const std::string* name = nullptr;
    std::string startName;
    if (from && from->currentSegment) {
        name = randomEntry(from->currentSegment->onChangeThemes, to.id.c_str());
        if (!name && !from->onChangeThemes.empty())
            name = randomEntry(from->onChangeThemes, to.id.c_str());
    }
    if (!name) {
        // Also when the old theme has queued its last segment: the new theme then follows it
        // from its start rather than never starting.
        pickRandomStart(to);
        startName = to.startSegment.c_str();
        name = &startName;
    }
    if (MusicSegment* segment = to.findSegment(name->c_str())) {
        queueSegment(to, *segment);
        // When a theme changes to itself, clearing the pointer would erase the segment just set by
        // queueSegment.
        if (from && from != &to)
            from->currentSegment = nullptr;
    }
}

void MusicThemeManager::nextSegment(MusicTheme& theme)
{
    MusicSegment* segment = theme.currentSegment;
    if (!segment)
        return;
    // With nowhere to go, the theme plays out: the null segment makes later calls return at once.
    if (segment->transitionTo.empty()) {
        theme.currentSegment = nullptr;
        return;
    }
    // A name that is neither special nor a segment of this theme queues nothing and keeps the
    // current segment, so the next update draws again.
    const MusicName& choice = segment->transitionTo[randomInt(u32(segment->transitionTo.size()))];
    if (std::strcmp(choice.c_str(), kPreviousMusic) == 0) {
        playPrevious();
    } else if (std::strcmp(choice.c_str(), kStopMusic) == 0) {
        endTheme();
    } else if (MusicSegment* next = theme.findSegment(choice.c_str())) {
        theme.currentSegment = next;
        if (musicSegmentHook)
            musicSegmentHook(*next);
        streams->queue(next->resource.c_str());
    }
}

// The end segment is optional; either way the current segment is cleared, so nothing more follows
// from this theme.
void MusicThemeManager::endSegment(MusicTheme& theme)
{
    if (MusicSegment* segment = theme.findSegment(theme.endSegment.c_str()))
        streams->queue(segment->resource.c_str());
    theme.currentSegment = nullptr;
}

// Turns the top name into a theme or carries out a special name. Only a resolved theme moves
// currentTheme to previousTheme; an unknown name leaves both as they were. After a special name
// the caller must not set the state, as playPrevious or the end request has chosen it.
MusicThemeManager::Resolution MusicThemeManager::resolveTop()
{
    if (stack.empty())
        return RESOLVED_NOTHING;
    const MusicName top = stack.back();
    if (std::strcmp(top.c_str(), kPreviousMusic) == 0) {
        playPrevious();
        return RESOLVED_SPECIAL;
    }
    if (std::strcmp(top.c_str(), kStopMusic) == 0) {
        if (streamsActive()) {
            state = THEME_END_REQUESTED;
            stack.clear();
        }
        return RESOLVED_SPECIAL;
    }
    MusicTheme* theme = findTheme(top.c_str());
    if (!theme) {
        scriptWarning("Error! Theme [%s] not found!", top.c_str());
        return RESOLVED_NOTHING;
    }
    previousTheme = currentTheme;
    currentTheme = theme;
    return RESOLVED_THEME;
}

void MusicThemeManager::update()
{
    const f32 dt = task.scheduler ? task.scheduler->scaledSecondsPerTick : 0.0f;
    fader.elapsed += dt;
    // Past the end the level is set to the exact target, which is what lets the comparisons with
    // 0.0f below succeed.
    if (fader.elapsed >= fader.duration)
        fader.level = fader.end;
    else
        fader.level += fader.delta * dt / fader.duration;
    const f32 trim = 20.0f * std::log10(std::max(fader.level, kQuietestTrim));
    streams->setTrims(trim, trim);

    // Set only for pause, resume and stop fades. Until they end, or no stream is active, the state
    // machine stands still; theme fade-ins and fade-outs use the same fader without this flag, so
    // the states keep running.
    if (fading) {
        if (fader.elapsed < fader.duration && streamsActive())
            return;
        if (haltAtEnd) {
            streams->setHalted(true);
            haltAtEnd = 0;
            fading = 0;
        } else if (resuming) {
            resuming = 0;
            fading = 0;
        } else {
            if (fader.level == 0.0f) {
                streams->stopAll(0.0f);
                state = THEME_STOPPED;
            }
            currentTheme = previousTheme = nullptr;
            // Back to the set volume with a finished fade, or the next theme would begin at the
            // silent level the stop left behind.
            fader.level = fader.end = volume;
            fader.delta = fader.elapsed = fader.duration = 0.0f;
            fading = 0;
        }
        return;
    }

    switch (state) {
    case THEME_START_REQUESTED: {
        Resolution resolution;
        if (currentTheme && streamsActive()) {
            // The old segment sounds on until little is queued, and the new one is then queued
            // behind it so that no gap arises.
            if (!aboutToRunOut())
                return;
            resolution = resolveTop();
            if (resolution == RESOLVED_THEME)
                changeTheme(previousTheme, *currentTheme);
        } else {
            // With nothing sounding, an unknown name starts the current theme over rather than
            // leaving the music silent in the playing state.
            resolution = resolveTop();
            if (resolution != RESOLVED_SPECIAL && currentTheme)
                startTheme(*currentTheme);
        }
        // "previousMusic" and "stopMusic" have set the state they need; the theme goes on only
        // after a theme was resolved, or as it was after an unknown name.
        if (resolution != RESOLVED_SPECIAL && currentTheme) {
            // The fade-in has to start from silence, so the old level is wiped first. With volume
            // 0.5, fadeIn 2 s and 0.1 s per tick, the level then rises by 0.5 * 0.1 / 2 = 0.025
            // each tick.
            fader = MusicFader{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            fadeTo(volume, currentTheme->fadeIn);
            state = THEME_PLAYING;
        }
        break;
    }
    case THEME_FADE_OUT_REQUESTED:
        if (currentTheme && streamsActive()) {
            state = THEME_FADING_OUT;
            // The name on the stack is not resolved yet, so currentTheme is still the theme being
            // left and its own fadeOut applies.
            fadeTo(0.0f, currentTheme->fadeOut);
        } else {
            state = THEME_START_REQUESTED;
        }
        break;
    case THEME_FADING_OUT:
        // If the old music runs out before the fade is done, the new theme is queued behind it
        // instead of waiting for silence.
        if (currentTheme && streamsActive() && aboutToRunOut())
            state = THEME_START_REQUESTED;
        if (fader.level == 0.0f) {
            streams->stopAll(0.0f);
            state = THEME_START_REQUESTED;
        }
        break;
    case THEME_PLAYING:
        if (aboutToRunOut() && currentTheme) {
            MusicSegment* segment = currentTheme->currentSegment;
            if (segment && segment->pause > 0.0f) {
                pauseLength = segment->pause;
                savedState = THEME_PLAYING;
                state = THEME_SEGMENT_PAUSE;
                // Taken before the fade-out begins, so the fade counts as part of the pause.
                pauseClock = audioClockNow();
                pause(kSegmentPauseFade);
            } else {
                nextSegment(*currentTheme);
            }
        }
        break;
    case THEME_END_REQUESTED:
        if (aboutToRunOut() && currentTheme) {
            endSegment(*currentTheme);
            state = THEME_ENDING;
        }
        break;
    case THEME_ENDING:
        // The end segment and whatever was queued before it must have finished sounding before the
        // theme is let go.
        if (!streamsActive()) {
            currentTheme = previousTheme = nullptr;
            state = THEME_STOPPED;
        }
        break;
    case THEME_SEGMENT_PAUSE:
        if (audioSecondsSince(&pauseClock) >= pauseLength) {
            resume(0.0f);
            pauseLength = 0.0f;
            // Both states are set before nextSegment, which may itself request another theme or
            // the end; set afterwards, they would overwrite that request.
            state = savedState;
            savedState = THEME_SEGMENT_PAUSE;
            if (currentTheme)
                nextSegment(*currentTheme);
        }
        break;
    default:
        break;
    }
}
