/*
 * Formats, copies, compares and packs text in fixed buffers and growable strings, in 8-bit and
 * 16-bit characters. The variadic functions collect their arguments and hand them to the V forms;
 * the growable ones meet in appendFormatted, which retries with a larger buffer until the text
 * fits. A va_list can be walked just once, so each attempt formats from a va_copy and the caller's
 * list stays usable. The copy and append functions share one template for both character widths.
 */
#include "core/String.h"

#include "core/Memory.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

int formatBoundedV(char* buffer, int capacity, const char* format, std::va_list args)
{
    // Without room for even a terminator the buffer is not touched.
    if (capacity <= 0)
        return -1;
    std::va_list copy;
    va_copy(copy, args);
    const int result = os::boundedFormatV(buffer, std::size_t(capacity), format, copy);
    va_end(copy);
    // The last element is overwritten whatever the print did, so cut text ends inside the buffer;
    // shorter text has its own terminator earlier.
    buffer[capacity - 1] = '\0';
    return result;
}

int formatBounded(char* buffer, int capacity, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int result = formatBoundedV(buffer, capacity, format, args);
    va_end(args);
    return result;
}

namespace {

template <typename Char>
std::size_t lengthOf(const Char* text)
{
    // The text must be non-null and terminated. The copies below measure the whole source first,
    // even when only a part of it fits.
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

template <typename Char>
std::size_t copyBounded(Char* destination, std::size_t capacity, const Char* source)
{
    const std::size_t length = lengthOf(source);
    if (capacity == 0)
        return length;
    // One place is held back for the terminator. A returned length of capacity or more therefore
    // tells the caller that text was cut.
    const std::size_t count = std::min(length, capacity - 1);
    std::memcpy(destination, source, count * sizeof(Char));
    destination[count] = 0;
    return length;
}

template <typename Char>
std::size_t appendBounded(Char* destination, std::size_t capacity, const Char* source)
{
    const std::size_t sourceLength = lengthOf(source);
    std::size_t used = 0;
    // The scan is bounded by capacity, so a destination without a terminator is not read past its
    // end.
    while (used < capacity && destination[used])
        ++used;
    if (used == capacity)
        return capacity + sourceLength;
    // With capacity 8, "abcde" and "xyzw", used is 5 and three places remain: "xy" and the
    // terminator go in, and the result 9 shows the cut.
    copyBounded(destination + used, capacity - used, source);
    return used + sourceLength;
}

} // namespace

std::size_t strlcpy(char* destination, std::size_t capacity, const char* source)
{
    return copyBounded(destination, capacity, source);
}

std::size_t strlcpy(char16_t* destination, std::size_t capacity, const char16_t* source)
{
    return copyBounded(destination, capacity, source);
}

std::size_t strlcat(char* destination, std::size_t capacity, const char* source)
{
    return appendBounded(destination, capacity, source);
}

std::size_t strlcat(char16_t* destination, std::size_t capacity, const char16_t* source)
{
    return appendBounded(destination, capacity, source);
}

std::size_t stringLength(const char16_t* text) { return lengthOf(text); }

namespace {

constexpr int kStackFormatCapacity = 2048;
constexpr int kHeapFormatStart = 4096; // 8-bit; the 16-bit form starts at twice this

// Formats with a fitting bounded printf: first on the stack, then on the heap, doubling each time.
template <typename Char, typename Printf>
void appendFormatted(std::basic_string<Char>& string, int heapStart, Printf print)
{
    // Formatting goes to a separate buffer before the append, so an argument may point into the
    // string being extended.
    Char stack[kStackFormatCapacity];
    int length = print(stack, kStackFormatCapacity);
    if (length >= 0) {
        string.append(stack, std::size_t(length));
        return;
    }
    // A negative length is taken as "did not fit". An 8-bit text of 5000 characters misses the
    // 2048 stack buffer and the 4096 block, then fits in 8192.
    for (u32 capacity = u32(heapStart);; capacity *= 2) {
        Char* heap = static_cast<Char*>(memAllocZeroed(capacity * u32(sizeof(Char))));
        length = print(heap, int(capacity));
        if (length >= 0) {
            string.append(heap, std::size_t(length));
            memFree(heap);
            return;
        }
        memFree(heap);
    }
}

int wideFormat(char16_t* buffer, int capacity, const char16_t* format, std::va_list args)
{
    // The C library formats wide text as wchar_t, so the format is widened unit by unit here and
    // the result narrowed again below.
    std::wstring wideFormatText(format, format + lengthOf(format));
    std::vector<wchar_t> wide(static_cast<std::size_t>(capacity));
    std::va_list copy;
    va_copy(copy, args);
    const int length = std::vswprintf(wide.data(), wide.size(), wideFormatText.c_str(), copy);
    va_end(copy);
    // A negative result makes appendFormatted try again with twice the capacity.
    if (length < 0 || length >= capacity)
        return -1;
    // The bound includes index length, which copies the terminator too.
    for (int i = 0; i <= length; ++i)
        buffer[i] = char16_t(wide[std::size_t(i)]);
    return length;
}

} // namespace

void appendFormatV(std::string& string, const char* format, std::va_list args)
{
    appendFormatted(string, kHeapFormatStart, [&](char* buffer, int capacity) {
        std::va_list copy;
        va_copy(copy, args);
        const int length = os::boundedFormatV(buffer, std::size_t(capacity), format, copy);
        va_end(copy);
        return length;
    });
}

void assignFormatV(std::string& string, const char* format, std::va_list args)
{
    // The string is emptied before the format reads its arguments, so none of them may point into
    // it, unlike with the append form.
    string.clear();
    appendFormatV(string, format, args);
}

void appendFormat(std::string& string, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    appendFormatV(string, format, args);
    va_end(args);
}

void assignFormat(std::string& string, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    assignFormatV(string, format, args);
    va_end(args);
}

void appendFormatV(std::u16string& string, const char16_t* format, std::va_list args)
{
    appendFormatted(string, kHeapFormatStart * 2,
                    [&](char16_t* buffer, int capacity) { return wideFormat(buffer, capacity, format, args); });
}

void assignFormatV(std::u16string& string, const char16_t* format, std::va_list args)
{
    string.clear();
    appendFormatV(string, format, args);
}

void appendFormat(std::u16string& string, const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    appendFormatV(string, format, args);
    va_end(args);
}

void assignFormat(std::u16string& string, const char16_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    assignFormatV(string, format, args);
    va_end(args);
}

std::string formatToString(const char* format, std::va_list args)
{
    std::string text;
    appendFormatV(text, format, args);
    return text;
}

std::string narrowFromWide(const std::u16string& text)
{
    std::string narrow(text.size(), '\0');
    // Characters above 0xff lose their high byte: 0x0141 becomes 0x41, the letter A.
    for (std::size_t i = 0; i < text.size(); ++i)
        narrow[i] = char(text[i] & 0xff);
    return narrow;
}

std::string toUpperCopy(const std::string& text)
{
    std::string copy = text;
    // std::toupper takes an unsigned char value or EOF; a plain char may be negative, hence the
    // cast. The same holds for the std::tolower calls below.
    for (char& c : copy)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return copy;
}

std::string toLowerCopy(const std::string& text)
{
    std::string copy = text;
    for (char& c : copy)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return copy;
}

namespace {

int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

} // namespace

// Walks both texts together; a matching character earns 1 / longest, or 0.9 of that when only the
// case differs. Query "jmp" against "jump" matches j, skips the u, then matches m and p: 3 / 4 =
// 0.75, which passes the 0.6 threshold.
f32 stringSimilarity(const char* query, const char* candidate)
{
    const std::size_t lengthA = std::strlen(query);
    const std::size_t lengthB = std::strlen(candidate);
    if (lengthB == 0)
        return 0.0f;
    const f32 longest = f32(std::max(lengthA, lengthB));
    f32 score = 0.0f;
    std::size_t a = 0, b = 0;
    while (b < lengthB) {
        // Once the query is used up this reads its terminator, which matches no candidate
        // character; the search below then finds nothing and the walk ends.
        const char ca = query[a];
        const char cb = candidate[b];
        if (ca == cb || lower(ca) == lower(cb)) {
            score += (ca == cb ? 1.0f : 0.9f) / longest;
            ++b;
            if (a < lengthA)
                ++a;
            continue;
        }
        // Resynchronise at the nearest place where the texts agree again, ignoring case.
        std::size_t bestSkip = SIZE_MAX, nextA = 0, nextB = 0;
        // The cost of a resynchronisation is the characters skipped in both texts together.
        // Candidate positions whose own distance already reaches the best cost are not tried, and
        // on equal cost the one skipping fewer candidate characters stays.
        for (std::size_t qb = b; qb < lengthB && qb - b < bestSkip; ++qb) {
            for (std::size_t qa = a; qa < lengthA; ++qa) {
                const std::size_t skip = (qb - b) + (qa - a);
                if (skip >= bestSkip)
                    break;
                if (lower(query[qa]) == lower(candidate[qb])) {
                    bestSkip = skip;
                    nextA = qa;
                    nextB = qb;
                    break;
                }
            }
        }
        if (bestSkip == SIZE_MAX)
            break;
        a = nextA;
        b = nextB;
    }
    // Summing rounded fractions can end slightly above 1, so the result is clamped.
    return std::clamp(score, 0.0f, 1.0f);
}

namespace {
// One setting for the whole process, read again by each formatThousands call.
int formatLanguage = 0;
}

void setNumberFormatLanguage(int language) { formatLanguage = language; }
int numberFormatLanguage() { return formatLanguage; }

void formatThousands(FixedString<64>& destination, u32 value)
{
    const int language = numberFormatLanguage();
    const char* s = language == 0 ? "," : (language == 1 || language == 6) ? " " : ".";
    // Every group is below 1000, so the signed conversions print it as it is.
    const int ones = int(value % 1000u);
    // For 1234567 the groups are 1, 234 and 567, giving "1,234,567" in language 0. Groups after
    // the first are padded to three digits, so 1005 prints as "1,005".
    const int thousands = int(value / 1000u % 1000u);
    const int millions = int(value / 1000000u % 1000u);
    if (value < 1000u)
        destination.format("%d", ones);
    else if (value < 1000000u)
        destination.format("%d%s%03d", int(value / 1000u), s, ones);
    else if (value < 1000000000u)
        destination.format("%d%s%03d%s%03d", int(value / 1000000u), s, thousands, s, ones);
    else
        destination.format("%d%s%03d%s%03d%s%03d", int(value / 1000000000u), s, millions, s, thousands, s, ones);
}

u32 fourCCFromStringN(const char* text, int count)
{
    if (!text || count <= 0)
        return 0;
    u32 tag = 0;
    // "AB" gives 0x4241, with the unused high bytes zero. The u8 cast keeps a character of 0x80 or
    // more from sign-extending into the other bytes.
    for (int i = 0; i < count && i < 4 && text[i]; ++i)
        tag |= u32(u8(text[i])) << (8 * i);
    return tag;
}

u32 fourCCFromString(const char* text) { return fourCCFromStringN(text, 4); }
