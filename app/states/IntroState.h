// The second game state of a run ("intro"): plays the logo movies, each skippable with a newly
// pressed button on any pad (all at once with action 10 held on player 0's pad), then pushes the
// profile load "memcard load auto", and once that has popped sends the game through "loading"
// into the level named on the command line ("game play") or to the front end ("menustate").
#pragma once

#include "app/ZUvoGameState.h"
#include "core/Types.h"

// The logo movies in order, ended by null; the intro starts at index 1.
extern const char* const kLogoMovies[];
constexpr u32 kLogoMovieEnd = 5;
constexpr int kSkipAllAction = 10;

enum IntroPhase : u32 {
    INTRO_BETWEEN_MOVIES = 0,
    INTRO_MOVIE_PLAYING = 2,
};

class IntroState final : public zuvo::ZUvoGameState {
public:
    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    void renderPass3(bool covered) override; // a black screen under the movies
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    bool profileLoadRequested = false; // "memcard load auto" pushed in this visit
    u32 phase = INTRO_BETWEEN_MOVIES;
    u32 movieIndex = 0;
};

// Whether any button of any of the five pads was newly pressed; each press answers once. Every
// pad is asked, so a press on one pad does not wait for a later frame.
bool anyPadNewlyPressed();
