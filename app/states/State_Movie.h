// The movie state ("movie"): plays one full-screen movie, skippable after its first tenth of a
// second, then sends the game on to the level the script's level list names after the movie, or
// back to the front-end menu. Puppet shows are entries of the level list: the level launchers put
// their path into the movie name and change to "movie" in place of loading a level.
#pragma once

#include "app/ZUvoGameState.h"
#include "core/String.h"
#include "core/Types.h"

constexpr int kMovieNameCapacity = 64; // 63 characters and the terminator
// Played when the movie name is empty.
constexpr const char* kDefaultMovieName = "movies/logos/kestrane";
constexpr const char* kMovieSubtitlePrefix = "loc/eng/dialog/sec_movie_";
constexpr f32 kMovieSkipGuardSeconds = 0.1f; // skips are refused before this much time in the state
constexpr f32 kMovieMusicFadeSeconds = 0.25f;

// The movie to play: a resource path without extension. Null empties it; longer names are cut to
// 63 characters.
void setMovieName(const char* name);
const char* movieName(); // empty at start

// The movie's audio track for an application language id; 0 for an id without a dubbed track.
u32 movieAudioTrack(s32 language);
// The subtitle file of a movie: the prefix and the name's last path element (none when the name
// has no '/').
FixedString<kMovieNameCapacity + 32> movieSubtitleName(const char* name);

class State_Movie final : public zuvo::ZUvoGameState {
public:
    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    void renderPass3(bool covered) override; // black while no movie frame is shown
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    bool started = false; // the movie has been started in this visit
    f32 elapsed = 0.0f;   // seconds in the state while not covered

private:
    void startMovie();
    void moveOn(); // after the movie: the level list's next level, or the menu
};
