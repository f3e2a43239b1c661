/*
 * Checks the state stack of GameFlow through the exact order of the callbacks it makes. Recording
 * states append their calls to one shared list; the fixture empties that list, initialises the
 * flow and has helpers that register states, run one update and read the stack. Changes, pushes
 * and pops are queued and take effect in a later update once their delay has run out. So a test
 * registers states, updates once to enter the bottom one, queues its requests and compares the
 * calls made by the next update. The list outlives the states, which lets destruction be checked
 * too.
 */
#include "app/GameFlow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every callback as "name.call(argument)", in order; update and the passes log the covered flag.
std::vector<std::string> events;

// A registered state belongs to the flow, whose shutdown destroys it. One that registerState
// refused still belongs to the test, which must delete it or register it again.
class RecordingState : public zuvo::ZUvoGameState {
public:
    explicit RecordingState(const char* name) : name(name) {}
    // Destruction is logged like a call, so a state destroyed after a test body still adds an
    // entry; SetUp clears it before the next fixture test.
    ~RecordingState() override { events.push_back(name + ".destroyed"); }

    void onEnter(const char* previous) override
    {
        log("onEnter", previous);
        if (onEnterAction) {
            // The action is copied and the member emptied before the call. It therefore runs once
            // even if it leads to this state being entered again, and emptying the member cannot
            // destroy the function that is running.
            const std::function<void()> action = onEnterAction;
            onEnterAction = nullptr;
            action();
        }
    }
    void update(f32, bool covered) override { log("update", covered ? "covered" : "top"); }
    void onExit(const char* next) override { log("onExit", next); }
    void onPause(const char* pushed) override { log("onPause", pushed); }
    void onResume(const char* popped) override { log("onResume", popped); }
    void renderPass1(bool covered) override { log("view", covered ? "covered" : "top"); }
    void renderPass2(bool covered) override { log("screen", covered ? "covered" : "top"); }
    void renderPass3(bool covered) override { log("2D", covered ? "covered" : "top"); }

    std::function<void()> onEnterAction; // run after logging onEnter

private:
    void log(const char* call, const char* argument)
    {
        // The argument goes straight into a string concatenation, so the flow must pass real text
        // even without a neighbouring state; the tests expect "invalid state" in that case.
        events.push_back(name + "." + call + "(" + argument + ")");
    }

    std::string name;
};

class GameFlowTest : public testing::Test {
protected:
    void SetUp() override
    {
        events.clear();
        // Registration is refused until init has run, so this must come before registerStates.
        flow.init();
    }

    // Registers states named by the words, the first becoming the bottom.
    void registerStates(std::initializer_list<const char*> names)
    {
        // A failed ASSERT_TRUE returns from this helper only; the test body goes on with the
        // states registered so far.
        for (const char* name : names)
            ASSERT_TRUE(flow.registerState(name, new RecordingState(name)));
    }

    // Updates once and returns only the transition callbacks (no updates).
    std::vector<std::string> transitions(f32 dt = 0.0f)
    {
        // Drops what earlier updates logged, so the result holds the calls of this one update.
        // With the default step of 0 only requests that are already due can run.
        events.clear();
        flow.update(dt);
        std::vector<std::string> result;
        for (const std::string& e : events)
            if (e.find(".update(") == std::string::npos)
                result.push_back(e);
        return result;
    }

    std::vector<std::string> stackNames() const
    {
        std::vector<std::string> names;
        // Index 0 is the bottom of the stack, so the names come out bottom first.
        for (int i = 0; i < flow.depth(); ++i)
            names.push_back(flow.nameAt(i));
        return names;
    }

    using Events = std::vector<std::string>;
    GameFlow flow;
};

TEST_F(GameFlowTest, FirstUpdateEntersTheBottomState)
{
    registerStates({"initial", "intro", "loading", "menustate", "movie", "next level", "game play",
                    "memcard load auto", "memcard save auto", "memcard read stats", "memcard delete",
                    "memcard setup", "netmatch", "dialogstate"});
    // Fourteen states are registered, yet only the first is on the stack; the others wait to be
    // pushed or changed to by name.
    EXPECT_EQ(stackNames(), (Events{"initial"}));
    flow.update(0.016f);
    // Registration alone enters nothing. The bottom state is entered by the first update, with no
    // state before it, and is updated in that same call.
    EXPECT_EQ(events, (Events{"initial.onEnter(invalid state)", "initial.update(top)"}));
    events.clear();
    flow.update(0.016f);
    EXPECT_EQ(events, (Events{"initial.update(top)"}));
}

TEST_F(GameFlowTest, TwoChangesInOneFrameRunInOrder)
{
    registerStates({"a", "b", "c"});
    flow.update(0.0f);
    flow.changeState("b", 0.0f, false);
    flow.changeState("c", 0.0f, false);
    // Each change exits the old top before it enters the new one, and the second change starts
    // from b, not a. The depth stays 1.
    EXPECT_EQ(transitions(), (Events{"a.onExit(b)", "b.onEnter(a)", "b.onExit(c)", "c.onEnter(b)"}));
    EXPECT_EQ(stackNames(), (Events{"c"}));
}

TEST_F(GameFlowTest, RecordNotDueHoldsBackLaterOnes)
{
    registerStates({"a", "b", "c"});
    flow.update(0.0f);
    flow.pushState("b", 2.0f, false);
    flow.pushState("c", 0.0f, false);
    // Delays add up over updates: after 1.0 and 0.9 the push of b has waited 1.9 of its 2.0
    // seconds, and 0.2 more makes it due. The push of c has no delay but stands behind b, so it
    // runs in that same update and not earlier.
    EXPECT_TRUE(transitions(1.0f).empty());
    EXPECT_TRUE(transitions(0.9f).empty());
    EXPECT_EQ(transitions(0.2f), (Events{"a.onPause(b)", "b.onEnter(a)", "b.onPause(c)", "c.onEnter(b)"}));
    EXPECT_FALSE(flow.hasPendingTransitions());
}

TEST_F(GameFlowTest, PopCountAlternatesExitAndResume)
{
    registerStates({"a", "b", "c", "d"});
    flow.update(0.0f);
    flow.pushState("b", 0.0f, false);
    flow.pushState("c", 0.0f, false);
    flow.pushState("d", 0.0f, false);
    flow.update(0.0f);
    ASSERT_EQ(flow.depth(), 4);

    flow.popState(3, 0.5f, false);
    EXPECT_TRUE(transitions(0.25f).empty()) << "the first pop waits for its delay";
    // 0.25 + 0.25 reaches 0.5 exactly, and that is enough. The delay holds only the first pop; the
    // other two follow in the same update.
    EXPECT_EQ(transitions(0.25f), (Events{"d.onExit(c)", "c.onResume(d)", "c.onExit(b)", "b.onResume(c)",
                                          "b.onExit(a)", "a.onResume(b)"}));
    EXPECT_EQ(stackNames(), (Events{"a"}));
}

TEST_F(GameFlowTest, BottomIsNeverPopped)
{
    registerStates({"a", "b"});
    flow.update(0.0f);
    // With only a on the stack, a pop of one, a pop to the bottom and a pop of zero are all
    // accepted and make no callback.
    flow.popState(1, 0.0f, false);
    flow.popToBottom(0.0f, false);
    flow.popState(0, 0.0f, false);
    EXPECT_TRUE(transitions().empty());
    EXPECT_EQ(stackNames(), (Events{"a"}));
}

TEST_F(GameFlowTest, PopToBottomResumesEachOnTheWay)
{
    registerStates({"a", "b", "c"});
    flow.update(0.0f);
    flow.pushState("b", 0.0f, false);
    flow.pushState("c", 0.0f, false);
    flow.update(0.0f);
    flow.popToBottom(0.0f, false);
    // The stack is unwound one state at a time, so b is resumed even though it exits straight
    // afterwards.
    EXPECT_EQ(transitions(), (Events{"c.onExit(b)", "b.onResume(c)", "b.onExit(a)", "a.onResume(b)"}));
}

TEST_F(GameFlowTest, OnlyTheTopNameIsCompared)
{
    registerStates({"a", "b"});
    flow.update(0.0f);
    // a is already on top, so both requests for it are dropped without an exit or an enter.
    flow.pushState("a", 0.0f, false);
    flow.changeState("a", 0.0f, false);
    EXPECT_TRUE(transitions().empty());

    // Once b is on top, a can be pushed again, which puts the same object on the stack twice.
    flow.pushState("b", 0.0f, false);
    flow.pushState("a", 0.0f, false);
    transitions();
    EXPECT_EQ(stackNames(), (Events{"a", "b", "a"}));
    events.clear();
    flow.update(0.0f);
    // Updates run from the top down, the reverse of the render passes, and a gets one update for
    // each place it holds.
    EXPECT_EQ(events, (Events{"a.update(top)", "b.update(covered)", "a.update(covered)"}));
}

TEST_F(GameFlowTest, PassesRunBottomFirst)
{
    registerStates({"a", "b"});
    flow.update(0.0f);
    flow.pushState("b", 0.0f, false);
    flow.update(0.0f);
    events.clear();
    flow.renderViews();
    flow.renderScreens();
    flow.render2D();
    EXPECT_EQ(events, (Events{"a.view(covered)", "b.view(top)", "a.screen(covered)", "b.screen(top)",
                              "a.2D(covered)", "b.2D(top)"}));
}

TEST_F(GameFlowTest, PushedStateIsUpdatedInTheSameFrame)
{
    registerStates({"a", "b"});
    flow.update(0.0f);
    flow.pushState("b", 0.0f, false);
    events.clear();
    flow.update(0.0f);
    // The queue is emptied before the states are updated, so b gets its first update in the call
    // that pushes it.
    EXPECT_EQ(events, (Events{"a.onPause(b)", "b.onEnter(a)", "b.update(top)", "a.update(covered)"}));
}

TEST_F(GameFlowTest, TransitionQueuedByACallbackRunsInTheSameUpdate)
{
    registerStates({"a", "b", "c"});
    flow.update(0.0f);
    // b asks for c while being entered: the record is appended and due at once.
    static_cast<RecordingState*>(flow.findState("b"))->onEnterAction = [this] {
        flow.changeState("c", 0.0f, false);
    };
    flow.changeState("b", 0.0f, false);
    EXPECT_EQ(transitions(), (Events{"a.onExit(b)", "b.onEnter(a)", "b.onExit(c)", "c.onEnter(b)"}));
}

TEST_F(GameFlowTest, UnknownNameIsRefused)
{
    registerStates({"a", "b"});
    flow.update(0.0f);
    // Neither name is registered in this test; each request is discarded when reached and does not
    // block the push of b behind it.
    flow.pushState("nowhere", 0.0f, false);
    flow.changeState("game play", 0.0f, false);
    flow.pushState("b", 0.0f, false);
    EXPECT_EQ(transitions(), (Events{"a.onPause(b)", "b.onEnter(a)"}))
        << "unknown names change nothing and the queue goes on";
    EXPECT_EQ(stackNames(), (Events{"a", "b"}));
}

TEST_F(GameFlowTest, RegistrationRules)
{
    auto* spare = new RecordingState("spare");
    EXPECT_TRUE(flow.registerState("a", new RecordingState("a")));
    // The refused state stays the test's, so spare can be registered under another name below.
    EXPECT_FALSE(flow.registerState("a", spare)) << "a name is registered once";
    // Names are kept to 63 characters. The 80-character name, its first 63 characters and a
    // 70-character one all cut to the same text and find the same state.
    const std::string longName(80, 'n');
    EXPECT_TRUE(flow.registerState(longName.c_str(), spare));
    EXPECT_EQ(flow.findState(longName.substr(0, 63).c_str()), spare);
    EXPECT_EQ(flow.findState(std::string(70, 'n').c_str()), spare) << "lookups cut the name too";
    EXPECT_EQ(flow.findState("missing"), nullptr);
    EXPECT_STREQ(flow.topName(), "a");
}

TEST_F(GameFlowTest, ShutdownExitsTopDownAndUninitialises)
{
    registerStates({"a", "b"});
    flow.update(0.0f);
    flow.pushState("b", 0.0f, false);
    flow.update(0.0f);
    events.clear();
    flow.shutdown();
    // All exits come first, from the top down, and only then are the states destroyed, here in the
    // order they were registered.
    EXPECT_EQ(events,
              (Events{"b.onExit(invalid state)", "a.onExit(invalid state)", "a.destroyed", "b.destroyed"}));
    EXPECT_EQ(flow.depth(), 0);

    auto* late = new RecordingState("late");
    EXPECT_FALSE(flow.registerState("late", late)) << "uninitialised until init again";
    events.clear();
    // A second shutdown finds nothing to exit or destroy.
    flow.shutdown();
    EXPECT_TRUE(events.empty());
    // The refused state is still the test's. It is deleted after the check above, because its
    // destructor adds an entry to the list.
    delete late;
}

TEST(GameFlow, UninitialisedRefusesRegistration)
{
    GameFlow flow;
    auto* state = new RecordingState("a");
    EXPECT_FALSE(flow.registerState("a", state));
    delete state;
}

} // namespace
