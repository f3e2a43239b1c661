// The task behind a level sound command's "onDone": it watches the sound's voice once per tick on
// the game scheduler and, once the voice is no longer active, runs the named level script and
// lets the voice go.
#pragma once

#include "core/Scheduler.h"

#include <string>

class BusyWaitObject;

class ZUvoTask_CallInfScr_OnSoundDone final : public Task {
public:
    // Queued for the next tick on the game scheduler, group 5. A null name is empty.
    ZUvoTask_CallInfScr_OnSoundDone(BusyWaitObject* voice, const char* scriptName);

    void run() override;
    // A cleared scheduler drops the task without running its script. Nothing else holds the task,
    // so it lets the voice go and deletes itself rather than leak both.
    void cancel() override;
    const char* className() const { return "ZUvoTask_CallInfScr_OnSoundDone"; }

    BusyWaitObject* voice; // the sound voice; not owned
    std::string scriptName;
};
