/*
 * Produces pseudo-random words from a 250-word shift register and scales them to integer and float
 * ranges. A seed generator with a compile-time table fills the built-in generator, and the free
 * functions draw from that one unless setGlobalRandom has put another in its place.
 */
#include "core/Random.h"

#include "platform/os/Os.h"

#include <array>
#include <cstring>

namespace {

// Any fixed, well-mixed words serve as the seed table; these come from a 32-bit integer mixer run
// over the counter 1, 2, 3, ...
constexpr u32 mixWord(u32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

constexpr std::array<u32, Random::kWords> makeSeedTable()
{
    std::array<u32, Random::kWords> table{};
    // Counts from 1 because mixWord(0) is 0.
    for (u32 i = 0; i < u32(Random::kWords); ++i)
        table[i] = mixWord(i + 1);
    return table;
}

constexpr std::array<u32, Random::kWords> kSeedWords = makeSeedTable();

constexpr float kTwoToMinus32 = 1.0f / 4294967296.0f;

Random& seedGenerator()
{
    static Random generator(kSeedWords.data());
    return generator;
}

Random& builtInGenerator()
{
    static Random generator;
    return generator;
}

Random* currentGenerator = nullptr;

Random& current()
{
    return currentGenerator ? *currentGenerator : builtInGenerator();
}

// The built-in generator is made during static initialisation, before anything can seed rand.
[[maybe_unused]] const Random& kBuiltAtStartUp = builtInGenerator();

} // namespace

Random::Random() : Random(&seedGenerator()) {}

Random::Random(Random* seeds)
{
    u32 words[kWords];
    for (u32& w : words) {
        const u32 r1 = u32(os::crtRand());
        const u32 r2 = u32(os::crtRand());
        w = (seeds->next() ^ r1) ^ (r2 * 45671u);
    }
    initFromTable(words);
}

Random::Random(const u32* words)
{
    initFromTable(words);
}

void Random::initFromTable(const u32* words)
{
    std::memcpy(word, words, sizeof word);
    index = 0;
    u32 mask = 0xFFFFFFFFu;
    u32 msb = 0x80000000u;
    // For k = 0 word 3 keeps all its bits and gets bit 31 set; for k = 31 word 220 is reduced to
    // exactly 1.
    for (int k = 0; k < 32; ++k, mask >>= 1, msb >>= 1)
        word[3 + 7 * k] = (word[3 + 7 * k] & mask) | msb;
}

u32 Random::next()
{
    // 147 steps back modulo 250, without a division: index 0 uses word 103, index 147 uses word 0.
    const u32 j = index >= 147 ? index - 147 : index + 103;
    word[index] ^= word[j];
    const u32 result = word[index];
    if (++index == kWords)
        index = 0;
    return result;
}

Random* setGlobalRandom(Random* generator)
{
    // Never null, so handing the result back later restores the generator, the built-in one
    // included.
    Random* previous = &current();
    currentGenerator = generator;
    return previous;
}

u32 randomU32()
{
    return current().next();
}

u32 randomInt(u32 n)
{
    // Scales instead of taking a remainder: with n = 6 the word 0x80000000 gives 3.
    return u32((u64(randomU32()) * n) >> 32);
}

s32 randomIntRange(s32 lo, s32 hi)
{
    // Unsigned arithmetic lets the span exceed the s32 range without signed overflow; lo = -5, hi
    // = 5 gives a span of 10.
    return s32(u32(lo) + randomInt(u32(hi) - u32(lo)));
}

f32 randomFloat(f32 x)
{
    return f32(randomU32()) * kTwoToMinus32 * x;
}

f32 randomRange(f32 a, f32 b)
{
    return a + (b - a) * f32(randomU32()) * kTwoToMinus32;
}
