// The frame profiler: named sections form a tree; the time between two counter reads is charged
// to the section on top of a stack (so every tick is charged to exactly one section) into a ring of
// the last 10 frames, and the report gives each section's minimum, maximum and sum over the ring.
// Nothing needs to call it; the game runs the same without it. Main thread only.
#pragma once

#include "core/String.h"
#include "core/Timer.h"
#include "core/Types.h"

constexpr int kProfileFrames = 10;
constexpr int kProfileNameCapacity = 64; // 63 characters and the terminator
constexpr int kProfileStackDepth = 64;
constexpr int kProfileReportColumn = 40; // where a report line's figures start

// Heap record, zero-filled at creation. Figures are counter ticks.
struct ProfileNode {
    FixedString<kProfileNameCapacity> name;
    ProfileNode* parent;     // null for the root
    ProfileNode* firstChild; // children in ascending byte-wise order of name
    ProfileNode* nextSibling;
    u64 samples[kProfileFrames]; // this section's own time per frame of the ring
    u64 selfMin;
    u64 selfMax;
    u64 selfSum;
    u64 inclusive[kProfileFrames]; // samples plus the children's inclusive time
    u64 inclusiveMin;
    u64 inclusiveMax;
    u64 inclusiveSum;
};

// Receives the report, one line at a time, without a line feed.
class ProfileReportSink {
public:
    virtual void reportLine(const char* line) = 0;

protected:
    ~ProfileReportSink() = default;
};

class Profiler {
public:
    using CounterSource = u64 (*)();

    // The counter and its frequency, read on every use; tests pass a clock of their own.
    explicit Profiler(CounterSource counter = performanceCounter,
                      CounterSource frequency = performanceFrequency);
    ~Profiler(); // shutdown()
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // The node of a dot-separated path below the root ("a.b" is child b of child a), made with
    // any missing node on the way. Segments are cut to 63 characters.
    ProfileNode* findNode(const char* path);
    // Charges the time so far to the top node, then makes node the top.
    void push(ProfileNode* node);
    // Charges the time so far to the top node, then returns to the node below it; the root stays.
    void pop();
    // Charges the time so far, moves to the next ring slot and clears that slot in every node.
    void nextFrame();
    // Fills the min, max and sum figures of every node.
    void computeStatistics();
    // computeStatistics, then the report lines from the root down.
    void report(ProfileReportSink& sink);
    // Frees every node and empties the stack.
    void shutdown();

    ProfileNode* root = nullptr;                 // made on the first findNode
    int frameIndex = 0;                          // the ring slot being filled, 0..9
    u64 lastCounter = 0;                         // counter value at the last charge
    ProfileNode* stack[kProfileStackDepth] = {}; // stack[0] is the root
    int depth = 0;
    int overflowDepth = 0; // pushes past the stack's end, charged to its top until popped

private:
    void charge();
    void reportNode(ProfileReportSink& sink, const ProfileNode& node, int indent);
    void reportFigures(ProfileReportSink& sink, const char* label, int indent, u64 sum, u64 min, u64 max);

    CounterSource counter;
    CounterSource frequency;
};

// The process-wide profiler, made on first use; its nodes are freed at process exit.
Profiler& profiler();

ProfileNode* profileFindNode(const char* path);
void profilePush(ProfileNode* node);
void profilePop();
void profileNextFrame();
void profileReport(ProfileReportSink& sink);
void profileReport(); // to the debugger's output
void profileShutdown();
