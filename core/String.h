// Text helpers: printf into fixed buffers that are always terminated, bounded copies that report
// the length they tried to make, formatting into growable strings, the fuzzy name score of the
// registries, numbers with a thousands separator, and four-character codes.
#pragma once

#include "core/Types.h"

#include <cstdarg>
#include <string>

// printf into a fixed buffer; text that does not fit is cut, the buffer is always terminated.
int formatBoundedV(char* buffer, int capacity, const char* format, std::va_list args);
int formatBounded(char* buffer, int capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));

// N characters, terminator included; copies and formats truncate, never overflow.
template <int N>
class FixedString {
public:
    static_assert(N > 0);
    static constexpr int kCapacity = N;

    FixedString() { text[0] = '\0'; }
    explicit FixedString(const char* source) { assign(source); }

    // Returns the bounded printf's result: negative when the text was cut to N - 1 characters.
    int format(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        std::va_list args;
        va_start(args, fmt);
        const int result = formatBoundedV(text, N, fmt, args);
        va_end(args);
        return result;
    }
    int formatV(const char* fmt, std::va_list args) { return formatBoundedV(text, N, fmt, args); }

    void assign(const char* source);
    void append(const char* source);
    void clear() { text[0] = '\0'; }

    const char* c_str() const { return text; }
    char* data() { return text; }
    bool empty() const { return text[0] == '\0'; }
    int length() const;

private:
    char text[N];
};

// Copies at most capacity - 1 characters and terminates (nothing when capacity is 0); returns the
// full length of source.
// A text that is there and not empty.
inline bool hasText(const char* text)
{
    return text && *text;
}

std::size_t strlcpy(char* destination, std::size_t capacity, const char* source);
std::size_t strlcpy(char16_t* destination, std::size_t capacity, const char16_t* source);
// Appends within capacity characters in all; returns old length + source length. An unterminated
// destination is left alone and capacity + source length returned.
std::size_t strlcat(char* destination, std::size_t capacity, const char* source);
std::size_t strlcat(char16_t* destination, std::size_t capacity, const char16_t* source);

std::size_t stringLength(const char16_t* text);

// printf onto growable strings, with no limit but memory. The 16-bit forms take a 16-bit format
// with the C library's wide conversions (%ls takes a wchar_t string).
void appendFormatV(std::string& string, const char* format, std::va_list args);
void assignFormatV(std::string& string, const char* format, std::va_list args);
void appendFormat(std::string& string, const char* format, ...) __attribute__((format(printf, 2, 3)));
void assignFormat(std::string& string, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendFormatV(std::u16string& string, const char16_t* format, std::va_list args);
void assignFormatV(std::u16string& string, const char16_t* format, std::va_list args);
void appendFormat(std::u16string& string, const char16_t* format, ...);
void assignFormat(std::u16string& string, const char16_t* format, ...);
std::string formatToString(const char* format, std::va_list args);

std::string narrowFromWide(const std::u16string& text); // the low byte of each character
std::string toUpperCopy(const std::string& text);
std::string toLowerCopy(const std::string& text);

// How alike a candidate is to a query, in [0, 1]; an empty candidate scores 0.
f32 stringSimilarity(const char* query, const char* candidate);

// Name registries accept a near-miss only when its score is strictly above this.
constexpr f32 kSimilarityThreshold = 0.6f;

// The entry of [first, last) whose name scores best against query, strictly above the threshold
// (the first of equal scores wins); last when none does.
template <typename Iterator, typename NameOf>
Iterator findMostSimilar(const char* query, Iterator first, Iterator last, NameOf nameOf)
{
    Iterator best = last;
    f32 bestScore = kSimilarityThreshold;
    for (Iterator it = first; it != last; ++it) {
        const f32 score = stringSimilarity(query, nameOf(*it));
        if (score > bestScore) {
            bestScore = score;
            best = it;
        }
    }
    return best;
}

// The language whose separator formatThousands uses: "," for 0, " " for 1 and 6, "." otherwise.
void setNumberFormatLanguage(int language);
int numberFormatLanguage();
void formatThousands(FixedString<64>& destination, u32 value);

// Up to four characters into a tag, the first in the lowest byte; null gives 0.
u32 fourCCFromString(const char* text);
u32 fourCCFromStringN(const char* text, int count);

template <int N>
void FixedString<N>::assign(const char* source)
{
    strlcpy(text, N, source ? source : "");
}

template <int N>
void FixedString<N>::append(const char* source)
{
    strlcat(text, N, source ? source : "");
}

template <int N>
int FixedString<N>::length() const
{
    int count = 0;
    while (count < N && text[count])
        ++count;
    return count;
}
