/*
 * Checks a 250-word XOR generator and the free functions that draw from the global one. The first
 * tests build their own generators from fixed word tables and compare words, index and draws with
 * values worked out here. The KnownDraws fixture installs one generator as the global default and
 * keeps a twin built from the same words, so a twin->next() predicts the draw of the next call
 * under test. Once the two fall out of step, later comparisons mean nothing.
 */
#include "core/Random.h"

#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Words with no structure the generator could hide behind.
std::vector<u32> testWords(u32 seed)
{
    std::vector<u32> words(Random::kWords);
    for (u32& w : words) {
        seed = seed * 1664525u + 1013904223u;
        w = seed ^ (seed >> 13);
    }
    return words;
}

TEST(Random, InitFromTableMakesTheBitColumnsIndependent)
{
    const std::vector<u32> zeros(Random::kWords, 0u);
    Random fromZeros(zeros.data());
    const std::vector<u32> ones(Random::kWords, 0xFFFFFFFFu);
    Random fromOnes(ones.data());
    EXPECT_EQ(fromZeros.index, 0u);
    for (int i = 0; i < Random::kWords; ++i) {
        // Words 3, 10, 17 and so on up to 220 are forced: word 3 + 7k gets bit 31 - k set and the
        // bits above it cleared. Word 10 (k = 1) becomes 0x40000000 from zeros and 0x7FFFFFFF from
        // ones. The limit on k also keeps the shifts below 32.
        const bool forced = i >= 3 && (i - 3) % 7 == 0 && (i - 3) / 7 < 32;
        const int k = (i - 3) / 7;
        EXPECT_EQ(fromZeros.word[i], forced ? 0x80000000u >> k : 0u) << i;
        EXPECT_EQ(fromOnes.word[i], forced ? 0xFFFFFFFFu >> k : 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(fromZeros.word[220], 1u); // k = 31, the last forced word
}

TEST(Random, NextFollowsTheR250Recurrence)
{
    const std::vector<u32> words = testWords(99);
    Random generator(words.data());
    // x[n] = x[n - 250] ^ x[n - 147], over the words as they stand after initFromTable.
    std::vector<u32> x(generator.word, generator.word + Random::kWords);
    // 2000 draws go round the table eight times, so drawn words are fed back in as well. The first
    // draw is x[0] ^ x[103].
    for (int n = 0; n < 2000; ++n) {
        const size_t i = x.size();
        x.push_back(x[i - 250] ^ x[i - 147]);
        ASSERT_EQ(generator.next(), x.back()) << n;
    }
}

TEST(Random, IndexCyclesThroughAllWords)
{
    const std::vector<u32> words = testWords(5);
    Random generator(words.data());
    generator.setIndex(37);
    for (int i = 0; i < Random::kWords; ++i)
        generator.next();
    EXPECT_EQ(generator.index, 37u);
    generator.setIndex(251);
    EXPECT_EQ(generator.index, 1u);
    generator.setIndex(249);
    generator.next();
    EXPECT_EQ(generator.index, 0u);
}

TEST(Random, SeedingMixesTwoRandValuesIntoEachWord)
{
    const std::vector<u32> words = testWords(7);
    Random seeds(words.data());
    Random seedsTwin(words.data());

    os::crtSrand(4242);
    Random seeded(&seeds);

    os::crtSrand(4242);
    std::vector<u32> expectedWords(Random::kWords);
    for (u32& w : expectedWords) {
        // Separate statements fix which rand value is r1; within one expression the order of the
        // two calls would be unspecified.
        const u32 r1 = u32(os::crtRand());
        const u32 r2 = u32(os::crtRand());
        w = seedsTwin.next() ^ r1 ^ (r2 * 45671u);
    }
    Random expected(expectedWords.data());
    EXPECT_EQ(std::vector<u32>(seeded.word, seeded.word + Random::kWords),
              std::vector<u32>(expected.word, expected.word + Random::kWords));
    EXPECT_EQ(seeded.index, 0u);
}

TEST(Random, SameRandSeedGivesTheSameGenerator)
{
    const std::vector<u32> words = testWords(11);
    Random seedsA(words.data());
    Random seedsB(words.data());
    os::crtSrand(1);
    Random a(&seedsA);
    os::crtSrand(1);
    Random b(&seedsB);
    os::crtSrand(2);
    // seedsA has moved on since it built a, so c differs in its seed words as well as in its rand
    // values.
    Random c(&seedsA);
    for (int i = 0; i < 10; ++i) {
        const u32 va = a.next();
        EXPECT_EQ(va, b.next());
        EXPECT_NE(va, c.next());
    }
}

// Installs a generator of known words as the default and keeps a twin to predict its draws.
class KnownDraws : public testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<u32> words = testWords(2024);
        known = std::make_unique<Random>(words.data());
        twin = std::make_unique<Random>(words.data());
        previous = setGlobalRandom(known.get());
    }
    // The swap hands back the generator it replaces, so a test that installs another one must put
    // known back before it ends. It also has to happen before known is destroyed.
    void TearDown() override { EXPECT_EQ(setGlobalRandom(previous), known.get()); }

    std::unique_ptr<Random> known;
    std::unique_ptr<Random> twin;
    Random* previous = nullptr;
};

TEST_F(KnownDraws, IntegersTakeTheHighWordOfTheProduct)
{
    const u32 spans[] = {2, 3, 10, 1000, 0x80000000u, 0xFFFFFFFFu};
    for (u32 n : spans) {
        const u32 u = twin->next();
        const u32 r = randomInt(n);
        // With u = 0x80000000 and n = 10 the high word is 5. Since u is below 2^32, the result
        // stays below n.
        EXPECT_EQ(r, u32((u64(u) * n) >> 32)) << n;
        EXPECT_LT(r, n);
    }
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(randomInt(1), 0u);
        EXPECT_EQ(randomInt(0), 0u);
        EXPECT_EQ(randomIntRange(5, 5), 5);
    }
}

TEST_F(KnownDraws, IntegerRangesStartAtLo)
{
    for (int i = 0; i < 200; ++i) {
        const u32 u = twin->next();
        const s32 r = randomIntRange(-3, 4);
        EXPECT_EQ(r, -3 + s32((u64(u) * 7) >> 32));
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
    }
    // The widest span still lands in range.
    const u32 u = twin->next();
    // The span is 0xFFFFFFFF, and the sum is done in u32 because the offset may not fit in s32: u
    // = 0x80000000 gives 0x80000000 + 0x7FFFFFFF = 0xFFFFFFFF, which is -1.
    EXPECT_EQ(randomIntRange(INT32_MIN, INT32_MAX), s32(u32(INT32_MIN) + u32((u64(u) * 0xFFFFFFFFu) >> 32)));
}

TEST_F(KnownDraws, FloatsScaleTheDrawByTwoToMinus32)
{
    for (int i = 0; i < 200; ++i) {
        const u32 u = twin->next();
        const f32 unit = f32(u) / 4294967296.0f;
        EXPECT_EQ(randomFloat(10.0f), unit * 10.0f);
        const u32 v = twin->next();
        const f32 r = randomRange(-2.0f, 6.0f);
        EXPECT_EQ(r, -2.0f + 8.0f * f32(v) / 4294967296.0f);
        EXPECT_GE(r, -2.0f);
        // The upper bound can be reached: f32 keeps 24 significant bits, so v = 0xFFFFFFFF rounds
        // to 2^32 and r becomes 6.
        EXPECT_LE(r, 6.0f);
    }
    // Reversed bounds give a value between them too.
    twin->next();
    const f32 reversed = randomRange(10.0f, 0.0f);
    EXPECT_GE(reversed, 0.0f);
    EXPECT_LE(reversed, 10.0f);
}

TEST_F(KnownDraws, DefaultGeneratorComesBack)
{
    EXPECT_EQ(randomU32(), twin->next());
    Random* mine = setGlobalRandom(nullptr);
    EXPECT_EQ(mine, known.get());
    // The built-in generator draws now; the known one does not move.
    const u32 index = known->index;
    randomU32();
    EXPECT_EQ(known->index, index);
    setGlobalRandom(known.get());
}

} // namespace
