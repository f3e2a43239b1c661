/*
 * Works in 32-bit unsigned arithmetic that is meant to wrap. Both CRCs and the integer hash look
 * up one byte per step in a 256-word table: the most-significant-bit-first table is built at
 * compile time, the other two when first needed, each behind its own flag. The byte hash uses no
 * table and takes twelve bytes per round.
 */
#include "core/Hash.h"

#include "core/Random.h"

#include <array>
#include <cctype>

namespace {

// lookup2's mixing step: every bit of a, b and c affects every bit of the result.
// clang-format off
inline void mix(u32& a, u32& b, u32& c)
{
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}
// clang-format on

inline u32 littleEndianWord(const u8* bytes)
{
    return u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24;
}

inline u32 rotateRight7(u32 v)
{
    return v >> 7 | v << 25;
}

// Entry i is the register after the byte i has been shifted through its top.
constexpr std::array<u32, 256> makeMsbFirstTable()
{
    std::array<u32, 256> table{};
    for (u32 i = 0; i < 256; ++i) {
        u32 r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}

constexpr std::array<u32, 256> kMsbFirstTable = makeMsbFirstTable();
// Seven shifts carry the 1 from bit 24 to bit 31; the eighth drops it and leaves just the
// polynomial.
static_assert(kMsbFirstTable[1] == 0x04C11DB7u);

inline u32 msbFirstStep(u32 r, u8 byte)
{
    // Does eight single-bit shifts at once: the top byte, combined with the data byte, selects
    // their joint effect on the rest.
    return (r << 8) ^ kMsbFirstTable[(r >> 24) ^ byte];
}

u32 reflectedTable[256];
bool reflectedTableBuilt = false;

u32 intHashTable[256];
bool intHashTableBuilt = false;

} // namespace

u32 lookup2Hash(const void* key, u32 length, u32 initialValue)
{
    const u8* k = static_cast<const u8*>(key);
    u32 a = 0x9e3779b9u;
    u32 b = 0x9e3779b9u;
    u32 c = initialValue;
    u32 left = length;
    for (; left >= 12; left -= 12, k += 12) {
        a += littleEndianWord(k);
        b += littleEndianWord(k + 4);
        c += littleEndianWord(k + 8);
        mix(a, b, c);
    }
    // Without the length, a short key and the same key with a zero byte appended could feed equal
    // words to the last mix.
    c += length;
    // The low byte of c already carries the length, so the tail's bytes 8..10 start at bit 8.
    switch (left) {
    // The cases fall through on purpose: with 5 bytes left, k[4] goes into b and k[3] down to k[0]
    // fill a.
    case 11:
        c += u32(k[10]) << 24;
        [[fallthrough]];
    case 10:
        c += u32(k[9]) << 16;
        [[fallthrough]];
    case 9:
        c += u32(k[8]) << 8;
        [[fallthrough]];
    case 8:
        b += u32(k[7]) << 24;
        [[fallthrough]];
    case 7:
        b += u32(k[6]) << 16;
        [[fallthrough]];
    case 6:
        b += u32(k[5]) << 8;
        [[fallthrough]];
    case 5:
        b += k[4];
        [[fallthrough]];
    case 4:
        a += u32(k[3]) << 24;
        [[fallthrough]];
    case 3:
        a += u32(k[2]) << 16;
        [[fallthrough]];
    case 2:
        a += u32(k[1]) << 8;
        [[fallthrough]];
    case 1:
        a += k[0];
        break;
    default:
        break;
    }
    mix(a, b, c);
    return c;
}

const u32* hashIntTable()
{
    if (!intHashTableBuilt) {
        // Takes 256 draws from the shared generator, so the hash values depend on its state at the
        // first call.
        for (u32& word : intHashTable)
            word = randomU32();
        intHashTableBuilt = true;
    }
    return intHashTable;
}

u32 hashInt(u32 key)
{
    const u32* t = hashIntTable();
    u32 h = t[key & 0xff];
    // The rotation makes a byte's position count; without it, two equal bytes in a key would
    // cancel out.
    h = rotateRight7(h) ^ t[key >> 8 & 0xff];
    h = rotateRight7(h) ^ t[key >> 16 & 0xff];
    h = rotateRight7(h) ^ t[key >> 24];
    return h;
}

void initCrc32Table()
{
    for (u32 i = 0; i < 256; ++i) {
        u32 r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        reflectedTable[i] = r;
    }
    reflectedTableBuilt = true;
}

u32 crc32(const void* data, u32 length)
{
    if (!reflectedTableBuilt)
        initCrc32Table();
    const u8* bytes = static_cast<const u8*>(data);
    u32 r = 0xFFFFFFFFu;
    for (u32 i = 0; i < length; ++i)
        r = (r >> 8) ^ reflectedTable[(r ^ bytes[i]) & 0xff];
    return ~r;
}

u32 crc32Buffer(u32 seed, u32 length, const void* data)
{
    const u8* bytes = static_cast<const u8*>(data);
    // Inverting the seed undoes the last call's final inversion and restores its register; seed 0
    // gives all ones.
    u32 r = ~seed;
    for (u32 i = 0; i < length; ++i)
        r = msbFirstStep(r, bytes[i]);
    return ~r;
}

u32 crc32NameNoCase(u32 seed, const char* text)
{
    u32 r = ~seed;
    for (const char* p = text; *p; ++p) {
        // The cast matters because tolower is undefined for negative char values other than EOF.
        r = msbFirstStep(r, u8(std::tolower(static_cast<unsigned char>(*p))));
    }
    return ~r;
}

u32 nextPowerOfTwo(u32 v)
{
    // Copies the highest set bit into every bit below it, so 5 (101) becomes 7 and the result is
    // 8.
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}
