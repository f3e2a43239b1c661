// The script function timer: "setNextFuncTimer" waits a whole number of seconds on a thread of
// its own, then the named script function is called on the main thread. One slot holds the seconds
// and the name for every timer; a second timer started during a wait replaces the name for both.
// The waiting threads only count finished waits under a lock; the main thread takes the count once
// per frame, so two timers that end together still make two calls.
#pragma once

#include "core/String.h"
#include "core/Types.h"

constexpr int kTimerFunctionNameCapacity = 80; // 79 characters and the terminator

// Stores the slot and starts a thread that reads the seconds when it starts and then waits one
// second at a time (nothing for 0 or less). On the step clock's fixed steps (a headless run) no
// thread starts: the wait ends once the step clock has gone the seconds on, so it ends on the same
// frame in every run.
void startFunctionTimer(s32 seconds, const char* functionName);
// Finished waits since the last call; the caller makes one call per wait with the slot's name.
// Main thread only.
int takeFinishedTimers();
FixedString<kTimerFunctionNameCapacity> timerFunctionName();

// The one-second wait; tests put in one that returns at once. Null restores the real sleep.
using TimerSleep = void (*)(u32 milliseconds);
void setTimerSleep(TimerSleep sleep);
// Blocks until every started timer thread has finished its wait (tests).
void waitForTimerThreads();
