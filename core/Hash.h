// Hashes behind the game's hash tables and name checksums: the lookup2 byte hash for string keys,
// a tabulation hash for 32-bit integer keys, and two CRC-32 variants (the standard reflected one,
// and a most-significant-bit-first one with a chainable seed and a case-folding form for names).
#pragma once

#include "core/Types.h"

// The lookup2 byte hash over length bytes. The string hash maps pass the text without its
// terminator and an initial value of 0.
u32 lookup2Hash(const void* key, u32 length, u32 initialValue);

// Tabulation hash of an integer key. The table is drawn from the default random generator on the
// first call and never refilled, so values are stable for the rest of the run.
u32 hashInt(u32 key);
const u32* hashIntTable(); // its 256 words, filled first when need be

// The standard reflected CRC-32 (polynomial 0xEDB88320, all-ones start, inverted result); a
// length of 0 gives 0.
u32 crc32(const void* data, u32 length);
// Fills the reflected table. Start-up calls it once; crc32 also fills it on first use, so a call
// made earlier still gets the right checksum.
void initCrc32Table();

// Most-significant-bit-first CRC-32 (polynomial 0x04C11DB7). The result of one call given as the
// seed of the next continues the checksum over the concatenated data; seed 0 starts a plain
// checksum, and a length of 0 returns the seed.
u32 crc32Buffer(u32 seed, u32 length, const void* data);
// The same over a zero-terminated text, every character lower-cased first (the C library's
// locale-aware mapping), so names that differ only in case share a checksum. Empty: the seed.
u32 crc32NameNoCase(u32 seed, const char* text);

// The smallest power of two strictly greater than v: 1 for 0, 8 for 4 and 5; 0 for 0x80000000 and
// above, where it no longer fits.
u32 nextPowerOfTwo(u32 v);
