/*
 * Builds a tree of named sections and charges counter ticks to whichever node is on top of a
 * stack. Each stack or frame change first calls charge, which books the time since the last
 * charge, so the order of charge and change decides who pays. findNode makes the root and with it
 * the stack's first entry; until then pushes and pops charge nothing. A report works out inclusive
 * times from the leaves up and then prints the tree, and the free functions at the end forward to
 * one shared Profiler.
 */
#include "core/Profiler.h"

#include "core/Log.h"
#include "core/Memory.h"
#include "platform/os/Os.h"

#include <cstring>
#include <new>

namespace {

ProfileNode* makeNode(const char* name, ProfileNode* parent)
{
    auto* node = new (memAllocZeroed(sizeof(ProfileNode))) ProfileNode{};
    node->name.assign(name);
    node->parent = parent;
    return node;
}

void freeTree(ProfileNode* node)
{
    while (node) {
        // Read before the node is freed. Siblings are walked in the loop, so recursion goes only
        // as deep as the tree.
        ProfileNode* following = node->nextSibling;
        freeTree(node->firstChild);
        // Matches memAllocZeroed in makeNode; no destructor runs, so a member that owns memory
        // would leak here.
        memFree(node);
        node = following;
    }
}

void clearSlot(ProfileNode* node, int slot)
{
    // A null node ends the loop at once, which lets nextFrame run before there is a root.
    for (; node; node = node->nextSibling) {
        node->samples[slot] = 0;
        clearSlot(node->firstChild, slot);
    }
}

void statistics(const u64 (&values)[kProfileFrames], u64& min, u64& max, u64& sum)
{
    // All ten slots count, including the one still filling and those not yet reached, which hold
    // 0; the minimum therefore stays 0 until a section has run in each slot.
    min = max = sum = values[0];
    for (int i = 1; i < kProfileFrames; ++i) {
        min = values[i] < min ? values[i] : min;
        max = values[i] > max ? values[i] : max;
        sum += values[i];
    }
}

void computeNode(ProfileNode* node)
{
    for (int i = 0; i < kProfileFrames; ++i)
        node->inclusive[i] = node->samples[i];
    // Children are finished before they are added, as their inclusive times must already cover
    // their own subtrees.
    for (ProfileNode* child = node->firstChild; child; child = child->nextSibling) {
        computeNode(child);
        for (int i = 0; i < kProfileFrames; ++i)
            node->inclusive[i] += child->inclusive[i];
    }
    statistics(node->samples, node->selfMin, node->selfMax, node->selfSum);
    // Taken from the per-frame totals, not from the children's extremes: own times 1 and 5 with
    // child times 5 and 1 give 6 in both frames, though the separate minimums add up to 2.
    statistics(node->inclusive, node->inclusiveMin, node->inclusiveMax, node->inclusiveSum);
}

class DebuggerOutputSink final : public ProfileReportSink {
public:
    void reportLine(const char* line) override
    {
        FixedString<320> text;
        text.format("%s\n", line);
        os::debuggerOutput(text.c_str());
    }
};

} // namespace

Profiler::Profiler(CounterSource counter, CounterSource frequency) : counter(counter), frequency(frequency) {}

Profiler::~Profiler()
{
    shutdown();
}

ProfileNode* Profiler::findNode(const char* path)
{
    if (!root) {
        root = makeNode("root", nullptr);
        stack[0] = root;
        depth = 1;
        // Time before the profiler existed belongs to no section.
        lastCounter = counter();
    }
    ProfileNode* node = root;
    // A null or empty path does not mean the root: it finds or makes a child with an empty name.
    const char* segment = path ? path : "";
    for (;;) {
        const char* dot = std::strchr(segment, '.');
        const int length = int(dot ? dot - segment : std::strlen(segment));
        // Compared as the stored name would be: cut to 63 characters.
        char name[kProfileNameCapacity];
        // Names that agree in their first 63 characters therefore share one node.
        const int kept = length < kProfileNameCapacity - 1 ? length : kProfileNameCapacity - 1;
        std::memcpy(name, segment, size_t(kept));
        name[kept] = '\0';

        // Points at the pointer to rewrite, so inserting at the head and in the middle is the same
        // step. Looking for "physics" among "ai" and "render" stops at "render" with order above
        // 0, and the new node goes in between.
        ProfileNode** link = &node->firstChild;
        int order = 1;
        while (*link && (order = std::strcmp((*link)->name.c_str(), name)) < 0)
            link = &(*link)->nextSibling;
        if (!*link || order > 0) {
            ProfileNode* created = makeNode(name, node);
            created->nextSibling = *link;
            *link = created;
        }
        node = *link;
        if (!dot)
            return node;
        segment = dot + 1;
    }
}

void Profiler::charge()
{
    const u64 now = counter();
    if (depth > 0)
        stack[depth - 1]->samples[frameIndex] += now - lastCounter;
    // Moved on even when the stack is empty, so that time is dropped and not charged to a later
    // section.
    lastCounter = now;
}

void Profiler::push(ProfileNode* node)
{
    BH_ASSERT(node, "Profiler::push - no node");
    // Comes before the stack changes; otherwise the outer section's time would go to the new one.
    charge();
    // With depth 0 the node would land in stack[0], the root's place.
    if (!node || depth == 0)
        return;
    if (depth < kProfileStackDepth)
        stack[depth++] = node;
    else
        ++overflowDepth;
}

void Profiler::pop()
{
    charge();
    // Overflowed pushes are undone first, since they were the last made. The root takes one of the
    // 64 entries, so the 64th nested push is the first to be only counted.
    if (overflowDepth > 0)
        --overflowDepth;
    else if (depth > 1)
        --depth;
}

void Profiler::nextFrame()
{
    // Closes the old frame before the index moves; a section open across the boundary has its time
    // split between both slots. Clearing afterwards drops the oldest frame, and slot 9 is followed
    // by 0.
    charge();
    frameIndex = (frameIndex + 1) % kProfileFrames;
    clearSlot(root, frameIndex);
}

void Profiler::computeStatistics()
{
    if (root)
        computeNode(root);
}

void Profiler::report(ProfileReportSink& sink)
{
    if (!root)
        return;
    // Does not charge first, so time since the last push, pop or frame change is absent from the
    // figures.
    computeStatistics();
    reportNode(sink, *root, 0);
}

void Profiler::reportNode(ProfileReportSink& sink, const ProfileNode& node, int indent)
{
    // A section counts as a parent only if some child has time in the ring; otherwise it prints as
    // a single line, or not at all when its own time is 0 too.
    bool childRan = false;
    for (const ProfileNode* child = node.firstChild; child; child = child->nextSibling)
        childRan = childRan || child->inclusiveMax != 0;
    if (childRan) {
        for (const ProfileNode* child = node.firstChild; child; child = child->nextSibling)
            reportNode(sink, *child, indent + 2);
        if (node.selfSum != 0)
            reportFigures(sink, "other", indent + 2, node.selfSum, node.selfMin, node.selfMax);
        // Closes the block below its children: own time 2 and a child "ai" with 3 print as "ai" 3,
        // "other" 2, "total" 5.
        reportFigures(sink, "total", indent, node.inclusiveSum, node.inclusiveMin, node.inclusiveMax);
    } else if (node.selfMax != 0) {
        reportFigures(sink, node.name.c_str(), indent, node.selfSum, node.selfMin, node.selfMax);
    }
}

// "label:" after the indentation, spaces up to the figures' column, then the sum, minimum and
// maximum over the ring in milliseconds.
void Profiler::reportFigures(ProfileReportSink& sink, const char* label, int indent, u64 sum, u64 min,
                             u64 max)
{
    FixedString<256> line;
    line.format("%*s%s:", indent, "", label);
    int column = line.length();
    // Runs at least once, so a label that reaches the column still gets a space. A 10-character
    // label gets 30 spaces.
    do {
        line.append(" ");
    } while (++column < kProfileReportColumn);
    // At 10,000,000 ticks a second a tick is 0.0001 ms, so 25,000 ticks print as 2.500.
    const f64 toMilliseconds = 1000.0 / f64(frequency());
    FixedString<96> figures;
    figures.format("sum %9.3f ms  min %8.3f ms  max %8.3f ms", f64(sum) * toMilliseconds,
                   f64(min) * toMilliseconds, f64(max) * toMilliseconds);
    line.append(figures.c_str());
    sink.reportLine(line.c_str());
}

void Profiler::shutdown()
{
    // Node pointers that callers kept from findNode are dead after this and must be looked up
    // again. A second call finds a null root and does nothing.
    freeTree(root);
    root = nullptr;
    depth = 0;
    overflowDepth = 0;
    for (ProfileNode*& entry : stack)
        entry = nullptr;
}

Profiler& profiler()
{
    // Constructed on the first call and destroyed at process exit, so memFree must still work that
    // late.
    static Profiler processProfiler;
    return processProfiler;
}

ProfileNode* profileFindNode(const char* path)
{
    return profiler().findNode(path);
}
void profilePush(ProfileNode* node)
{
    profiler().push(node);
}
void profilePop()
{
    profiler().pop();
}
void profileNextFrame()
{
    profiler().nextFrame();
}
void profileReport(ProfileReportSink& sink)
{
    profiler().report(sink);
}

void profileReport()
{
    DebuggerOutputSink sink;
    profiler().report(sink);
}

void profileShutdown()
{
    profiler().shutdown();
}
