/*
 * Checks the options table through which scripts read and write debug options by path. SetUp
 * registers an option with the value 3 and a callback that records what it hears, and the tests
 * compare what Lua sees with the option's value and the callback's count.
 */
#include "script/ScriptTables.h"
#include "core/DebugOption.h"
#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

namespace {

int heardValue = 0;
int heardCount = 0;
void hear(s32 value)
{
    heardValue = value;
    heardCount += 1;
}

class OptionsTable : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        registerDebugOption(option, "test/script/volume", 3, 0, 10, hear);
        heardCount = 0;
    }
    DebugOption* option = nullptr;
};

TEST_F(OptionsTable, ReadsTheIntegerValueByPath)
{
    EXPECT_EQ(run("assert(options['render/shadows/alpha'] == 38)"), "");
    EXPECT_EQ(run("assert(options['test/script/volume'] == 3)"), "");
}

TEST_F(OptionsTable, WritesTruncateAndCallTheCallbackWithoutARangeCheck)
{
    // Values are cut towards zero, 7.9 to 7 and -2.5 to -2. 500 lies beyond the registered 10 and
    // is stored all the same.
    EXPECT_EQ(run("options['test/script/volume'] = 7.9"), "");
    EXPECT_EQ(option->value, 7);
    EXPECT_EQ(heardValue, 7);
    EXPECT_EQ(run("options['test/script/volume'] = 500"), "");
    EXPECT_EQ(option->value, 500);
    EXPECT_EQ(run("options['test/script/volume'] = -2.5"), "");
    EXPECT_EQ(option->value, -2);
    EXPECT_EQ(heardCount, 3);
}

TEST_F(OptionsTable, UnknownPathsReadNilAndIgnoreWrites)
{
    EXPECT_EQ(run("assert(options['no/such/option'] == nil) options['no/such/option'] = 1"), "");
    EXPECT_EQ(findDebugOption("no/such/option"), nullptr);
    EXPECT_EQ(run("assert(options[1] == nil and options[{}] == nil) options[{}] = 1"), "");
    EXPECT_EQ(run("assert(options['RENDER/UI'] == nil)"), ""); // paths are case-sensitive
    EXPECT_EQ(heardCount, 0);
}

} // namespace
