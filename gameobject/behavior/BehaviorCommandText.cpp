// The parameter text of level data and scripts, read into a command's values. The text comes from
// outside, so it is read from a bounded copy and every token ends at the copy's end at the latest.
#include "gameobject/behavior/BehaviorCommand.h"

#include "core/String.h"
#include "gameobject/ScriptNames.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Longer texts are cut here; no parameter text of the game comes near it.
constexpr int kScratchCapacity = 1024;
// A decimal number longer than this is cut: no float has more digits that matter.
constexpr int kNumberCapacity = 64;
constexpr int kListSize = 4;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Ends the token at the first stop character, or at the end of the text; returns where scanning
// goes on (past the stop, or the end).
char* endToken(char* start, const char* stops)
{
    char* end = start + std::strcspn(start, stops);
    if (*end == '\0')
        return end;
    *end = '\0';
    return end + 1;
}

const char* skipDigits(const char* text)
{
    while (isDigit(*text))
        ++text;
    return text;
}

// The decimal number at the start of the text: optional sign, digits, optional fraction and
// exponent, read up to the first character that does not fit; 0 when no number starts there.
f32 readDecimal(const char* text)
{
    const char* end = text;
    if (*end == '+' || *end == '-')
        ++end;
    const char* digits = end;
    end = skipDigits(end);
    bool anyDigit = end != digits;
    if (*end == '.') {
        const char* fraction = end + 1;
        const char* fractionEnd = skipDigits(fraction);
        anyDigit = anyDigit || fractionEnd != fraction;
        end = fractionEnd;
    }
    if (!anyDigit)
        return 0.0f;
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (isDigit(*exponent))
            end = skipDigits(exponent);
    }
    char number[kNumberCapacity];
    strlcpy(number, sizeof number, text);
    number[std::min<std::ptrdiff_t>(end - text, kNumberCapacity - 1)] = '\0';
    return std::strtof(number, nullptr);
}

// The leading decimal digits; a value past the largest integer stays at the largest.
s32 readDigits(const char* text)
{
    s64 value = 0;
    for (; isDigit(*text); ++text)
        value = std::min<s64>(value * 10 + (*text - '0'), INT_MAX);
    return s32(value);
}

// Numbers split at spaces and commas. Four numbers make a four-number value; any other count
// makes a vector of the first three (missing ones 0, extra ones ignored).
void addNumberList(BehaviorCommand& command, char* list)
{
    f32 numbers[kListSize] = {};
    int count = 0;
    for (char* piece = list; *piece;) {
        piece += std::strspn(piece, " ,");
        if (!*piece)
            break;
        char* next = endToken(piece, " ,");
        if (count < kListSize)
            numbers[count] = readDecimal(piece);
        ++count;
        piece = next;
    }
    if (count == kListSize)
        command.addVector4(numbers);
    else
        command.addVector(numbers);
}

// A boolean, a number, or the id of the AI query the word names; anything else is dropped.
void addToken(BehaviorCommand& command, const char* token)
{
    if (strcasecmp(token, "true") == 0 || strcasecmp(token, "false") == 0) {
        command.addBool(strcasecmp(token, "true") == 0);
        return;
    }
    if (isDigit(token[0])) {
        if (std::strchr(token, '.'))
            command.addFloat(readDecimal(token));
        else
            command.addInt(readDigits(token));
        return;
    }
    const s32 query = QueryRegistry::findByName(token);
    if (query != -1)
        command.addInt(query);
}

} // namespace

void BehaviorCommand::addFromText(const char* text)
{
    char scratch[kScratchCapacity];
    strlcpy(scratch, sizeof scratch, text ? text : "");
    char* scan = scratch;
    while (true) {
        while (*scan == ' ')
            ++scan;
        if (*scan == '\0')
            return;
        char* token = scan;
        // An opening quote or parenthesis without its end takes the rest of the text.
        if (*token == '"') {
            scan = endToken(token + 1, "\"");
            addString(token + 1);
        } else if (*token == '(') {
            scan = endToken(token + 1, ")");
            addNumberList(*this, token + 1);
        } else {
            scan = endToken(token, " ");
            addToken(*this, token);
        }
    }
}
