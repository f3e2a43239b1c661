/*
 * Keeps one process-wide copy of the makers; installing a set replaces all of them, including with
 * null.
 */
#include "gameobject/NavBehaviorHost.h"

namespace navBehaviorHost {

namespace {

Makers& installed()
{
    static Makers held;
    return held;
}

} // namespace

void setMakers(const Makers& makers)
{
    installed() = makers;
}

const Makers& makers()
{
    return installed();
}

} // namespace navBehaviorHost
