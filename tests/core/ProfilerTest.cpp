/*
 * Drives the profiler with a hand-set clock, so that every charged tick can be worked out
 * beforehand. Nodes are found by dotted path, push and pop move the charging between them, and
 * nextFrame steps through a ring of ten sample slots. Statistics and the report are then read from
 * those slots. The last test uses the process-wide profiler through its free functions and ends by
 * shutting it down.
 */
#include "core/Profiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One counter tick is one millisecond.
u64 fakeNow = 0;
// The profiler takes plain functions as its clock, so the time has to live at namespace scope,
// where the tests can set it.
u64 fakeCounter()
{
    return fakeNow;
}
u64 fakeFrequency()
{
    return 1000;
}

class ProfilerTest : public testing::Test {
protected:
    // The clock outlives each test and must be set back. The fixture's profiler is already
    // constructed by then, but its timing begins only with the first node lookup, as the charging
    // test shows.
    void SetUp() override { fakeNow = 0; }
    // Moves the clock to t, then does the step.
    void at(u64 t) { fakeNow = t; }

    Profiler profiler{fakeCounter, fakeFrequency};
};

class LineSink final : public ProfileReportSink {
public:
    // The text is copied into a string, so the lines stay valid whatever happens to the caller's
    // buffer.
    void reportLine(const char* line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Returns the names in the order of the sibling list, so comparisons also check where new nodes
// were inserted.
std::vector<std::string> childNames(const ProfileNode* node)
{
    std::vector<std::string> names;
    for (const ProfileNode* child = node->firstChild; child; child = child->nextSibling)
        names.emplace_back(child->name.c_str());
    return names;
}

TEST_F(ProfilerTest, FindsAndCreatesNodesByPath)
{
    ProfileNode* b = profiler.findNode("b");
    ProfileNode* a = profiler.findNode("a");
    ProfileNode* ab = profiler.findNode("a.b");
    EXPECT_EQ(profiler.findNode("b"), b);
    EXPECT_EQ(profiler.findNode("a.b"), ab);
    EXPECT_STREQ(profiler.root->name.c_str(), "root");
    // "b" was created before "a", so the list is kept sorted and not in order of creation.
    EXPECT_EQ(childNames(profiler.root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ab->parent, a);
    EXPECT_EQ(a->parent, profiler.root);
    // Byte-wise order: upper case before lower case, a prefix before its extensions.
    profiler.findNode("B");
    profiler.findNode("ab");
    EXPECT_EQ(childNames(profiler.root), (std::vector<std::string>{"B", "a", "ab", "b"}));

    // A segment longer than 63 characters is kept cut, and found again under either spelling.
    const std::string longName(70, 'x');
    ProfileNode* cut = profiler.findNode(("a." + longName + ".leaf").c_str());
    EXPECT_EQ(std::string(cut->parent->name.c_str()), std::string(63, 'x'));
    EXPECT_EQ(profiler.findNode(("a." + std::string(63, 'x') + ".leaf").c_str()), cut);
    // The children are "b" and the cut name. A third would mean that the two spellings had made
    // separate nodes.
    EXPECT_EQ(childNames(a).size(), 2u);
}

TEST_F(ProfilerTest, ChargesEveryTickToExactlyOneSection)
{
    at(100);
    ProfileNode* a = profiler.findNode("a");
    ProfileNode* ab = profiler.findNode("a.b");
    at(105);
    // Each push or pop charges the time since the last event to the section on top until then. The
    // root gets 100 to 105, a gets 105 to 112, a.b gets 112 to 120, a gets one more tick, and the
    // root the rest.
    profiler.push(a);
    at(112);
    profiler.push(ab);
    at(120);
    profiler.pop();
    at(121);
    profiler.pop();
    at(124);
    profiler.pop(); // the root is never popped
    at(130);
    // Ending the frame charges the last 6 ticks to the root before the slot changes; otherwise
    // they would be missing from slot 0.
    profiler.nextFrame();
    // Time before the profiler existed is nobody's: the root starts at 100, not at 0.
    EXPECT_EQ(profiler.root->samples[0], 5u + 3u + 6u);
    EXPECT_EQ(a->samples[0], 7u + 1u);
    EXPECT_EQ(ab->samples[0], 8u);
    EXPECT_EQ(profiler.frameIndex, 1);
    EXPECT_EQ(profiler.depth, 1);
}

TEST_F(ProfilerTest, TheRingKeepsTheLastTenFrames)
{
    ProfileNode* once = profiler.findNode("once");
    // Each frame gives the root one tick of its own, and frame 4 gives "once" nine more. nextFrame
    // clears the slot it moves into, so the tenth call wraps round to slot 0 and wipes the first
    // frame.
    for (int frame = 0; frame < 10; ++frame) {
        if (frame == 4) {
            profiler.push(once);
            at(fakeNow + 9);
            profiler.pop();
        }
        at(fakeNow + 1);
        profiler.nextFrame();
    }
    profiler.computeStatistics();
    EXPECT_EQ(once->selfMax, 9u);
    EXPECT_EQ(once->selfSum, 9u);
    // The least value covers all slots, including those of frames in which the node never ran.
    EXPECT_EQ(once->selfMin, 0u);
    EXPECT_EQ(profiler.root->inclusiveSum, 9u + 9u); // slot 0 was cleared again by the tenth frame
    EXPECT_EQ(profiler.frameIndex, 0);

    // Ten more frames clear every slot once.
    for (int frame = 0; frame < 10; ++frame)
        profiler.nextFrame();
    profiler.computeStatistics();
    EXPECT_EQ(once->selfSum, 0u);
    EXPECT_EQ(profiler.root->inclusiveMax, 0u);
}

TEST_F(ProfilerTest, ReportNamesLeavesAndTotalsParents)
{
    // root 2 ms of its own, a 3 with children x 4 and y 5, b 6, c never ran.
    ProfileNode* a = profiler.findNode("a");
    ProfileNode* x = profiler.findNode("a.x");
    ProfileNode* y = profiler.findNode("a.y");
    ProfileNode* b = profiler.findNode("b");
    profiler.findNode("c");
    u64 t = 0;
    auto step = [&](u64 ms) { at(t += ms); };
    step(2);
    profiler.push(a);
    step(3);
    profiler.push(x);
    step(4);
    profiler.pop();
    profiler.push(y);
    step(5);
    profiler.pop();
    profiler.pop();
    profiler.push(b);
    step(6);
    profiler.pop();

    LineSink sink;
    // No frame was ended and no statistics were computed beforehand, so report has to gather its
    // figures itself and include the current frame.
    profiler.report(sink);
    // Children come first, then the parent's own time as "other", then its total: 4 + 5 + 3 = 12
    // for a, and 12 + 6 + 2 = 20 for the root. Node c has no time and gets no line.
    const char* labels[] = {"    x:", "    y:", "    other:", "  total:", "  b:", "  other:", "total:"};
    const double sums[] = {4, 5, 3, 12, 6, 2, 20};
    ASSERT_EQ(sink.lines.size(), std::size(labels));
    for (size_t i = 0; i < sink.lines.size(); ++i) {
        const std::string& line = sink.lines[i];
        // This must stop the test before the substr at the column below, which throws if the line
        // is shorter than that.
        ASSERT_GE(line.size(), size_t(kProfileReportColumn)) << line;
        EXPECT_EQ(line.substr(0, std::string(labels[i]).size()), labels[i]) << line;
        EXPECT_EQ(line.find_first_not_of(' ', std::string(labels[i]).size()), size_t(kProfileReportColumn))
            << line;
        char sum[32];
        std::snprintf(sum, sizeof sum, "sum %9.3f ms", sums[i]);
        EXPECT_EQ(line.substr(kProfileReportColumn, std::string(sum).size()), sum) << line;
    }
    EXPECT_NE(sink.lines[4].find("min    0.000 ms  max    6.000 ms"), std::string::npos) << sink.lines[4];
}

TEST_F(ProfilerTest, LongLabelsStillGetASpaceBeforeTheFigures)
{
    const std::string name(50, 'n');
    ProfileNode* node = profiler.findNode(name.c_str());
    profiler.push(node);
    at(1);
    profiler.pop();
    LineSink sink;
    profiler.report(sink);
    ASSERT_EQ(sink.lines.size(), 2u);
    // Indent, name and colon make 53 characters. The six added to the length here are the colon, a
    // space, "sum" and the space after it.
    EXPECT_EQ(sink.lines[0].substr(0, 2 + name.size() + 6), "  " + name + ": sum ");
}

TEST_F(ProfilerTest, PushesPastTheStackAreChargedToItsTopAndUnwound)
{
    std::vector<ProfileNode*> nodes;
    std::string path = "n";
    // Each path adds one level, so every node is the child of the one before it.
    for (int i = 0; i < kProfileStackDepth + 6; ++i, path += ".n")
        nodes.push_back(profiler.findNode(path.c_str()));
    for (ProfileNode* node : nodes) {
        at(fakeNow + 1);
        profiler.push(node);
    }
    // The root holds one place, so seven of the pushes find the stack full.
    EXPECT_EQ(profiler.depth, kProfileStackDepth);
    ProfileNode* top = profiler.stack[kProfileStackDepth - 1];
    // The first seven pops only make up for the refused pushes, and the eighth removes the top.
    // Without that count, sections would be closed too early. One tick passes before each, hence 7
    // + 8 below.
    for (size_t i = 0; i < nodes.size(); ++i) {
        at(fakeNow + 1);
        profiler.pop();
    }
    EXPECT_EQ(profiler.depth, 1);
    EXPECT_EQ(profiler.stack[0], profiler.root);
    // The top is charged from the first push it could not take through the pop that removes it.
    EXPECT_EQ(top->samples[0], 7u + 8u);
    // A refused node never becomes the current section, so no time is charged to it.
    EXPECT_EQ(nodes.back()->samples[0], 0u);
}

TEST(ProcessProfiler, FindsNodesAndShutsDown)
{
    ProfileNode* node = profileFindNode("frame.update");
    EXPECT_EQ(profileFindNode("frame.update"), node);
    profilePush(node);
    profilePop();
    profileNextFrame();
    profileShutdown();
    // Shutting down drops the tree and empties the stack, so no root is left at depth 0.
    EXPECT_EQ(profiler().root, nullptr);
    EXPECT_EQ(profiler().depth, 0);
}

} // namespace
