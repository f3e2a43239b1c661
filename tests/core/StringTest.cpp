/*
 * Checks the string helpers: formatting and copying into fixed buffers, formatting into growable
 * strings, case copies, fuzzy matching, digit grouping and packing characters into a u32. The
 * buffer tests hand over more text than fits, then check the cut, the terminator and the returned
 * length together, since callers tell a cut by that result. Similarity and digit grouping run from
 * tables, one test per row. The grouping language is state that outlives a call, so its test sets
 * it first and puts it back to 0.
 */
#include "core/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(FixedString, FormatCutsAndTerminates)
{
    FixedString<40> text;
    const std::string longText(100, 'a');
    // A cut shows as a negative result, yet the buffer stays usable: 39 characters and the
    // terminator fill the 40.
    EXPECT_LT(text.format("%s", longText.c_str()), 0);
    EXPECT_EQ(std::string(text.c_str()), longText.substr(0, 39));
    EXPECT_EQ(text.format("%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(text.c_str(), "12-ab");
}

TEST(FixedString, AssignAndAppendTruncate)
{
    FixedString<8> text("abcdefghij");
    EXPECT_STREQ(text.c_str(), "abcdefg");
    text.assign("ab");
    // After "ab" five places are left before the terminator, so "cdefg" goes in and "hij" is
    // dropped.
    text.append("cdefghij");
    EXPECT_STREQ(text.c_str(), "abcdefg");
    EXPECT_EQ(text.length(), 7);
}

TEST(BoundedCopy, Strlcpy)
{
    char one[1] = {'z'};
    // The result is the length of the source, not of the copy, so a result not below the size
    // means the text was cut.
    EXPECT_EQ(strlcpy(one, 1, "hello"), 5u);
    EXPECT_EQ(one[0], '\0');
    char none[1] = {'z'};
    // With size 0 there is no room even for the terminator, and the buffer must stay as it was.
    EXPECT_EQ(strlcpy(none, 0, "hello"), 5u);
    EXPECT_EQ(none[0], 'z');
    char room[16];
    EXPECT_EQ(strlcpy(room, sizeof room, "hello"), 5u);
    EXPECT_STREQ(room, "hello");
    char16_t wide[4];
    // For char16_t the size counts units, not bytes: 4 units hold three characters and the
    // terminator.
    EXPECT_EQ(strlcpy(wide, 4, u"wider"), 5u);
    EXPECT_EQ(std::u16string(wide), u"wid");
}

TEST(BoundedCopy, Strlcat)
{
    char unterminated[8];
    std::memset(unterminated, 'x', sizeof unterminated);
    // With no terminator inside the size, the size itself counts as the old length: 8 + 3 = 11,
    // and nothing is written.
    EXPECT_EQ(strlcat(unterminated, 8, "abc"), 8u + 3u);
    EXPECT_EQ(std::string(unterminated, 8), "xxxxxxxx");
    char text[8] = "abc";
    // 3 characters held and 7 offered make 10, the length it would have had; only 7 fit.
    EXPECT_EQ(strlcat(text, sizeof text, "defghij"), 10u);
    EXPECT_STREQ(text, "abcdefg");
    char16_t wide[8] = u"ab";
    EXPECT_EQ(strlcat(wide, 8, u"cd"), 4u);
    EXPECT_EQ(std::u16string(wide), u"abcd");
}

TEST(GrowableFormat, LongTextTakesTheHeapPathWhole)
{
    const std::string big(5000, 'q');
    std::string text = "<";
    appendFormat(text, "%s>", big.c_str());
    EXPECT_EQ(text, "<" + big + ">");
    assignFormat(text, "%d", 42);
    EXPECT_EQ(text, "42");
    const std::string huge(20000, 'r'); // more than one doubling
    assignFormat(text, "%s", huge.c_str());
    EXPECT_EQ(text, huge);
}

TEST(GrowableFormat, WideStrings)
{
    std::u16string text = u"x";
    // The format is char16_t, but %ls takes wchar_t text, hence the L literal.
    appendFormat(text, u"%d-%ls", 7, L"wide");
    EXPECT_EQ(text, u"x7-wide");
    const std::wstring big(9000, L'w');
    assignFormat(text, u"%ls", big.c_str());
    EXPECT_EQ(text.size(), 9000u);
    // Narrowing keeps the low byte of each unit: 0x0142 becomes 0x42, which is 'B'. The expected
    // literal is split because "\x42B" would read as one longer hex escape.
    EXPECT_EQ(narrowFromWide(u"A\u0142B"), std::string("A\x42" "B"));
}

TEST(CaseCopies, UpperAndLower)
{
    EXPECT_EQ(toUpperCopy("Mixed Case 1"), "MIXED CASE 1");
    EXPECT_EQ(toLowerCopy("Mixed Case 1"), "mixed case 1");
}

struct SimilarityCase {
    const char* query;
    const char* candidate;
    float score;
};

// The score is the matches divided by the longer length, and a match in letters of different case
// counts 0.9: five full matches and one such give 5.9 of 6.
const SimilarityCase kSimilarityCases[] = {
    {"Castle", "castle", 5.9f / 6.0f}, // one case-only match
    {"castle", "castle", 1.0f},
    {"castle", "", 0.0f},
    {"", "castle", 0.0f},
    {"cat", "cart", 3.0f / 4.0f},    // skips the r and matches t
    {"abc", "xyz", 0.0f},
    {"castle", "castles", 6.0f / 7.0f},
};

class Similarity : public testing::TestWithParam<SimilarityCase> {};

TEST_P(Similarity, Scores)
{
    const SimilarityCase& c = GetParam();
    EXPECT_NEAR(stringSimilarity(c.query, c.candidate), c.score, 1e-5f) << c.query << " / " << c.candidate;
}

// Test names allow only letters, digits and underscores, so the row's index names it: the third
// row is "case2".
INSTANTIATE_TEST_SUITE_P(Pairs, Similarity, testing::ValuesIn(kSimilarityCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Similarity, FuzzyLookupNeedsMoreThanThreshold)
{
    // "abcdefghij" against "abcdeffffff"-like names: build a candidate that scores exactly 0.6.
    const std::vector<const char*> names = {"abcdefXXXX", "zzzz"};
    EXPECT_FLOAT_EQ(stringSimilarity("abcdefghij", "abcdefXXXX"), 0.6f);
    auto nameOf = [](const char* name) { return name; };
    // A candidate must score above 0.6: at exactly 0.6 the lookup answers the end iterator.
    EXPECT_EQ(findMostSimilar("abcdefghij", names.begin(), names.end(), nameOf), names.end());
    const std::vector<const char*> better = {"abcdefgXXX", "abcdefghXX", "abcdefghXX"};
    auto found = findMostSimilar("abcdefghij", better.begin(), better.end(), nameOf);
    EXPECT_EQ(found, better.begin() + 1); // best score, and the first of equals
}

struct ThousandsCase {
    u32 value;
    int language;
    const char* text;
};

// The rows cover the separators, the smallest number that gets one, zeros inside a group
// (1,000,001) and the largest u32.
const ThousandsCase kThousandsCases[] = {
    {1234567, 0, "1,234,567"}, {1234567, 1, "1 234 567"}, {1234567, 2, "1.234.567"},
    {1234567, 6, "1 234 567"}, {1000, 0, "1,000"},         {999, 0, "999"},
    {999, 1, "999"},           {999, 3, "999"},            {4294967295u, 0, "4,294,967,295"},
    {1000001, 0, "1,000,001"}, {0, 0, "0"},
};

class Thousands : public testing::TestWithParam<ThousandsCase> {};

TEST_P(Thousands, GroupsWithTheLanguageSeparator)
{
    const ThousandsCase& c = GetParam();
    setNumberFormatLanguage(c.language);
    FixedString<64> text;
    formatThousands(text, c.value);
    // Put back before the check, so later tests start from language 0.
    setNumberFormatLanguage(0);
    EXPECT_STREQ(text.c_str(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, Thousands, testing::ValuesIn(kThousandsCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FourCC, PacksFirstCharacterLowest)
{
    // 's' is 0x73 and lands in the lowest byte, 'f' is 0x66 and lands in the highest.
    EXPECT_EQ(fourCCFromString("surf"), 0x66727573u);
    // Missing characters leave the upper bytes zero, and those past the fourth are ignored.
    EXPECT_EQ(fourCCFromString("ab"), 0x6261u);
    EXPECT_EQ(fourCCFromString("toolong"), fourCCFromString("tool"));
    EXPECT_EQ(fourCCFromString(nullptr), 0u);
    EXPECT_EQ(fourCCFromStringN("surf", 2), 0x7573u);
    EXPECT_EQ(fourCCFromStringN("surf", 0), 0u);
    EXPECT_EQ(fourCCFromStringN("surf", -1), 0u);
}

} // namespace
