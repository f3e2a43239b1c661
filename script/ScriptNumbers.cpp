/*
 * Caps the counts scripts ask for and logs the first excess of each command and key. Both
 * reporting functions share one set of names, so a warning from either silences the other for the
 * same pair until the set is cleared.
 */
#include "script/ScriptNumbers.h"

#include "core/Log.h"
#include "script/ScriptState.h"

#include <set>
#include <string>

namespace {

// "command.key" of every limit that has warned.
std::set<std::string>& warnedLimits()
{
    static std::set<std::string> names;
    return names;
}

} // namespace

s32 scriptCount(double value, const ScriptCountLimit& limit)
{
    const s32 count = scriptInteger(value);
    if (count <= 0)
        return 0;
    if (count <= limit.cap)
        return count;
    // insert answers true in second just for a new name. With a cap of 64, 10.9 has already
    // returned 10, while 200 comes here and gives 64.
    if (warnedLimits().insert(std::string(limit.command) + "." + limit.key).second)
        logPrintf("%s: %s = %s is more than the %d that can exist; taken as %d (told once)\n",
                  limit.command, limit.key, scriptNumberText(value), limit.cap, limit.cap);
    return limit.cap;
}

void scriptKeysCut(const ScriptCountLimit& limit)
{
    if (warnedLimits().insert(std::string(limit.command) + "." + limit.key).second)
        logPrintf("%s: the table answers more %s keys than the %d entries it holds; read %d (told once)\n",
                  limit.command, limit.key, limit.cap, limit.cap);
}

void forgetScriptCountWarnings()
{
    warnedLimits().clear();
}
