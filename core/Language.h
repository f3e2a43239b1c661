// The language in force, decided once from "lang.xml" in the working folder, and the window title
// that goes with it.
#pragma once

#include "core/Types.h"

// Language codes.
enum : s32 {
    kLanguageEnglish = 0,
    kLanguageFrench = 1,
    kLanguageItalian = 2,
    kLanguageGerman = 3,
    kLanguageSpanish = 4,
    kLanguageDutch = 5,
    kLanguageSwedish = 6,
    kLanguageUndecided = 8, // 7 is not used
};

constexpr int kLanguageCount = 7;

// A short or long language name, without regard to case ("ger", "German"); 0 when none matches.
s32 languageFromName(const char* text);

// The decided language. Undecided, it reads "lang.xml": an unknown code or a file without a
// "Language" element decides English; a file that cannot be read answers English and leaves the
// language undecided, so the next call tries again.
s32 getLanguage();

// The title of the decided language (deciding it first), as a new zero-filled heap copy that the
// caller releases with memFree.
char* getWindowTitle();

// Forgets the decided language, so that the next getLanguage reads "lang.xml" again.
void resetLanguage();
