// printf-style formatting of format texts that come from data (the language tables the scripts
// fill): the program cannot trust such a text to ask for exactly the arguments it is given, so
// every conversion is checked against its argument. A conversion that asks for a number where text
// was given (or the reverse), one past the last argument, one that writes (%n) or takes its width
// from the arguments (*) is copied out as plain text instead of reading memory.
#pragma once

#include "core/Types.h"

struct FormatArg {
    enum Kind : u8 { NUMBER, TEXT };

    static FormatArg number(s64 value) { return {NUMBER, value, nullptr}; }
    static FormatArg text(const char* value) { return {TEXT, 0, value}; } // null prints as ""

    Kind kind;
    s64 integer;
    const char* string;
};

// Formats into buffer (capacity bytes, terminator included; always terminated, cut when longer).
// Each conversion takes the next argument, matching or not, so the ones after a bad one still
// meet the arguments meant for them. Numbers serve d i u o x X c and, converted, e f g a; text
// serves s. Returns the length written. A null format gives the empty text.
int formatDataText(char* buffer, int capacity, const char* format, const FormatArg* args, int argCount);

// The same with up to two numbers, the common case of the menus' texts.
int formatDataNumbers(char* buffer, int capacity, const char* format, s64 first, s64 second = 0);
