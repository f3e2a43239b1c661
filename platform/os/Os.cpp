#include "platform/os/Os.h"

#include <malloc.h>
#include <signal.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace os {

namespace {
std::atomic<std::size_t> heapLimit{0};
thread_local std::uint64_t heapRequests = 0;

bool overLimit(std::size_t size)
{
    const std::size_t limit = heapLimit.load();
    return limit != 0 && size > limit;
}

// The padded layout: with BROLKHAVEN_HEAP_PAD_SEED set to a number, every block is put behind a
// pseudo-random run of 16 to 1024 bytes drawn from that seed and the thread's count of blocks (so
// the main thread's blocks get the same runs each time), whose length sits in the word just below
// the block. Blocks then land at other addresses, in other orders and in other size classes
// of the heap than they would, so that a result that depends on where the heap puts things shows
// it from one seed to the next. Unset, the blocks are the heap's own. Read once, at the first
// heap call, and fixed for the rest of the process: every block is freed as it was made.
constexpr std::size_t kPadGranule = 16;
constexpr std::uint64_t kPadGranules = 64;

struct HeapPadding {
    bool on = false;
    std::uint64_t seed = 0;
};

// Blocks drawn so far by the thread, by size in 16-byte steps (larger sizes share the last count).
constexpr std::size_t kPadCounts = 256;
thread_local std::uint32_t padsDrawn[kPadCounts];

const HeapPadding& heapPadding()
{
    static const HeapPadding padding = [] {
        HeapPadding made;
        const char* text = std::getenv("BROLKHAVEN_HEAP_PAD_SEED");
        made.on = text && *text;
        made.seed = made.on ? std::strtoull(text, nullptr, 0) : 0;
        return made;
    }();
    return padding;
}

std::size_t drawPad(const HeapPadding& padding, std::size_t size)
{
    // splitmix64 over the seed, the size and the number of blocks of that size the thread drew.
    const std::size_t step = std::min(size / kPadGranule, kPadCounts - 1);
    const std::uint64_t drawn = ++padsDrawn[step];
    std::uint64_t z = padding.seed + (drawn << 12 | step) * 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return kPadGranule * std::size_t(1 + z % kPadGranules);
}

std::size_t padBelow(const void* block)
{
    std::size_t pad;
    std::memcpy(&pad, static_cast<const unsigned char*>(block) - sizeof pad, sizeof pad);
    return pad;
}

void* afterPad(void* raw, std::size_t pad)
{
    if (!raw)
        return nullptr;
    unsigned char* block = static_cast<unsigned char*>(raw) + pad;
    std::memcpy(block - sizeof pad, &pad, sizeof pad);
    return block;
}
} // namespace

std::uint64_t heapAllocationCount()
{
    return heapRequests;
}

void setHeapLimit(std::size_t largestBlock)
{
    heapLimit.store(largestBlock);
}

void* heapAlloc(std::size_t size)
{
    ++heapRequests;
    if (overLimit(size))
        return nullptr;
    // A zero-size request still yields a distinct block, as the process heap does.
    if (size == 0)
        size = 1;
    const HeapPadding& padding = heapPadding();
    if (!padding.on)
        return std::malloc(size);
    const std::size_t pad = drawPad(padding, size);
    return size > SIZE_MAX - pad ? nullptr : afterPad(std::malloc(pad + size), pad);
}

void* heapRealloc(void* block, std::size_t size)
{
    ++heapRequests;
    if (overLimit(size))
        return nullptr;
    if (size == 0)
        size = 1;
    const HeapPadding& padding = heapPadding();
    if (!padding.on || !block)
        return padding.on ? heapAlloc(size) : std::realloc(block, size);
    // The run in front moves with the block and keeps its length.
    const std::size_t pad = padBelow(block);
    if (size > SIZE_MAX - pad)
        return nullptr;
    return afterPad(std::realloc(static_cast<unsigned char*>(block) - pad, pad + size), pad);
}

void heapFree(void* block)
{
    if (block && heapPadding().on)
        block = static_cast<unsigned char*>(block) - padBelow(block);
    std::free(block);
}

std::size_t heapSize(const void* block)
{
    if (!block)
        return SIZE_MAX;
    if (!heapPadding().on)
        return malloc_usable_size(const_cast<void*>(block));
    const std::size_t pad = padBelow(block);
    return malloc_usable_size(const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) - pad) -
           pad;
}

namespace {

// Resident bytes of this process from /proc, 0 when unreadable.
std::uint64_t residentBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long pages = 0, resident = 0;
    const int read = std::fscanf(file, "%lu %lu", &pages, &resident);
    std::fclose(file);
    return read == 2 ? std::uint64_t(resident) * std::uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

// The tracer's pid from /proc/self/status; 0 when none.
long tracerPid()
{
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    char line[256];
    long pid = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            pid = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return pid;
}

} // namespace

MemoryStatus memoryStatus()
{
    struct sysinfo info {};
    sysinfo(&info);
    const std::uint64_t total = std::uint64_t(info.totalram) * info.mem_unit;
    const std::uint64_t used = residentBytes();
    return {total, used < total ? total - used : 0};
}

std::int64_t performanceCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t performanceFrequency()
{
    return 1000000000;
}

void sleepMilliseconds(int milliseconds)
{
    timespec wait{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

bool executablePath(char* buffer, std::size_t capacity)
{
    if (capacity == 0)
        return false;
    const ssize_t length = readlink("/proc/self/exe", buffer, capacity - 1);
    if (length <= 0 || std::size_t(length) >= capacity - 1) {
        buffer[0] = '\0';
        return false;
    }
    buffer[length] = '\0';
    return true;
}

const char* getEnvironment(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "USERPROFILE") == 0)
        return std::getenv("HOME");
    return std::getenv(name);
}

bool debuggerPresent()
{
    return tracerPid() != 0;
}

void debuggerOutput(const char* text)
{
    if (text && debuggerPresent())
        std::fputs(text, stderr);
}

std::int32_t interlockedIncrement(volatile std::int32_t* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

std::int32_t interlockedDecrement(volatile std::int32_t* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

std::size_t systemErrorText(int code, char* buffer, std::size_t capacity)
{
    if (capacity == 0)
        return 0;
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(code, buffer, capacity);
    if (text != buffer) {
        std::strncpy(buffer, text, capacity - 1);
        buffer[capacity - 1] = '\0';
    }
    std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n')
        buffer[--length] = '\0';
    return length;
}

namespace {
std::atomic<std::uint32_t> crtSeed{1};
}

void crtSrand(std::uint32_t seed)
{
    crtSeed.store(seed);
}

int crtRand()
{
    std::uint32_t seed = crtSeed.load();
    seed = seed * 214013u + 2531011u;
    crtSeed.store(seed);
    return int((seed >> 16) & 0x7fff);
}

int boundedFormatV(char* buffer, std::size_t capacity, const char* format, std::va_list args)
{
    if (capacity == 0)
        return -1;
    const int length = std::vsnprintf(buffer, capacity, format, args);
    if (length < 0 || std::size_t(length) >= capacity)
        return -1;
    return length;
}

int boundedFormat(char* buffer, std::size_t capacity, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int result = boundedFormatV(buffer, capacity, format, args);
    va_end(args);
    return result;
}

namespace {

int headlessState = -1; // -1 undecided, then 0 or 1

bool decideHeadless()
{
    const char* flag = std::getenv("BROLKHAVEN_HEADLESS");
    if (flag && std::strcmp(flag, "1") == 0)
        return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}

} // namespace

bool headless()
{
    if (headlessState < 0)
        headlessState = decideHeadless() ? 1 : 0;
    return headlessState == 1;
}

void setHeadless(bool on)
{
    headlessState = on ? 1 : 0;
}

namespace {

const int kQuitSignals[] = {SIGTERM, SIGINT};

volatile std::sig_atomic_t quitSignalNumber = 0;

// Only the flag: nothing else is safe in a handler.
extern "C" void onQuitSignal(int number)
{
    quitSignalNumber = number;
}

} // namespace

void installQuitSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Reads and waits under way carry on; the loop sees the flag when they are done.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigset_t quitSet;
    sigemptyset(&quitSet);
    for (int number : kQuitSignals) {
        sigaction(number, &action, nullptr);
        sigaddset(&quitSet, number);
    }
    pthread_sigmask(SIG_UNBLOCK, &quitSet, nullptr);
}

int quitSignal()
{
    return quitSignalNumber;
}

void clearQuitSignal()
{
    quitSignalNumber = 0;
}

void exitProcess(int code)
{
    std::fflush(nullptr);
    _exit(code);
}

void debugBreak()
{
    if (debuggerPresent())
        raise(SIGTRAP);
}

} // namespace os
