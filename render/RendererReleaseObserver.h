// The renderer's release observer: device objects that the renderer builds from resource data
// (textures, shaders) are listed with the address of the data they came from, and are let go
// before that data is released.
//
// Stand-in: the device objects come with the renderer work. This keeps the table and the answers
// of the release protocol; each entry carries the function that releases its object, which the
// device work supplies.
#pragma once

#include "core/ReleaseHandle.h"

#include <vector>

class RendererReleaseObserver final : public ReleaseObserver {
public:
    using ReleaseFunction = void (*)(void* object);

    void track(const void* source, void* object, ReleaseFunction release);
    void forget(void* object); // the object went away by other means
    int trackedCount() const { return int(entries.size()); }

    // Releases the objects built from the area; answers false while there were any, so the area
    // outlives them by at least one tick.
    bool mayFinishRelease(ReleaseHandle& handle) override;
    // Releases whatever of the area is left.
    void onReleased(ReleaseHandle& handle) override;

private:
    struct Entry {
        const void* source; // inside resource data; not owned
        void* object;       // the device object; released through release
        ReleaseFunction release;
    };

    int releaseFrom(const ReleaseHandle& handle); // returns how many were released

    std::vector<Entry> entries;
};

// The renderer's observer, made on first use.
RendererReleaseObserver& rendererReleaseObserver();
// Adds it to the global observers; the renderer's start-up calls it once.
void registerRendererReleaseObserver();
