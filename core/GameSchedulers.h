// The two schedulers of the game beside the process-wide frame scheduler: the application
// scheduler, ticked once per frame with the frame's time, and the game scheduler, ticked once per
// fixed update with the simulation's time (so pauses stop it) and cleared at every level load.
// Both are owned elsewhere (the application, the game's start-up) and only published here.
#pragma once

class Scheduler;

extern Scheduler* applicationScheduler; // set by the application's constructor; not owned
extern Scheduler* gameScheduler;        // set by the game's start-up; null until then; not owned
