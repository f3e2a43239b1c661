/*
 * Drives a release handle through its states and checks who is asked or told, in what order and on
 * which tick. The fixture owns one live handle over a small area, and Recorder observers write
 * their calls into a shared log while answering as the test sets them. A request asks observers
 * whether release may begin and then whether it may finish; after agreement the release task, run
 * by tickInstance(), asks about finishing again on a later tick before it releases. The later
 * tests change lists and state from inside callbacks, or destroy handles and observers while a
 * release is open.
 */
#include "core/ReleaseHandle.h"

#include "core/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Answers as told and writes each call as "<name>.<call>" into a shared log.
class Recorder : public ReleaseObserver {
public:
    Recorder(const char* name, std::vector<std::string>* log) : name(name), log(log) {}

    void onLive(ReleaseHandle&) override { note("live"); }
    bool mayBeginRelease(ReleaseHandle& handle) override
    {
        note("begin");
        // The callback runs before the answer is read, so it can change allowBegin for the very
        // call in progress. mayFinishRelease works the same way, and the objection test relies on
        // that.
        if (onBegin)
            onBegin(handle);
        return allowBegin;
    }
    bool mayFinishRelease(ReleaseHandle& handle) override
    {
        note("finish");
        if (onFinish)
            onFinish(handle);
        return allowFinish;
    }
    void onReleased(ReleaseHandle& handle) override
    {
        note("released");
        if (onRelease)
            onRelease(handle);
    }

    std::string name;
    std::vector<std::string>* log;
    bool allowBegin = true;
    bool allowFinish = true;
    std::function<void(ReleaseHandle&)> onBegin;
    std::function<void(ReleaseHandle&)> onFinish;
    std::function<void(ReleaseHandle&)> onRelease;

private:
    void note(const char* call) { log->push_back(name + "." + call); }
};

u32 tick()
{
    return Scheduler::instance()->currentTick;
}

int count(const std::vector<std::string>& log, const std::string& entry)
{
    int n = 0;
    for (const std::string& e : log)
        n += e == entry;
    return n;
}

class ReleaseHandleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // init() leaves the handle in kReleased, so makeLive() is needed before there is anything
        // to release.
        handle.init(area, sizeof area);
        handle.makeLive();
    }
    // Runs ticks until the pending list is idle, so no test leaves work for the next one.
    void TearDown() override
    {
        // Observers local to a test are already destroyed here, so their objections no longer hold
        // a release back and a few ticks are enough to finish it.
        for (int i = 0; i < 8; ++i)
            tickInstance();
    }

    char area[64] = {};
    ReleaseHandle handle;
    std::vector<std::string> log;
};

TEST_F(ReleaseHandleTest, PoliteReleaseFinishesTheTickAfterAgreement)
{
    const u32 requested = tick();
    // The result says whether the handle is released on return, so mere agreement still gives
    // false.
    EXPECT_FALSE(handle.requestRelease(kReleaseAsk));
    EXPECT_EQ(handle.state, kReleaseAgreed);
    EXPECT_EQ(handle.agreedTick, requested);
    EXPECT_TRUE(handle.isPending());

    tickInstance(); // the request's own tick
    EXPECT_EQ(handle.state, kReleaseAgreed);
    tickInstance();
    EXPECT_EQ(handle.state, kReleased);
    EXPECT_FALSE(handle.isPending());
}

TEST_F(ReleaseHandleTest, AnObjectionRestartsTheOneTickWait)
{
    Recorder observer("o", &log);
    handle.addObserver(&observer);
    EXPECT_FALSE(handle.requestRelease(kReleaseAsk));
    const u32 first = tick() + 1; // the release task's first run
    observer.onFinish = [&](ReleaseHandle&) { observer.allowFinish = tick() != first; };

    std::vector<s32> states;
    for (int i = 0; i < 5; ++i) {
        tickInstance();
        states.push_back(handle.state);
    }
    // Agreed at the request, refused at first, agreed at first + 1, released at first + 2.
    EXPECT_EQ(states,
              (std::vector<s32>{kReleaseAgreed, kReleaseAgreed, kReleaseAgreed, kReleased, kReleased}));
    // Finishing is asked once at the request and once on each of three task runs. The state stays
    // kReleaseAgreed through the refusal; the objection shows as later release, at first + 2
    // instead of first.
    EXPECT_EQ(count(log, "o.finish"), 4);
    EXPECT_EQ(count(log, "o.released"), 1);
}

TEST_F(ReleaseHandleTest, ABeginObjectionHoldsTheRequest)
{
    Recorder observer("o", &log);
    addGlobalReleaseObserver(&observer);
    observer.allowBegin = false;
    EXPECT_FALSE(handle.requestRelease(kReleaseAsk));
    tickInstance();
    tickInstance();
    // Until beginning is agreed, nobody is asked about finishing, and the request stays open to be
    // asked again by the task.
    EXPECT_EQ(handle.state, kReleaseRequested);
    EXPECT_EQ(count(log, "o.finish"), 0);

    observer.allowBegin = true;
    tickInstance();
    EXPECT_EQ(handle.state, kReleaseAgreed);
    tickInstance();
    EXPECT_EQ(handle.state, kReleased);
    // The third begin and the first finish fall in the same tick, the one that reaches
    // kReleaseAgreed. The next tick asks about finishing once more and then releases.
    EXPECT_EQ(log, (std::vector<std::string>{"o.begin", "o.begin", "o.begin", "o.finish", "o.finish",
                                             "o.released"}));
}

TEST_F(ReleaseHandleTest, ModesAskWhatTheySay)
{
    Recorder observer("o", &log);
    handle.addObserver(&observer);

    // Force asks nobody: the handle is released before the call returns, and observers are just
    // told.
    EXPECT_TRUE(handle.requestRelease(kReleaseForce));
    EXPECT_EQ(log, (std::vector<std::string>{"o.released"}));
    EXPECT_FALSE(handle.isPending());

    log.clear();
    handle.makeLive();
    // This mode skips the begin question but still waits for a later tick after agreement.
    EXPECT_FALSE(handle.requestRelease(kReleaseFinishOnly));
    EXPECT_EQ(log, (std::vector<std::string>{"o.live", "o.finish"}));
    tickInstance();
    tickInstance();
    EXPECT_EQ(handle.state, kReleased);
}

TEST_F(ReleaseHandleTest, RequestsNeverMoveBackwards)
{
    Recorder observer("o", &log);
    handle.addObserver(&observer);
    handle.requestRelease(kReleaseFinishOnly);
    const u32 agreed = handle.agreedTick;
    log.clear();

    // A repeated request must not renew agreedTick, or a caller that asks on each tick would
    // postpone the release for ever.
    EXPECT_FALSE(handle.requestRelease(kReleaseAsk));
    EXPECT_FALSE(handle.requestRelease(kReleaseFinishOnly));
    EXPECT_EQ(handle.state, kReleaseAgreed);
    EXPECT_EQ(handle.agreedTick, agreed);
    EXPECT_TRUE(log.empty());

    handle.requestRelease(kReleaseForce);
    log.clear();
    // Once released, a request in any mode reports true and notifies nobody, so observers don't
    // hear of one release twice.
    for (int mode : {kReleaseAsk, kReleaseFinishOnly, kReleaseForce})
        EXPECT_TRUE(handle.requestRelease(mode));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(handle.isPending());
}

TEST_F(ReleaseHandleTest, OwnObserversFirstAndEveryoneIsAsked)
{
    Recorder own("own", &log);
    Recorder first("g1", &log);
    Recorder second("g2", &log);
    addGlobalReleaseObserver(&first);
    addGlobalReleaseObserver(&second);
    handle.addObserver(&own);
    own.allowBegin = false; // a no does not stop the asking

    EXPECT_FALSE(handle.requestRelease(kReleaseAsk));
    // The handle's own observers come first, then the global ones in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"own.begin", "g1.begin", "g2.begin"}));
    log.clear();
    own.allowBegin = true;
    EXPECT_TRUE(handle.requestRelease(kReleaseForce));
    EXPECT_EQ(log, (std::vector<std::string>{"own.released", "g1.released", "g2.released"}));
}

TEST_F(ReleaseHandleTest, MakeLiveEndsAnOpenRelease)
{
    Recorder observer("o", &log);
    handle.addObserver(&observer);
    handle.makeLive();
    EXPECT_TRUE(log.empty()); // already live

    // The refusal keeps the release open, so makeLive() has a pending handle to take off the list.
    observer.allowFinish = false;
    handle.requestRelease(kReleaseAsk);
    ASSERT_TRUE(handle.isPending());
    log.clear();
    handle.makeLive();
    EXPECT_EQ(handle.state, kReleaseLive);
    EXPECT_FALSE(handle.isPending());
    EXPECT_EQ(log, (std::vector<std::string>{"o.live"}));
    tickInstance();
    tickInstance();
    EXPECT_EQ(log.size(), 1u); // the release task asks nobody any more
}

// When told of a release, deletes the observer after it in the list, then itself.
class Leaving final : public ReleaseObserver {
public:
    Leaving(ReleaseObserver* victim, std::vector<std::string>* log) : victim(victim), log(log) {}
    void onReleased(ReleaseHandle&) override
    {
        log->push_back("leaving.released");
        // The victim is next in line, so a walk that saved its next pointer before this call would
        // go on into freed memory. The object may not touch its own members after the delete of
        // itself, which is why that comes last.
        delete victim;
        delete this;
    }
    ReleaseObserver* victim;
    std::vector<std::string>* log;
};

TEST_F(ReleaseHandleTest, ObserversMayLeaveWhileTheyAreCalled)
{
    // Leaving deletes this one, so it has to come from the heap.
    auto* victim = new Recorder("victim", &log);
    Recorder last("last", &log);
    addGlobalReleaseObserver(new Leaving(victim, &log));
    addGlobalReleaseObserver(victim);
    addGlobalReleaseObserver(&last);
    EXPECT_TRUE(handle.requestRelease(kReleaseForce));
    EXPECT_EQ(log, (std::vector<std::string>{"leaving.released", "last.released"}));
}

TEST_F(ReleaseHandleTest, AnObserverThatForcesTheReleaseIsNotUndone)
{
    Recorder observer("o", &log);
    handle.addObserver(&observer);
    // This releases the handle in the middle of the outer request. On return the outer call has to
    // see that the work is done: going on would ask about finishing or announce the release again.
    observer.onBegin = [](ReleaseHandle& h) { h.requestRelease(kReleaseForce); };
    EXPECT_TRUE(handle.requestRelease(kReleaseAsk));
    EXPECT_EQ(handle.state, kReleased);
    EXPECT_FALSE(handle.isPending());
    EXPECT_EQ(count(log, "o.released"), 1);
    EXPECT_EQ(count(log, "o.finish"), 0);
}

TEST_F(ReleaseHandleTest, ReleasesStartedFromInsideTheReleaseTaskComplete)
{
    // Releasing the first area starts the release of a second one, from inside the release task.
    char second[16];
    ReleaseHandle dependent;
    dependent.init(second, sizeof second);
    dependent.makeLive();
    Recorder observer("o", &log);
    handle.addObserver(&observer);
    observer.onRelease = [&](ReleaseHandle&) { dependent.requestRelease(kReleaseAsk); };

    handle.requestRelease(kReleaseAsk);
    // The first handle is released on the second tick, which leaves two ticks for the dependent
    // one that joins the pending list during that run.
    for (int i = 0; i < 4; ++i)
        tickInstance();
    EXPECT_EQ(handle.state, kReleased);
    EXPECT_EQ(dependent.state, kReleased);
    EXPECT_FALSE(dependent.isPending());
}

TEST_F(ReleaseHandleTest, DestroyedHandlesLeaveEveryList)
{
    Recorder observer("o", &log);
    {
        char other[8];
        ReleaseHandle doomed;
        doomed.init(other, sizeof other);
        doomed.makeLive();
        doomed.addObserver(&observer);
        // The objection keeps the release open, so the handle is destroyed while it is still on
        // the pending list and still holds an observer.
        observer.allowFinish = false;
        doomed.requestRelease(kReleaseAsk);
        ASSERT_TRUE(doomed.isPending());
    }
    EXPECT_FALSE(observer.isLinked());
    tickInstance(); // the release task finds no stale handle
    tickInstance();

    // Re-initialising drops the old observers and any open release in the same way.
    handle.addObserver(&observer);
    handle.requestRelease(kReleaseAsk);
    handle.init(area, sizeof area);
    EXPECT_FALSE(observer.isLinked());
    EXPECT_FALSE(handle.isPending());
    EXPECT_EQ(handle.state, kReleased);
}

TEST_F(ReleaseHandleTest, ContainsCoversTheAreaOnly)
{
    EXPECT_TRUE(handle.contains(area));
    // The range is half open: with 64 bytes, area + 63 is inside and area + 64 is not.
    EXPECT_TRUE(handle.contains(area + sizeof area - 1));
    EXPECT_FALSE(handle.contains(area + sizeof area));
    EXPECT_FALSE(handle.contains(area - 1));
}

} // namespace
