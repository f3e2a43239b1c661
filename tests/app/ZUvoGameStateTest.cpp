/*
 * Checks the default behaviour of a game state through its root interface and its entry in the
 * class registry. A recording canvas put into the shared debug menu counts what each render pass
 * draws.
 */
#include "app/ZUvoGameState.h"

#include "core/DebugOption.h"
#include "tests/support/DebugMenus.h"

#include <gtest/gtest.h>

namespace {

// Supplies an update so that the state can be created, and reports its destruction through a flag
// owned by the test, which must outlive it.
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
    testing_support::RecordingDebugCanvas canvas;
    DebugMenu& menu = DebugModeController::instance().menu;
    DebugMenuCanvas* const oldCanvas = menu.canvas;
    // The menu and the option are shared by the whole process, so their old values are kept and
    // put back after the drawing checks.
    menu.canvas = &canvas;
    DebugOption* option = findDebugOption("options/heap show stats");
    ASSERT_NE(option, nullptr);
    const s32 oldValue = option->value;
    option->value = 1;

    bool destroyed = false;
    zuvo::GameStateRoot* state = new UpdatingState(&destroyed);
    state->onEnter("loading");
    state->update(0.5f, false);
    state->renderPass1(true);
    state->renderPass2(true);
    state->renderOverlay(false);
    EXPECT_EQ(canvas.begins, 0);
    state->renderPass3(true);
    state->renderPass3(false);
    // One start of drawing for each call of pass three, whichever value its argument has.
    EXPECT_EQ(canvas.begins, 2);
    ASSERT_EQ(canvas.rows.size(), 2u);
    // Searching from position 0 only tests the prefix, since the byte count after it varies.
    EXPECT_EQ(canvas.rows[0].text.rfind("Heap Bytes Free (", 0), 0u);
    option->value = oldValue;
    menu.canvas = oldCanvas;
    EXPECT_EQ(&state->getRTTI(), &zuvo::ZUvoGameState::classRecord());
    delete state; // through the root: the derived destructor runs and the block is freed
    EXPECT_TRUE(destroyed);
}

TEST(ZUvoGameState, ClassRecordIsRegisteredAsARoot)
{
    const fw::RTTI* record = fw::RTTI::findByName("ZUvoGameState");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, &zuvo::ZUvoGameState::classRecord());
    // A null base name marks a class without a parent.
    EXPECT_EQ(record->baseName, nullptr);
    EXPECT_EQ(fw::RTTI::findById(record->id), record);
}

} // namespace
