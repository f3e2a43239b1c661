/*
 * Keeps a table of device objects by source address and lets go of those whose source lies in an
 * area being released. Both release callbacks run the same sweep, which takes the matching entries
 * out before calling their release functions.
 */
#include "render/RendererReleaseObserver.h"

#include <algorithm>

void RendererReleaseObserver::track(const void* source, void* object, ReleaseFunction release)
{
    entries.push_back({source, object, release});
}

void RendererReleaseObserver::forget(void* object)
{
    std::erase_if(entries, [object](const Entry& entry) { return entry.object == object; });
}

bool RendererReleaseObserver::mayFinishRelease(ReleaseHandle& handle)
{
    // With two objects listed from the area, this call releases both and answers false; a later
    // one that finds none answers true.
    return releaseFrom(handle) == 0;
}

void RendererReleaseObserver::onReleased(ReleaseHandle& handle)
{
    releaseFrom(handle);
}

int RendererReleaseObserver::releaseFrom(const ReleaseHandle& handle)
{
    // Taken out of the table before the calls, which may track or forget other objects.
    std::vector<Entry> inside;
    std::erase_if(entries, [&](const Entry& entry) {
        if (!handle.contains(entry.source))
            return false;
        inside.push_back(entry);
        return true;
    });
    for (const Entry& entry : inside)
        entry.release(entry.object);
    return int(inside.size());
}

RendererReleaseObserver& rendererReleaseObserver()
{
    static RendererReleaseObserver observer;
    return observer;
}

void registerRendererReleaseObserver()
{
    addGlobalReleaseObserver(&rendererReleaseObserver());
}
