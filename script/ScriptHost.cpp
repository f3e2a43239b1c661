/*
 * Keeps the one ScriptHost in a function-local static, built on first use, and calls an entry only
 * when it is set.
 */
#include "script/ScriptHost.h"

ScriptHost& scriptHost()
{
    static ScriptHost host;
    return host;
}

Scheduler* scriptApplicationScheduler()
{
    const ScriptHost& host = scriptHost();
    return host.applicationScheduler ? host.applicationScheduler() : nullptr;
}

Scheduler* scriptGameScheduler()
{
    const ScriptHost& host = scriptHost();
    return host.gameScheduler ? host.gameScheduler() : nullptr;
}

bool scriptGameFrozen()
{
    const ScriptHost& host = scriptHost();
    return host.isFrozen && host.isFrozen();
}
