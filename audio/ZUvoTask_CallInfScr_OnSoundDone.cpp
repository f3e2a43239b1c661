/*
 * Polls a voice by requeueing itself each tick, then runs the script and ends through cancel(),
 * which also frees the task.
 */
#include "audio/ZUvoTask_CallInfScr_OnSoundDone.h"

#include "script/LevelScriptManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"

ZUvoTask_CallInfScr_OnSoundDone::ZUvoTask_CallInfScr_OnSoundDone(BusyWaitObject* voice,
                                                                 const char* scriptName)
    : Task(scriptGameScheduler(), SCHED_BEFORE_CRITTER), voice(voice),
      scriptName(scriptName ? scriptName : "")
{
    if (scheduler)
        scheduleAt(scheduler->currentTick + 1);
}

void ZUvoTask_CallInfScr_OnSoundDone::run()
{
    // A null voice counts as finished, so the script runs on the first tick.
    if (voice && voice->isActive()) {
        scheduleAt(scheduler->currentTick + 1);
        return;
    }
    if (!scriptName.empty())
        runLevelScript(g_luaState, scriptName.c_str());
    // The task is deleted in here, so no member may be touched afterwards.
    cancel();
}

void ZUvoTask_CallInfScr_OnSoundDone::cancel()
{
    scriptName.clear();
    if (voice)
        voice->releaseWhenDone();
    voice = nullptr;
    delete this;
}
