// What the script layer asks of the running application, which sits above it: the schedulers that
// level script threads and level timers run on, and whether the game is frozen. The application
// fills the entries at start-up; unset ones answer "none" and "not frozen".
#pragma once

class Scheduler;

struct ScriptHost {
    Scheduler* (*applicationScheduler)() = nullptr; // level script threads
    // The game scheduler when there is one, else the scheduler of the game instance.
    Scheduler* (*gameScheduler)() = nullptr;
    bool (*isFrozen)() = nullptr;
};

ScriptHost& scriptHost();

Scheduler* scriptApplicationScheduler(); // null when there is none
Scheduler* scriptGameScheduler();        // null when there is none
bool scriptGameFrozen();
