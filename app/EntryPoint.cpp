/*
 * Holds a named lock from its creation until process exit and, in between, runs one application
 * object in memory it allocates and frees itself.
 */
#include "app/EntryPoint.h"

#include "app/Application.h"
#include "core/Memory.h"
#include "platform/os/NamedLock.h"
#include "platform/os/Os.h"

#include <cstdlib>

SingleInstanceLock g_singleInstanceLock;

void createSingleInstanceLock()
{
    g_singleInstanceLock.handle =
        os::createNamedLock(kSingleInstanceLockName, &g_singleInstanceLock.creationError);
    std::atexit(closeSingleInstanceLock);
}

void closeSingleInstanceLock()
{
    // Creation failed or an earlier call already closed the lock; 0 still counts as a held handle.
    if (g_singleInstanceLock.handle < 0)
        return;
    os::closeNamedLock(g_singleInstanceLock.handle);
    g_singleInstanceLock.handle = -1;
}

int runEntryPoint(int argc, char** argv, const ApplicationType& type)
{
    // A lock that could not be created for another reason does not stop the game.
    if (g_singleInstanceLock.creationError == os::kErrorAlreadyExists)
        return 0;

    os::installQuitSignalHandlers();
    void* memory = memAllocZeroed(type.size);
    g_app = type.construct(memory);
    const int result = g_app->run(argc, argv);
    if (g_app) {
        // An object built by placement needs its destructor called by hand before the block is
        // freed; g_app stays set while it runs.
        g_app->~Application();
        memFree(memory);
    }
    g_app = nullptr;
    return result;
}
