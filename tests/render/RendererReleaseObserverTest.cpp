/*
 * Checks that a release observer lets go of the objects tracked inside a memory area before the
 * area itself is released. The fixture puts a live handle over the area, registers the observer
 * globally and tracks three objects, whose releases a callback appends to a shared list. The tests
 * then ask for a release or force it, and ticks carry an asked one to its end.
 */
#include "render/RendererReleaseObserver.h"

#include "core/Scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int*> releasedObjects;
void releaseObject(void* object)
{
    releasedObjects.push_back(static_cast<int*>(object));
}

class RendererReleaseObserverTest : public testing::Test {
protected:
    void SetUp() override
    {
        releasedObjects.clear();
        handle.init(area, sizeof area);
        handle.makeLive();
        addGlobalReleaseObserver(&observer);
        // Offsets 4 and 60 lie inside the 64 bytes the handle covers and elsewhere does not, so a
        // release reaches the first two objects only.
        observer.track(area + 4, &texture, releaseObject);
        observer.track(area + 60, &shader, releaseObject);
        observer.track(elsewhere, &unrelated, releaseObject);
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; ++i)
            tickInstance();
    }

    char area[64] = {};
    char elsewhere[8] = {};
    int texture = 0;
    int shader = 0;
    int unrelated = 0;
    ReleaseHandle handle;
    RendererReleaseObserver observer;
};

TEST_F(RendererReleaseObserverTest, DeviceObjectsGoATickBeforeTheirData)
{
    EXPECT_FALSE(handle.requestRelease(kReleaseAsk));
    EXPECT_EQ(releasedObjects, (std::vector<int*>{&texture, &shader}));
    EXPECT_EQ(handle.agreedTick, kNoAgreedTick); // held back: objects were still there
    EXPECT_EQ(observer.trackedCount(), 1);

    std::vector<s32> states;
    for (int i = 0; i < 3; ++i) {
        tickInstance();
        states.push_back(handle.state);
    }
    EXPECT_EQ(states, (std::vector<s32>{kReleaseAgreed, kReleaseAgreed, kReleased}));
    EXPECT_EQ(releasedObjects.size(), 2u);
}

TEST_F(RendererReleaseObserverTest, AForcedReleaseLetsGoAtOnceAndForgottenObjectsStay)
{
    observer.forget(&shader);
    EXPECT_TRUE(handle.requestRelease(kReleaseForce));
    EXPECT_EQ(releasedObjects, (std::vector<int*>{&texture}));
    EXPECT_EQ(observer.trackedCount(), 1);
}

} // namespace
