/*
 * Plays a full-screen movie and picks where the game goes afterwards. One shared name, filled by
 * setMovieName, feeds the playback, the subtitle path and the level list lookup, so it has to be
 * set before update starts the movie. Entering the state ends a level in progress; update then
 * waits until the application reports the level idle, starts the movie and watches for its end or
 * a skip. Both lead to moveOn, which asks the script for the following level and falls back to the
 * menu when it gets none.
 */
#include "app/states/State_Movie.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/save/MemcardManager.h"
#include "app/save/Profile.h"
#include "app/states/LoadingState.h"
#include "app/states/State_NextLevel.h"
#include "audio/MusicThemeManager.h"
#include "core/Language.h"
#include "input/InputManager.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "script/ScriptCall.h"
#include "script/ScriptNumbers.h"

#include <algorithm>
#include <cstring>

namespace {

FixedString<kMovieNameCapacity> g_movieName;

// The call builds the class record at start-up instead of on first use; nothing reads the
// reference itself.
[[maybe_unused]] const fw::RTTI& registered = State_Movie::classRecord();

struct AudioTrackRow {
    s32 language;
    u32 track;
};
// Dutch shares track 0 with English, which is also what movieAudioTrack returns for a language
// missing here.
const AudioTrackRow kAudioTracks[] = {
    {kLanguageEnglish, 0}, {kLanguageFrench, 1}, {kLanguageItalian, 4}, {kLanguageGerman, 2},
    {kLanguageSpanish, 3}, {kLanguageDutch, 0},  {kLanguageSwedish, 5},
};

// The pad slots that skip a movie, in the order they are asked.
const int kSkipSlots[] = {PAD_X, PAD_CIRCLE, PAD_START};

// Consumes the first skip press found, pads in order; the rest stay for whoever asks next.
bool takeSkipPress()
{
    InputManager* input = InputManager::instance();
    if (!input)
        return false;
    for (int player = 0; player < kPlayerSlots; ++player)
        for (int slot : kSkipSlots)
            if (inputPressedOnce(input->pad(player), slot))
                return true;
    return false;
}

void clearToBlackTwice()
{
    static const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gfx::clearScreen(kBlack); // both buffers
    gfx::clearScreen(kBlack);
}

// The level after the movie in the script's level list; empty when the list does not name one.
// The text results are copied out before the references go.
void nextLevelAfterMovie(FixedString<kNextLevelNameCapacity>& file,
                         FixedString<kNextLevelNameCapacity>& version)
{
    const ScriptArgument fileArgs[2] = {scriptTextArgument(movieName()), scriptTextArgument("")};
    ScriptResult place;
    if (!callOptionalGlobal("levelList_getData_FromLevelFile", fileArgs, 2, &place))
        return;
    // A movie the list does not know gives no table: it reads as place 0, 0.
    const bool known = !place.table.empty();
    const ScriptArgument placeArgs[2] = {
        scriptNumberArgument(known ? scriptInteger(place.table.getFloat("chapterIndex", 0.0f)) : 0),
        scriptNumberArgument(known ? scriptInteger(place.table.getFloat("levelIndex", 0.0f)) : 0)};
    ScriptResult next;
    // On a failed call or an empty table both outputs stay as they came in, so moveOn sees an
    // empty file name and asks for the menu.
    if (!callOptionalGlobal("levelList_getNextLevel_FromIndex", placeArgs, 2, &next) || next.table.empty())
        return;
    file.assign(next.table.getString("levelFile", ""));
    version.assign(next.table.getString("levelVersion", "default"));
}

} // namespace

void setMovieName(const char* name)
{
    g_movieName.assign(name);
}

const char* movieName()
{
    return g_movieName.c_str();
}

u32 movieAudioTrack(s32 language)
{
    for (const AudioTrackRow& row : kAudioTracks)
        if (row.language == language)
            return row.track;
    return 0;
}

FixedString<kMovieNameCapacity + 32> movieSubtitleName(const char* name)
{
    // "movies/logos/kestrane" gives "loc/eng/dialog/sec_movie_kestrane". Null is caught first
    // because strrchr must not be given it.
    const char* slash = name ? std::strrchr(name, '/') : nullptr;
    FixedString<kMovieNameCapacity + 32> subtitles(kMovieSubtitlePrefix);
    subtitles.append(slash ? slash + 1 : "");
    return subtitles;
}

const fw::RTTI& State_Movie::classRecord()
{
    static const fw::RTTI record("State_Movie", "zuvo::ZUvoGameState");
    return record;
}

void State_Movie::onEnter(const char*)
{
    started = false;
    elapsed = 0.0f;
    if (g_app) {
        const s32 level = g_app->getLevelState();
        // A level that is already unloading is not ended a second time; in either case update
        // holds the movie back until the level is idle.
        if (level != fw::LEVEL_NONE && level != fw::LEVEL_UNLOADING)
            g_app->endLevel();
    }
    MusicThemeManager::instance().stop(kMovieMusicFadeSeconds);
    callOptionalGlobal("reverbNone", nullptr, 0);
}

void State_Movie::update(f32 frameTime, bool covered)
{
    if (!covered)
        elapsed += frameTime;
    if (!g_app || !g_app->isLevelIdle())
        return;
    if (!started && !covered) {
        // Starting takes an update of its own, so whether the movie still plays is first asked in
        // the next one.
        startMovie();
        return;
    }
    // The press is taken before the conditions below are tested, so one made during the guard time
    // is used up and cannot skip the movie later.
    const bool skip = takeSkipPress();
    if (started && g_app->isMoviePlaying() && skip && !covered && elapsed > kMovieSkipGuardSeconds) {
        g_app->closeMovie();
        clearToBlackTwice();
    }
    // A movie that ran out and one closed by the skip above both leave through here.
    if (started && !g_app->isMoviePlaying() && !covered)
        moveOn();
}

void State_Movie::startMovie()
{
    const char* name = g_movieName.empty() ? kDefaultMovieName : g_movieName.c_str();
    const Profile& profile = currentProfile();
    const auto subtitles =
        profile.subtitles != 0 ? movieSubtitleName(name) : FixedString<kMovieNameCapacity + 32>();
    // The profile holds a percentage: 80 becomes 0.8, and 130 would be held at 1.
    const f32 volume = std::clamp(f32(profile.volumeFX) * 0.01f, 0.0f, 1.0f);
    const u32 track = movieAudioTrack(g_app->getLanguage());
    g_app->playMovie(name, subtitles.c_str(), &volume, false, &track);
    started = true;
}

void State_Movie::moveOn()
{
    FixedString<kNextLevelNameCapacity> file;
    FixedString<kNextLevelNameCapacity> version;
    // With an empty name the default movie was played; it is neither recorded as finished nor
    // looked up, so the menu follows.
    if (!g_movieName.empty()) {
        MemcardManager::instance().recordLevelFinished(movieName(), "");
        nextLevelAfterMovie(file, version);
    }
    if (!file.empty()) {
        g_showEndOfLevelMenus = false; // no end-of-level screens after a movie
        setNextLevelPath(file.c_str());
        setNextLevelVersion(version.c_str());
        if (g_gameFlow)
            g_gameFlow->changeState("next level", 0.0f, false);
    } else if (GameApplication* game = gameApplication()) {
        game->requestMenu(false);
    }
}

void State_Movie::onExit(const char*)
{
    // Covers a change of state while the movie is still playing.
    if (g_app)
        g_app->closeMovie();
}

void State_Movie::renderPass3(bool)
{
    // Black drawn now would cover the movie; it is only wanted before the start and after the end.
    if (g_app && g_app->isMoviePlaying())
        return;
    static const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    drawSurfaceSprite(nullptr, 0.5f, 0.5f, 0.5f, 0.5f, 0, kBlack);
    flush2D();
}
