// The base of every game state of the game flow (front end, loading, playing, movies, save and
// load screens, dialogue): the operations the game-state machine calls on transitions, once per
// frame and in the frame's render passes, with their defaults.
#pragma once

#include "core/RTTI.h"
#include "core/Types.h"

#include <cstddef>

namespace zuvo {

// The abstract root below ZUvoGameState: every operation but the destructor is pure. States live on
// the process heap, zero-filled.
class GameStateRoot {
public:
    virtual ~GameStateRoot() = default;

    // State names are those the state machine keeps, at most 63 characters.
    virtual void onEnter(const char* previousState) = 0;
    virtual void update(f32 frameTime, bool covered) = 0; // seconds; covered: not the top state
    virtual void onExit(const char* nextState) = 0;
    virtual void onPause(const char* pushedState) = 0;
    virtual void onResume(const char* poppedState) = 0;
    // The frame draws every stacked state bottom up, in the order renderPass1, renderPass2,
    // renderPass3.
    virtual void renderPass3(bool covered) = 0;
    virtual void renderPass1(bool covered) = 0;
    virtual void renderPass2(bool covered) = 0;
    virtual const fw::RTTI& getRTTI() const = 0;
    // The top state alone, after the application's own screen text.
    virtual void renderOverlay(bool covered) = 0;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

class ZUvoGameState : public GameStateRoot {
public:
    void onEnter(const char*) override {}
    void update(f32, bool) override {}
    void onExit(const char*) override {}
    void onPause(const char*) override {}
    void onResume(const char*) override {}
    // Draws the heap overlay. A state that draws here itself calls this after its own drawing to
    // keep the overlay.
    void renderPass3(bool covered) override;
    void renderPass1(bool) override {}
    void renderPass2(bool) override {}
    const fw::RTTI& getRTTI() const override; // the "ZUvoGameState" record
    void renderOverlay(bool) override {}

    static const fw::RTTI& classRecord();

protected:
    ZUvoGameState() = default; // only derived states are made
};

} // namespace zuvo
