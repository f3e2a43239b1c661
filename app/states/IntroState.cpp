/*
 * Runs the intro as a small state machine in update: play the movies one by one, push the profile
 * load, then name the next level and state and change to loading. phase tells whether a movie is
 * running and movieIndex which one; entering resets both. Waiting is done by returning early, so
 * each later step is reached only once the earlier ones are done. onExit closes the movie and
 * releases the legal screen's file.
 */
#include "app/states/IntroState.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "app/GameValues.h"
#include "app/level/LevelLaunch.h"
#include "app/states/LoadingState.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceManager.h"
#include "input/InputManager.h"
#include "render/Draw2D.h"
#include "render/Frame.h"

#include <cstring>

const char* const kLogoMovies[] = {
    "movies/logos/legal",    "movies/logos/brindle_logo", "movies/logos/quoreng",
    "movies/logos/kestrane", "movies/logos/tarnholt",     nullptr,
};

namespace {
[[maybe_unused]] const fw::RTTI& registered = IntroState::classRecord();

// The localised legal screen's resource file, released from resource group 2 as the intro ends.
void releaseLegalScreen()
{
    constexpr s32 kLegalScreenGroup = 2;
    if (!g_app)
        return;
    ResourceGroup* group = g_app->getResourceGroup(kLegalScreenGroup);
    const auto path = g_app->getLegalScreenPath();
    if (group && group->findRecord(path.c_str()))
        group->releaseFile(path.c_str(), kReleaseForce);
}

} // namespace

bool anyPadNewlyPressed()
{
    InputManager* input = InputManager::instance();
    if (!input) {
        return false;
    }
    bool pressed = false;
    for (int player = 0; player < kPlayerSlots; ++player) {
        PadState& pad = input->pad(player);
        for (int slot = 0; slot < kPadSlots; ++slot) {
            if (inputPressedOnce(pad, slot)) {
                pressed = true;
            }
        }
    }
    return pressed;
}

const fw::RTTI& IntroState::classRecord()
{
    static const fw::RTTI record("IntroState", "zuvo::ZUvoGameState");
    return record;
}

namespace {

// A logo movie: no captions, full volume, stretched to the screen, the first audio track.
void playLogoMovie(const char* name)
{
    static const f32 kVolume = 1.0f;
    static const u32 kAudioTrack = 0;
    if (g_app)
        g_app->playMovie(name, nullptr, &kVolume, true, &kAudioTrack);
}

} // namespace

void IntroState::onEnter(const char*)
{
    phase = INTRO_BETWEEN_MOVIES;
    movieIndex = 1;
}

void IntroState::update(f32, bool covered)
{
    // Asked on every update, before the phase is looked at, so a press made between movies is used
    // up and does not skip the next one.
    const bool skip = anyPadNewlyPressed();
    if (phase == INTRO_MOVIE_PLAYING) {
        // A movie that ended by itself falls through, so the next one starts in this same update;
        // a skipped one returns, and the next starts an update later.
        if (!g_app || !g_app->isMoviePlaying()) {
            ++movieIndex;
            phase = INTRO_BETWEEN_MOVIES;
        } else if (skip && movieIndex > 0) {
            g_app->closeMovie();
            static const f32 kBlackScreen[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            gfx::clearScreen(kBlackScreen); // both buffers
            gfx::clearScreen(kBlackScreen);
            const InputMapping* mapping = playerInputMapping(0);
            // Skipping movie 2 goes on to 3, or to 5 with the skip-all action held, where no movie
            // is left. Without a mapping only the one movie is skipped.
            movieIndex = mapping && mapping->isHeld(kSkipAllAction) ? kLogoMovieEnd : movieIndex + 1;
            phase = INTRO_BETWEEN_MOVIES;
            return;
        } else {
            return;
        }
    }
    if (movieIndex < kLogoMovieEnd && kLogoMovies[movieIndex]) {
        gfx::releaseAllRenderTargets();
        phase = INTRO_MOVIE_PLAYING;
        playLogoMovie(kLogoMovies[movieIndex]);
        return;
    }
    if (!profileLoadRequested) {
        profileLoadRequested = true;
        if (g_gameFlow) {
            g_gameFlow->pushState("memcard load auto", 0.0f, false);
        }
        return;
    }
    // While the pushed profile load lies on top this state is covered, so the choice of level
    // waits until it has popped.
    if (covered || !g_gameFlow) {
        return;
    }
    const char* level =
        g_app && gameValues().levelNamedAtStart && g_app->hasLevelName() ? g_app->getLevelName() : nullptr;
    if (level) {
        // Path and state name are set before the change because LoadingState reads both, the path
        // as soon as it is entered.
        setNextLevelPath(level);
        setNextStateName("game play");
        g_gameFlow->changeState("loading", 0.0f, false);
        if (std::strncmp(nextLevelPath(), kMultiplayerPrefix, std::strlen(kMultiplayerPrefix)) == 0) {
            launchNextLevelMultiPlayer();
        } else {
            launchNextLevelSinglePlayer();
        }
    } else {
        setNextStateName("menustate");
        setNextLevelPath("levels/menu");
        g_gameFlow->changeState("loading", 0.0f, false);
    }
}

void IntroState::onExit(const char*)
{
    if (g_app)
        g_app->closeMovie();
    releaseLegalScreen();
}

void IntroState::renderPass3(bool)
{
    static const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    drawSurfaceSprite(nullptr, 0.5f, 0.5f, 0.5f, 0.5f, 0, kBlack);
    flush2D();
}
