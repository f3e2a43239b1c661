#include "scene/MessagePrompt.h"

#include "core/String.h"
#include "input/InputManager.h"
#include "scene/HelpTextDisplay.h"
#include "scene/SceneContext.h"

#include <cstdio>

namespace {

HelpTextDisplay* helpDisplay()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->helpDisplay : nullptr;
}

MessagePrompt* g_prompt = nullptr;

bool anyPressedOnce(PadState& pad, const int (&slots)[2])
{
    // One at a time: a second button's press is kept for a later tick when the first answers.
    return inputPressedOnce(pad, slots[0]) || inputPressedOnce(pad, slots[1]);
}

} // namespace

MessagePrompt* MessagePrompt::instance()
{
    // Task's operator new gives zero-filled heap memory and ends the program when there is none.
    if (!g_prompt)
        g_prompt = new MessagePrompt(Scheduler::instance());
    return g_prompt;
}

MessagePrompt* MessagePrompt::existing()
{
    return g_prompt;
}

MessagePrompt::MessagePrompt(Scheduler* scheduler) : Task(scheduler, SCHED_FREE) {}

void MessagePrompt::scheduleNextTick()
{
    // nextTick is the first tick not yet processed, inside a run and between runs.
    if (scheduler)
        scheduleAt(scheduler->nextTick);
}

bool MessagePrompt::showError(s32 code, Callback onAnswer)
{
    char errorKey[32];
    std::snprintf(errorKey, sizeof errorKey, "error%d", int(code));
    return show(errorKey, onAnswer);
}

bool MessagePrompt::show(const char* text, Callback onAnswer)
{
    callback = onAnswer;
    if (text != keyText)
        strlcpy(keyText, sizeof keyText, text ? text : "");
    if (HelpTextDisplay* display = helpDisplay())
        display->show(keyText);
    if (!isQueued())
        scheduleNextTick();
    return true;
}

void MessagePrompt::run()
{
    InputManager* input = InputManager::instance();
    if (!input) {
        scheduleNextTick();
        return;
    }
    PadState& pad = input->pad(0);
    HelpTextDisplay* display = helpDisplay();
    if (inputPressedOnce(pad, kPromptAcceptInput)) {
        answerValue = display ? display->selectedAnswer(keyText) : 0;
        if (display)
            display->hide(keyText);
        // Cleared before the call, so a callback that shows the next prompt keeps that prompt's
        // callback.
        if (const Callback onAnswer = callback) {
            callback = nullptr;
            onAnswer(answerValue);
        }
        return; // the prompt is over
    }
    if (anyPressedOnce(pad, kPromptForwardInputs)) {
        if (display)
            display->moveSelection(keyText, 1);
    } else if (anyPressedOnce(pad, kPromptBackInputs)) {
        if (display)
            display->moveSelection(keyText, 0);
    }
    scheduleNextTick();
}
