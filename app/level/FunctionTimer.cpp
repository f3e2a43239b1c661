/*
 * Counts out script waits of whole seconds and keeps the ended ones until the main thread asks.
 * startFunctionTimer writes the shared slot, then starts a detached thread or, on fixed steps,
 * notes the clock reading at which the wait ends. takeFinishedTimers adds both kinds into one
 * count and clears them; the caller then reads the name with timerFunctionName. The slot's fields
 * are read and written under its lock, while the sleep function is an atomic of its own.
 */
#include "app/level/FunctionTimer.h"

#include "core/StepClock.h"
#include "core/Timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

void realSleep(u32 milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

struct TimerSlot {
    std::mutex lock;
    std::condition_variable threadEnded;
    s32 timerSeconds = 0;
    FixedString<kTimerFunctionNameCapacity> functionName;
    int finished = 0; // waits over, not yet taken by the main thread
    int running = 0;  // threads still waiting
    // On the step clock's fixed steps the waits need no thread: the step-clock reading at which
    // each ends, taken by the main thread once it has passed.
    std::vector<u64> endsAt;
};

TimerSlot& slot()
{
    static TimerSlot* timers = new TimerSlot; // never destroyed: a thread may outlive exit
    return *timers;
}

std::atomic<TimerSleep> g_sleep{realSleep};

void waitThenHandOver()
{
    TimerSlot& timers = slot();
    s32 seconds;
    {
        std::lock_guard<std::mutex> guard(timers.lock);
        seconds = timers.timerSeconds;
    }
    const TimerSleep sleep = g_sleep.load();
    // The lock is not held while sleeping, so the main thread can take counts and start more
    // timers meanwhile.
    for (s32 second = 0; second < seconds; ++second)
        sleep(1000);
    std::lock_guard<std::mutex> guard(timers.lock);
    ++timers.finished;
    --timers.running;
    timers.threadEnded.notify_all();
}

} // namespace

void startFunctionTimer(s32 seconds, const char* functionName)
{
    TimerSlot& timers = slot();
    {
        std::lock_guard<std::mutex> guard(timers.lock);
        timers.timerSeconds = seconds;
        timers.functionName.assign(functionName ? functionName : "");
        if (stepClock().fixedSteps()) {
            // A negative number of seconds becomes 0 before the cast, as u64 would turn it into a
            // huge wait.
            const u64 wait = u64(std::max(seconds, 0)) * performanceFrequency();
            timers.endsAt.push_back(stepClock().now() + wait);
            return;
        }
        // Counted before the thread exists, so waitForTimerThreads called straight after a start
        // does not find 0.
        ++timers.running;
    }
    std::thread(waitThenHandOver).detach();
}

int takeFinishedTimers()
{
    TimerSlot& timers = slot();
    std::lock_guard<std::mutex> guard(timers.lock);
    int count = timers.finished;
    timers.finished = 0;
    const u64 now = stepClock().now();
    const auto ended =
        std::remove_if(timers.endsAt.begin(), timers.endsAt.end(), [now](u64 end) { return end <= now; });
    // With ends at 100, 250 and 300 and now at 260, two are counted and 300 stays.
    count += int(timers.endsAt.end() - ended);
    timers.endsAt.erase(ended, timers.endsAt.end());
    return count;
}

FixedString<kTimerFunctionNameCapacity> timerFunctionName()
{
    TimerSlot& timers = slot();
    std::lock_guard<std::mutex> guard(timers.lock);
    return timers.functionName;
}

void setTimerSleep(TimerSleep sleep)
{
    g_sleep.store(sleep ? sleep : realSleep);
}

void waitForTimerThreads()
{
    TimerSlot& timers = slot();
    std::unique_lock<std::mutex> guard(timers.lock);
    timers.threadEnded.wait(guard, [&timers] { return timers.running == 0; });
}
