// The first game state of a run ("initial"): the legal screen. Registered first, so it is the
// bottom of the stack and entered on the first frame. Once the always-resident resource files are
// in it finishes the game's start-up, and five seconds after the legal text first showed (at once
// with a fast start) it changes to "intro".
#pragma once

#include "app/ZUvoGameState.h"
#include "core/Types.h"

constexpr f64 kLegalScreenSeconds = 5.0;

class InitialState final : public zuvo::ZUvoGameState {
public:
    InitialState(); // startTime = now

    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void renderPass3(bool covered) override; // the legal screen
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    // The counter the state reads: the step clock (fixed steps in a headless run) unless a test
    // replaces it.
    static u64 (*clock)();

    bool gameStarted = false; // the second half of the start-up has run
    u64 startTime = 0;        // counter value the five seconds count from
};

// The legal texture has not been drawn yet in this run.
extern bool g_legalShownFirstTime;
