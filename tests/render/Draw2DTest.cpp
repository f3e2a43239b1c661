/*
 * Looks up interface text in a Lua table by a dotted path and checks both the text and the found
 * flag. The fixture builds a script state with a small table before each test and closes it
 * afterwards.
 */
#include "render/Draw2D.h"

#include "script/ScriptState.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

namespace {

class TextByKey : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        ASSERT_EQ(runScript(g_luaState, "dialogueLines = { sec_menus = { menus_159 = { text = 'Play' },"
                                        " menus_160 = { title = 'x' }, menus_161 = { text = 42 } } }"),
                  "");
    }
    void TearDown() override { closeScriptState(); }
};

TEST_F(TextByKey, ReadsTheTextFieldAtTheDottedKey)
{
    bool found = false;
    EXPECT_STREQ(getTextByKey("dialogueLines.sec_menus.menus_159", &found), "Play");
    EXPECT_TRUE(found);
    // The field holds a number here, and it is answered as text.
    EXPECT_STREQ(getTextByKey("dialogueLines.sec_menus.menus_161", &found), "42");
    EXPECT_TRUE(found);
}

TEST_F(TextByKey, AnswersEmptyWhenTheTextOrThePathIsMissing)
{
    const char* keys[] = {"dialogueLines.sec_menus.menus_160", "dialogueLines.sec_menus.nothing",
                          "dialogueLines.sec_menus.menus_159.text.deeper", "", nullptr};
    for (const char* key : keys) {
        // Starts true, so that the call itself has to clear it.
        bool found = true;
        EXPECT_STREQ(getTextByKey(key, &found), "") << (key ? key : "null");
        EXPECT_FALSE(found);
    }
    EXPECT_STREQ(getTextByKey("nowhere"), "");
}

} // namespace
