#include "ui/HudStandIns.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HudPromptStandIn : public testing::Test {
protected:
    void SetUp() override { hudPromptStub::helpPrompt() = HudHelpPromptStub{}; }
    void TearDown() override { hudPromptStub::helpPrompt() = HudHelpPromptStub{}; }
};

// A prompt asked for in a frame stays up through that frame's draw and goes once a draw passes
// without a request, so a player who walks away frees the buttons again.
TEST_F(HudPromptStandIn, APromptIsActiveUntilADrawPassesWithoutARequest)
{
    EXPECT_FALSE(Hud::isPromptActive());
    Hud::setHelpPrompt(2, nullptr, false, false);
    EXPECT_TRUE(Hud::isPromptActive());
    hudPromptStub::drawStep();
    EXPECT_TRUE(Hud::isPromptActive());
    EXPECT_EQ(hudPromptStub::helpPrompt().shown, 2);
    hudPromptStub::drawStep();
    EXPECT_FALSE(Hud::isPromptActive());
}

TEST_F(HudPromptStandIn, APassThroughPromptLeavesTheInputAloneAndTheTextIsCut)
{
    Hud::setHelpPrompt(13, nullptr, true, true);
    EXPECT_FALSE(Hud::isPromptActive());
    EXPECT_TRUE(hudPromptStub::helpPrompt().first);
    const std::string longText(80, 'x');
    Hud::setHelpPrompt(8, longText.c_str(), false, false);
    EXPECT_TRUE(Hud::isPromptActive());
    EXPECT_EQ(std::string(hudPromptStub::helpPrompt().text.c_str()), std::string(63, 'x'));
}

} // namespace
