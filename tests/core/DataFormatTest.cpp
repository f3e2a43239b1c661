/*
 * Checks that printf-style formats are filled in only as far as the given arguments allow. A
 * conversion with no argument of a fitting kind is copied to the output as it was written, so a
 * wrong format gives odd text instead of a bad read. The table cases go through formatDataText,
 * and the last test uses formatDataNumbers for the limits of the buffer.
 */
#include "core/DataFormat.h"

#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FormatCase {
    const char* what;
    const char* format;
    // Both slots exist in each case, but argCount says how many may be used; the rest are default
    // values.
    FormatArg args[2];
    int argCount;
    const char* expected;
};

// A conversion of the wrong kind still uses up its argument: "%s and %d" with 1 and 2 gives "%s
// and 2", not "%s and 1". Length modifiers don't narrow the value, so "%hhu" prints 300 in full.
const FormatCase kCases[] = {
    {"numbers", "%d x %d", {FormatArg::number(800), FormatArg::number(600)}, 2, "800 x 600"},
    {"flags and width", "[%05d|%-3d|%x]", {FormatArg::number(42), FormatArg::number(7)}, 2, "[00042|7  |%x]"},
    {"text", "Smash %d %s!", {FormatArg::number(3), FormatArg::text("barrels")}, 2, "Smash 3 barrels!"},
    {"null text prints empty", "<%s>", {FormatArg::text(nullptr), {}}, 1, "<>"},
    {"percent sign", "100%% of %d", {FormatArg::number(5), {}}, 1, "100% of 5"},
    {"text asked of a number", "%s and %d", {FormatArg::number(1), FormatArg::number(2)}, 2, "%s and 2"},
    {"number asked of a text", "%d then %s", {FormatArg::text("a"), FormatArg::text("b")}, 2, "%d then b"},
    {"more conversions than arguments",
     "%d %d %d",
     {FormatArg::number(1), FormatArg::number(2)},
     2,
     "1 2 %d"},
    {"writing conversion", "x%ny", {FormatArg::number(1), {}}, 1, "x%ny"},
    {"width from the arguments", "%*d", {FormatArg::number(4), FormatArg::number(5)}, 2, "%*d"},
    {"huge width", "%99999d", {FormatArg::number(4), {}}, 1, "%99999d"},
    {"length modifiers replaced",
     "%ld %hhu %lld",
     {FormatArg::number(-3), FormatArg::number(300)},
     2,
     "-3 300 %lld"},
    {"float from a number", "%.1f", {FormatArg::number(2), {}}, 1, "2.0"},
    {"lone percent at the end", "50%", {}, 0, "50%"},
};

class DataFormatCases : public testing::TestWithParam<FormatCase> {};

TEST_P(DataFormatCases, FormatsOnlyWhatTheArgumentsSupport)
{
    const FormatCase& c = GetParam();
    char buffer[64];
    const int length = formatDataText(buffer, sizeof(buffer), c.format, c.args, c.argCount);
    EXPECT_STREQ(buffer, c.expected);
    // The returned length leaves out the terminator.
    EXPECT_EQ(length, int(std::string(c.expected).size()));
}

INSTANTIATE_TEST_SUITE_P(Formats, DataFormatCases, testing::ValuesIn(kCases), caseName<FormatCase>);

TEST(DataFormat, CutsAtTheCapacityAndStaysTerminated)
{
    char buffer[8];
    formatDataNumbers(buffer, sizeof(buffer), "value %d and more", 123456);
    // Eight bytes hold seven characters and the terminator, so 123456 is cut after its first
    // digit.
    EXPECT_STREQ(buffer, "value 1");
    // A null format must still write a terminator, or the text of the previous call would remain.
    formatDataNumbers(buffer, sizeof(buffer), nullptr, 1);
    EXPECT_STREQ(buffer, "");
}

} // namespace
