// The five save-data states. Each is pushed over the current state, which stays underneath,
// covered and idle; the load or save is a synchronous call into the save-data manager made on
// entry, the notice is drawn for one frame and the state pops itself in its first update. The
// game pushes only "memcard load auto" and "memcard save auto"; "memcard readstats", "memcard
// delete" and "memcard setup" are reachable by name.
#pragma once

#include "app/ZUvoGameState.h"
#include "core/Types.h"

// One notice line at the bottom of the screen: its script text, fallback, band and text height.
struct MemCardNotice {
    const char* key; // dotted path of the script table whose "text" field is shown
    const char* fallback;
    f32 band; // half-height of the black band centred at y 0.95
    f32 textY;
};
extern const MemCardNotice kSavingNotice;
extern const MemCardNotice kLoadingNotice;
extern const MemCardNotice kReadingNotice;

// Draws the notice: band, text in the menu font, flush. The text is drawn as text, never used as
// a format.
void drawMemCardNotice(const MemCardNotice& notice);

// Undoes every input block the application holds.
void releaseAllInputBlocks();

class State_MemCard_Save_Auto final : public zuvo::ZUvoGameState {
public:
    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    void renderPass3(bool covered) override;
    void renderOverlay(bool covered) override;
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();
};

class State_MemCard_Load_Auto final : public zuvo::ZUvoGameState {
public:
    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    void renderPass3(bool covered) override; // loading screen, then the memory-usage page
    void renderOverlay(bool covered) override;
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    bool profileExistedOnEnter = false;
};

class State_MemCard_ReadStats final : public zuvo::ZUvoGameState {
public:
    void update(f32 frameTime, bool covered) override;
    void renderPass3(bool covered) override;
    void renderOverlay(bool covered) override;
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();
};

// Stays until another transition removes it: the manager of this platform never reports a
// pending result.
class State_MemCard_Delete final : public zuvo::ZUvoGameState {
public:
    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void renderPass3(bool covered) override;
    void renderOverlay(bool covered) override;
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();
};

class State_MemCard_Setup final : public zuvo::ZUvoGameState {
public:
    void update(f32 frameTime, bool covered) override;
    void renderPass3(bool covered) override; // the loading screen, also in the front end
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();
};
