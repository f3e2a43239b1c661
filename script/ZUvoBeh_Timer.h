// Level variables and the two level clocks built on them. The level variables themselves are
// script data: the engine reaches them only through the script functions "levelVariableLookup"
// and "levelVariableChange". ZUvoBeh_Timer counts seconds down and runs a level script when they
// are used up; ZUvoBeh_Timeclock adds the elapsed game time to a level variable every tick. Both
// tick on the game scheduler in group 5 and count nothing while the game is frozen.
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"

#include <string>
#include <vector>

// The value of a level variable: 0 for a null name, or when the lookup function is missing or
// answers no number. A failing function is fatal. The stack is left as it was.
f32 callLevelVariableLookup(const char* name);
// Stores a level variable; nothing for a null name or a missing function. A failure is fatal.
void callLevelVariableChange(const char* name, f32 value);

class ZUvoBeh_Timer final : public Task {
public:
    // Null names become empty. With a variable, the starting seconds are stored in it; otherwise
    // the timer keeps them itself. Scheduled for the next tick.
    ZUvoBeh_Timer(f32 initialSeconds, const char* scriptName, const char* variableName);
    ~ZUvoBeh_Timer() override;

    void run() override;
    void cancel() override {}
    const char* className() const { return "ZUvoBeh_Timer"; }

    f32 remaining = 0.0f; // seconds left, used only without a variable
    std::string scriptToCall;
    std::string variable;
};

class ZUvoBeh_Timeclock final : public Task {
public:
    explicit ZUvoBeh_Timeclock(const char* variableName);
    ~ZUvoBeh_Timeclock() override;

    void run() override;
    void cancel() override {}
    const char* className() const { return "ZUvoBeh_Timeclock"; }

    std::string variable;
};

// The live timers and clocks in creation order; neither list owns its objects.
const std::vector<ZUvoBeh_Timer*>& timerList();
const std::vector<ZUvoBeh_Timeclock*>& timeclockList();

// The first clock whose variable is exactly that name (null counts as empty).
ZUvoBeh_Timeclock* findTimeclock(const char* name);

void destroyAllTimers();
void destroyAllTimeclocks();
