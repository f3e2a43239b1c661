// The operating-system services the engine leans on, in our own names: the process heap, memory
// figures, the high-resolution counter, process facts, atomic counters, error texts and the few
// run-time library behaviours the game's data and scripts depend on. POSIX underneath.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace os {

// Process heap. Sizes are byte counts; every call may come from any thread. The program's operator
// new and delete use it too (app/HeapOperators.cpp). For tests, BROLKHAVEN_HEAP_PAD_SEED=<number>
// in the environment puts a seeded run of bytes in front of every block, so that the heap lays
// things out differently from seed to seed: what a run shows must not change with it.
void* heapAlloc(std::size_t size);                // null on failure; contents undefined
void* heapRealloc(void* block, std::size_t size); // null on failure, the old block stays valid
void heapFree(void* block);                       // null is ignored
std::size_t heapSize(const void* block);          // usable size; SIZE_MAX for null
// The requests for a block (heapAlloc and heapRealloc) the calling thread has made so far: tests
// compare two readings to prove a stretch of work allocates nothing.
std::uint64_t heapAllocationCount();
// The largest block the heap grants from now on (0: no limit). Lets tests exhaust the heap.
void setHeapLimit(std::size_t largestBlock);

struct MemoryStatus {
    std::uint64_t totalVirtual;     // bytes the process may use: physical memory
    std::uint64_t availableVirtual; // total less what the process holds resident
};
MemoryStatus memoryStatus();

// Monotonic high-resolution counter and its ticks per second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();
// Gives up the processor for at least that many milliseconds.
void sleepMilliseconds(int milliseconds);

// The full path of the running executable into buffer; false (buffer empty) when unknown.
bool executablePath(char* buffer, std::size_t capacity);

// Environment lookup; "USERPROFILE" answers $HOME. Null when unset.
const char* getEnvironment(const char* name);

bool debuggerPresent();
void debuggerOutput(const char* text); // standard error when a debugger is attached

std::int32_t interlockedIncrement(volatile std::int32_t* value); // returns the new value
std::int32_t interlockedDecrement(volatile std::int32_t* value);

// The system's message text for an errno value into buffer, without a final line feed; returns
// its length (0 and an empty buffer when the system has none).
std::size_t systemErrorText(int code, char* buffer, std::size_t capacity);

// The classic run-time generator: 15-bit results 0..32767, one process-wide seed, seed 1 at start.
void crtSrand(std::uint32_t seed);
int crtRand();
constexpr int kCrtRandMax = 0x7fff;

// Bounded formatting: writes at most capacity characters including a terminator when it fits;
// returns the length written, or a negative count when the text was cut.
int boundedFormatV(char* buffer, std::size_t capacity, const char* format, std::va_list args);
int boundedFormat(char* buffer, std::size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Headless runs use the offscreen backends and report on standard error instead of in windows.
// Decided on first use from BROLKHAVEN_HEADLESS=1 or the absence of a display; the "-headless"
// switch calls setHeadless before that.
bool headless();
void setHeadless(bool on);

// Quit requests from outside the game: SIGTERM and SIGINT only set a flag, which the frame loop and
// the long load steps read, so the run ends through its normal shutdown. Install once, early; it
// also unblocks the two signals, which a launcher may have blocked. Each handler is one-shot: a
// second signal of the kind ends the process at once, as it would without the handler.
void installQuitSignalHandlers();
int quitSignal();       // the signal that asked to quit, or 0
void clearQuitSignal(); // forgets a request (tests)

// Ends the process at once with the code; nothing more of the program runs.
[[noreturn]] void exitProcess(int code);
// Stops in an attached debugger (a trap signal); without one it does nothing.
void debugBreak();

} // namespace os
