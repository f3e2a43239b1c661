#include "app/ZUvoGameState.h"

#include "core/HeapOverlayStub.h"

#include <gtest/gtest.h>

namespace {

class UpdatingState : public zuvo::ZUvoGameState {
public:
    explicit UpdatingState(bool* destroyed) : destroyed(destroyed) {}
    ~UpdatingState() override { *destroyed = true; }
    void update(f32 frameTime, bool) override { elapsed += frameTime; }

    bool* destroyed;
    f32 elapsed = 0.0f;
};

TEST(ZUvoGameState, DefaultsDrawTheHeapOverlayInPassThreeOnly)
{
    bool destroyed = false;
    zuvo::GameStateRoot* state = new UpdatingState(&destroyed);
    const int before = heapOverlayDrawCount();
    state->onEnter("loading");
    state->update(0.5f, false);
    state->renderPass1(true);
    state->renderPass2(true);
    state->renderOverlay(false);
    EXPECT_EQ(heapOverlayDrawCount(), before);
    state->renderPass3(true);
    state->renderPass3(false);
    EXPECT_EQ(heapOverlayDrawCount(), before + 2);
    EXPECT_EQ(&state->getRTTI(), &zuvo::ZUvoGameState::classRecord());
    delete state; // through the root: the derived destructor runs and the block is freed
    EXPECT_TRUE(destroyed);
}

TEST(ZUvoGameState, ClassRecordIsRegisteredAsARoot)
{
    const fw::RTTI* record = fw::RTTI::findByName("ZUvoGameState");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, &zuvo::ZUvoGameState::classRecord());
    EXPECT_EQ(record->baseName, nullptr);
    EXPECT_EQ(fw::RTTI::findById(record->id), record);
}

} // namespace
