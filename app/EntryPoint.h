// The process's way in. A static initialiser of the executable takes the single-instance lock
// before anything else runs; the entry then refuses a second game, or creates the one application
// object, runs it and destroys it.
#pragma once

#include "core/Types.h"

namespace fw {
class Application;
}

// One game per user at a time: the lock file's name.
constexpr const char* kSingleInstanceLockName = "Global\\{6AD2B2A6-11FA-4f64-94B8-1AF29B5EC55D}";

// Filled by createSingleInstanceLock, read by runEntryPoint.
struct SingleInstanceLock {
    int handle = -1;       // the lock's handle; -1 when it could not be created
    u32 creationError = 0; // os::kErrorAlreadyExists when another process holds the lock
};

extern SingleInstanceLock g_singleInstanceLock;

// The static initialiser's work: creates the lock, records handle and error, and registers
// closeSingleInstanceLock to run at exit. The lock is never waited on: holding it is the answer.
void createSingleInstanceLock();
void closeSingleInstanceLock(); // closes a held handle and forgets it

// How to build the game's application object in a zero-filled block of `size` bytes.
struct ApplicationType {
    u32 size;
    fw::Application* (*construct)(void* memory);
};

template <typename T> ApplicationType applicationTypeOf()
{
    return {u32(sizeof(T)), [](void* memory) -> fw::Application* { return new (memory) T; }};
}

// Returns 0 at once when another process holds the lock. Otherwise installs the quit signal
// handlers, builds the object (heap exhaustion is fatal), publishes it in g_app, runs it with the
// arguments, destroys it and returns what run returned.
int runEntryPoint(int argc, char** argv, const ApplicationType& type);
