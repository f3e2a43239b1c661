// Numbers at the script boundary: the scripts were written for single-precision numbers, so the
// engine takes every script number as a float and truncates integers toward zero from that float.
#pragma once

#include "core/Truncate.h"
#include "core/Types.h"

// The float a script number stands for.
inline f32 scriptFloat(double value)
{
    return f32(value);
}

// The integer of a script number: its float truncated toward zero, saturating at the s32 range
// (not-a-number gives 0).
inline s32 scriptInteger(double value)
{
    return truncateToS32(f32(value));
}

// The most a count a script hands a command may ask for: as many as the pool or list the
// command's loop fills can hold.
struct ScriptCountLimit {
    const char* command; // the command's script name
    const char* key;     // the count's parameter
    s32 cap;
};

// The count a loop takes from a script number: its scriptInteger, 0 when that is below 0, and the
// cap when it is above. The first count above the cap each command's key is given while the
// script state lives is reported in the log, with the command, the count and the cap; the game
// keeps one script state for its whole run, so a command warns once a run.
s32 scriptCount(double value, const ScriptCountLimit& limit);

// A loop over the keys a script table answers one after another ("go1", "go2", ...) reads at most
// as many as the table holds entries of its own (limit.cap), since a metamethod may answer every
// key. The first loop of each command's key cut at that bound is reported in the log, as counts
// above their caps are.
void scriptKeysCut(const ScriptCountLimit& limit);

// Every command may warn again; a new script state starts so.
void forgetScriptCountWarnings();
