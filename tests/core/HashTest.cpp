/*
 * Pins the hash and checksum functions to known results, since a changed value would be a changed
 * hash even if it still spread well. lookup2, both CRC-32 forms and nextPowerOfTwo are compared
 * with fixed numbers. hashInt has no fixed numbers, because its table is drawn from the global
 * random generator at the first call; its tests rebuild the expected value from the table or from
 * a twin generator. That table and the global generator are process-wide state, which decides how
 * the hashInt tests are arranged.
 */
#include "core/Hash.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Lookup2Case {
    const char* key;
    // Starting value mixed into the hash: the empty key gives different results for 0 and
    // 0xdeadbeef.
    u32 initialValue;
    u32 expected;
};

// Published lookup2 values for the short keys, the rest from a separate implementation of the
// algorithm; together they cover every tail length class and a key of exactly one block.
const Lookup2Case kLookup2Cases[] = {
    {"", 0, 0xbd49d10du},
    {"a", 0, 0x29eec818u},
    {"foo", 0, 0x7fc1f406u},
    {"foobar", 0, 0x9d3ffa02u},
    {"abcdefghijkl", 0, 0x0b1b3ea5u},  // one full block, empty tail
    {"abcdefghijklm", 0, 0x3122b031u}, // one block and one byte
    {"abcdefghijk", 0x12345678u, 0xaeaaa6a3u},
    {"", 0xdeadbeefu, 0x1153f4beu},
    {"The quick brown fox jumps over the lazy dog", 0, 0xfc1558deu},
    {"render/shadows/alpha", 0, 0xfeb15a70u},
};

class Lookup2 : public testing::TestWithParam<Lookup2Case> {};

TEST_P(Lookup2, MatchesKnownValues)
{
    const Lookup2Case& c = GetParam();
    // The length comes from strlen, so a key with an embedded zero byte would be cut short here.
    EXPECT_EQ(lookup2Hash(c.key, u32(std::strlen(c.key)), c.initialValue), c.expected) << c.key;
}

INSTANTIATE_TEST_SUITE_P(Keys, Lookup2, testing::ValuesIn(kLookup2Cases));

TEST(Crc32, ReflectedMatchesTheStandardCheckValues)
{
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
    EXPECT_EQ(crc32("a", 1), 0xE8B7BE43u);
    // With no bytes to process, the inversions at the start and end of the standard CRC cancel out
    // and leave 0.
    EXPECT_EQ(crc32("ignored", 0), 0u);
    initCrc32Table(); // refilling changes nothing
    EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
}

TEST(Crc32, MsbFirstMatchesTheCheckValues)
{
    // This form takes the starting checksum first, then the length, then the data, unlike crc32.
    // It feeds each byte from its high bit, so the same nine digits give a different value.
    EXPECT_EQ(crc32Buffer(0, 9, "123456789"), 0xFC891918u);
    EXPECT_EQ(crc32Buffer(0, 43, "The quick brown fox jumps over the lazy dog"), 0x459DEE61u);
    EXPECT_EQ(crc32Buffer(0x12345678u, 0, "ignored"), 0x12345678u);
}

TEST(Crc32, MsbFirstChainsOverSplitData)
{
    const std::string data = "Names and attributes of the table reader, checksummed in pieces.";
    const u32 whole = crc32Buffer(0, u32(data.size()), data.data());
    // Both ends are included, so an empty first piece and an empty second piece are covered too.
    // The checksum of the first piece is passed on as the starting value of the second.
    for (size_t split = 0; split <= data.size(); ++split) {
        const u32 first = crc32Buffer(0, u32(split), data.data());
        EXPECT_EQ(crc32Buffer(first, u32(data.size() - split), data.data() + split), whole) << split;
    }
}

TEST(Crc32, NameChecksumIgnoresLetterCase)
{
    const u32 lower = crc32Buffer(0, 8, "position");
    EXPECT_EQ(lower, 0x8D878A02u);
    // Each spelling must equal the plain checksum of the lower-case name, so names are folded
    // down, not up.
    EXPECT_EQ(crc32NameNoCase(0, "position"), lower);
    EXPECT_EQ(crc32NameNoCase(0, "Position"), lower);
    EXPECT_EQ(crc32NameNoCase(0, "POSITION"), lower);
    // The case-sensitive checksum tells the spellings apart.
    EXPECT_EQ(crc32Buffer(0, 8, "Position"), 0xD2F7D823u);
    EXPECT_NE(crc32Buffer(0, 8, "POSITION"), lower);

    EXPECT_EQ(crc32NameNoCase(0x12345678u, "Name"), 0xA99C16B0u);
    // The starting value carries through the folding as well, so a name can continue an earlier
    // checksum.
    EXPECT_EQ(crc32NameNoCase(0x12345678u, "Name"), crc32Buffer(0x12345678u, 4, "name"));
    EXPECT_EQ(crc32NameNoCase(0xCAFEF00Du, ""), 0xCAFEF00Du);
    // Bytes above 127 go through unchanged in the C locale.
    EXPECT_EQ(crc32NameNoCase(0, "\xC4x"), crc32Buffer(0, 2, "\xC4x"));
}

TEST(HashInt, CombinesFourTableWordsWithRotations)
{
    const u32* t = hashIntTable();
    const u32 keys[] = {0u, 1u, 0x04030201u, 0xFFFFFFFFu, 0x80000000u, 0x00FF00FFu};
    for (u32 key : keys) {
        const u32 b0 = key & 0xff, b1 = (key >> 8) & 0xff, b2 = (key >> 16) & 0xff, b3 = key >> 24;
        // For key 0x04030201 the bytes are 1, 2, 3 and 4. By the end t[1] has been rotated by 21
        // bits, t[2] by 14, t[3] by 7 and t[4] not at all, so swapping key bytes generally changes
        // the result.
        const u32 expected = std::rotr(std::rotr(std::rotr(t[b0], 7) ^ t[b1], 7) ^ t[b2], 7) ^ t[b3];
        EXPECT_EQ(hashInt(key), expected) << key;
    }
}

TEST(HashInt, TableIsNeverRefilled)
{
    // This call makes sure the table is filled before the generator is advanced and then replaced.
    const u32 before = hashInt(12345);
    randomU32();
    Random other(hashIntTable());
    Random* previous = setGlobalRandom(&other);
    EXPECT_EQ(hashInt(12345), before);
    // other is a local object, so the previous generator has to be back in place before it is
    // destroyed.
    setGlobalRandom(previous);
}

// Runs in a fresh process, so the first hashInt call of the process is this test's own.
TEST(HashIntDeathTest, TableComesFromTheGeneratorInUseAtFirstCall)
{
    // This style runs the test binary again for the child instead of only forking, so a table
    // filled by an earlier test is not inherited. In the child, twin starts from the same words as
    // known, and its first 256 draws therefore reproduce the table. The outcome travels back as
    // the exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            u32 words[Random::kWords];
            for (u32 i = 0; i < u32(Random::kWords); ++i)
                words[i] = i * 2654435761u + 17;
            Random known(words);
            Random twin(words);
            setGlobalRandom(&known);
            const u32 h = hashInt(0x04030201u);
            u32 table[256];
            for (u32& word : table)
                word = twin.next();
            const u32 expected =
                std::rotr(std::rotr(std::rotr(table[1], 7) ^ table[2], 7) ^ table[3], 7) ^ table[4];
            std::exit(h == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

struct PowerCase {
    u32 v;
    u32 expected;
};

// Powers of two move on to the next one, so 4 gives 8 and not 4. From 0x80000000 upward the next
// power does not fit in 32 bits and the result is 0.
const PowerCase kPowerCases[] = {
    {0, 1},
    {1, 2},
    {2, 4},
    {3, 4},
    {4, 8},
    {5, 8},
    {7, 8},
    {8, 16},
    {0x40000000u, 0x80000000u},
    {0x7FFFFFFFu, 0x80000000u},
    {0x80000000u, 0},
    {0xFFFFFFFFu, 0},
};

class NextPowerOfTwo : public testing::TestWithParam<PowerCase> {};

TEST_P(NextPowerOfTwo, IsStrictlyGreater)
{
    EXPECT_EQ(nextPowerOfTwo(GetParam().v), GetParam().expected) << GetParam().v;
}

INSTANTIATE_TEST_SUITE_P(Values, NextPowerOfTwo, testing::ValuesIn(kPowerCases));

} // namespace
