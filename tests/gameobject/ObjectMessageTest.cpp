/*
 * Checks how the play-animation message turns its caller's C strings into its own fixed text
 * fields, for over-long and null texts.
 */
#include "gameobject/ObjectMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlayAnimMessage, TheConstructorCutsBothTextsTo47CharactersAndReadsNullAsEmpty)
{
    const std::string longName(60, 'a');
    // The tail "cut" begins at character 48, so a limit one too high would show up in onDone.
    const std::string longScript = std::string(47, 'b') + "cut";
    const PlayAnimMessage cut(longName.c_str(), 1, 0.5f, longScript.c_str());
    EXPECT_EQ(cut.id, kMessagePlayAnim);
    EXPECT_EQ(cut.words[0], 0u);
    EXPECT_EQ(cut.words[1], 0u);
    EXPECT_EQ(std::string(cut.animName), std::string(47, 'a'));
    EXPECT_EQ(std::string(cut.onDone), std::string(47, 'b'));
    EXPECT_EQ(cut.animLoop, 1);
    EXPECT_EQ(cut.animFadeInTime, 0.5f);

    const PlayAnimMessage empty(nullptr, 0, 0.0f, nullptr);
    EXPECT_STREQ(empty.animName, "");
    EXPECT_STREQ(empty.onDone, "");
}

} // namespace
