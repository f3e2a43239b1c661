// Gameplay randomness: an R250 shift-register generator, and free functions that draw integers
// and floats from the process-wide default generator. Main thread only.
#pragma once

#include "core/Types.h"

class Random {
public:
    static constexpr int kWords = 250;

    // A generator of its own: the process-wide seed generator's next 250 words, each mixed with two
    // values of the run-time rand(). The default generator is made this way before rand is seeded,
    // so every run starts with the same default sequence.
    Random();
    // The same, drawing the words from seedGenerator instead.
    explicit Random(Random* seedGenerator);
    // Straight from kWords words through initFromTable.
    explicit Random(const u32* words);

    // Copies the words and starts at index 0, then forces word 3 + 7k to have bit 31 - k as its
    // highest set bit (k = 0..31), which makes the 32 bit columns linearly independent.
    void initFromTable(const u32* words);
    // word[index] ^= the word 147 steps back; returns it and moves index on.
    u32 next();
    void setIndex(u32 v) { index = v % kWords; }

    u32 word[kWords];
    u32 index; // the oldest word, 0..249
};

// Replaces the default generator (null: the built-in one again); returns the one in use before.
Random* setGlobalRandom(Random* generator);

u32 randomU32();
u32 randomInt(u32 n);               // [0, n): the high word of randomU32 * n; 0 for n = 0
s32 randomIntRange(s32 lo, s32 hi); // lo + randomInt(hi - lo), the span taken as unsigned
f32 randomFloat(f32 x);             // randomU32 * 2^-32 * x
f32 randomRange(f32 a, f32 b);      // a + (b - a) * randomU32 * 2^-32
