/*
 * Holds one pointer to the application's host, without owning it; null until registered.
 */
#include "render/DisplayHost.h"

namespace gfx {

namespace {

DisplayHost* registeredHost = nullptr;

} // namespace

DisplayHost* displayHost()
{
    return registeredHost;
}

void setDisplayHost(DisplayHost* host)
{
    registeredHost = host;
}

} // namespace gfx
