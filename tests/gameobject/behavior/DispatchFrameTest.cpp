/*
 * Checks the stacks of frames that a dispatcher ticks in passes: what each tick result does to its
 * stack, how frames and stacks may be deleted, started or split off in the middle of a pass, and
 * how exclusive work parks the other stacks. The first tests link plain frames by hand to look at
 * the destructor alone. The later ones use scripted frames that write their ticks, suspensions,
 * messages and deletions into a journal, so one string shows the exact order of events, and a
 * second string shows the stacks left in the ring.
 */
#include "gameobject/behavior/DispatchFrame.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// No dispatcher runs these frames, so the tick result has no effect.
class Frame : public DispatchFrame {
public:
    int tick() override { return 3; }
};

// Frames pushed bottom first: the last one given ends up on top.
void push(FrameStack& stack, DispatchFrame* frame)
{
    // The old top has to be saved here before `top` is overwritten, or the frames below would be
    // lost.
    frame->next = stack.top;
    frame->stack = &stack;
    stack.top = frame;
}

TEST(DispatchFrame, DestructionUnlinksFromAnywhereInTheStack)
{
    FrameStack stack;
    Frame* third = new Frame;
    Frame* second = new Frame;
    Frame* first = new Frame;
    push(stack, third);
    push(stack, second);
    push(stack, first);

    // The middle frame goes first, so the one above it has to be linked to the one below; then the
    // top goes, then the last frame.
    delete second;
    ASSERT_EQ(stack.top, first);
    EXPECT_EQ(first->next, third);
    delete first;
    EXPECT_EQ(stack.top, third);
    delete third;
    EXPECT_EQ(stack.top, nullptr);
}

TEST(DispatchFrame, FrameInNoStackIsDestroyedAlone)
{
    FrameStack stack;
    Frame* linked = new Frame;
    push(stack, linked);
    Frame* loose = new Frame;
    loose->next = linked; // a stale link is not followed without a stack
    delete loose;
    EXPECT_EQ(stack.top, linked);
    delete linked;
}

TEST(DispatchFrame, BaseDefaults)
{
    Frame frame;
    frame.suspend();
    frame.resume();
    EXPECT_FALSE(frame.handleMessage(nullptr));
    // layout() relies on this name to print frames that do not name themselves as "!".
    EXPECT_STREQ(frame.getName(), "unknown dispatch frame");
}

} // namespace

namespace {

// What the frames of a test did, in order, as words separated by spaces.
struct Journal {
    // The space goes in front of each word but the first, so the text compares without trimming.
    void add(const std::string& word) { text += (text.empty() ? "" : " ") + word; }
    // Empties the journal as well, so the next expectation sees only what happened after this
    // call.
    std::string take() { return std::exchange(text, std::string()); }
    std::string text;
};

// A frame answering the codes of its script in turn (the last one for ever), running an action
// first when it has one.
class Scripted : public DispatchFrame {
public:
    Scripted(const char* name, std::vector<int> codes, Journal& journal)
        : name(name), codes(std::move(codes)), journal(journal)
    {}
    ~Scripted() override { journal.add("~" + name); }

    // Everything needed from the frame is read before the action runs, because the action may
    // delete it; after that only locals are used.
    int tick() override
    {
        journal.add(name);
        // The counter is raised before the action runs, so an action sees 1 on the first tick.
        // With two codes, ticks 0, 1, 2 pick entries 0, 1, 1. The script must not be empty, since
        // size() - 1 would wrap round and the index would leave the vector.
        const int code = codes[std::min(ticks++, codes.size() - 1)];
        if (action) {
            const auto run = action; // the frame may delete itself, or drop its action
            run(*this);
        }
        return code;
    }
    const char* getName() const override { return name.c_str(); }
    void suspend() override { journal.add("s" + name); }
    void resume() override { journal.add("r" + name); }
    bool handleMessage(const ObjectMessage*) override
    {
        journal.add("m" + name);
        return handles;
    }

    std::string name;
    std::vector<int> codes;
    Journal& journal;
    std::size_t ticks = 0;
    // What the frame answers to a message; true keeps the message from going further down its
    // stack.
    bool handles = false;
    std::function<void(Scripted&)> action;
};

// The top frames of the ring's stacks by name, stacks separated by "|", frames of one stack from
// the top down.
std::string layout(const FrameDispatcher& dispatcher)
{
    std::string text;
    // The dispatcher's own ring entry is the list head and not a stack, so the walk stops there
    // and the cast is applied only to the entries between.
    for (const FrameRing* at = dispatcher.ring.next; at != &dispatcher.ring; at = at->next) {
        if (!text.empty())
            text += "|";
        for (const DispatchFrame* frame = static_cast<const FrameStack*>(at)->top; frame; frame = frame->next)
            text += frame->getName() == std::string("unknown dispatch frame") ? "!" : frame->getName();
    }
    return text;
}

// Counts the assertion reports filed while it lives.
class AssertCounter {
public:
    AssertCounter() { setAssertHook(count); }
    // The hook is cleared and not put back to an earlier one, so two counters must not overlap.
    ~AssertCounter() { setAssertHook(nullptr); }
    // Static because the hook is a plain function with no object to count in. The count carries
    // over from test to test, so a test that reads it sets it to 0 first.
    static int reports;

private:
    static bool count(const char*, const char*, const char*, int)
    {
        ++reports;
        return false;
    }
};
int AssertCounter::reports = 0;

class FrameDispatcherTest : public testing::Test {
protected:
    Scripted* frame(const char* name, std::vector<int> codes)
    {
        // The stack the frame is pushed on takes it over and deletes it.
        return new Scripted(name, std::move(codes), journal);
    }
    // A new stack of the frames given top first.
    FrameStack* stackOf(std::vector<Scripted*> frames)
    {
        FrameStack* stack = dispatcher.newStack(nullptr);
        // Pushing goes from the last frame to the first, so the first one listed ends up on top.
        for (auto at = frames.rbegin(); at != frames.rend(); ++at)
            FrameDispatcher::pushFrame(stack, *at);
        return stack;
    }

    // Declared before the dispatcher and so destroyed after it: frames still in the ring write
    // their "~name" here when the dispatcher deletes them.
    Journal journal;
    FrameDispatcher dispatcher;
    AssertCounter asserts;
};

TEST_F(FrameDispatcherTest, EachResultCodeActsOnTheStack)
{
    struct Case {
        int code;
        const char* log;    // of one pass over a stack of "a" above "b" (b keeps running)
        const char* layout; // afterwards
        int reports;        // a frame asking to run again without pushing anything is reported
    };
    // FRAME_DONE deletes a and runs b in the same pass, while FRAME_DONE_WAIT leaves b for the
    // next one. FRAME_SPLIT and 0 both ask for another run, and with nothing pushed above a that
    // could go on for ever, so the stack is left as it is and the pass moves on.
    const Case cases[] = {
        {FRAME_DONE, "a ~a b", "b", 0},       {FRAME_SPLIT, "a", "ab", 1},
        {FRAME_RUNNING, "a", "ab", 0},        {FRAME_DONE_WAIT, "a ~a", "b", 0},
        {FRAME_KILL_STACK, "a ~a ~b", "", 0}, {0, "a", "ab", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        AssertCounter::reports = 0;
        stackOf({frame("a", {c.code}), frame("b", {FRAME_RUNNING})});
        Scripted* other = frame("z", {FRAME_RUNNING});
        stackOf({other});
        dispatcher.run();
        EXPECT_EQ(journal.take(), std::string(c.log) + " z"); // the next stack always gets its turn
        // An empty layout means the first stack has left the ring, so there is no separator before
        // z.
        EXPECT_EQ(layout(dispatcher), std::string(c.layout) + (*c.layout ? "|z" : "z"));
        EXPECT_EQ(AssertCounter::reports, c.reports);
        EXPECT_EQ(dispatcher.current, nullptr);
        dispatcher.destroyAllStacks();
        // Throws away the "~" words of the clean-up, which would otherwise show up in the next
        // case.
        journal.take();
    }
}

TEST_F(FrameDispatcherTest, StacksThatRunEmptyGoInTheSamePass)
{
    stackOf({frame("a", {FRAME_DONE})});
    stackOf({frame("b", {FRAME_DONE_WAIT})});
    // A stack that never had a frame must go as well, just like those that ran empty.
    dispatcher.newStack(nullptr);
    dispatcher.run();
    EXPECT_EQ(journal.take(), "a ~a b ~b");
    EXPECT_TRUE(dispatcher.ring.empty());
}

TEST_F(FrameDispatcherTest, DoneWaitLetsTheFrameBelowRunOnTheNextPass)
{
    stackOf({frame("a", {FRAME_DONE_WAIT}), frame("b", {FRAME_RUNNING})});
    dispatcher.run();
    EXPECT_EQ(journal.take(), "a ~a");
    dispatcher.run();
    EXPECT_EQ(journal.take(), "b");
}

TEST_F(FrameDispatcherTest, SplitMovesThePushedFramesToANewStackReachedInTheSamePass)
{
    // The first answer splits the stack and the second lets a settle when it is ticked again in
    // the same pass.
    Scripted* a = frame("a", {FRAME_SPLIT, FRAME_RUNNING});
    a->action = [this](Scripted& self) {
        // On the second tick the counter is already 2, so x and y are pushed only once.
        if (self.ticks > 1)
            return;
        FrameDispatcher::pushFrame(self.stack, frame("x", {FRAME_RUNNING}));
        FrameDispatcher::pushFrame(self.stack, frame("y", {FRAME_RUNNING}));
    };
    stackOf({a, frame("b", {FRAME_RUNNING})});
    stackOf({frame("c", {FRAME_RUNNING})});
    dispatcher.run();
    // The stack is y, x, a, b when a asks for the split. x and y move to a new stack at the end of
    // the ring, a runs again, c has its turn, and then y runs; x waits below it.
    EXPECT_EQ(journal.take(), "a a c y");
    EXPECT_EQ(layout(dispatcher), "ab|c|yx");
    FrameStack* split = static_cast<FrameStack*>(dispatcher.ring.prev);
    // A moved frame still pointing to its old stack would unlink itself from the wrong one when
    // destroyed.
    for (DispatchFrame* moved = split->top; moved; moved = moved->next)
        EXPECT_EQ(moved->stack, split);
}

TEST_F(FrameDispatcherTest, KillStackDeletesFromTheTopDown)
{
    stackOf({frame("a", {FRAME_KILL_STACK}), frame("b", {FRAME_RUNNING}), frame("c", {FRAME_RUNNING})});
    dispatcher.run();
    EXPECT_EQ(journal.take(), "a ~a ~b ~c");
    EXPECT_TRUE(dispatcher.ring.empty());
}

TEST_F(FrameDispatcherTest, TicksMayDeleteAndStartFramesAndStacksAnywhere)
{
    // Each row: what the first stack's frame does during its tick, then the pass's log and the
    // layout it leaves. The frame answers FRAME_RUNNING, except where it deletes itself (0).
    struct Case {
        const char* what;
        std::function<void(Scripted&, FrameDispatcher&, FrameStack* next, Scripted* nextTop)> action;
        int code;
        const char* log;
        const char* layout;
    };
    const Case cases[] = {
        {"destroys the stack after it",
         [](Scripted&, FrameDispatcher& d, FrameStack* next, Scripted*) { d.destroyAndFreeStack(next); },
         FRAME_RUNNING, "a ~n t", "ab|t"},
        {"deletes the only frame of the stack after it",
         [](Scripted&, FrameDispatcher&, FrameStack*, Scripted* nextTop) { delete nextTop; }, FRAME_RUNNING,
         "a ~n t", "ab|t"},
        {"destroys its own stack",
         [](Scripted& self, FrameDispatcher& d, FrameStack*, Scripted*) {
             // Deletes the frame within its own tick. The FRAME_RUNNING it still answers must not
             // lead the dispatcher back to the freed stack.
             d.destroyAndFreeStack(self.stack);
         },
         FRAME_RUNNING, "a ~a ~b n t", "n|t"},
        {"deletes itself", [](Scripted& self, FrameDispatcher&, FrameStack*, Scripted*) { delete &self; }, 0,
         "a ~a b n t", "b|n|t"},
        {"destroys every other stack",
         [](Scripted&, FrameDispatcher& d, FrameStack*, Scripted*) { d.destroyAllStacksButCurrent(); },
         FRAME_RUNNING, "a ~n ~t", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted* a = frame("a", {c.code, FRAME_RUNNING});
        stackOf({a, frame("b", {FRAME_RUNNING})});
        Scripted* n = frame("n", {FRAME_RUNNING});
        FrameStack* next = stackOf({n});
        stackOf({frame("t", {FRAME_RUNNING})});
        // `next` and `n` are plain pointers; they are still valid when the action runs, because
        // this stack is the first to get its turn.
        a->action = [&c, this, next, n](Scripted& self) {
            // Cleared before the row's action, which may delete the frame; `self` must not be used
            // after that call. The copy held by tick() keeps this function alive meanwhile.
            self.action = nullptr;
            c.action(self, dispatcher, next, n);
        };
        dispatcher.run();
        EXPECT_EQ(journal.take(), c.log);
        EXPECT_EQ(layout(dispatcher), c.layout);
        dispatcher.destroyAllStacks();
        journal.take();
    }
}

TEST_F(FrameDispatcherTest, AStackStartedDuringATickRunsLaterInTheSamePass)
{
    Scripted* a = frame("a", {FRAME_RUNNING});
    a->action = [this](Scripted& self) {
        // Without this, each further tick would start another stack.
        self.action = nullptr;
        dispatcher.newStack(frame("n", {FRAME_RUNNING}));
    };
    stackOf({a});
    dispatcher.run();
    EXPECT_EQ(journal.take(), "a n");
}

TEST_F(FrameDispatcherTest, DuringAPassTheRingHoldsOnlyStacksAndANestedPassIsRefused)
{
    stackOf({frame("a", {FRAME_RUNNING})});
    Scripted* b = frame("b", {FRAME_RUNNING});
    std::string seen;
    b->action = [this, &seen](Scripted& self) {
        self.action = nullptr;
        // layout() treats each ring entry as a stack, so an entry of another kind placed there
        // during a pass would break this walk.
        seen = layout(dispatcher);
        // The inner call ticks nothing and files one assertion report, so each frame appears once
        // in the journal.
        dispatcher.run();
    };
    stackOf({b});
    stackOf({frame("c", {FRAME_RUNNING})});
    AssertCounter::reports = 0;
    dispatcher.run();
    EXPECT_EQ(seen, "a|b|c");
    EXPECT_EQ(journal.take(), "a b c");
    EXPECT_EQ(AssertCounter::reports, 1);
    dispatcher.run(); // the refused pass left the outer one's place alone
    EXPECT_EQ(journal.take(), "a b c");
    EXPECT_EQ(dispatcher.current, nullptr);
}

TEST_F(FrameDispatcherTest, ExclusiveWorkParksTheOtherStacksAndResumesThemInRingOrder)
{
    stackOf({frame("a", {FRAME_RUNNING})});
    Scripted* b = frame("b", {FRAME_RUNNING});
    // x runs for one pass and ends on the next, so one pass shows the parked state before the
    // stacks return.
    Scripted* x = frame("x", {FRAME_RUNNING, FRAME_DONE});
    b->action = [this, x](Scripted& self) {
        // b ticks again once the exclusive work is over and must not start it a second time.
        self.action = nullptr;
        dispatcher.pushExclusive();
        // x goes above the frame that pushExclusive() left on the current stack, so the parked
        // stacks stay parked until x is gone.
        FrameDispatcher::pushFrame(dispatcher.current, x);
    };
    stackOf({b});
    stackOf({frame("c", {FRAME_RUNNING})});

    dispatcher.run();
    EXPECT_EQ(journal.take(), "a b sa sb sc"); // c is parked before its turn
    EXPECT_EQ(layout(dispatcher), "x!b");

    dispatcher.run();
    EXPECT_EQ(journal.take(), "x");
    dispatcher.run(); // the exclusive work ends: the parked stacks come back after the current one
    // x ends and is deleted, and the frame below it resumes a and c, then b. The pass goes on with
    // b and then reaches a and c, which now follow it in the ring although a used to come first.
    EXPECT_EQ(journal.take(), "x ~x ra rc rb b a c");
    EXPECT_EQ(layout(dispatcher), "b|a|c");
}

TEST_F(FrameDispatcherTest, DestroyingTheExclusiveFrameDestroysTheParkedStacks)
{
    stackOf({frame("a", {FRAME_RUNNING})});
    FrameStack* own = stackOf({frame("b", {FRAME_RUNNING})});
    // pushExclusive() works on the current stack, which is normally set only during a pass, so the
    // test sets it by hand and clears it afterwards.
    dispatcher.current = own;
    dispatcher.pushExclusive();
    dispatcher.current = nullptr;
    journal.take();
    dispatcher.destroyAndFreeStack(own);
    // The exclusive frame lies above b, so it goes first and takes the parked a with it. It writes
    // no word of its own, as it is not a scripted frame.
    EXPECT_EQ(journal.take(), "~a ~b");
    EXPECT_TRUE(dispatcher.ring.empty());
}

TEST_F(FrameDispatcherTest, DeliverOffersTheMessageDownTheStack)
{
    Scripted* handler = frame("b", {FRAME_RUNNING});
    handler->handles = true;
    FrameStack* stack = stackOf({frame("a", {FRAME_RUNNING}), handler, frame("c", {FRAME_RUNNING})});
    EXPECT_TRUE(FrameDispatcher::deliver(stack, nullptr));
    // a does not handle the message and is deleted for it; b handles it and stays, and c is never
    // asked.
    EXPECT_EQ(journal.take(), "ma ~a mb");
    handler->handles = false;
    EXPECT_FALSE(FrameDispatcher::deliver(stack, nullptr));
    EXPECT_EQ(journal.take(), "mb ~b mc ~c");
    // Only the frames are deleted: the emptied stack still exists and can be read.
    EXPECT_EQ(stack->top, nullptr);
}

TEST_F(FrameDispatcherTest, AMessageToExclusiveWorkReachesTheParkedStacksToo)
{
    Scripted* parkedHandler = frame("a", {FRAME_RUNNING});
    parkedHandler->handles = true;
    stackOf({parkedHandler});
    FrameStack* own = stackOf({frame("b", {FRAME_RUNNING})});
    dispatcher.current = own;
    dispatcher.pushExclusive();
    FrameDispatcher::pushFrame(own, frame("x", {FRAME_RUNNING}));
    dispatcher.current = nullptr;
    journal.take();
    // The top is x and the frame below it is the exclusive one, so two steps down lead to b.
    Scripted* below = static_cast<Scripted*>(own->top->next->next);
    below->handles = true;
    EXPECT_TRUE(FrameDispatcher::deliver(own, nullptr));
    // x refuses and is deleted, then the exclusive frame gives way: a is resumed and handles the
    // message, yet b, below on the same stack, is still offered it.
    EXPECT_EQ(journal.take(), "mx ~x ra ma mb");
    EXPECT_EQ(layout(dispatcher), "b|a");
}

TEST_F(FrameDispatcherTest, AScopeMakesACurrentStackAndDropsItWhenItStaysEmpty)
{
    {
        FrameScope scope(dispatcher);
        ASSERT_NE(dispatcher.current, nullptr);
        FrameStack* inner = dispatcher.current;
        {
            FrameScope nested(dispatcher); // finds the current stack and changes nothing
        }
        // The inner scope did not make the stack, so its end must leave it current.
        EXPECT_EQ(dispatcher.current, inner);
    }
    EXPECT_EQ(dispatcher.current, nullptr);
    EXPECT_TRUE(dispatcher.ring.empty());
    {
        FrameScope scope(dispatcher);
        // With a frame on it the stack outlives the scope and stays in the ring; only an empty one
        // is dropped.
        FrameDispatcher::pushFrame(dispatcher.current, frame("a", {FRAME_RUNNING}));
    }
    EXPECT_EQ(layout(dispatcher), "a");
}

TEST_F(FrameDispatcherTest, WeakReferencesToADestroyedStackReadNull)
{
    FrameStack* stack = stackOf({frame("a", {FRAME_KILL_STACK})});
    WeakObjectRef<FrameStack> first(stack);
    // Two references to one stack show that its destruction clears each of them and not just one.
    WeakObjectRef<FrameStack> second(stack);
    dispatcher.run();
    EXPECT_EQ(first.target(), nullptr);
    EXPECT_EQ(second.target(), nullptr);
}

TEST_F(FrameDispatcherTest, DestroyingTheDispatcherDeletesEveryFrame)
{
    // A dispatcher apart from the fixture's can be destroyed while the journal is still there to
    // be read.
    auto owner = std::make_unique<FrameDispatcher>();
    FrameStack* stack = owner->newStack(nullptr);
    FrameDispatcher::pushFrame(stack, frame("a", {FRAME_RUNNING}));
    FrameDispatcher::pushFrame(stack, frame("b", {FRAME_RUNNING}));
    owner->newStack(frame("c", {FRAME_RUNNING}));
    owner.reset();
    // Stacks go in ring order and each from the top down; b was pushed after a, so it is deleted
    // first.
    EXPECT_EQ(journal.take(), "~b ~a ~c");
}

} // namespace
