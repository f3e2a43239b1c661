// The one on-screen question of the game: a text shown through the help display, answered on the
// first player's pad. The accept button closes the text and hands the highlighted answer to the
// caller's callback; the direction buttons move the highlight. The prompt runs as a task of the
// frame scheduler, once per tick while its text is up.
//
// Rules callers keep:
// - One prompt at a time: show() while a text is up replaces the text and the callback, and the
//   earlier callback is never called.
// - A callback is called once, for the accept that ends its prompt.
// - The help display is the scene context's; without one the prompt still waits for the accept
//   and answers 0.
// - Main thread only.
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"

constexpr int kPromptKeyCapacity = 256; // text keys keep at most 255 characters

// The pad slots the prompt reads on the first player's pad.
constexpr int kPromptAcceptInput = 4;
constexpr int kPromptForwardInputs[2] = {15, 12}; // move the highlight with direction 1
constexpr int kPromptBackInputs[2] = {14, 13};    // move the highlight with direction 0

class MessagePrompt : public Task {
public:
    using Callback = void (*)(s32 answer);

    // The game's prompt, made on first call on the process-wide scheduler and never destroyed.
    static MessagePrompt* instance();
    // The game's prompt when it has been made; null before the first instance() call.
    static MessagePrompt* existing();

    // A prompt of its own on scheduler (tests); the game uses instance().
    explicit MessagePrompt(Scheduler* scheduler);
    ~MessagePrompt() override = default;

    void run() override;
    void cancel() override {}

    // show() with the key "error<code>".
    virtual bool showError(s32 code, Callback callback);
    // Shows the text of key (null: the empty key; cut to 255 characters) and waits from the next
    // tick on for the answer; callback may be null. Returns true.
    virtual bool show(const char* key, Callback callback);
    // The answer of the last accepted prompt; 0 before the first.
    virtual s32 answer() const { return answerValue; }

    const char* key() const { return keyText; }
    Callback pendingCallback() const { return callback; }

private:
    void scheduleNextTick();

    char keyText[kPromptKeyCapacity] = {};
    s32 answerValue = 0;
    Callback callback = nullptr;
};
