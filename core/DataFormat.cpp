/*
 * Expands a printf-style text one conversion at a time. formatDataText copies the plain stretches
 * and passes each '%' to parseConversion, which rebuilds the conversion as a directive of its own.
 * printConversion then checks the argument's kind and casts the value to the type that directive
 * reads. Whatever is not printed is copied out from its '%' to its end, and all output goes
 * through Output, which tracks the length and cuts at the capacity.
 */
#include "core/DataFormat.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxFieldDigits = 3; // widths and precisions up to 999

bool isFlag(char c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLengthModifier(char c)
{
    return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't';
}
bool isIntegerConversion(char c)
{
    return std::strchr("diouxXc", c) != nullptr;
}
bool isFloatConversion(char c)
{
    return std::strchr("eEfFgGaA", c) != nullptr;
}

// The output so far; appends are cut at the capacity and the text stays terminated.
struct Output {
    char* buffer;
    int capacity;
    int length = 0;

    // The count includes the terminator's byte. length stays at most capacity - 1, so the room
    // never falls below 1.
    int room() const { return capacity - length; }
    void put(const char* text, int count)
    {
        const int taken = count < room() - 1 ? count : room() - 1;
        if (taken > 0) {
            std::memcpy(buffer + length, text, std::size_t(taken));
            length += taken;
        }
        buffer[length] = '\0';
    }
    // The value travels as a variadic argument, so its type must already be the one the directive
    // reads; printConversion sees to that with its casts.
    template <typename Value> void print(const char* directive, Value value)
    {
        const int written = std::snprintf(buffer + length, std::size_t(room()), directive, value);
        // snprintf returns the length the whole text would have had, so a cut print advances only
        // to the last usable byte. A negative return adds nothing, and the terminator is put back
        // below.
        if (written > 0)
            length += written < room() ? written : room() - 1;
        buffer[length] = '\0';
    }
};

// One conversion from its '%': where it ends and the directive to hand to the C library, with our own
// length modifier in place of the text's. valid is false for what must be copied out as text.
struct Conversion {
    const char* end;
    char conversion = '\0';
    bool valid = false;
    char directive[16] = {};
};

Conversion parseConversion(const char* start)
{
    Conversion result;
    const char* p = start + 1;
    int directiveLength = 0;
    result.directive[directiveLength++] = '%';
    while (isFlag(*p) && directiveLength < 6)
        result.directive[directiveLength++] = *p++;
    bool fieldsValid = true;
    // The first pass reads the width, the second the precision if a '.' follows. Digits beyond the
    // third are skipped but still counted, so "%1234d" is marked invalid. A '*' is stepped over
    // too, so that end lands past the conversion letter and "%*d" is copied out whole.
    for (int field = 0; field < 2; ++field) {
        if (field == 1) {
            if (*p != '.')
                break;
            result.directive[directiveLength++] = *p++;
        }
        int digits = 0;
        while (isDigit(*p)) {
            if (++digits <= kMaxFieldDigits)
                result.directive[directiveLength++] = *p;
            ++p;
        }
        if (digits > kMaxFieldDigits || *p == '*')
            fieldsValid = false;
        if (*p == '*')
            ++p;
    }
    // The text's own length modifiers are dropped because the argument's real type is known: "%hd"
    // becomes "%lld", and 70000 prints in full.
    while (isLengthModifier(*p))
        ++p;
    result.conversion = *p;
    // At the end of the text, end stays on the terminator so that the caller's loop stops there.
    result.end = *p ? p + 1 : p;
    if (!fieldsValid || !(isIntegerConversion(*p) || isFloatConversion(*p) || *p == 's'))
        return result;
    if (isIntegerConversion(*p) && *p != 'c') {
        result.directive[directiveLength++] = 'l';
        result.directive[directiveLength++] = 'l';
    }
    result.directive[directiveLength++] = *p;
    result.directive[directiveLength] = '\0';
    result.valid = true;
    return result;
}

// Prints the conversion with its argument; false when the two do not match.
bool printConversion(Output& out, const Conversion& conversion, const FormatArg& arg)
{
    const char c = conversion.conversion;
    if (c == 's') {
        if (arg.kind != FormatArg::TEXT)
            return false;
        out.print(conversion.directive, arg.string ? arg.string : "");
        return true;
    }
    if (arg.kind != FormatArg::NUMBER)
        return false;
    if (isFloatConversion(c))
        out.print(conversion.directive, double(arg.integer));
    else if (c == 'c')
        out.print(conversion.directive, int(u8(arg.integer)));
    else if (c == 'd' || c == 'i')
        out.print(conversion.directive, static_cast<long long>(arg.integer));
    else
        out.print(conversion.directive, static_cast<unsigned long long>(arg.integer));
    return true;
}

} // namespace

int formatDataText(char* buffer, int capacity, const char* format, const FormatArg* args, int argCount)
{
    if (!buffer || capacity <= 0)
        return 0;
    Output out{buffer, capacity};
    // Terminating first makes a null format yield an empty text.
    buffer[0] = '\0';
    if (!format)
        return 0;
    int nextArg = 0;
    const char* p = format;
    while (*p) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            out.put(p, int(std::strlen(p)));
            break;
        }
        out.put(p, int(percent - p));
        if (percent[1] == '%') {
            out.put("%", 1);
            p = percent + 2;
            continue;
        }
        const Conversion conversion = parseConversion(percent);
        const bool haveArg = nextArg < argCount;
        const bool printed = conversion.valid && haveArg && printConversion(out, conversion, args[nextArg]);
        // A well-formed conversion uses up its argument even when the kinds differ, while a
        // malformed one uses none. With the numbers 5 and 7, "%s %d" gives "%s 7", but "%n %d"
        // gives "%n 5".
        if (conversion.valid && haveArg)
            ++nextArg;
        if (!printed)
            out.put(percent, int(conversion.end - percent));
        p = conversion.end;
    }
    return out.length;
}

int formatDataNumbers(char* buffer, int capacity, const char* format, s64 first, s64 second)
{
    // A format with a single conversion ignores second; a third conversion finds no argument and
    // stays as text.
    const FormatArg args[2] = {FormatArg::number(first), FormatArg::number(second)};
    return formatDataText(buffer, capacity, format, args, 2);
}
